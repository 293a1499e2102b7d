// A 1% criteria search from open to its first page and count, beside the database's count(*)
// WHERE plus that page.
#include "paged_bench.h"

#include "db_table.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace paged_bench {

// From opening the form's table to the first page of a 1% search shown, with its count.
void BM_SearchPaged(benchmark::State& State) {
    Timed(State, "search paged", [&] {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrPaged);
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        const TField* Po = T.FieldByName("PO");
        for (int R = 1; R <= PageRows; ++R) {
            benchmark::DoNotOptimize(T.TextAt(R, Po));
        }
        benchmark::DoNotOptimize(T.RecordCount());
    });
}

// The database alone: its count with the WHERE and the first page's rows.
void SearchServer(benchmark::State& State) {
    PGconn* C = PQconnectdb(ServerTableUrl(Big).c_str());
    Timed(State, "search database", [&] {
        const char* Values[] = {"1042"};
        PGresult* R = PQexecParams(C, "SELECT count(*) FROM \"orders.db\" WHERE \"CustNo\" = $1", 1,
                                   nullptr, Values, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQgetvalue(R, 0, 0));
        PQclear(R);
        R = PQexecParams(C,
                         "SELECT * FROM \"orders.db\" WHERE \"CustNo\" = $1 ORDER BY "
                         "\"OrderNo\" LIMIT 200",
                         1, nullptr, Values, nullptr, nullptr, 0);
        TouchAndClear(R);
    });
    PQfinish(C);
}

void BM_SearchSqlite(benchmark::State& State) {
    if (!Engine.empty()) {
        SearchServer(State);
        return;
    }
    sqlite3* Db = OpenReadOnly(Big);
    Timed(State, "search database", [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT count(*) FROM \"orders.db\" WHERE CustNo = ?", -1, &S,
                                 nullptr),
              Db, "count");
        sqlite3_bind_int64(S, 1, 1042);
        Check(sqlite3_step(S), Db, "count");
        benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
        sqlite3_finalize(S);
        Check(sqlite3_prepare_v2(Db,
                                 "SELECT * FROM \"orders.db\" WHERE CustNo = ? ORDER BY OrderNo "
                                 "LIMIT 200",
                                 -1, &S, nullptr),
              Db, "page");
        sqlite3_bind_int64(S, 1, 1042);
        StepAndFinalize(S);
    });
    sqlite3_close(Db);
}

} // namespace paged_bench
