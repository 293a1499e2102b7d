// The counts of one open table's records, asked of the database once per table state: each
// count statement's answer is kept until the table's records change (a post, a delete, a
// Refresh), whoever asks it again. A count can also run in the background on a connection of
// its own, so that nothing the user sees waits for it; its answer reaches the table's thread
// through that thread's event loop.
#pragma once

#include "background_statement.h"

#include <QSqlDatabase>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QObject;
struct TAliasDef;

class TRecordCounter {
  public:
    // Connection gives the table's connection (on the table's thread); Refuse raises a
    // refused count with the engine's text; background counts run on Background's
    // connections (which outlive this counter).
    TRecordCounter(TBackgroundConnections& Background, std::function<QSqlDatabase()> Connection,
                   std::function<TAliasDef()> Definition,
                   std::function<void(const std::string&)> Refuse);
    ~TRecordCounter();
    TRecordCounter(const TRecordCounter&) = delete;
    TRecordCounter& operator=(const TRecordCounter&) = delete;

    // The first value of the one-row statement Sql with Params (a count): kept, or the
    // background run's answer waited for, or asked now on the table's connection.
    size_t Count(const std::string& Sql, const std::vector<QVariant>& Params);
    // The same for a count that Run makes itself (it reads rows and tests them here): kept
    // under Key until the table changes.
    size_t Count(const std::string& Key, const std::function<size_t()>& Run);
    // The kept answer of Sql with Params, if any; never asks.
    std::optional<size_t> Known(const std::string& Sql, const std::vector<QVariant>& Params) const;
    // Starts Sql with Params on a background connection, unless its answer is kept or on its
    // way; Arrived is called on this thread, from its event loop, once the answer is kept.
    void CountInBackground(const std::string& Sql, const std::vector<QVariant>& Params,
                           std::function<void()> Arrived);
    // The table's records changed: every kept answer goes, and the counts running are
    // stopped (their answers would be of the records before).
    void Forget();
    // Count statements sent so far (on any connection), for tests and benchmarks.
    size_t StatementsSent() const { return FSent; }

  private:
    struct TJob;
    static std::string KeyOf(const std::string& Sql, const std::vector<QVariant>& Params);
    void Arrive(const std::shared_ptr<TJob>& Job);
    void StopJobs();

    TBackgroundConnections& FBackground;
    std::function<QSqlDatabase()> FConnection;
    std::function<TAliasDef()> FDefinition;
    std::function<void(const std::string&)> FRefuse;
    std::map<std::string, size_t> FKnown;
    // Lives on the table's thread; goes after the statements below, whose answers it hears.
    std::unique_ptr<QObject> FReceiver;
    std::map<std::string, std::shared_ptr<TJob>> FRunning;
    TAbandonedStatements FStopped; // given up, ended in their own time
    size_t FSent = 0;
};
