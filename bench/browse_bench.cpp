// Browser benchmarks, each beside a peer measured in the same run, ratios printed:
// - start to the first painted grid rows on a 35,000-row table of 14 TEXT columns, as whole
//   processes: sievora-browse's window against a plain Qt program of its own (plain_qt_table,
//   linked with Qt and the client library only) that reads the first page with sqlite3 and
//   shows it in a QTableView;
// - sorting a 1,000,000-row table by a text column, read whole, to the first page read for the
//   grid, against std::stable_sort of the column's strings;
// - exporting 1,000,000 found records to CSV against `sqlite3 -csv` writing the same rows.
#include "bench_size.h"
#include "browse_database.h"
#include "browser_form.h"
#include "csv_export.h"
#include "first_paint.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "field.h"
#include "forms.h"

#include <QApplication>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string Dir = "/tmp/sievora_browse_bench_" + std::to_string(::getpid());
const int StartRows = BenchSize(35000);
const int BigRows = BenchSize(1'000'000);

void Exec(sqlite3* Db, const std::string& Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", Error ? Error : "?");
        std::exit(1);
    }
}

// customers: 35,000 rows of 14 TEXT columns; crew: 1,000,000 rows, names nearly all distinct.
void WriteDatabases(const std::string& Path) {
    sqlite3* Db = nullptr;
    sqlite3_open(Path.c_str(), &Db);
    std::string Columns, Values;
    for (int C = 1; C <= 14; ++C) {
        Columns += (C > 1 ? ", " : "") + std::string("c") + std::to_string(C) + " TEXT";
        Values += (C > 1 ? ", " : "") + std::string("'value ") + std::to_string(C) + " of ' || i";
    }
    Exec(Db, "BEGIN; CREATE TABLE customers (id INTEGER PRIMARY KEY, " + Columns +
                 ");"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(StartRows) + ") INSERT INTO customers SELECT i, " + Values +
                 " FROM n;"
                 "CREATE TABLE crew (id INTEGER PRIMARY KEY, name TEXT, city TEXT, email TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(BigRows) +
                 ") INSERT INTO crew SELECT i, 'Member ' || ((i * 7919) % 1000003) || ' of the "
                 "crew', CASE i % 4 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Zürich' WHEN 2 THEN NULL "
                 "ELSE 'Lima, Peru' END, 'member' || i || '@example.org' FROM n; COMMIT;");
    sqlite3_close(Db);
}

// --- the two start-up programs (run as child processes) -------------------------------------

int RunBrowserChild(int argc, char** argv, const std::string& Db) {
    QApplication App(argc, argv);
    TApplication Program;
    Program.Initialize();
    const std::string Alias = BrowseAliasName(Db);
    DefineBrowseAlias(Alias, Db);
    int Code = 0;
    {
        TBrowserForm Form(nullptr, Alias);
        Form.OpenTable("customers");
        auto* View = qobject_cast<QTableView*>(Form.Grid()->Widget());
        TFirstPaint Watch(View, SayPaintedAndQuit);
        View->viewport()->installEventFilter(&Watch);
        Form.Show();
        Code = App.exec();
    }
    RemoveAlias(Alias);
    return Code;
}

// --- sorting and exporting in this process ------------------------------------------------

struct TBig {
    std::unique_ptr<TComponent> Owner;
    TTable* Table = nullptr;
    std::vector<std::string> Names; // the peer's column
};

// Made by the first benchmark that needs it, freed in main (before Qt's own statics go).
std::unique_ptr<TBig> OpenBig;

TBig& Big() {
    if (!OpenBig) {
        OpenBig = std::make_unique<TBig>();
        TBig& B = *OpenBig;
        B.Owner = std::make_unique<TComponent>(nullptr);
        B.Table = new TTable(B.Owner.get());
        B.Table->SetDatabaseName("BENCH");
        B.Table->SetTableName("crew");
        B.Table->Open();
        const TField* Name = B.Table->FieldByName("name");
        B.Names.reserve(size_t(BigRows));
        for (int N = 1; N <= B.Table->RecordCount(); ++N) {
            B.Names.push_back(B.Table->TextAt(N, Name));
        }
    }
    return *OpenBig;
}

void BM_SortOurs(benchmark::State& State) {
    TBig& B = Big();
    const TField* Name = B.Table->FieldByName("name");
    for (auto _ : State) {
        B.Table->SetSortOrder("name", false);
        // The first page as the grid reads it.
        for (int N = 1; N <= 40; ++N) {
            benchmark::DoNotOptimize(B.Table->TextAt(N, Name));
        }
        State.PauseTiming();
        B.Table->SetSortOrder("", false);
        State.ResumeTiming();
    }
}

