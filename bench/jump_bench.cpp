// A jump to the middle of a big table read a page at a time (RecNo, a scroll bar's thumb let go
// there) beside the database's own OFFSET read of that page, on SQLite and (run beside a server:
// scripts/with-postgres build build/bench/jump_bench) on PostgreSQL. The jump walks to its page
// on a connection of its own, where the user can cancel it; this prints what that costs.
#include "paged/paged_bench.h"

#include "database_aliases.h"
#include "db_table.h"
#include "field.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace paged_bench;

namespace {

// The middle record, and the first record of its page of 200 (the page the jump reads).
int Middle() {
    return Big / 2 + 1;
}
int PageStart() {
    return (Middle() - 1) / 200 * 200;
}

// From a paged table opened afresh and counted (the count is the background one a grid asks
// for), the jump to the middle record and its value read...
void BM_JumpPaged(benchmark::State& State) {
    if (SkippedWithout(State, Big)) {
        return;
    }
    std::unique_ptr<TTable> T;
    TimedAfter(
        State, "jump to the middle paged",
        [&] {
            T = std::make_unique<TTable>();
            OpenOrders(*T, AliasOf(Big), rrPaged);
            T->RecordCount();
        },
        [&] {
            T->SetRecNo(Middle());
            if (T->FieldByName("OrderNo")->AsInteger() != Middle()) {
                State.SkipWithError("the jump landed elsewhere");
            }
        });
}

// ...beside the database's own read of that page by OFFSET, every value read as text.
void BM_JumpDatabase(benchmark::State& State) {
    if (SkippedWithout(State, Big)) {
        return;
    }
    const std::string Sql = std::string("SELECT * FROM \"orders.db\" ORDER BY ") +
                            (Engine.empty() ? "OrderNo" : "\"OrderNo\"") + " LIMIT 200 OFFSET " +
                            std::to_string(PageStart());
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerTableUrl(Big).c_str());
        Timed(State, "jump to the middle database", [&] { TouchAndClear(PQexec(C, Sql.c_str())); });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenReadOnly(Big);
    Timed(State, "jump to the middle database", [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr), Db, "offset page");
        StepAndFinalize(S);
    });
    sqlite3_close(Db);
}

} // namespace

BENCHMARK(BM_JumpPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JumpDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Only the 5,000,000-row table (the paged benchmark's, made once and shared with it).
    Table(Big, AliasOf(Big));
    benchmark::ConsoleReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    if (!ServerUrl("postgres").empty()) {
        Engine = "PG_";
        ServerTable(Big);
        benchmark::RunSpecifiedBenchmarks(&Reporter);
    } else {
        std::printf("PostgreSQL: not measured (run beside a server: scripts/with-postgres build "
                    "build/bench/jump_bench)\n");
    }
    for (const std::string E : {"", "PG_"}) {
        const std::string Ours = E + "jump to the middle paged";
        const std::string Peer = E + "jump to the middle database";
        if (Best.count(Ours) && Best.count(Peer)) {
            std::printf("%sjump to record %d of %d, paged (walk on a connection of its own, then "
                        "the page by keyset) vs the database's OFFSET read of its page: %.2f ms / "
                        "%.2f ms = %.3f (aim: no slower, 1)\n",
                        E.empty() ? "SQLite: " : "PostgreSQL: ", Middle(), Big, Best[Ours],
                        Best[Peer], Best[Ours] / Best[Peer]);
        }
    }
    return 0;
}
