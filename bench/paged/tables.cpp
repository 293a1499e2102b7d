// The benchmark tables: orders-like tables of 500,000, 5,000,000 and 50,000,000 rows, made once
// into the build tree on SQLite and once per server data folder on PostgreSQL (by
// generate_series), each under its alias; one that the disk has no room for is skipped.
#include "paged_bench.h"

#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace paged_bench {

namespace {

// Bytes a table of Rows rows takes, from tables made before (SQLite: 57 a row; PostgreSQL: 90
// in the heap, 22 in the key's index), with some room; and what is left free for others.
constexpr uintmax_t SqliteBytesPerRow = 64;
constexpr uintmax_t ServerBytesPerRow = 140; // the heap, the index and the write-ahead log
constexpr uintmax_t LeftFree = uintmax_t(4) << 30;

// The tables made or found on each engine ("" and "PG_"), by rows.
std::set<std::string> Made;
std::string MadeKey(int Rows) {
    return Engine + std::to_string(Rows);
}

// Whether the disk holding Folder has room for Bytes more and still LeftFree; says why not.
bool RoomFor(const std::string& Folder, uintmax_t Bytes, int Rows) {
    const char* SkipHuge = std::getenv("SIEVORA_BENCH_SKIP_HUGE");
    if (Rows == Huge && SkipHuge && *SkipHuge) {
        std::printf("%d rows: NOT MADE (SIEVORA_BENCH_SKIP_HUGE is set); its figures are skipped\n",
                    Rows);
        return false;
    }
    std::error_code Ec;
    const std::filesystem::space_info Space = std::filesystem::space(Folder, Ec);
    if (Ec) {
        return true; // nothing known: let the database say when it runs out
    }
    if (Space.available >= Bytes + LeftFree) {
        return true;
    }
    std::printf("%d rows: NOT MADE, the table needs about %.1f GB and %s has %.1f GB free (%.1f GB "
                "kept for others); its figures are skipped\n",
                Rows, double(Bytes) / (1 << 30), Folder.c_str(),
                double(Space.available) / (1 << 30), double(LeftFree) / (1 << 30));
    return false;
}

const char* AliasSuffix(int Rows) {
    return Rows == Huge ? "PAGED_HUGE" : Rows == Big ? "PAGED_BIG" : "PAGED_SMALL";
}

// The first value of Sql's result on the server's database at Url, "" when there is none.
std::string PgValue(const std::string& Url, const std::string& Sql) {
    PGconn* C = PQconnectdb(Url.c_str());
    PGresult* R = PQexec(C, Sql.c_str());
    std::string Value;
    if (PQresultStatus(R) == PGRES_TUPLES_OK && PQntuples(R) > 0) {
        Value = PQgetvalue(R, 0, 0);
    }
    PQclear(R);
    PQfinish(C);
    return Value;
}

} // namespace

std::string DataDir() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "paged_bench_data")
        .string();
}

bool HasTable(int Rows) {
    return Made.count(MadeKey(Rows)) > 0;
}

