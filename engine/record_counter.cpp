// Kept counts, and background counts on the table's background connections (clones of its
// connection, each on a thread of its own): each can be stopped mid-statement through the
// engine, and hands its answer to the table's thread by a queued call on an object living there.
#include "record_counter.h"

#include "database_aliases.h"
#include "engine.h"
#include "long_operation.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>

struct TRecordCounter::TJob {
    std::string Key;
    std::function<void()> Arrived;
    std::unique_ptr<TBackgroundStatement> Statement;

    // The count, once the statement's answer is there (waits for it); none when refused.
    std::optional<size_t> Answer() {
        const std::optional<std::vector<QVariant>> Row = Statement->Answer();
        if (!Row || Row->empty()) {
            return std::nullopt;
        }
        return size_t(Row->front().toLongLong());
    }
};

namespace {

// Runs Sql with Params on Db: its first value, or none when refused (Error says why).
std::optional<size_t> RunCount(QSqlDatabase& Db, const std::string& Sql,
                               const std::vector<QVariant>& Params, std::string* Error) {
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (Q.prepare(QString::fromStdString(Sql))) {
        for (const QVariant& P : Params) {
            Q.addBindValue(P);
        }
        if (Q.exec() && Q.next()) {
            return size_t(Q.value(0).toLongLong());
        }
    }
    if (Error) {
        *Error = Q.lastError().text().toStdString();
    }
    return std::nullopt;
}

} // namespace

TRecordCounter::TRecordCounter(TBackgroundConnections& Background,
                               std::function<QSqlDatabase()> Connection,
                               std::function<TAliasDef()> Definition,
                               std::function<void(const std::string&)> Refuse)
    : FBackground(Background), FConnection(std::move(Connection)),
      FDefinition(std::move(Definition)), FRefuse(std::move(Refuse)),
      FReceiver(std::make_unique<QObject>()) {}

TRecordCounter::~TRecordCounter() {
    StopJobs();
}

std::string TRecordCounter::KeyOf(const std::string& Sql, const std::vector<QVariant>& Params) {
    std::string Key = Sql;
    for (const QVariant& P : Params) {
        Key += '\x1f';
        Key += P.isNull() ? "\x1e"
                          : std::to_string(P.metaType().id()) + ":" + P.toString().toStdString();
    }
    return Key;
}

std::optional<size_t> TRecordCounter::Known(const std::string& Sql,
                                            const std::vector<QVariant>& Params) const {
    auto It = FKnown.find(KeyOf(Sql, Params));
    return It == FKnown.end() ? std::nullopt : std::optional<size_t>(It->second);
}

size_t TRecordCounter::Count(const std::string& Sql, const std::vector<QVariant>& Params) {
    return Count(KeyOf(Sql, Params), [&] {
        std::string Error;
        QSqlDatabase Db = FConnection();
        const std::optional<size_t> N = RunCount(Db, Sql, Params, &Error);
        if (!N) {
            FRefuse(Error);
        }
        return *N;
    });
}

size_t TRecordCounter::Count(const std::string& Key, const std::function<size_t()>& Run) {
    if (auto It = FKnown.find(Key); It != FKnown.end()) {
        return It->second;
    }
    if (auto It = FRunning.find(Key); It != FRunning.end()) {
        // On its way: its answer is waited for rather than asked a second time.
        const std::shared_ptr<TJob> Job = It->second;
        {
            // The user may stop waiting (the count goes on for those who wait for it later).
            const TLongOperation Counting("Counting the records", 0);
            WaitInLongOperation(
                [&Job](int Ms) { return !Job->Statement || Job->Statement->WaitFor(Ms); });
        }
        It = FRunning.find(Key); // events ran meanwhile
        if (It == FRunning.end() || It->second != Job) {
            return Count(Key, Run);
        }
        const std::optional<size_t> N = Job->Answer();
        FRunning.erase(It);
        if (N) {
            return FKnown[Key] = *N;
        }
    }
    ++FSent;
    const size_t N = Run();
    FKnown[Key] = N;
    return N;
}

void TRecordCounter::CountInBackground(const std::string& Sql, const std::vector<QVariant>& Params,
                                       std::function<void()> Arrived) {
    const std::string Key = KeyOf(Sql, Params);
    if (FKnown.count(Key) || FRunning.count(Key)) {
        return;
    }
    auto Job = std::make_shared<TJob>();
    Job->Key = Key;
    Job->Arrived = std::move(Arrived);
    QObject* Receiver = FReceiver.get();
    ++FSent;
    FRunning[Key] = Job;
    // The answer reaches this thread through Receiver, which lives here; a job stopped
    // meanwhile is left alone when it arrives.
    std::weak_ptr<TJob> Weak = Job;
    Job->Statement = std::make_unique<TBackgroundStatement>(
        FBackground, FConnection().connectionName(), FDefinition(), Sql, Params,
        [this, Receiver, Weak] {
            QMetaObject::invokeMethod(
                Receiver,
                [this, Weak] {
                    if (const std::shared_ptr<TJob> Job = Weak.lock()) {
                        Arrive(Job);
                    }
                },
                Qt::QueuedConnection);
        });
}

void TRecordCounter::Arrive(const std::shared_ptr<TJob>& Job) {
    if (!Job->Statement || Job->Statement->WasStopped()) {
        return;
    }
    auto It = FRunning.find(Job->Key);
    if (It != FRunning.end() && It->second == Job) {
        const std::optional<size_t> N = Job->Answer();
        FRunning.erase(It);
        if (N) {
            FKnown[Job->Key] = *N;
        }
    }
    if (Job->Arrived && FKnown.count(Job->Key)) {
        Job->Arrived();
    }
}

void TRecordCounter::StopJobs() {
    for (auto& Entry : FRunning) {
        FStopped.Add(std::move(Entry.second->Statement));
    }
    FRunning.clear();
}

void TRecordCounter::Forget() {
    FKnown.clear();
    StopJobs();
}
