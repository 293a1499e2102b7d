// The observer of long operations and the reports that reach it.
#include "long_operation.h"

namespace {

TLongOperationObserver* Observer = nullptr;
// Operations in progress on this thread, nested: a read on another thread (in the background)
// never reports to the observer, which belongs to the thread that shows it.
thread_local int Depth = 0;

} // namespace

TLongOperationObserver* SetLongOperationObserver(TLongOperationObserver* Value) {
    TLongOperationObserver* Old = Observer;
    Observer = Value;
    return Old;
}

TLongOperation::TLongOperation(const std::string& What, size_t Total) {
    if (Depth++ == 0 && Observer) {
        Observer->Begin(What, Total);
    }
}

TLongOperation::~TLongOperation() {
    if (--Depth == 0 && Observer) {
        Observer->End();
    }
}

bool InLongOperation() {
    return Depth > 0;
}

void ReportLongOperation(size_t Done) {
    // A report per 4096 rows: the observer's clock and events stay out of the loops.
    if ((Done & 4095) != 0 || Depth == 0 || !Observer) {
        return;
    }
    if (!Observer->Progress(Done)) {
        throw EOperationCancelled("The reading was cancelled");
    }
}

void WaitInLongOperation(const std::function<bool(int Ms)>& Ready) {
    // Short waits while someone watches: the windows repaint and Cancel is heard at once.
    while (!Ready(Depth > 0 && Observer ? 15 : 1000)) {
        if (Depth > 0 && Observer && !Observer->Waiting()) {
            throw EOperationCancelled("The operation was cancelled");
        }
    }
}