// An orders-like table of Rows rows in its own file (CustNo takes 100 values, so one of them
// selects 1%), written once and kept; "" when the disk has no room for it.
std::string Table(int Rows, const std::string& Alias) {
    std::filesystem::create_directories(DataDir());
    const std::string Path = DataDir() + "/orders_" + std::to_string(Rows) + ".sqlite";
    if (!std::filesystem::exists(Path) &&
        !RoomFor(DataDir(), uintmax_t(Rows) * SqliteBytesPerRow, Rows)) {
        return {};
    }
    if (!std::filesystem::exists(Path)) {
        std::printf("generating %d rows into %s (once)\n", Rows, Path.c_str());
        const std::string Temp = Path + ".part";
        std::filesystem::remove(Temp);
        sqlite3* Db = nullptr;
        Check(sqlite3_open(Temp.c_str(), &Db), Db, "create");
        const std::string Create =
            std::string("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;") +
            SqliteOrdersTable + "; BEGIN";
        Check(sqlite3_exec(Db, Create.c_str(), nullptr, nullptr, nullptr), Db, "schema");
        sqlite3_stmt* Ins = nullptr;
        Check(sqlite3_prepare_v2(Db, "INSERT INTO \"orders.db\" VALUES (?,?,?,?,?,?,?)", -1, &Ins,
                                 nullptr),
              Db, "prepare");
        static const char* const Via[] = {"UPS", "DHL", "FedEx", "Emery", "US Mail"};
        uint64_t State = 0x9E3779B97F4A7C15ull;
        for (int I = 1; I <= Rows; ++I) {
            State = State * 6364136223846793005ull + 1442695040888963407ull;
            const uint32_t R = uint32_t(State >> 33);
            char Date[32], Po[16];
            std::snprintf(Date, sizeof Date, "20%02u-%02u-%02u 00:00:00", 10 + R % 15,
                          1 + R / 7 % 12, 1 + R / 11 % 28);
            std::snprintf(Po, sizeof Po, "PO-%u", R % 100000);
            sqlite3_bind_int64(Ins, 1, I);
            sqlite3_bind_int64(Ins, 2, 1000 + R % 100);
            sqlite3_bind_text(Ins, 3, Date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(Ins, 4, R / 13 % 50);
            sqlite3_bind_text(Ins, 5, Po, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(Ins, 6, double(R % 100000) / 100);
            sqlite3_bind_text(Ins, 7, Via[R / 17 % 5], -1, SQLITE_STATIC);
            Check(sqlite3_step(Ins), Db, "insert");
            sqlite3_reset(Ins);
        }
        sqlite3_finalize(Ins);
        Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db, "commit");
        sqlite3_close(Db);
        std::filesystem::rename(Temp, Path);
    }
    DefineSQLiteAlias(Alias, Path);
    Made.insert(std::to_string(Rows));
    return Path;
}

void OpenOrders(TTable& T, const std::string& Alias, TRowReading Reading) {
    T.SetDatabaseName(Alias);
    T.SetTableName("orders.db");
    T.SetRowReading(Reading);
    T.Open();
}

std::string AliasOf(int Rows) {
    return Engine + AliasSuffix(Rows);
}

// One database each on the server, the rows made there by generate_series into a database of
// another name, renamed when complete: a database of the table's name is complete, and kept
// (the server's data folder may be kept between runs: scripts/with-postgres --keep-data).
void ServerTables() {
    for (const int Rows : {Small, Big, Huge}) {
        ServerTable(Rows);
    }
}

void ServerTable(int Rows) {
    const std::string Name = "paged_" + std::to_string(Rows);
    const std::string Part = Name + "_part";
    if (PgValue(ServerUrl("postgres"),
                "SELECT 1 FROM pg_database WHERE datname = '" + Name + "'") != "1") {
        const std::string Folder = PgValue(ServerUrl("postgres"), "SHOW data_directory");
        if (!RoomFor(Folder, uintmax_t(Rows) * ServerBytesPerRow, Rows)) {
            return;
        }
        PgExec(ServerUrl("postgres"), "DROP DATABASE IF EXISTS " + Part);
        PgExec(ServerUrl("postgres"), "CREATE DATABASE " + Part);
        std::printf("generating %d rows on the server (once per data folder)\n", Rows);
        std::fflush(stdout);
        PgExec(ServerUrl(Part),
               std::string(ServerOrdersTable) +
                   "; INSERT INTO \"orders.db\" SELECT i, 1000 + (i::bigint * 7919) % 100, "
                   "timestamp '2010-01-01' + ((i::bigint * 31) % 5000) * interval '1 day', "
                   "(i * 13) % 50, 'PO-' || (i % 100000), ((i::bigint * 37) % 100000) / "
                   "100.0, (ARRAY['UPS','DHL','FedEx','Emery','US Mail'])[1 + i % 5] FROM "
                   "generate_series(1, " +
                   std::to_string(Rows) + ") i");
        PgExec(ServerUrl(Part), "VACUUM ANALYZE \"orders.db\"");
        PgExec(ServerUrl("postgres"), "ALTER DATABASE " + Part + " RENAME TO " + Name);
    }
    DefineAliasFromLocation(std::string("PG_") + AliasSuffix(Rows), ServerUrl(Name));
    Made.insert("PG_" + std::to_string(Rows));
}

} // namespace paged_bench
