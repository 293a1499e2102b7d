// The browser on big tables, on SQLite and (run beside a server: scripts/with-postgres) on
// PostgreSQL, each figure beside its peer measured in the same run, ratios printed:
// - start to the first painted grid as whole processes, sievora-browse's window on the
//   50,000,000-row orders table against the same on 500,000 rows, and against a plain Qt program
//   of its own (plain_qt_table) that reads the first page with sqlite3 / libpq and shows it in a
//   QTableView;
// - Get Criteria (the criteria tool on the browser's table) to the criteria row painted,
//   50,000,000 rows against 500,000;
// - the count statements each run sends (to the first paint, on Get Criteria, on Execute of a
//   search for one customer), as traced on its connections.
// The tables are paged_bench's (made once into the build tree, and on the server: keep them with
// scripts/with-postgres --keep-data build/bench/paged_bench_server).
#include "first_paint.h"
#include "paged_bench.h"

#include "browse_database.h"
#include "browser_form.h"
#include "data_source.h"
#include "database_aliases.h"
#include "db_grid.h"
#include "field.h"
#include "forms.h"
#include "sievora.h"
#include "statement_trace.h"

#include <QAction>
#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using namespace paged_bench;

namespace {

constexpr int Runs = 5;       // processes started for each figure; the median is shown
constexpr int SettleMs = 300; // the loop runs on after the criteria row, for late counts
constexpr const char* Orders = "orders.db";

// --- the browser's run (a child process) ----------------------------------------------------

// Count statements sent on any connection of this process, by phase.
struct TCountTrace {
    std::mutex Lock;
    int Phase = 0; // 0: to the first paint, 1: Get Criteria, 2: Execute of a search and after
    int Sent[3] = {0, 0, 0};
    std::vector<std::string> Texts;
    void Saw(std::string_view Sql) {
        if (Sql.find("count(") == std::string_view::npos) {
            return;
        }
        const std::lock_guard<std::mutex> Guard(Lock);
        ++Sent[Phase];
        Texts.emplace_back(Sql.substr(0, 160));
    }
};

double MsSince(std::chrono::steady_clock::time_point Start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start)
        .count();
}

// Shows Table of Location, says "painted" when its grid has painted rows; then Get Criteria,
// timed to the criteria row painted and to its return (its live count included); then a search
// executed; then prints the figures of this run. Each step runs from the top of the event loop,
// never inside a wait of the window's (which runs events too).
int RunBrowser(int argc, char** argv, const std::string& Location, const std::string& Table) {
    TCountTrace Trace;
    ObserveStatements([&](std::string_view Sql) { Trace.Saw(Sql); });
    QApplication App(argc, argv);
    TApplication Program;
    Program.Initialize();
    const std::string Alias = BrowseAliasName(Location);
    DefineBrowseAlias(Alias, Location);
    int Code = 0;
    {
        TBrowserForm Form(nullptr, Alias);
        Form.OpenTable(Table);
        auto* View = qobject_cast<QTableView*>(Form.Grid()->Widget());
        const auto SetPhase = [&Trace](int Phase) {
            const std::lock_guard<std::mutex> Guard(Trace.Lock);
            Trace.Phase = Phase;
        };
        std::chrono::steady_clock::time_point Asked;
        double ShownMs = -1, ReturnedMs = -1;
        TFirstPaint CriteriaShown(
            View, [&] { ShownMs = MsSince(Asked); },
            [&] { return Form.Criteria()->State() == qsCriteria; });
        const std::function<void()> Finish = [&] {
            const std::lock_guard<std::mutex> Guard(Trace.Lock);
            std::printf("criteria %.3f\nreturned %.3f\ncounts %d %d %d\nfound %s\n", ShownMs,
                        ReturnedMs, Trace.Sent[0], Trace.Sent[1], Trace.Sent[2],
                        Form.StatusLine().c_str());
            for (const std::string& Text : Trace.Texts) {
                std::printf("count statement: %s\n", Text.c_str());
            }
            std::fflush(stdout);
            QApplication::quit();
        };
        // A search for one customer (1% of the rows) executed: one more state of the filter.
        const std::function<void()> Search = [&] {
            SetPhase(2);
            Form.Grid()->DataSource()->DataSet()->FieldByName("CustNo")->SetAsString("1042");
            Form.Action("Execute")->trigger();
            QTimer::singleShot(SettleMs, Finish);
        };
        const std::function<void()> GetCriteria = [&] {
            SetPhase(1);
            View->viewport()->installEventFilter(&CriteriaShown);
            Asked = std::chrono::steady_clock::now();
            Form.Action("Get Criteria")->trigger();
            ReturnedMs = MsSince(Asked);
            QTimer::singleShot(SettleMs, Search);
        };
        bool InLoop = false; // the loop of App.exec has started (no wait of the window's runs)
        std::function<void()> AfterFirstRows;
        AfterFirstRows = [&] {
            if (!InLoop) {
                QTimer::singleShot(10, AfterFirstRows);
                return;
            }
            GetCriteria();
        };
        TFirstPaint FirstRows(View, [&] {
            std::printf("painted\n");
            std::fflush(stdout);
            QTimer::singleShot(0, AfterFirstRows);
        });
        View->viewport()->installEventFilter(&FirstRows);
        Form.Show();
        QTimer::singleShot(0, [&] { InLoop = true; });
        Code = App.exec();
    }
    RemoveAlias(Alias);
    ObserveStatements({});
    return Code;
}

