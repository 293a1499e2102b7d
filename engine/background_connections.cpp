// Kept background connections: a thread per connection, waiting for its next job; the clone is
// made on that thread (a Qt SQL connection is used on the thread that opened it), checked
// before each job, and opened anew after the database closed it or when the table's
// connection is another one now.
#include "background_connections.h"

#include "engine.h"

#include <QSqlError>

#include <condition_variable>
#include <optional>
#include <thread>

struct TBackgroundConnections::TWorker {
    std::condition_variable Wake;
    TJob Job; // the next job; empty while none waits
    QString Source;
    TAliasDef Def;
    bool Busy = false; // a job was given and has not ended
    bool Quit = false;
    std::thread Thread;
};

TBackgroundConnections::TBackgroundConnections(const TEngine& Engine) : FEngine(Engine) {}

TBackgroundConnections::~TBackgroundConnections() {
    {
        const std::lock_guard<std::mutex> Guard(FLock);
        for (auto& W : FWorkers) {
            W->Quit = true;
            W->Wake.notify_one();
        }
    }
    for (auto& W : FWorkers) {
        W->Thread.join();
    }
}

void TBackgroundConnections::Run(const QString& Source, const TAliasDef& Def, TJob Job) {
    const std::lock_guard<std::mutex> Guard(FLock);
    TWorker* Free = nullptr;
    for (auto& W : FWorkers) {
        if (!W->Busy) {
            Free = W.get();
            break;
        }
    }
    if (Free == nullptr) {
        Free = FWorkers.emplace_back(std::make_unique<TWorker>()).get();
        Free->Thread = std::thread([this, Free] { Serve(*Free); });
    }
    Free->Busy = true;
    Free->Job = std::move(Job);
    Free->Source = Source;
    Free->Def = Def;
    Free->Wake.notify_one();
}

size_t TBackgroundConnections::Busy() const {
    const std::lock_guard<std::mutex> Guard(FLock);
    size_t N = 0;
    for (const auto& W : FWorkers) {
        N += W->Busy;
    }
    return N;
}

void TBackgroundConnections::Serve(TWorker& W) {
    static std::atomic<unsigned> Serial{0};
    const QString Name = QStringLiteral("background_%1").arg(++Serial);
    std::optional<QSqlDatabase> Db;
    QString OpenedFrom;
    const auto Close = [&] {
        if (Db) {
            Db->close();
            Db.reset();
            QSqlDatabase::removeDatabase(Name);
        }
    };
    for (;;) {
        TJob Job;
        QString Source;
        TAliasDef Def;
        {
            std::unique_lock<std::mutex> Guard(FLock);
            W.Wake.wait(Guard, [&W] { return W.Job || W.Quit; });
            if (!W.Job) {
                break;
            }
            Job = std::move(W.Job);
            W.Job = nullptr;
            Source = W.Source;
            Def = W.Def;
        }
        TUse Use;
        const auto Open = [&] {
            Close();
            Db = QSqlDatabase::cloneDatabase(Source, Name);
            if (!Db->open()) {
                Use.Error = Db->lastError().text().toStdString();
                Close();
                return false;
            }
            FEngine.ConnectionOpened(*Db, Def);
            OpenedFrom = Source;
            ++FOpened;
            return true;
        };
        if (!Db || OpenedFrom != Source || !Db->isOpen() || FEngine.ConnectionLost(*Db)) {
            Open();
        }
        // Once per job: the next job may be given to this connection as soon as it is free.
        bool Freed = false;
        Use.Free = [this, &W, &Freed] {
            const std::lock_guard<std::mutex> Guard(FLock);
            if (!Freed) {
                Freed = true;
                W.Busy = false;
            }
        };
        Use.Reopen = [&] {
            const bool Opened = Open();
            Use.Db = Db ? &*Db : nullptr;
            return Opened;
        };
        Use.Db = Db ? &*Db : nullptr;
        Job(Use);
        Use.Free();
    }
    Close();
}
