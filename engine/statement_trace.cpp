// The process-wide statement observer: guarded, since background counts send statements from
// threads of their own.
#include "statement_trace.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace {

std::mutex& ObserverLock() {
    static std::mutex Lock;
    return Lock;
}

std::shared_ptr<TStatementObserver>& Observer() {
    static std::shared_ptr<TStatementObserver> Current;
    return Current;
}

// Mirrors whether Observer() holds a function, so that a statement sent with no observer costs one
// atomic read and no lock.
std::atomic<bool> Observed{false};

} // namespace

void ObserveStatements(TStatementObserver Fn) {
    const std::lock_guard<std::mutex> Guard(ObserverLock());
    Observer() = Fn ? std::make_shared<TStatementObserver>(std::move(Fn)) : nullptr;
    Observed = Observer() != nullptr;
}

bool StatementsObserved() {
    return Observed;
}

void ReportStatement(std::string_view Sql) {
    if (!Observed) {
        return;
    }
    // The copy keeps the function alive while it runs outside the lock, so it may itself call
    // ObserveStatements without deadlock.
    std::shared_ptr<TStatementObserver> Fn;
    {
        const std::lock_guard<std::mutex> Guard(ObserverLock());
        Fn = Observer();
    }
    // Null if the observer was cleared after the flag was read.
    if (Fn) {
        (*Fn)(Sql);
    }
}
