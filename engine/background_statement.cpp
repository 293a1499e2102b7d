// Background statements: a job on one of the table's background connections, the engine's
// interrupter kept while the statement runs so that Stop reaches the database mid-statement
// (and only that statement: it is dropped, under the lock Stop takes, before the next one).
#include "background_statement.h"

#include "engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <chrono>
#include <condition_variable>
#include <mutex>

struct TBackgroundStatement::TShared {
    std::mutex Lock; // guards Interrupt, Stopped, Error and Ended
    std::condition_variable EndedNow;
    std::function<void()> Interrupt;
    bool Stopped = false;
    std::string Error;
    bool Ended = false;

    bool WasStopped() {
        const std::lock_guard<std::mutex> Guard(Lock);
        return Stopped;
    }
};

namespace {

// Runs Sql with Params on Db: the first row's values, or none when refused (Error says why).
std::optional<std::vector<QVariant>> RunOneRow(QSqlDatabase& Db, const std::string& Sql,
                                               const std::vector<QVariant>& Params,
                                               std::string& Error) {
    QSqlQuery Q(Db);
    Q.setForwardOnly(true);
    if (Q.prepare(QString::fromStdString(Sql))) {
        for (const QVariant& P : Params) {
            Q.addBindValue(P);
        }
        if (Q.exec()) {
            std::vector<QVariant> Row;
            if (Q.next()) {
                for (int C = 0; C < Q.record().count(); ++C) {
                    Row.push_back(Q.value(C));
                }
            } else if (Q.lastError().isValid()) {
                Error = Q.lastError().text().toStdString();
                return std::nullopt;
            }
            return Row;
        }
    }
    Error = Q.lastError().text().toStdString();
    return std::nullopt;
}

} // namespace

TBackgroundStatement::TBackgroundStatement(TBackgroundConnections& Connections,
                                           const QString& Source, const TAliasDef& Def,
                                           std::string Sql, std::vector<QVariant> Params,
                                           std::function<void()> Finished)
    : FShared(std::make_shared<TShared>()) {
    auto Promise = std::make_shared<std::promise<std::optional<std::vector<QVariant>>>>();
    FAnswer = Promise->get_future().share();
    const TEngine& Engine = Connections.Engine();
    Connections.Run(
        Source, Def,
        [Shared = FShared, Promise, &Engine, Sql = std::move(Sql), Params = std::move(Params),
         Finished = std::move(Finished)](TBackgroundConnections::TUse& Use) {
            std::optional<std::vector<QVariant>> Row;
            std::string Error;
            // A connection that the database closed while it stood idle is seen only by the
            // statement sent on it (its goodbye may still be on its way): the statement, which
            // only reads, is sent once more on the connection opened anew.
            for (int Attempt = 0; Attempt < 2 && !Row && !Shared->WasStopped(); ++Attempt) {
                if (Use.Db == nullptr) {
                    Error = Use.Error;
                    break;
                }
                {
                    const std::lock_guard<std::mutex> Guard(Shared->Lock);
                    Shared->Interrupt = Engine.Interrupter(*Use.Db);
                }
                if (!Shared->WasStopped()) {
                    Row = RunOneRow(*Use.Db, Sql, Params, Error);
                }
                {
                    const std::lock_guard<std::mutex> Guard(Shared->Lock);
                    Shared->Interrupt = nullptr;
                }
                if (Row || Shared->WasStopped() || Attempt > 0 || !Engine.ConnectionLost(*Use.Db)) {
                    break;
                }
                Use.Reopen();
            }
            Use.Free(); // whoever hears the answer may send the next statement to this connection
            const bool Stopped = Shared->WasStopped();
            {
                const std::lock_guard<std::mutex> Guard(Shared->Lock);
                Shared->Error = Error;
            }
            Promise->set_value(Stopped ? std::nullopt : Row);
            if (!Stopped && Finished) {
                Finished();
            }
            const std::lock_guard<std::mutex> Guard(Shared->Lock);
            Shared->Ended = true;
            Shared->EndedNow.notify_all();
        });
}

TBackgroundStatement::~TBackgroundStatement() {
    Stop();
    std::unique_lock<std::mutex> Guard(FShared->Lock);
    FShared->EndedNow.wait(Guard, [this] { return FShared->Ended; });
}

bool TBackgroundStatement::WaitFor(int Ms) const {
    return FAnswer.wait_for(std::chrono::milliseconds(Ms)) == std::future_status::ready;
}

std::optional<std::vector<QVariant>> TBackgroundStatement::Answer() {
    std::optional<std::vector<QVariant>> Row = FAnswer.get();
    if (!FTaken) {
        FTaken = true;
        const std::lock_guard<std::mutex> Guard(FShared->Lock);
        FError = FShared->Error;
    }
    return Row;
}

void TBackgroundStatement::Stop() {
    const std::lock_guard<std::mutex> Guard(FShared->Lock);
    if (!FShared->Stopped) {
        FShared->Stopped = true;
        if (FShared->Interrupt) {
            FShared->Interrupt();
        }
    }
}

bool TBackgroundStatement::WasStopped() const {
    return FShared->WasStopped();
}

bool TBackgroundStatement::Ended() const {
    const std::lock_guard<std::mutex> Guard(FShared->Lock);
    return FShared->Ended;
}

TAbandonedStatements::~TAbandonedStatements() = default; // each one's destructor waits

void TAbandonedStatements::Add(std::unique_ptr<TBackgroundStatement> Statement) {
    // Those that ended meanwhile go now, so that they do not pile up.
    std::erase_if(FStatements, [](const auto& S) { return S->Ended(); });
    Statement->Stop();
    FStatements.push_back(std::move(Statement));
}
