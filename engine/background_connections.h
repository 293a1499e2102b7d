// The connections a table keeps for its statements in the background (counts, far jumps): each
// a clone of the table's connection living on a thread of its own, opened at its first use and
// kept for the next statement, so that a jump or a count does not start a session (a file
// handle) each time; opened again when the database closed it, closed with the table.
#pragma once

#include "database_aliases.h"

#include <QSqlDatabase>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TEngine;

class TBackgroundConnections {
  public:
    // A job's use of its connection, on the connection's thread.
    struct TUse {
        QSqlDatabase* Db = nullptr; // the open connection; null when it cannot be opened
        std::string Error;          // why it cannot be opened
        // Opens the connection anew (after the database closed it under a statement); false
        // when it cannot be, Db then null and Error saying why.
        std::function<bool()> Reopen;
        // Called once the job no longer uses Db (before it hands its answer over): the
        // connection takes the next job as soon as this one returns.
        std::function<void()> Free;
    };
    using TJob = std::function<void(TUse& Use)>;

    explicit TBackgroundConnections(const TEngine& Engine);
    // Waits for the statements still running (stop them first) and closes the connections.
    ~TBackgroundConnections();
    TBackgroundConnections(const TBackgroundConnections&) = delete;
    TBackgroundConnections& operator=(const TBackgroundConnections&) = delete;

    // Runs Job on a free connection cloned from the connection named Source (opened as Def
    // says); one more is opened when every one kept is busy.
    void Run(const QString& Source, const TAliasDef& Def, TJob Job);
    // Connections opened so far, a reopened one counted again (tests, benchmarks).
    size_t Opened() const { return FOpened; }
    // Connections running a job now.
    size_t Busy() const;
    const TEngine& Engine() const { return FEngine; }

  private:
    struct TWorker;
    void Serve(TWorker& W);

    const TEngine& FEngine;
    mutable std::mutex FLock; // guards the workers' jobs and states
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    std::atomic<size_t> FOpened{0};
};