// --- the figures (this process) -------------------------------------------------------------

// The figures of one size on one engine: medians of Runs processes.
struct TSizeFigures {
    double Browser = 0;  // seconds to the first painted grid
    double Peer = 0;     // the plain Qt program's
    double Criteria = 0; // milliseconds from Get Criteria to the criteria row painted
    double Returned = 0; // milliseconds from Get Criteria to its return (its live count done)
    std::string Counts; // "a b c": count statements to the first paint, of Get Criteria, of Execute
    std::string Found;  // the status line after the search
    std::string Texts;  // the count statements of the last run
};

// The value after Key in a child's output ("criteria 12.5" -> "12.5").
std::string LineValue(const std::string& Output, const std::string& Key) {
    const size_t At = Output.find(Key + " ");
    if (At == std::string::npos) {
        return {};
    }
    const size_t From = At + Key.size() + 1;
    return Output.substr(From, Output.find('\n', From) - From);
}

TSizeFigures Measure(const std::string& Self, const std::string& Library,
                     const std::string& Location) {
    const std::string Plain =
        (std::filesystem::path(Self).parent_path() / "plain_qt_table").string();
    std::vector<double> Browser, Peer, Criteria, Returned;
    TSizeFigures F;
    for (int I = 0; I < Runs; ++I) {
        const TChildRun Ours = TimeToPaint(Self, {"--browser", Location, Orders});
        Browser.push_back(Ours.Seconds);
        Criteria.push_back(std::atof(LineValue(Ours.Output, "criteria").c_str()));
        Returned.push_back(std::atof(LineValue(Ours.Output, "returned").c_str()));
        if (Ours.Output.find("counts ") == std::string::npos) {
            // Painted, then ended before its figures: the browser crashed or was stopped.
            std::printf("WARNING: a browser run over %s ended after its first paint without its "
                        "figures (it crashed?)\n",
                        Location.c_str());
        }
        F.Counts = LineValue(Ours.Output, "counts");
        F.Found = LineValue(Ours.Output, "found");
        F.Texts.clear();
        for (size_t At = Ours.Output.find("count statement: "); At != std::string::npos;
             At = Ours.Output.find("count statement: ", At + 1)) {
            F.Texts += "    " + Ours.Output.substr(At, Ours.Output.find('\n', At) - At + 1);
        }
        Peer.push_back(TimeToPaint(Plain, {Library, Location, Orders}).Seconds);
    }
    F.Browser = Median(Browser);
    F.Peer = Median(Peer);
    F.Criteria = Median(Criteria);
    F.Returned = Median(Returned);
    return F;
}

