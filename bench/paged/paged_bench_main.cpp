// Paged reading of big tables, on SQLite and (run beside a server: scripts/with-postgres build
// build/bench/paged_bench) on PostgreSQL: each figure beside its peer measured in the same run,
// the ratios printed at the end. The figures are grouped by concept in this folder's files; the
// tables are made once into the build tree (paged_bench_data/) and reused.
#include "figures.h"
#include "paged_bench.h"

#include "database_aliases.h"

#include <QtGlobal>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

using namespace paged_bench;

// Registers the figures and runs them on SQLite, then once more on the server when there is one.
// Engine is the switch between the two runs: it selects the aliases and prefixes the names under
// which the best times are kept. The ratios are worked out from those times only after both runs,
// so they can pair figures made by different functions. Manual time means the library reports what
// TimedAfter hands it, which leaves the preparation out.
BENCHMARK(BM_OpenPaged)
    ->Arg(Small)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPagedAndCount)
    ->Arg(Small)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SearchPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridScrollWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridScrollPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
// A single pass, as each one reads the big table completely; the best time kept is then simply
// that pass.
BENCHMARK(BM_OpenWhole)->Arg(Big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibraryWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DatabaseCount)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_Keyset)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LastPaged)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FirstPagePaged)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LocatePaged)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_LocateDatabase)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_FirstGridPage)
    ->Arg(Small)
    ->Arg(Big)
    ->Arg(Huge)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

// The order matters: tables before anything that opens them, memory reports before the timed
// figures, ratios after both engines, and aliases and form released last. An unrecognized argument
// ends the program with 1 before any table is made.
int main(int argc, char** argv) {
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // This has to be in the environment before the first grid figure creates the application,
        // since Qt reads it at that point.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken its own options out of argv, so whatever is still there beyond
    // the program's name is unknown.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // These calls also define the aliases, which the reports below open by name. A table the disk
    // has no room for does not stop the run: its figures are skipped.
    Table(Small, AliasOf(Small));
    Table(Big, AliasOf(Big));
    Table(Huge, AliasOf(Huge));
    ReportMemory();
    ReportWholeMemory();
    ReportCountStatements();
    // One reporter for both runs (the library's default one does not outlive its first run).
    benchmark::ConsoleReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const bool OnServer = !ServerUrl("postgres").empty();
    if (OnServer) {
        // Set before the rest of the server run, because AliasOf, the reports and the timed
        // figures all consult it. The SQLite times stay as they are, since the new ones are kept
        // under names starting with PG_.
        Engine = "PG_";
        ServerTables();
        ReportMemory();
        ReportWholeMemory();
        ReportCountStatements();
        benchmark::RunSpecifiedBenchmarks(&Reporter);
    } else {
        std::printf("PostgreSQL: not measured (run beside a server: scripts/with-postgres build "
                    "build/bench/paged_bench)\n");
    }
    for (const std::string& E : {std::string(), std::string("PG_")}) {
        // Prints A's best time over B's for the engine E, so 12 ms against 10 ms gives 1.200. Both
        // names are looked up with count first, as indexing the map would insert a missing one as
        // 0; a figure that was skipped or filtered out on the command line therefore just drops
        // its line. Limit is text for the reader: it is not compared with the result and does not
        // affect the exit code.
        auto Ratio = [&](const std::string& What, const std::string& A, const std::string& B,
                         const char* Limit) {
            if (Best.count(E + A) && Best.count(E + B)) {
                std::printf("%s%s: %.2f ms / %.2f ms = %.3f (limit %s)\n",
                            E.empty() ? "SQLite: " : "PostgreSQL: ", What.c_str(), Best[E + A],
                            Best[E + B], Best[E + A] / Best[E + B], Limit);
            }
        };
        // The figures build their names from the same sizes, so these strings must come from the
        // constants and not from literals. With Big at 5000000, "open paged " + B is "open paged
        // 5000000", and Ratio puts the engine's prefix in front.
        const std::string S = std::to_string(Small), B = std::to_string(Big),
                          H = std::to_string(Huge);
        Ratio("open paged, 5,000,000 vs 500,000 rows", "open paged " + B, "open paged " + S, "1.2");
        Ratio("open paged and count, 5,000,000 vs 500,000 rows", "open paged and count " + B,
              "open paged and count " + S, "1.2");
        Ratio("open paged vs read whole, 5,000,000 rows", "open paged " + B, "open whole " + B,
              "0.01");
        Ratio("open paged and count vs read whole, 5,000,000 rows", "open paged and count " + B,
              "open whole " + B, "0.01");
        Ratio("1% search, open to first page and count, vs the database's count(*) WHERE + page",
              "search paged", "search database", "1.5");
        Ratio("reading 200 grid pages of rows, paged vs read whole", "scroll paged", "scroll whole",
              "none: the data layer alone");
        Ratio("TDBGrid scrolling 200 pages, painted, paged vs read whole", "grid paged",
              "grid whole", "1.5");
        Ratio("100 pages of 200 records read in turn, paged vs the database's keyset reads",
              "keyset pages paged", "keyset pages database", "2");
        Ratio("read whole vs the client library's whole read, 5,000,000 rows", "open whole " + B,
              "library whole", "1.3");
        Ratio("open paged to first grid page painted, 5,000,000 vs 500,000 rows",
              "first grid page " + B, "first grid page " + S, "1.5");
        // The 50,000,000-row table, where the disk had room for it.
        Ratio("open paged, 50,000,000 vs 500,000 rows", "open paged " + H, "open paged " + S,
              "1.5");
        Ratio("open paged to first grid page painted, 50,000,000 vs 500,000 rows",
              "first grid page " + H, "first grid page " + S, "1.5");
        // R completes the name to look up and Words is only for the printed title. For the
        // server's big table at 5000000 rows, the first ratio reads "PG_open paged and count
        // 5000000" and "PG_database count 5000000".
        for (const auto& [R, Words] : {std::pair{B, "5,000,000"}, std::pair{H, "50,000,000"}}) {
            const std::string Of = std::string(", ") + Words + " rows";
            Ratio("open paged and count vs the database's count(*)" + Of,
                  "open paged and count " + R, "database count " + R, "1.2");
            Ratio("open paged to the last page read (Last), vs to the first page" + Of,
                  "last page paged " + R, "first page paged " + R, "3");
            Ratio("Locate of a key near the end from the first record, paged, vs the database's "
                  "SELECT ... WHERE key = ?" +
                      Of,
                  "locate near end paged " + R, "locate near end database " + R, "3");
        }
    }
    // Puts the ratios out before the teardown starts, so they are not left in the buffer if
    // closing goes wrong.
    std::fflush(stdout);
    benchmark::Shutdown();
    // The connections close while Qt is still there (a server connection left to the end of
    // the program outlives its driver).
    for (const char* Prefix : {"", "PG_"}) {
        for (const char* Name : {"PAGED_SMALL", "PAGED_BIG", "PAGED_HUGE", "PAGED_EMPTY"}) {
            const std::string Alias = std::string(Prefix) + Name;
            // Not every combination exists: the PG_ names are defined only in a server run. The
            // alias of the count report is not listed because that report removes its own.
            if (AliasDefined(Alias)) {
                RemoveAlias(Alias);
            }
        }
    }
    // Comes after the aliases because it destroys the Qt application along with the form. When no
    // grid figure ran there is nothing to free and the call does nothing.
    FreeGridWorld();
    return 0;
}
