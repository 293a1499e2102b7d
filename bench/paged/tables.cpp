// The benchmark tables: orders-like tables of 500,000 and 5,000,000 rows made once into the
// build tree on SQLite, and on the server by generate_series, each under its alias.
#include "paged_bench.h"

#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

namespace paged_bench {

std::string DataDir() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "paged_bench_data")
        .string();
}

// An orders-like table of Rows rows in its own file (CustNo takes 100 values, so one of them
// selects 1%), written once and kept.
std::string Table(int Rows, const std::string& Alias) {
    std::filesystem::create_directories(DataDir());
    const std::string Path = DataDir() + "/orders_" + std::to_string(Rows) + ".sqlite";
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
    return Path;
}

void OpenOrders(TTable& T, const std::string& Alias, TRowReading Reading) {
    T.SetDatabaseName(Alias);
    T.SetTableName("orders.db");
    T.SetRowReading(Reading);
    T.Open();
}

std::string AliasOf(int Rows) {
    return Engine + (Rows == Big ? "PAGED_BIG" : "PAGED_SMALL");
}

// One database each on the server, the rows made there by generate_series.
void ServerTables() {
    for (const int Rows : {Small, Big}) {
        const std::string Name = "paged_" + std::to_string(Rows);
        PgExec(ServerUrl("postgres"), "DROP DATABASE IF EXISTS " + Name);
        PgExec(ServerUrl("postgres"), "CREATE DATABASE " + Name);
        std::printf("generating %d rows on the server\n", Rows);
        PgExec(ServerUrl(Name),
               std::string(ServerOrdersTable) +
                   "; INSERT INTO \"orders.db\" SELECT i, 1000 + (i::bigint * 7919) % 100, "
                   "timestamp '2010-01-01' + ((i::bigint * 31) % 5000) * interval '1 day', "
                   "(i * 13) % 50, 'PO-' || (i % 100000), ((i::bigint * 37) % 100000) / 100.0, "
                   "(ARRAY['UPS','DHL','FedEx','Emery','US Mail'])[1 + i % 5] FROM "
                   "generate_series(1, " +
                   std::to_string(Rows) + ") i");
        PgExec(ServerUrl(Name), "VACUUM ANALYZE \"orders.db\"");
        DefineAliasFromLocation("PG_" + std::string(Rows == Big ? "PAGED_BIG" : "PAGED_SMALL"),
                                ServerUrl(Name));
    }
}

} // namespace paged_bench
