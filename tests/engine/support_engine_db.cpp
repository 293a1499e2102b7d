// Test helpers: sample database copies and direct SQLite reads.
#include "engine_test_db.h"

#include "database_aliases.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <unistd.h>

TSampleDbCopy::TSampleDbCopy() {
    std::string Templ = (std::filesystem::temp_directory_path() / "sievora_engine_XXXXXX").string();
    if (mkdtemp(Templ.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary directory");
    }
    FDir = Templ;
    FPath = FDir + "/dbdemos.sqlite";
    std::filesystem::copy_file(SIEVORA_SAMPLE_DB, FPath);
    DefineSQLiteAlias("DBDEMOS", FPath);
}

TSampleDbCopy::~TSampleDbCopy() {
    DefineSQLiteAlias("DBDEMOS", DefaultDbDemosPath());
    std::error_code Ec;
    std::filesystem::remove_all(FDir, Ec);
}

namespace {

struct TDirectDb {
    sqlite3* Db = nullptr;
    explicit TDirectDb(const std::string& Path) {
        if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            std::string Msg = sqlite3_errmsg(Db);
            sqlite3_close(Db);
            throw std::runtime_error("cannot open " + Path + ": " + Msg);
        }
    }
    ~TDirectDb() { sqlite3_close(Db); }
};

} // namespace

std::vector<std::vector<std::string>> SqlRows(const std::string& DbPath, const std::string& Sql) {
    TDirectDb D(DbPath);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(D.Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        throw std::runtime_error(std::string(sqlite3_errmsg(D.Db)) + " in " + Sql);
    }
    std::vector<std::vector<std::string>> Rows;
    while (sqlite3_step(S) == SQLITE_ROW) {
        std::vector<std::string> Row;
        for (int I = 0; I < sqlite3_column_count(S); ++I) {
            const unsigned char* T = sqlite3_column_text(S, I);
            Row.push_back(T ? reinterpret_cast<const char*>(T) : "NULL");
        }
        Rows.push_back(std::move(Row));
    }
    sqlite3_finalize(S);
    return Rows;
}

std::string SqlValue(const std::string& DbPath, const std::string& Sql) {
    const auto Rows = SqlRows(DbPath, Sql);
    if (Rows.size() != 1 || Rows[0].size() != 1) {
        throw std::runtime_error("expected one value from " + Sql);
    }
    return Rows[0][0];
}

void SqlExec(const std::string& DbPath, const std::string& Sql) {
    TDirectDb D(DbPath);
    char* Err = nullptr;
    if (sqlite3_exec(D.Db, Sql.c_str(), nullptr, nullptr, &Err) != SQLITE_OK) {
        std::string Msg = Err ? Err : "error";
        sqlite3_free(Err);
        throw std::runtime_error(Msg + " in " + Sql);
    }
}

std::vector<std::vector<std::string>> TableDump(const std::string& DbPath,
                                                const std::string& Table) {
    return SqlRows(DbPath, "SELECT * FROM \"" + Table + "\" ORDER BY 1");
}
