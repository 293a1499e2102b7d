// A table read whole on a thread of its own with a clone of the table's connection: the
// engine's native reader fills a store there, the statement can be interrupted through the
// engine, and the end is told to the table's thread by a queued call on an object living there.
#include "background_read.h"

#include "database_aliases.h"
#include "engine.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <mutex>
#include <thread>

// Shared by the TBackgroundRead and its thread's lambda. Request is filled before the thread
// starts and only read afterwards, so it needs no lock.
struct TBackgroundRead::TJob {
    TBackgroundReadRequest Request;
    std::thread Thread;
    mutable std::mutex Lock; // guards what follows
    std::function<void()> Interrupt;
    bool Stopped = false;
    TBackgroundReadOutcome Outcome = boReading;
    TRecordStore Rows;
    std::string Error;

    bool WasStopped() const {
        const std::lock_guard<std::mutex> Guard(Lock);
        return Stopped;
    }
    // Outcome, rows and error change under one lock, so whoever sees boRead also finds the rows. A
    // stop wins over O: a read that completes just after Stopped was set is recorded as boStopped.
    void End(TBackgroundReadOutcome O, TRecordStore Read = {}, std::string Why = {}) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Outcome = Stopped ? boStopped : O;
        Rows = std::move(Read);
        Error = std::move(Why);
    }
    // Reads Request on Db (open, on this thread).
    void Read(const TEngine& Engine, QSqlDatabase& Db, const TAliasDef& Def) {
        // One row is enough to end with boTooMany before Sql is sent. The block also destroys the
        // query before the streamed read uses the connection.
        if (!Request.TooManySql.empty()) {
            QSqlQuery Q(Db);
            Q.setForwardOnly(true);
            if (!Q.exec(QString::fromStdString(Request.TooManySql))) {
                End(boFailed, {}, Q.lastError().text().toStdString());
                return;
            }
            if (Q.next()) {
                End(boTooMany);
                return;
            }
        }
        // A stop may have come during the check above; the long SELECT is then not begun.
        if (WasStopped()) {
            End(boStopped);
            return;
        }
        // Filled locally and moved out only at the end, so a read that throws midway publishes no
        // partial rows.
        TRecordStore Store;
        Store.Reset(Request.Classes);
        try {
            std::unique_ptr<TEngineResult> Result = Engine.OpenStreamedResult(Db, Def, Request.Sql);
            if (!Result) {
                End(boFailed, {}, "the engine has no native reading");
                return;
            }
            Result->LoadRows(Store, Request.Types, Request.ResultColumns, Request.Context);
        } catch (const std::exception& E) {
            End(boFailed, {}, E.what());
            return;
        }
        End(boRead, std::move(Store));
    }
};

TBackgroundRead::TBackgroundRead(const TEngine& Engine, const QSqlDatabase& Source,
                                 const TAliasDef& Def, TBackgroundReadRequest Request,
                                 std::function<void()> Ended)
    : FJob(std::make_shared<TJob>()), FReceiver(std::make_unique<QObject>()) {
    FJob->Request = std::move(Request);
    const QString SourceName = Source.connectionName();
    static std::atomic<unsigned> Serial{0};
    // The counter keeps Qt connection names distinct: the first read of a source named "main" gets
    // "main_whole_1", the next read "main_whole_2".
    const QString Name = QStringLiteral("%1_whole_%2").arg(SourceName).arg(++Serial);
    QObject* Receiver = FReceiver.get();
    const TEngine* E = &Engine;
    // Receiver and E are plain pointers: the destructor joins before FReceiver goes, and the
    // engine must outlive the thread.
    FJob->Thread =
        std::thread([Job = FJob, SourceName, Name, Def, Receiver, E, Ended = std::move(Ended)] {
            {
                QSqlDatabase Db = QSqlDatabase::cloneDatabase(SourceName, Name);
                if (Job->WasStopped()) {
                    Job->End(boStopped);
                } else if (!Db.open()) {
                    Job->End(boFailed, {}, Db.lastError().text().toStdString());
                } else {
                    E->ConnectionOpened(Db, Def);
                    {
                        const std::lock_guard<std::mutex> Guard(Job->Lock);
                        Job->Interrupt = E->Interrupter(Db);
                    }
                    Job->Read(*E, Db, Def);
                    // Dropped under the lock before the connection closes, so the destructor
                    // cannot interrupt a closed connection.
                    const std::lock_guard<std::mutex> Guard(Job->Lock);
                    Job->Interrupt = nullptr;
                }
                Db.close();
            }
            // Qt wants no QSqlDatabase object left on a connection being removed, hence the block
            // around Db.
            QSqlDatabase::removeDatabase(Name);
            if (!Job->WasStopped() && Ended) {
                // Runs on the receiver's thread; dropped with the receiver if the read is gone.
                QMetaObject::invokeMethod(Receiver, Ended, Qt::QueuedConnection);
            }
        });
}

TBackgroundRead::~TBackgroundRead() {
    {
        // The lock is released before the join, because the thread needs it in End and WasStopped;
        // holding it would deadlock.
        const std::lock_guard<std::mutex> Guard(FJob->Lock);
        FJob->Stopped = true;
        if (FJob->Interrupt) {
            FJob->Interrupt();
        }
    }
    if (FJob->Thread.joinable()) {
        FJob->Thread.join();
    }
}

TBackgroundReadOutcome TBackgroundRead::Outcome() const {
    const std::lock_guard<std::mutex> Guard(FJob->Lock);
    return FJob->Outcome;
}

TBackgroundReadOutcome TBackgroundRead::Wait() {
    // Joining makes a second Wait, or the destructor, skip the join. The queued Ended call still
    // arrives later, when the event loop runs.
    if (FJob->Thread.joinable()) {
        FJob->Thread.join();
    }
    return Outcome();
}

TRecordStore TBackgroundRead::TakeRows() {
    const std::lock_guard<std::mutex> Guard(FJob->Lock);
    // Only the rows leave; Outcome stays boRead.
    return std::move(FJob->Rows);
}

std::string TBackgroundRead::Error() const {
    const std::lock_guard<std::mutex> Guard(FJob->Lock);
    return FJob->Error;
}
