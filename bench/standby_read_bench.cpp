// Reading a big table from a standby beside reading it from the primary, on the cluster of
// scripts/with-postgres --standbys N: a paged TTable over 5,000,000 rows is opened, its first
// page read, and a search that selects 1% of the rows applied (its first page and count),
// through a location with read_from=standby and through the same without; the median of a
// few runs each, and the ratio standby / primary, on the table vacuumed and then frozen.
//   scripts/with-postgres --standbys 1 build build/bench/standby_read_bench [rows]
#include "cluster_control.h"
#include "database_location.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

double Ms(const std::function<void()>& Work) {
    const auto Start = TClock::now();
    Work();
    return std::chrono::duration<double, std::milli>(TClock::now() - Start).count();
}

struct TFigures {
    std::vector<double> Open, FirstPage, Search;
};

void Measure(const std::string& Alias, TFigures& F) {
    TTable T;
    T.SetDatabaseName(Alias);
    T.SetTableName("big");
    T.SetRowReading(rrPaged);
    F.Open.push_back(Ms([&] { T.Open(); }));
    F.FirstPage.push_back(Ms([&] {
        for (int I = 0; I < 200 && !T.Eof(); ++I) {
            T.FieldByName("name")->AsString();
            T.Next();
        }
    }));
    F.Search.push_back(Ms([&] {
        T.SetFilter("[amount] < 1000");
        T.SetFiltered(true);
        T.First();
        for (int I = 0; I < 200 && !T.Eof(); ++I) {
            T.FieldByName("name")->AsString();
            T.Next();
        }
        T.RecordCount();
    }));
    T.Close();
}

} // namespace

int main(int Argc, char** Argv) {
    QCoreApplication App(Argc, Argv);
    if (!TestsOnCluster()) {
        std::printf("standby_read_bench: skipped, it needs a primary with standbys "
                    "(scripts/with-postgres --standbys 1 build build/bench/standby_read_bench)\n");
        return 0;
    }
    // A row count as the first argument; 20,000 rows for a quick run (SIEVORA_BENCH_QUICK).
    const bool Counted = Argc > 1 && Argv[1][0] != '-';
    const long Rows = Counted                              ? std::max(1000L, std::atol(Argv[1]))
                      : std::getenv("SIEVORA_BENCH_QUICK") ? 20000L
                                                           : 5000000L;
    // About 120 bytes a row on every node, with room to spare.
    const double Needed = double(Rows) * 120 * 4;
    const auto Space = std::filesystem::space(std::getenv("SIEVORA_TEST_CLUSTER"));
    if (double(Space.available) < Needed) {
        std::printf("standby_read_bench: skipped, the disk has %.1f GB free and the table needs "
                    "about %.1f GB on the nodes\n",
                    double(Space.available) / 1e9, Needed / 1e9);
        return 0;
    }
    TTestDatabase Db("PRIMARY_READS", TTestDatabase::tcEmpty);
    const std::string Name = AliasDefOfLocation(Db.Location()).DatabaseName;
    std::printf("making %ld rows...\n", Rows);
    std::fflush(stdout);
    SqlExecAt(
        Db.Location(),
        "CREATE TABLE big (id integer PRIMARY KEY, name varchar(40), amount integer); "
        "INSERT INTO big SELECT i, 'name ' || i, CAST(i * 7919::bigint % 100000 AS integer) FROM "
        "generate_series(1, " +
            std::to_string(Rows) + ") i; ANALYZE big");
    DefineAliasFromLocation("STANDBY_READS", Db.Location() + "&read_from=standby");
    // Twice: vacuumed, as autovacuum leaves a table soon after it is written, and frozen, as
    // it leaves one that has stood a while (or VACUUM (FREEZE)). A standby's snapshot cannot
    // trust a page's all-visible flag, so it checks each row against its snapshot, which a
    // frozen row passes at once; on the primary the flag spares the check either way.
    const auto Round = [&](const char* Vacuum, const char* State) {
        SqlExecAt(Db.Location(), Vacuum);
        const std::string At = NodeValue(PrimaryNode(), "SELECT pg_current_wal_lsn()");
        WaitForStandbys("SELECT CAST(pg_last_wal_replay_lsn() >= '" + At + "' AS int)");
        TFigures Primary, Standby;
        for (int Run = 0; Run < 5; ++Run) {
            Measure("PRIMARY_READS", Primary);
            Measure("STANDBY_READS", Standby);
        }
        std::printf("%ld rows, paged, %s, median of 5 runs (ms)\n", Rows, State);
        std::printf("%-26s %10s %10s %8s\n", "", "standby", "primary", "ratio");
        const auto Line = [](const char* What, const std::vector<double>& S,
                             const std::vector<double>& P) {
            std::printf("%-26s %10.1f %10.1f %8.2f\n", What, Median(S), Median(P),
                        Median(S) / Median(P));
        };
        Line("open", Standby.Open, Primary.Open);
        Line("first page (200 records)", Standby.FirstPage, Primary.FirstPage);
        Line("1% search, page + count", Standby.Search, Primary.Search);
        std::fflush(stdout);
    };
    Round("VACUUM big", "vacuumed");
    Round("VACUUM (FREEZE) big", "vacuumed and frozen");
    RemoveAlias("STANDBY_READS");
    return 0;
}
