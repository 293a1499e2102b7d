// SQLite files for the browser's tests (see sqlite_file.h).
#include "sqlite_file.h"

#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

// Gives each test process an empty folder of its own and works on SQLite files through a
// connection opened and closed within each call.
std::string TestFolder(const std::string& Name) {
    const auto Dir = std::filesystem::temp_directory_path() /
                     ("sievora_" + Name + "_" + std::to_string(::getpid()));
    // Clears what an earlier call with the same name and process number left behind.
    std::filesystem::remove_all(Dir);
    std::filesystem::create_directories(Dir);
    // Holds for the whole process, so the latest call decides the folder.
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    return Dir.string();
}

void SqliteExec(const std::string& Path, const std::string& Sql) {
    sqlite3* Db = nullptr;
    if (sqlite3_open(Path.c_str(), &Db) != SQLITE_OK) {
        throw std::runtime_error("cannot open " + Path);
    }
    char* Error = nullptr;
    const int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Error);
    // Copied before sqlite3_free releases the text; Error stays null when the statements succeed.
    const std::string Message = Error ? Error : "";
    sqlite3_free(Error);
    sqlite3_close(Db);
    if (Rc != SQLITE_OK) {
        throw std::runtime_error(Sql.substr(0, 200) + ": " + Message);
    }
}

long long SqliteNumber(const std::string& Path, const std::string& Sql) {
    sqlite3* Db = nullptr;
    sqlite3_open(Path.c_str(), &Db);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        const std::string Message = sqlite3_errmsg(Db);
        sqlite3_close(Db);
        throw std::runtime_error(Sql + ": " + Message);
    }
    sqlite3_step(S);
    const long long N = sqlite3_column_int64(S, 0);
    // An unfinalized statement would make sqlite3_close fail with SQLITE_BUSY.
    sqlite3_finalize(S);
    sqlite3_close(Db);
    return N;
}
