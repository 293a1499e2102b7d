// Failovers under posts, on the cluster of scripts/with-postgres --standbys N: posts through a
// TTable go on while the primary is stopped hard and the most advanced standby promoted. Per
// failover it prints the time from the primary's stop to the first post accepted by the new
// primary beside the time the promotion itself took (pg_ctl promote -w and the standbys
// pointed at the new primary), as a ratio; at the end
// the acknowledged posts that the database does not hold (must be 0).
//   scripts/with-postgres --standbys 2 build build/bench/failover_bench [failovers]
#include "cluster_control.h"
#include "database_location.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <thread>

namespace {

using TClock = std::chrono::steady_clock;

double Seconds(TClock::duration D) {
    return std::chrono::duration<double>(D).count();
}

} // namespace

int main(int Argc, char** Argv) {
    QCoreApplication App(Argc, Argv);
    if (!TestsOnCluster()) {
        std::printf("failover_bench: skipped, it needs a primary with standbys "
                    "(scripts/with-postgres --standbys 2 build build/bench/failover_bench)\n");
        return 0;
    }
    // A count as the first argument; one failover for a quick run (SIEVORA_BENCH_QUICK).
    const bool Counted = Argc > 1 && Argv[1][0] != '-';
    const int Failovers = Counted                              ? std::max(1, std::atoi(Argv[1]))
                          : std::getenv("SIEVORA_BENCH_QUICK") ? 1
                                                               : 10;
    TTestDatabase Db("DBDEMOS");
    TTable T;
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("employee.db");
    T.Open();
    std::map<std::string, std::string> Acknowledged; // EmpNo -> the last LastName acknowledged
    std::printf("%-9s %14s %14s %8s %12s\n", "failover", "ours (s)", "promote (s)", "ratio",
                "bound (s)");
    double WorstExcess = -1e9;
    for (int F = 1; F <= Failovers; ++F) {
        std::atomic<bool> Stopped{false}, Promoted{false};
        TClock::time_point StopAt, PromotedAt;
        std::thread Failover([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Timed from when the primary is gone (pg_ctl stop -m immediate has returned), so
            // that only the new primary can accept a post begun after it.
            ClusterCommand("stop " + std::to_string(PrimaryNode()));
            StopAt = TClock::now();
            Stopped = true;
            ClusterCommand("promote");
            PromotedAt = TClock::now();
            Promoted = true;
        });
        TClock::time_point FirstAccepted{};
        for (int I = 0; FirstAccepted == TClock::time_point{}; ++I) {
            const bool AfterStop = Stopped;
            try {
                T.First();
                T.MoveBy(I % 40);
                const std::string No = T.FieldByName("EmpNo")->AsString();
                const std::string Value = "F" + std::to_string(F) + " " + std::to_string(I);
                T.Edit();
                T.FieldByName("LastName")->SetAsString(Value);
                for (;;) {
                    try {
                        T.Post();
                        Acknowledged[No] = Value;
                        break;
                    } catch (const EDatabaseError&) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    }
                }
                if (AfterStop) {
                    FirstAccepted = TClock::now();
                }
            } catch (const EDatabaseError&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        Failover.join();
        const double Ours = Seconds(FirstAccepted - StopAt);
        const double Promote = Seconds(PromotedAt - StopAt);
        const double Bound = 1.2 * Promote + 1.0;
        WorstExcess = std::max(WorstExcess, Ours - Bound);
        std::printf("%-9d %14.3f %14.3f %8.2f %12.3f\n", F, Ours, Promote, Ours / Promote, Bound);
        std::fflush(stdout);
        RestoreCluster();
    }
    size_t Lost = 0;
    for (const auto& Row :
         SqlRowsAt(Db.Location(), "SELECT EmpNo, LastName FROM \"employee.db\"")) {
        auto It = Acknowledged.find(Row[0]);
        Lost += It != Acknowledged.end() && It->second != Row[1] ? 1 : 0;
    }
    std::printf("acknowledged posts lost over %d failovers: %zu (of %zu records posted)\n",
                Failovers, Lost, Acknowledged.size());
    std::printf("ours within 1.2 x promote + 1 s on every failover: %s (worst: %+.3f s past it)\n",
                WorstExcess <= 0 ? "yes" : "no", WorstExcess);
    T.Close();
    return Lost == 0 ? 0 : 1;
}
