// A one-row statement run on one of the table's background connections (a clone of its
// connection, on a thread of its own): the table's thread goes on meanwhile (its event loop
// running, a progress window painting), and the statement can be stopped mid-way at the
// database through the engine, which leaves the connection usable for the next one.
#pragma once

#include "background_connections.h"
#include "database_aliases.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TBackgroundStatement {
  public:
    // Starts Sql with Params on a free connection of Connections cloned from the connection
    // named Source, opened as Def says. Finished, when given, is called on the statement's
    // thread once its answer is there (not when stopped).
    TBackgroundStatement(TBackgroundConnections& Connections, const QString& Source,
                         const TAliasDef& Def, std::string Sql, std::vector<QVariant> Params,
                         std::function<void()> Finished = {});
    // Stops the statement and waits for its end.
    ~TBackgroundStatement();
    TBackgroundStatement(const TBackgroundStatement&) = delete;
    TBackgroundStatement& operator=(const TBackgroundStatement&) = delete;

    // Waits at most Ms milliseconds; true once the answer is there.
    bool WaitFor(int Ms) const;
    // The first row's values (an empty vector when there was no row); none when the database
    // refused the statement (Error() says why) or it was stopped. Waits for it.
    std::optional<std::vector<QVariant>> Answer();
    const std::string& Error() const { return FError; }
    // Stops the statement at the database (an interrupt or a cancel request) without waiting.
    void Stop();
    bool WasStopped() const;
    // The statement has ended (answered, refused or stopped): its connection is free.
    bool Ended() const;

  private:
    struct TShared;
    std::shared_ptr<TShared> FShared;
    std::shared_future<std::optional<std::vector<QVariant>>> FAnswer;
    std::string FError;
    bool FTaken = false;
};

// Statements given up (stopped, their answers of no use): kept until they end, so that nobody
// waits for a database to notice the stop.
class TAbandonedStatements {
  public:
    ~TAbandonedStatements(); // waits for those still running
    void Add(std::unique_ptr<TBackgroundStatement> Statement);

  private:
    std::vector<std::unique_ptr<TBackgroundStatement>> FStatements;
};
