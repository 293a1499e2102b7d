// The browser tests' database, generated with SQLite's own interface in one transaction.
#include "browse_test_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

namespace {

// Builds a SQLite file whose rows follow from their number alone, so that tests can work out what
// to expect or ask for it with SqliteText and SqliteCount, which open a connection of their own.
// MakeBrowseTestFolder comes first, and the path it returns is what the queries and
// RemoveBrowseTestFolder take. TDb holds a connection for one scope and turns a failed statement
// into an exception.
struct TDb {
    explicit TDb(const std::string& Path) {
        if (sqlite3_open(Path.c_str(), &H) != SQLITE_OK) {
            throw std::runtime_error("cannot open " + Path);
        }
    }
    ~TDb() { sqlite3_close(H); }
    void Exec(const std::string& Sql) const {
        char* Error = nullptr;
        if (sqlite3_exec(H, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
            // Copied before sqlite3_free releases SQLite's buffer.
            const std::string Message = Error ? Error : "?";
            sqlite3_free(Error);
            throw std::runtime_error(Sql + ": " + Message);
        }
    }
    sqlite3* H = nullptr;
};

const char* const Departments[] = {"Sales", "Research", "Études", "Müller Works", "Shipping"};
const char* const Cities[] = {"Oslo", "Paris", "Rome", "Lima", "Émile Town", "Zürich"};

} // namespace

void WriteBrowseTestDb(const std::string& Path) {
    // An older file would make CREATE TABLE fail.
    std::filesystem::remove(Path);
    TDb Db(Path);
    // Without the transaction SQLite would commit each insert by itself, which is far slower.
    Db.Exec("BEGIN");
    Db.Exec("CREATE TABLE departments (DeptId INTEGER PRIMARY KEY, Name VARCHAR(30) NOT NULL)");
    Db.Exec("CREATE TABLE people (Id INTEGER PRIMARY KEY, Name VARCHAR(40) NOT NULL, "
            "City VARCHAR(20), DeptId INTEGER REFERENCES departments(DeptId), Born DATETIME, "
            "Salary FLOAT CHECK (Salary >= 0), Active BOOLEAN, Notes TEXT)");
    // Salary is the row number modulo 5000, so the view holds the remainders 4901 to 4999: 99
    // people in each full 5000.
    Db.Exec("CREATE VIEW wealthy AS SELECT Id, Name, Salary FROM people WHERE Salary > 4900");
    for (int D = 0; D < 5; ++D) {
        Db.Exec("INSERT INTO departments VALUES (" + std::to_string(D + 1) + ", '" +
                Departments[D] + "')");
    }
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db.H, "INSERT INTO people VALUES (?, ?, ?, ?, ?, ?, ?, ?)", -1, &S, nullptr);
    const std::string LongText(300, 'x');
    char Born[32];
    for (int I = 1; I <= PeopleCount; ++I) {
        sqlite3_bind_int(S, 1, I);
        const std::string Name = "Person " + std::to_string(I);
        // Name ends with this pass, so SQLite must take a copy (SQLITE_TRANSIENT); the city names
        // and LongText outlive the statement and are bound without one.
        sqlite3_bind_text(S, 2, Name.c_str(), -1, SQLITE_TRANSIENT);
        if (I % 7 == 0) {
            sqlite3_bind_null(S, 3); // a blank city every seventh person
        } else {
            sqlite3_bind_text(S, 3, Cities[I % 6], -1, SQLITE_STATIC);
        }
        // Gives 1 to 5, the ids inserted above: person 4 is in department 5, person 5 in
        // department 1.
        sqlite3_bind_int(S, 4, I % 5 + 1);
        // Days 1 to 28 of January 2000, at each hour of the day in turn.
        std::snprintf(Born, sizeof Born, "2000-01-%02d %02d:00:00", I % 28 + 1, I % 24);
        // Person 30 gets "2000-01-03 06:00:00". The buffer is written over on the next pass, hence
        // the copy.
        sqlite3_bind_text(S, 5, Born, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(S, 6, I % 5000);
        sqlite3_bind_int(S, 7, I % 2);
        if (I % 1000 == 0) {
            sqlite3_bind_text(S, 8, LongText.c_str(), -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(S, 8);
        }
        if (sqlite3_step(S) != SQLITE_DONE) {
            throw std::runtime_error(sqlite3_errmsg(Db.H));
        }
        // A statement must be reset before it is bound again. Bindings outlast the reset, which is
        // why the blank columns are bound to null explicitly.
        sqlite3_reset(S);
    }
    sqlite3_finalize(S);
    Db.Exec("COMMIT");
}

// No row and a null value both give an empty string.
std::string SqliteText(const std::string& Path, const std::string& Sql) {
    TDb Db(Path);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(Db.H, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        throw std::runtime_error(Sql + ": " + sqlite3_errmsg(Db.H));
    }
    std::string R;
    if (sqlite3_step(S) == SQLITE_ROW && sqlite3_column_text(S, 0)) {
        R = reinterpret_cast<const char*>(sqlite3_column_text(S, 0));
    }
    sqlite3_finalize(S);
    return R;
}

long long SqliteCount(const std::string& Path, const std::string& Where) {
    return std::stoll(SqliteText(Path, "SELECT count(*) FROM people WHERE " + Where));
}

// The process id in the folder's name keeps test programs running at the same time apart.
std::string MakeBrowseTestFolder(const std::string& Tag) {
    const auto Dir = std::filesystem::temp_directory_path() /
                     ("sievora_" + Tag + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(Dir);
    const std::string Path = (Dir / "people.sqlite").string();
    WriteBrowseTestDb(Path);
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    return Path;
}

// Removes the whole folder that holds Path, settings included, so pass only a path from
// MakeBrowseTestFolder. Errors go into Ec and are not thrown.
void RemoveBrowseTestFolder(const std::string& Path) {
    std::error_code Ec;
    std::filesystem::remove_all(std::filesystem::path(Path).parent_path(), Ec);
}
