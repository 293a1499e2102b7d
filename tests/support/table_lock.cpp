// The table lock of the tests: a connection of its own (an alias of its own), whose open
// transaction holds the lock until it is rolled back.
#include "table_lock.h"

#include "database_aliases.h"
#include "database_location.h"
#include "test_database.h"

#include <QSqlError>
#include <QSqlQuery>

#include <atomic>
#include <stdexcept>

namespace {

void Run(QSqlDatabase Db, const std::string& Sql) {
    QSqlQuery Q(Db);
    if (!Q.exec(QString::fromStdString(Sql))) {
        throw std::runtime_error(Sql + ": " + Q.lastError().text().toStdString());
    }
}

} // namespace

TTableLock::TTableLock(const std::string& Location, const std::string& QuotedTable) {
    static std::atomic<int> Serial{0};
    FAlias = "TEST_TABLE_LOCK_" + std::to_string(++Serial);
    DefineAliasFromLocation(FAlias, Location);
    QSqlDatabase Db = AliasConnection(FAlias);
    if (TestsOnServer()) {
        Run(Db, "BEGIN");
        Run(Db, "LOCK TABLE " + QuotedTable + " IN ACCESS EXCLUSIVE MODE");
    } else {
        Run(Db, "BEGIN EXCLUSIVE"); // readers of a rollback-journal file wait for it
    }
}

TTableLock::~TTableLock() {
    try {
        Release();
    } catch (...) {
    }
}

void TTableLock::Release() {
    if (FAlias.empty()) {
        return;
    }
    Run(AliasConnection(FAlias), "ROLLBACK");
    RemoveAlias(FAlias);
    FAlias.clear();
}

int ServerStatementsWaitingForLocks(const std::string& Location) {
    if (!TestsOnServer()) {
        return 0;
    }
    const auto Rows = SqlRowsAt(Location, "SELECT count(*) FROM pg_stat_activity WHERE "
                                          "wait_event_type = 'Lock' AND pid <> pg_backend_pid() "
                                          "AND datname = current_database()");
    return Rows.empty() ? 0 : std::stoi(Rows[0][0]);
}
