// The browser on big tables, on SQLite and (run beside a server: scripts/with-postgres) on
// PostgreSQL, each figure beside its peer measured in the same run, ratios printed:
// - start to the first painted grid as whole processes, sievora-browse's window on the
//   50,000,000-row orders table against the same on 500,000 rows, and against a plain Qt program
//   of its own (plain_qt_table) that reads the first page with sqlite3 / libpq and shows it in a
//   QTableView;
// - Get Criteria (the criteria tool on the browser's table) to the criteria row painted and to
//   its return, and Clear from the criteria row to the table's rows painted, 50,000,000 rows
//   against 500,000 (5,000,000 against 500,000 where the biggest table was not made);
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
#include <memory>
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

// Shows Table of Location, says "painted" when its grid has painted rows; then Get Criteria and
// Clear in turn, each timed to its grid painted and to its return (the first Get Criteria's live
// count included); then a search executed; then prints the figures of this run. Each step runs from
// the top of the event loop, never inside a wait of the window's (which runs events too).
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
        // Get Criteria and Clear in turn, Cycles times, each timed to its grid painted (the
        // criteria row; the table's rows again) and to its return; the first of each apart.
        constexpr int Cycles = 6;
        std::chrono::steady_clock::time_point Asked;
        std::vector<double> Shown, Returned, ClearShown, ClearReturned;
        std::string CriteriaStatus; // the status line as the first Get Criteria returned
        std::string Found;          // the status line after the search
        std::unique_ptr<TFirstPaint> Painted;
        const auto TimeAction = [&](const char* Action, std::vector<double>& ToPaint,
                                    std::vector<double>& ToReturn, std::function<bool()> Ready,
                                    std::function<void()> Next) {
            Painted = std::make_unique<TFirstPaint>(
                View,
                [&ToPaint, &Asked, Next] {
                    ToPaint.push_back(MsSince(Asked));
                    QTimer::singleShot(0, Next); // from the top of the loop
                },
                std::move(Ready));
            View->viewport()->installEventFilter(Painted.get());
            Asked = std::chrono::steady_clock::now();
            Form.Action(Action)->trigger();
            ToReturn.push_back(MsSince(Asked));
        };
        const auto Middle = [](std::vector<double> V) { return V.empty() ? -1.0 : Median(V); };
        const auto Rest = [](const std::vector<double>& V) {
            return std::vector<double>(V.begin() + (V.empty() ? 0 : 1), V.end());
        };
        const std::function<void()> Finish = [&] {
            const std::lock_guard<std::mutex> Guard(Trace.Lock);
            std::printf("criteria %.3f\nreturned %.3f\ncleared %.3f\nclear returned %.3f\n"
                        "again criteria %.3f\nagain cleared %.3f\n"
                        "criteria status %s\ncounts %d %d %d\nfound %s\n",
                        Shown.at(0), Returned.at(0), ClearShown.at(0), ClearReturned.at(0),
                        Middle(Rest(Shown)), Middle(Rest(ClearShown)), CriteriaStatus.c_str(),
                        Trace.Sent[0], Trace.Sent[1], Trace.Sent[2], Found.c_str());
            for (const std::string& Text : Trace.Texts) {
                std::printf("count statement: %s\n", Text.c_str());
            }
            std::fflush(stdout);
            QApplication::quit();
        };
        // A search for one customer (1% of the rows) executed: one more state of the filter.
        const std::function<void()> Search = [&] {
            SetPhase(2);
            Form.Action("Get Criteria")->trigger();
            Form.Grid()->DataSource()->DataSet()->FieldByName("CustNo")->SetAsString("1042");
            Form.Action("Execute")->trigger();
            QTimer::singleShot(SettleMs, [&] {
                Found = Form.StatusLine();
                Finish();
            });
        };
        std::function<void()> GetCriteria;
        const std::function<void()> Clear = [&] {
            TimeAction(
                "Clear", ClearShown, ClearReturned,
                [&] {
                    return Form.Criteria()->State() == qsInactive && View->model()->rowCount() > 1;
                },
                [&] {
                    if (int(ClearShown.size()) < Cycles) {
                        GetCriteria();
                    } else {
                        QTimer::singleShot(SettleMs, Search);
                    }
                });
        };
        GetCriteria = [&] {
            SetPhase(1);
            TimeAction(
                "Get Criteria", Shown, Returned,
                [&] { return Form.Criteria()->State() == qsCriteria; }, Clear);
            if (CriteriaStatus.empty()) {
                CriteriaStatus = Form.StatusLine();
            }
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

// The figures of one size on one engine: medians of Runs processes (with their spread).
struct TSizeFigures {
    int Rows = 0;
    double Browser = 0;  // seconds to the first painted grid
    double Peer = 0;     // the plain Qt program's
    double Criteria = 0; // milliseconds from Get Criteria to the criteria row painted
    double Returned = 0; // milliseconds from Get Criteria to its return (its live count done)
    double Cleared = 0;  // milliseconds from Clear (in criteria mode) to the table's rows painted
    double ClearReturned = 0;   // milliseconds from Clear to its return
    double Again = 0;           // the later Get Criteria to the criteria row painted
    double AgainCleared = 0;    // the later Clears to the table's rows painted
    std::string Spread;         // every run's criteria / returned / cleared figures
    std::string CriteriaStatus; // the status line as Get Criteria returned (last run)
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
                     const std::string& Location, int Rows) {
    const std::string Plain =
        (std::filesystem::path(Self).parent_path() / "plain_qt_table").string();
    std::vector<double> Browser, Peer, Criteria, Returned, Cleared, ClearReturned, Again,
        AgainCleared;
    TSizeFigures F;
    F.Rows = Rows;
    for (int I = 0; I < Runs; ++I) {
        const TChildRun Ours = TimeToPaint(Self, {"--browser", Location, Orders});
        const auto Value = [&](const char* Key) {
            return std::atof(LineValue(Ours.Output, Key).c_str());
        };
        Browser.push_back(Ours.Seconds);
        Criteria.push_back(Value("criteria"));
        Returned.push_back(Value("returned"));
        Cleared.push_back(Value("cleared"));
        ClearReturned.push_back(Value("clear returned"));
        Again.push_back(Value("again criteria"));
        AgainCleared.push_back(Value("again cleared"));
        char Run[96];
        std::snprintf(Run, sizeof Run, " %.1f/%.1f/%.1f/%.1f", Criteria.back(), Returned.back(),
                      Cleared.back(), Again.back());
        F.Spread += Run;
        if (Ours.Output.find("counts ") == std::string::npos) {
            // Painted, then ended before its figures: the browser crashed or was stopped.
            std::printf("WARNING: a browser run over %s ended after its first paint without its "
                        "figures (it crashed?)\n",
                        Location.c_str());
        }
        F.CriteriaStatus = LineValue(Ours.Output, "criteria status");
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
    F.Cleared = Median(Cleared);
    F.ClearReturned = Median(ClearReturned);
    F.Again = Median(Again);
    F.AgainCleared = Median(AgainCleared);
    return F;
}

// S: the 500,000-row table's figures; H: the biggest table's (50,000,000 rows, or 5,000,000
// where that one was not made).
void Report(const char* EngineName, const std::string& Library, const TSizeFigures& S,
            const TSizeFigures& H) {
    const std::string Small_ = std::to_string(S.Rows), Huge_ = std::to_string(H.Rows);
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
    std::printf("%s: Get Criteria to its return (its live count of the empty criteria shown): %s "
                "rows %.1f ms, %s rows %.1f ms: %.3f\n",
                EngineName, Huge_.c_str(), H.Returned, Small_.c_str(), S.Returned,
                H.Returned / S.Returned);
    std::printf("%s: Clear from the criteria row to the table's rows painted: %s rows %.1f ms, "
                "%s rows %.1f ms: %.3f (to its return: %.1f / %.1f ms)\n",
                EngineName, Huge_.c_str(), H.Cleared, Small_.c_str(), S.Cleared,
                H.Cleared / S.Cleared, H.ClearReturned, S.ClearReturned);
    std::printf("%s: Get Criteria and Clear again (5 more of each, each process's median), to "
                "the grid painted: %s rows %.1f / %.1f ms, %s rows %.1f / %.1f ms: %.3f / %.3f\n",
                EngineName, Huge_.c_str(), H.Again, H.AgainCleared, Small_.c_str(), S.Again,
                S.AgainCleared, H.Again / S.Again, H.AgainCleared / S.AgainCleared);
    for (const TSizeFigures* F : {&S, &H}) {
        std::printf("%s: %d rows, each run's first Get Criteria painted / returned / first Clear "
                    "painted / later Get Criteria painted (ms):%s; status as Get Criteria "
                    "returned: %s\n",
                    EngineName, F->Rows, F->Spread.c_str(), F->CriteriaStatus.c_str());
        std::printf("%s: count statements of a browser run over %d rows: %s (to the first "
                    "paint, of Get Criteria and Clear, of Execute of [CustNo] = 1042; status "
                    "then: %s):\n%s",
                    EngineName, F->Rows, F->Counts.c_str(), F->Found.c_str(), F->Texts.c_str());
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

    // The biggest table made: 50,000,000 rows, else (no room, or SIEVORA_BENCH_SKIP_HUGE)
    // 5,000,000.
    const auto Biggest = [] { return HasTable(Huge) ? Huge : Big; };
    const std::string SmallFile = Table(Small, "BROWSE_BIG_SMALL");
    std::string BigFile = Table(Huge, "BROWSE_BIG_HUGE");
    if (!HasTable(Huge)) {
        BigFile = Table(Big, "BROWSE_BIG_BIG");
    }
    if (!HasTable(Small) || !HasTable(Biggest())) {
        std::printf("SQLite: not measured (no room for the tables, see above)\n");
    } else {
        Report("SQLite", "sqlite3", Measure(Self, "sqlite", SmallFile, Small),
               Measure(Self, "sqlite", BigFile, Biggest()));
    }
    if (ServerUrl("postgres").empty()) {
        std::printf(
            "PostgreSQL: not measured (run beside a server: scripts/with-postgres "
            "--keep-data build/bench/paged_bench_server build build/bench/browse_big_bench)\n");
    } else {
        Engine = "PG_";
        ServerTables();
        if (!HasTable(Small) || !HasTable(Biggest())) {
            std::printf("PostgreSQL: not measured (no room for the tables, see above)\n");
        } else {
            Report("PostgreSQL", "libpq", Measure(Self, "libpq", ServerTableUrl(Small), Small),
                   Measure(Self, "libpq", ServerTableUrl(Biggest()), Biggest()));
        }
    }
    for (const char* Alias : {"BROWSE_BIG_SMALL", "BROWSE_BIG_BIG", "BROWSE_BIG_HUGE",
                              "PG_PAGED_SMALL", "PG_PAGED_BIG", "PG_PAGED_HUGE"}) {
        if (AliasDefined(Alias)) {
            RemoveAlias(Alias);
        }
    }
    std::error_code Ec;
    std::filesystem::remove_all(Config, Ec);
    return 0;
}