void Report(const char* EngineName, const std::string& Library, const TSizeFigures& S,
            const TSizeFigures& H) {
    const std::string Small_ = std::to_string(Small), Huge_ = std::to_string(Huge);
    double Load[1] = {-1};
    getloadavg(Load, 1);
    std::printf("%s: load average %.1f\n", EngineName, Load[0]);
    std::printf(
        "%s: browser start to first painted grid (median of %d processes): %s rows %.0f ms, "
        "%s rows %.0f ms: %.3f (limit 1.5)\n",
        EngineName, Runs, Huge_.c_str(), H.Browser * 1000, Small_.c_str(), S.Browser * 1000,
        H.Browser / S.Browser);
    std::printf("%s: browser start to first painted grid, %s rows, vs a plain Qt program showing "
                "the first page read by %s: %.0f ms / %.0f ms = %.3f (limit 2)\n",
                EngineName, Huge_.c_str(), Library.c_str(), H.Browser * 1000, H.Peer * 1000,
                H.Browser / H.Peer);
    std::printf("%s: Get Criteria to the criteria row painted: %s rows %.1f ms, %s rows %.1f ms: "
                "%.3f (limit 1.5)\n",
                EngineName, Huge_.c_str(), H.Criteria, Small_.c_str(), S.Criteria,
                H.Criteria / S.Criteria);
    std::printf("%s: Get Criteria to its return (its live count of the empty criteria done): %s "
                "rows %.1f ms, %s rows %.1f ms: %.3f\n",
                EngineName, Huge_.c_str(), H.Returned, Small_.c_str(), S.Returned,
                H.Returned / S.Returned);
    for (const auto& [Rows, F] : {std::pair{Small_, &S}, std::pair{Huge_, &H}}) {
        std::printf("%s: count statements of a browser run over %s rows: %s (to the first "
                    "paint, of Get Criteria, of Execute of [CustNo] = 1042; status then: %s):\n%s",
                    EngineName, Rows.c_str(), F->Counts.c_str(), F->Found.c_str(),
                    F->Texts.c_str());
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--browser") {
        return RunBrowser(1, argv, argv[2], argv[3]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string Config = "/tmp/sievora_browse_big_bench_" + std::to_string(::getpid());
    setenv("XDG_CONFIG_HOME", Config.c_str(), 1); // no settings of the user's, none kept
    const std::string Self = std::filesystem::canonical("/proc/self/exe").string();

    const std::string SmallFile = Table(Small, "BROWSE_BIG_SMALL");
    const std::string HugeFile = Table(Huge, "BROWSE_BIG_HUGE");
    if (!HasTable(Small) || !HasTable(Huge)) {
        std::printf("SQLite: not measured (no room for the tables, see above)\n");
    } else {
        Report("SQLite", "sqlite3", Measure(Self, "sqlite", SmallFile),
               Measure(Self, "sqlite", HugeFile));
    }
    if (ServerUrl("postgres").empty()) {
        std::printf(
            "PostgreSQL: not measured (run beside a server: scripts/with-postgres "
            "--keep-data build/bench/paged_bench_server build build/bench/browse_big_bench)\n");
    } else {
        Engine = "PG_";
        ServerTables();
        if (!HasTable(Small) || !HasTable(Huge)) {
            std::printf("PostgreSQL: not measured (no room for the tables, see above)\n");
        } else {
            Report("PostgreSQL", "libpq", Measure(Self, "libpq", ServerTableUrl(Small)),
                   Measure(Self, "libpq", ServerTableUrl(Huge)));
        }
    }
    for (const char* Alias : {"BROWSE_BIG_SMALL", "BROWSE_BIG_HUGE", "PG_PAGED_SMALL",
                              "PG_PAGED_BIG", "PG_PAGED_HUGE"}) {
        if (AliasDefined(Alias)) {
            RemoveAlias(Alias);
        }
    }
    std::error_code Ec;
    std::filesystem::remove_all(Config, Ec);
    return 0;
}
