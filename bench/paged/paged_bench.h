// What the paged benchmark's files share: the sizes, the tables and their aliases, the peers'
// connections and reads, and the timing that keeps each figure's best time for the ratios.
#pragma once

#include "bench_size.h"
#include "db_table.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <map>
#include <string>

namespace paged_bench {

inline const int Small = BenchSize(500000);
inline const int Big = BenchSize(5000000);
inline const int Huge = BenchSize(50000000);      // made only where the disk has room
constexpr int PageRows = 200;                     // records a first page shows
constexpr int GridRows = 30;                      // rows a grid shows at once
inline const int GridPages = BenchSize(200, 5);   // pages scrolled
inline const int KeysetPages = BenchSize(100, 5); // pages of PageRows read one after another

// The orders-like table on each engine; the empty table of the memory figure is the same one.
constexpr const char* SqliteOrdersTable =
    "CREATE TABLE \"orders.db\" (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER NOT NULL, SaleDate "
    "DATETIME, EmpNo INTEGER, PO VARCHAR(15), ItemsTotal MONEY, ShipVIA VARCHAR(7))";
constexpr const char* ServerOrdersTable =
    "CREATE TABLE \"orders.db\" (\"OrderNo\" integer PRIMARY KEY, \"CustNo\" integer NOT NULL, "
    "\"SaleDate\" timestamp, \"EmpNo\" integer, \"PO\" varchar(15), \"ItemsTotal\" "
    "numeric(12,2), \"ShipVIA\" varchar(7))";

// --- the tables (tables.cpp) ---
// The folder beside the benchmark's program where the SQLite tables are kept.
std::string DataDir();
// The SQLite table of Rows rows (made once), defined as Alias; its file's path, "" when the
// disk has no room for it (said on the output).
std::string Table(int Rows, const std::string& Alias);
// Whether the table of Rows rows is there on the engine of the moment.
bool HasTable(int Rows);
// True, the figure marked skipped, when the table of Rows rows is not there.
inline bool SkippedWithout(benchmark::State& State, int Rows) {
    if (HasTable(Rows)) {
        return false;
    }
    State.SkipWithError(("no table of " + std::to_string(Rows) + " rows (see above)").c_str());
    return true;
}
// Opens the orders table of Alias as Reading says.
void OpenOrders(TTable& T, const std::string& Alias, TRowReading Reading);
// The alias of the table of Rows rows on the engine of the moment.
std::string AliasOf(int Rows);
// Makes the tables on the server and defines their aliases.
void ServerTables();
// The same for the table of Rows rows alone.
void ServerTable(int Rows);

// --- the peers (peers.cpp) ---
// Ends the program, saying What failed, unless Rc is a success of SQLite's.
void Check(int Rc, sqlite3* Db, const char* What);
// A peer's read: every value of every row touched, as a program showing them would; then the
// result freed.
void TouchAndClear(PGresult* R);
void StepAndFinalize(sqlite3_stmt* S);
// The SQLite table of Rows rows opened read-only, for the database's own figures.
sqlite3* OpenReadOnly(int Rows);
// The server's database holding the table of Rows rows.
std::string ServerTableUrl(int Rows);
// The server's URL for database Name (from the maintenance database's), or "" without one.
std::string ServerUrl(const std::string& Name);
// Runs Sql on the server's database at Url; ends the program when it fails.
void PgExec(const std::string& Url, const std::string& Sql);

// --- timing (timing.cpp) ---
// The engine the benchmarks of the moment run on: "" for SQLite, "PG_" for the server.
extern std::string Engine;
// Best time of each benchmark, for the ratios printed at the end.
extern std::map<std::string, double> Best;
// Keeps Ms as Name's time when it is its best so far.
void Note(const std::string& Name, double Ms);

// Times Work each iteration under Engine + Name; Prepare runs before it, out of the time.
template <class P, class F>
void TimedAfter(benchmark::State& State, std::string Name, P&& Prepare, F&& Work) {
    Name = Engine + Name;
    for (auto _ : State) {
        Prepare();
        const auto T0 = std::chrono::steady_clock::now();
        Work();
        const double Ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
                .count();
        State.SetIterationTime(Ms / 1000);
        Note(Name, Ms);
    }
}

template <class F> void Timed(benchmark::State& State, const std::string& Name, F&& Work) {
    TimedAfter(
        State, Name, [] {}, Work);
}

// --- shared by several figures ---
// Scrolling as a grid does, from the middle of T (scroll_figures.cpp).
void Scroll(TTable& T);
// Frees the offscreen form of the grid figures, while Qt is still there (grid_figures.cpp).
void FreeGridWorld();

// --- reports printed before the timed figures ---
void ReportMemory();
void ReportWholeMemory();
void ReportCountStatements();

} // namespace paged_bench
