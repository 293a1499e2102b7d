// The database engine the engine, criteria and demonstration tests run on: SQLite files by
// default, or the PostgreSQL server that scripts/with-postgres starts (SIEVORA_TEST_SERVER).
// Each test gets a database of its own on that engine, and reads or changes it directly with SQL
// that bypasses the datasets.
#pragma once

#include <string>
#include <vector>

// True when the tests run on the PostgreSQL server rather than on SQLite files.
bool TestsOnServer();
// OnSqlite or OnServer, by the engine under test: SQL or a message that the engines word
// differently.
inline std::string PerEngine(const std::string& OnSqlite, const std::string& OnServer) {
    return TestsOnServer() ? OnServer : OnSqlite;
}
// "SQLite" or "PostgreSQL", for messages of the tests.
const char* TestEngineName();

// A database of its own for one test, on the engine under test: a copy of the generated sample
// data, or empty. Alias (when given) points at it while it lives and goes back to its default
// (DBDEMOS: the program's own file) or away afterwards; the database is removed.
class TTestDatabase {
  public:
    enum TContent { tcSampleData, tcEmpty };
    // teUnderTest: the engine the run tests; teSqliteFile: a file whatever the run tests (for
    // what only a file has: paths, permissions, Qt SQL's own SQLite reading).
    enum TEngineChoice { teUnderTest, teSqliteFile };
    explicit TTestDatabase(const std::string& Alias = "DBDEMOS", TContent Content = tcSampleData,
                           TEngineChoice Engine = teUnderTest);
    ~TTestDatabase();
    TTestDatabase(const TTestDatabase&) = delete;
    TTestDatabase& operator=(const TTestDatabase&) = delete;
    // The file's path or the server database's URL (what DefineAliasFromLocation takes).
    const std::string& Location() const { return FLocation; }
    // A folder of the test's own (for SQLite: where the file lies).
    const std::string& Dir() const { return FDir; }

  private:
    // Makes the database and points the alias at it (the folder exists already).
    void Create(TContent Content, TEngineChoice Engine);

    std::string FAlias;
    std::string FDir;
    std::string FLocation;
    std::string FServerName; // the server database's name, empty for a file
};

// Rows of a query run by the engine itself (not the datasets) at Location, every value in the
// engine's own text form ("NULL" for null). On the server, unquoted names that match the
// catalog's mixed-case names are quoted first, as the engine does for a query's text, so the
// tests' SQL reads the same on both engines.
std::vector<std::vector<std::string>> SqlRowsAt(const std::string& Location,
                                                const std::string& Sql);
// The first column of a query at Location, read through Qt SQL (QVariant's text), so that
// numbers read as the datasets show them ("1003", not SQLite's "1003.0").
std::vector<std::string> SqlColumnAt(const std::string& Location, const std::string& Sql);
// Runs statements (separated by ";") directly at Location.
void SqlExecAt(const std::string& Location, const std::string& Sql);
// Closes the direct connection to Location (before a test makes its file unreadable, say).
void CloseDirectConnection(const std::string& Location);
