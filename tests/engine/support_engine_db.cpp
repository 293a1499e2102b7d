// Test helpers: direct SQL on the engine under test, through the shared test database support.
#include "engine_test_db.h"

#include <stdexcept>

// Passes a database path and a statement on to the shared SQL helpers, with SqlValue and TableDump
// both reading through SqlRows.
std::vector<std::vector<std::string>> SqlRows(const std::string& DbPath, const std::string& Sql) {
    return SqlRowsAt(DbPath, Sql);
}

std::string SqlValue(const std::string& DbPath, const std::string& Sql) {
    const auto Rows = SqlRows(DbPath, Sql);
    // An empty result, a second row and a second column all throw.
    if (Rows.size() != 1 || Rows[0].size() != 1) {
        throw std::runtime_error("expected one value from " + Sql);
    }
    return Rows[0][0];
}

void SqlExec(const std::string& DbPath, const std::string& Sql) {
    SqlExecAt(DbPath, Sql);
}

std::vector<std::vector<std::string>> TableDump(const std::string& DbPath,
                                                const std::string& Table) {
    // Sorting by the first column makes two dumps comparable where that column is unique.
    return SqlRows(DbPath, "SELECT * FROM \"" + Table + "\" ORDER BY 1");
}
