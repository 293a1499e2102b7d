// The browser tests' database on the engine under test (see browse_engine_db.h).
#include "browse_engine_db.h"

#include <cstdlib>
#include <filesystem>

// Holds an empty test database and sends SQL to its location, so the same test runs on either
// engine; the user's settings are redirected into its folder.
TBrowseEngineDb::TBrowseEngineDb(const std::string& Tag)
    : FDb(std::make_unique<TTestDatabase>("BROWSE_DB_" + Tag, TTestDatabase::tcEmpty)) {
    const std::filesystem::path Config = std::filesystem::path(FDb->Dir()) / "config";
    std::filesystem::create_directories(Config);
    setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
}

void TBrowseEngineDb::Exec(const std::string& Sql) const {
    SqlExecAt(Location(), Sql);
}

std::vector<std::vector<std::string>> TBrowseEngineDb::Rows(const std::string& Sql) const {
    return SqlRowsAt(Location(), Sql);
}

// No row gives -1, which a count of zero cannot be mistaken for.
long long TBrowseEngineDb::Number(const std::string& Sql) const {
    const auto R = Rows(Sql);
    return R.empty() || R[0].empty() ? -1 : std::stoll(R[0][0]);
}

// The server needs the "C" collation to compare by bytes.
std::string TBrowseEngineDb::ByCode(const std::string& Column) {
    return PerEngine(Column, Column + " COLLATE \"C\"");
}

// 3 gives 1, 2, 3; the first row does not depend on N, so 0 still gives 1.
std::string NumbersUpTo(int N) {
    return "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(N) + ") SELECT i FROM n) n";
}