void BM_SortPeer(benchmark::State& State) {
    TBig& B = Big();
    for (auto _ : State) {
        State.PauseTiming();
        std::vector<std::string> Column = B.Names;
        State.ResumeTiming();
        std::stable_sort(Column.begin(), Column.end());
        benchmark::DoNotOptimize(Column.data());
    }
}

void BM_ExportOurs(benchmark::State& State) {
    TBig& B = Big();
    std::vector<const TField*> Fields;
    for (int I = 0; I < B.Table->FieldCount(); ++I) {
        Fields.push_back(B.Table->Fields(I));
    }
    for (auto _ : State) {
        std::ofstream Out(Dir + "/ours.csv", std::ios::binary | std::ios::trunc);
        benchmark::DoNotOptimize(WriteCsv(*B.Table, Fields, Out));
    }
}

void BM_ExportPeer(benchmark::State& State) {
    const std::string Command = "sqlite3 -csv -header '" + Dir +
                                "/bench.sqlite' 'SELECT id, "
                                "name, city, email FROM crew' > '" +
                                Dir + "/peer.csv'";
    for (auto _ : State) {
        if (std::system(Command.c_str()) != 0) {
            State.SkipWithError("sqlite3 failed");
        }
    }
}

BENCHMARK(BM_SortOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortPeer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportOurs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ExportPeer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Collects each benchmark's time per iteration, to print the ratios at the end.
class TRatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& Runs) override {
        ConsoleReporter::ReportRuns(Runs);
        for (const Run& R : Runs) {
            Seconds[R.benchmark_name()] = R.GetAdjustedRealTime() / 1000.0;
        }
    }
    std::map<std::string, double> Seconds;
};

// The start-up figure: the browser's process and the plain Qt program's, started in turn Runs
// times each, to their first painted rows; the medians and their ratio printed with the
// machine's load average, which moves both.
void StartupFigure(const std::string& Self, const std::string& Db) {
    const std::string Peer =
        (std::filesystem::path(Self).parent_path() / "plain_qt_table").string();
    const int Runs = 9;
    std::vector<double> Ours, Plain;
    for (int I = 0; I < Runs; ++I) {
        Ours.push_back(TimeToPaint(Self, {"--browser", Db}).Seconds);
        Plain.push_back(TimeToPaint(Peer, {"sqlite", Db, "customers"}).Seconds);
    }
    const double O = Median(Ours), P = Median(Plain);
    double Load[1] = {-1};
    getloadavg(Load, 1);
    std::printf("start to first painted rows (%d rows x 14 TEXT, whole processes, median of %d): "
                "ours %.0f ms, plain Qt + sqlite3 first page %.0f ms, ratio %.2f (goal <= 1.5); "
                "load average %.1f\n",
                StartRows, Runs, O * 1000, P * 1000, O / P, Load[0]);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--browser") {
        return RunBrowserChild(1, argv, argv[2]);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::create_directories(Dir);
    setenv("XDG_CONFIG_HOME", (Dir + "/config").c_str(), 1); // no settings of the user's
    const std::string Db = Dir + "/bench.sqlite";
    WriteDatabases(Db);
    StartupFigure(std::filesystem::canonical("/proc/self/exe").string(), Db);

    QApplication App(argc, argv);
    TApplication Program;
    Program.Initialize();
    DefineBrowseAlias("BENCH", Db);
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    auto Ratio = [&](const char* A, const char* B) {
        return Reporter.Seconds.count(A) && Reporter.Seconds.count(B) && Reporter.Seconds[B] > 0
                   ? Reporter.Seconds[A] / Reporter.Seconds[B]
                   : -1.0;
    };
    std::printf("sort 1,000,000 rows by text, read whole, to the first page: ratio %.2f to "
                "std::stable_sort of the column (goal <= 1)\n",
                Ratio("BM_SortOurs/iterations:3", "BM_SortPeer/iterations:3"));
    std::printf("export 1,000,000 records to CSV: ratio %.2f to sqlite3 -csv (goal <= 1.5)\n",
                Ratio("BM_ExportOurs/iterations:3", "BM_ExportPeer/iterations:3"));
    OpenBig.reset();
    RemoveAlias("BENCH");
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
    return 0;
}
