// The peers' side: the client libraries' own reads (sqlite3, libpq) and their connections.
#include "paged_bench.h"

#include "database_location.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace paged_bench {

// Runs reads straight through sqlite3 and libpq, as the yardstick for the paged tables' figures.
// Callers open a connection, run a query and hand its result to a helper that reads every value
// and frees it; the connection stays theirs to close. A failure caught by the checks here ends the
// whole run.
void Check(int Rc, sqlite3* Db, const char* What) {
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "paged bench: %s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

void TouchAndClear(PGresult* R) {
    for (int Row = 0; Row < PQntuples(R); ++Row) {
        for (int Col = 0; Col < PQnfields(R); ++Col) {
            benchmark::DoNotOptimize(PQgetvalue(R, Row, Col));
        }
    }
    PQclear(R);
}

void StepAndFinalize(sqlite3_stmt* S) {
    while (sqlite3_step(S) == SQLITE_ROW) {
        for (int C = 0; C < sqlite3_column_count(S); ++C) {
            // Asking for text makes sqlite3 convert numbers too, so that cost is in the figure.
            benchmark::DoNotOptimize(sqlite3_column_text(S, C));
        }
    }
    sqlite3_finalize(S);
}

sqlite3* OpenReadOnly(int Rows) {
    sqlite3* Db = nullptr;
    // Table generates the file first if it is missing, and defines the alias.
    Check(sqlite3_open_v2(Table(Rows, AliasOf(Rows)).c_str(), &Db, SQLITE_OPEN_READONLY, nullptr),
          Db, "open");
    return Db;
}

std::string ServerTableUrl(int Rows) {
    return ServerUrl("paged_" + std::to_string(Rows));
}

std::string ServerUrl(const std::string& Name) {
    const char* Url = std::getenv("SIEVORA_TEST_SERVER");
    if (!Url || !*Url) {
        return {};
    }
    TAliasDef Def = AliasDefOfLocation(Url);
    // Only the database name changes; the rest of the location is kept.
    Def.DatabaseName = Name;
    return ShownLocation(Def);
}

void PgExec(const std::string& Url, const std::string& Sql) {
    PGconn* C = PQconnectdb(Url.c_str());
    PGresult* R = PQexec(C, Sql.c_str());
    // PQexec returns the last statement's result, or the first failure's.
    if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "paged bench: %s in %s\n", PQerrorMessage(C), Sql.c_str());
        std::exit(1);
    }
    PQclear(R);
    PQfinish(C);
}

} // namespace paged_bench
