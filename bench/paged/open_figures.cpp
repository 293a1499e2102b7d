// Opening the tables: paged, paged and counted, read whole; beside the database's own
// count(*) and the client library's whole read.
#include "paged_bench.h"

#include "db_table.h"
#include "field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace paged_bench {

// Times how long the orders table takes to become usable, as first value, exact count or whole
// content, with two peers that go straight to the database. The table figures build and destroy
// their TTable inside the timed work, so opening and closing are paid on each pass, while the
// peers connect once beforehand and time only the query. The times are kept under the engine's
// prefix plus the name given here, and the closing ratios look them up by those strings.
void BM_OpenPaged(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    Timed(State, "open paged " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        // Reading a value makes the time cover the arrival of the first record, not just the open.
        benchmark::DoNotOptimize(T.FieldByName("PO")->AsString());
    });
}

void BM_OpenPagedAndCount(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    Timed(State, "open paged and count " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        // Comparing with Rows needs the exact count, so the time includes getting it, and a wrong
        // one marks the figure as failed.
        if (T.RecordCount() != Rows) {
            State.SkipWithError("wrong count");
        }
    });
}

void BM_OpenWhole(benchmark::State& State) {
    const int Rows = int(State.range(0));
    Timed(State, "open whole " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrWhole);
        benchmark::DoNotOptimize(T.RecordCount());
    });
}

// The database's own count of the whole table.
void BM_DatabaseCount(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    const std::string Name = "database count " + std::to_string(Rows);
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerTableUrl(Rows).c_str());
        Timed(State, Name, [&] {
            PGresult* R = PQexec(C, "SELECT count(*) FROM \"orders.db\"");
            benchmark::DoNotOptimize(PQgetvalue(R, 0, 0));
            PQclear(R);
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenReadOnly(Rows);
    Timed(State, Name, [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT count(*) FROM \"orders.db\"", -1, &S, nullptr), Db,
              "count");
        // A count(*) without grouping gives exactly one row, so a single step is enough; its value
        // must be read before the statement is finalized.
        Check(sqlite3_step(S), Db, "count");
        benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
        sqlite3_finalize(S);
    });
    sqlite3_close(Db);
}

// The engine's client library reading the big table whole, every value touched.
void BM_LibraryWhole(benchmark::State& State) {
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerTableUrl(Big).c_str());
        Timed(State, "library whole", [&] {
            // PQexec returns only once the client holds the complete result, whereas the SQLite
            // branch below steps through its rows one by one.
            PGresult* R = PQexec(C, "SELECT * FROM \"orders.db\" ORDER BY \"OrderNo\"");
            TouchAndClear(R);
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenReadOnly(Big);
    Timed(State, "library whole", [&] {
        sqlite3_stmt* S = nullptr;
        Check(
            sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\" ORDER BY OrderNo", -1, &S, nullptr),
            Db, "read");
        StepAndFinalize(S);
    });
    sqlite3_close(Db);
}

} // namespace paged_bench
