// Background statements: a thread with a clone of the table's connection, the engine's
// interrupter kept while the statement runs so that Stop reaches the database mid-statement.
#include "background_statement.h"

#include "engine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

struct TBackgroundStatement::TShared {
    std::mutex Lock; // guards Interrupt, Stopped and Error
    std::function<void()> Interrupt;
    bool Stopped = false;
    std::string Error;
    std::atomic<bool> Ended{false};
    std::thread Thread;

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

TBackgroundStatement::TBackgroundStatement(const TEngine& Engine, const QString& Source,
                                           const TAliasDef& Def, std::string Sql,
                                           std::vector<QVariant> Params,
                                           std::function<void()> Finished)
    : FShared(std::make_shared<TShared>()) {
    auto Promise = std::make_shared<std::promise<std::optional<std::vector<QVariant>>>>();
    FAnswer = Promise->get_future().share();
    static std::atomic<unsigned> Serial{0};
    const QString Name = QStringLiteral("%1_background_%2").arg(Source).arg(++Serial);
    FShared->Thread =
        std::thread([Shared = FShared, Promise, &Engine, Source, Name, Def, Sql = std::move(Sql),
                     Params = std::move(Params), Finished = std::move(Finished)] {
            std::optional<std::vector<QVariant>> Row;
            std::string Error;
            {
                QSqlDatabase Db = QSqlDatabase::cloneDatabase(Source, Name);
                if (!Shared->WasStopped() && Db.open()) {
                    Engine.ConnectionOpened(Db, Def);
                    {
                        const std::lock_guard<std::mutex> Guard(Shared->Lock);
                        Shared->Interrupt = Engine.Interrupter(Db);
                    }
                    if (!Shared->WasStopped()) {
                        Row = RunOneRow(Db, Sql, Params, Error);
                    }
                    const std::lock_guard<std::mutex> Guard(Shared->Lock);
                    Shared->Interrupt = nullptr;
                } else if (!Shared->WasStopped()) {
                    Error = Db.lastError().text().toStdString();
                }
                Db.close();
            }
            QSqlDatabase::removeDatabase(Name);
            const bool Stopped = Shared->WasStopped();
            {
                const std::lock_guard<std::mutex> Guard(Shared->Lock);
                Shared->Error = Error;
            }
            Promise->set_value(Stopped ? std::nullopt : Row);
            if (!Stopped && Finished) {
                Finished();
            }
            Shared->Ended = true;
        });
}

TBackgroundStatement::~TBackgroundStatement() {
    Stop();
    if (FShared->Thread.joinable()) {
        FShared->Thread.join();
    }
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
    return FShared->Ended;
}

TAbandonedStatements::~TAbandonedStatements() = default; // each one's destructor joins

void TAbandonedStatements::Add(std::unique_ptr<TBackgroundStatement> Statement) {
    // Those that ended meanwhile go now, so that they do not pile up.
    std::erase_if(FStatements, [](const auto& S) { return S->Ended(); });
    Statement->Stop();
    FStatements.push_back(std::move(Statement));
}
