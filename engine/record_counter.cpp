// Kept counts, and background counts on connections of their own: each runs on a thread with
// a clone of the table's connection, can be stopped mid-statement through the engine, and
// hands its answer to the table's thread by a queued call on an object living there.
#include "record_counter.h"

#include "database_aliases.h"
#include "engine.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <mutex>
#include <thread>

struct TRecordCounter::TJob {
    std::string Key, Sql;
    std::vector<QVariant> Params;
    std::function<void()> Arrived;
    std::promise<std::optional<size_t>> Promise;
    std::future<std::optional<size_t>> Answer;
    std::thread Thread;
    std::mutex Lock; // guards Interrupt and Stopped
    std::function<void()> Interrupt;
    bool Stopped = false;
    std::atomic<bool> Done{false};

    void Stop() {
        const std::lock_guard<std::mutex> Guard(Lock);
        Stopped = true;
        if (Interrupt) {
            Interrupt();
        }
    }
    bool WasStopped() {
        const std::lock_guard<std::mutex> Guard(Lock);
        return Stopped;
    }
    void Join() {
        if (Thread.joinable()) {
            Thread.join();
        }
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

TRecordCounter::TRecordCounter(const TEngine& Engine, std::function<QSqlDatabase()> Connection,
                               std::function<TAliasDef()> Definition,
                               std::function<void(const std::string&)> Refuse)
    : FEngine(Engine), FConnection(std::move(Connection)), FDefinition(std::move(Definition)),
      FRefuse(std::move(Refuse)), FReceiver(std::make_unique<QObject>()) {}

TRecordCounter::~TRecordCounter() {
    StopJobs();
    for (auto& Job : FStopped) {
        Job->Join();
    }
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
        const std::optional<size_t> N = Job->Answer.get();
        Job->Join();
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
    // Stopped counts that ended are joined here, so that they do not pile up.
    std::erase_if(FStopped, [](const std::shared_ptr<TJob>& J) {
        if (J->Done) {
            J->Join();
            return true;
        }
        return false;
    });
    auto Job = std::make_shared<TJob>();
    Job->Key = Key;
    Job->Sql = Sql;
    Job->Params = Params;
    Job->Arrived = std::move(Arrived);
    Job->Answer = Job->Promise.get_future();
    const QString Source = FConnection().connectionName();
    const TAliasDef Def = FDefinition();
    static std::atomic<unsigned> Serial{0};
    const QString Name = QStringLiteral("%1_count_%2").arg(Source).arg(++Serial);
    QObject* Receiver = FReceiver.get();
    const TEngine* Engine = &FEngine;
    ++FSent;
    FRunning[Key] = Job;
    Job->Thread = std::thread([this, Job, Source, Name, Def, Receiver, Engine] {
        std::optional<size_t> N;
        {
            QSqlDatabase Db = QSqlDatabase::cloneDatabase(Source, Name);
            if (!Job->WasStopped() && Db.open()) {
                Engine->ConnectionOpened(Db, Def);
                {
                    const std::lock_guard<std::mutex> Guard(Job->Lock);
                    Job->Interrupt = Engine->Interrupter(Db);
                }
                if (!Job->WasStopped()) {
                    N = RunCount(Db, Job->Sql, Job->Params, nullptr);
                }
                const std::lock_guard<std::mutex> Guard(Job->Lock);
                Job->Interrupt = nullptr;
            }
            Db.close();
        }
        QSqlDatabase::removeDatabase(Name);
        Job->Promise.set_value(N);
        if (!Job->WasStopped()) {
            QMetaObject::invokeMethod(
                Receiver, [this, Job] { Arrive(Job); }, Qt::QueuedConnection);
        }
        Job->Done = true;
    });
}

void TRecordCounter::Arrive(const std::shared_ptr<TJob>& Job) {
    if (Job->WasStopped()) {
        return;
    }
    auto It = FRunning.find(Job->Key);
    if (It != FRunning.end() && It->second == Job) {
        const std::optional<size_t> N = Job->Answer.get();
        Job->Join();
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
        Entry.second->Stop();
        FStopped.push_back(Entry.second);
    }
    FRunning.clear();
}

void TRecordCounter::Forget() {
    FKnown.clear();
    StopJobs();
}
