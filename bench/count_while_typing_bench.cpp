// Counting while typing: TSievora's CountMatches after each keystroke of a search typed into the
// criteria row of a 1,000,000-row dataset (typed operators on, as the browser has them), beside
// SQLite counting the same rows with the equivalent WHERE after each keystroke, in the same run.
// The figure is the time per keystroke: writing the typed text into its criteria field, building
// the filter and counting. Two datasets of ours: the rows in memory (a table read whole), and an
// engine table read a page at a time, whose counts the database makes.
#include "bench_size.h"
#include "data_set.h"
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "mem_table.h"
#include "sievora.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const size_t RowCount = size_t(BenchSize(1000000));
const char* const Cities[] = {"Oslo", "Paris", "Rome", "Lima", "Parma", "Bergen", "Pau"};

// One keystroke: what the two criteria fields hold after it, and the WHERE SQLite counts with.
struct TKeystroke {
    const char* Salary;
    const char* City;
    const char* Where;
};
// From the first digit on (">" alone is a plain value, which a number field refuses, so it
// counts nothing); then the City criterion grows a letter at a time (letter case ignored, as
// TSievora's default is).
const TKeystroke Keystrokes[] = {
    {">4", "", "Salary > 4"},
    {">40", "", "Salary > 40"},
    {">400", "", "Salary > 400"},
    {">4000", "", "Salary > 4000"},
    {">4000", "p", "Salary > 4000 AND City = 'p' COLLATE NOCASE"},
    {">4000", "pa", "Salary > 4000 AND City = 'pa' COLLATE NOCASE"},
    {">4000", "par", "Salary > 4000 AND City = 'par' COLLATE NOCASE"},
    {">4000", "pari", "Salary > 4000 AND City = 'pari' COLLATE NOCASE"},
    {">4000", "paris", "Salary > 4000 AND City = 'paris' COLLATE NOCASE"},
};
constexpr size_t KeystrokeCount = sizeof Keystrokes / sizeof Keystrokes[0];

void Check(int Rc, sqlite3* Db, const char* What) {
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

// The people as a dataset whose store is filled straight from the generated rows.
class TPeople : public TDataSet {
  public:
    std::vector<std::string> City;
    std::vector<double> Salary;

  protected:
    void InternalInitFieldDefs() override {
        FieldDefs().Clear();
        FieldDefs().Add("Id", ftInteger);
        FieldDefs().Add("City", ftString, 20);
        FieldDefs().Add("Salary", ftFloat);
    }
    void InternalOpen() override {
        TRecordStore& S = MutableStore();
        S.Reserve(RowCount);
        for (size_t R = 0; R < RowCount; ++R) {
            S.InsertRow(R);
            S.Set(R, 0, TValue(int64_t(R + 1)));
            S.Set(R, 1, TValue(City[R]));
            S.Set(R, 2, TValue(Salary[R]));
        }
    }
};

// A criteria tool over Target, in criteria mode with typed operators on.
struct TTyping {
    TDataSource* Source = nullptr;
    TSievora* Svr = nullptr;
    void Start(TComponent* Owner, TDataSet* Target) {
        Source = new TDataSource(Owner);
        Source->SetDataSet(Target);
        Svr = new TSievora(Owner);
        Svr->SetDataSource(Source);
        Svr->SetTypedOperators(true);
        if (!Svr->GetCriteria()) {
            std::fprintf(stderr, "GetCriteria refused\n");
            std::exit(1);
        }
    }
};

struct TSetup {
    TComponent Owner;
    TPeople* People = nullptr;
    TTyping InMemory;
    TTable* Paged = nullptr;
    TTyping ByPages;
    std::string File;
    sqlite3* Db = nullptr;
    sqlite3_stmt* Counts[KeystrokeCount] = {};
};

TSetup& Setup() {
    static TSetup* S = [] {
        auto* R = new TSetup;
        R->People = new TPeople;
        uint64_t State = 0x9E3779B97F4A7C15ull;
        Check(sqlite3_open(":memory:", &R->Db), R->Db, "open");
        Check(sqlite3_exec(
                  R->Db,
                  "CREATE TABLE people (Id INTEGER PRIMARY KEY, City TEXT, Salary REAL); BEGIN",
                  nullptr, nullptr, nullptr),
              R->Db, "create");
        sqlite3_stmt* Ins = nullptr;
        Check(sqlite3_prepare_v2(R->Db, "INSERT INTO people VALUES (?, ?, ?)", -1, &Ins, nullptr),
              R->Db, "prepare insert");
        for (size_t Row = 0; Row < RowCount; ++Row) {
            State = State * 6364136223846793005ull + 1442695040888963407ull;
            const uint32_t X = uint32_t(State >> 33);
            R->People->City.push_back(Cities[X % 7]);
            R->People->Salary.push_back(double(X % 5000));
            sqlite3_bind_int64(Ins, 1, int64_t(Row + 1));
            sqlite3_bind_text(Ins, 2, Cities[X % 7], -1, SQLITE_STATIC);
            sqlite3_bind_double(Ins, 3, double(X % 5000));
            Check(sqlite3_step(Ins), R->Db, "insert");
            sqlite3_reset(Ins);
        }
        sqlite3_finalize(Ins);
        Check(sqlite3_exec(R->Db, "COMMIT", nullptr, nullptr, nullptr), R->Db, "commit");
        for (size_t K = 0; K < KeystrokeCount; ++K) {
            const std::string Sql =
                std::string("SELECT count(*) FROM people WHERE ") + Keystrokes[K].Where;
            Check(sqlite3_prepare_v2(R->Db, Sql.c_str(), -1, &R->Counts[K], nullptr), R->Db,
                  "prepare count");
        }
        R->People->Open();
        R->People->City.clear();
        R->People->Salary.clear();
        R->InMemory.Start(&R->Owner, R->People);
        // The same rows in a file, for the engine table read by pages.
        R->File = (std::filesystem::temp_directory_path() /
                   ("count_while_typing_" + std::to_string(::getpid()) + ".sqlite"))
                      .string();
        std::filesystem::remove(R->File);
        Check(sqlite3_exec(R->Db, ("VACUUM INTO '" + R->File + "'").c_str(), nullptr, nullptr,
                           nullptr),
              R->Db, "copy to a file");
        DefineSQLiteAlias("COUNTBENCH", R->File);
        R->Paged = new TTable(&R->Owner);
        R->Paged->SetDatabaseName("COUNTBENCH");
        R->Paged->SetTableName("people");
        R->Paged->SetRowReading(rrPaged);
        R->Paged->Open();
        R->ByPages.Start(&R->Owner, R->Paged);
        return R;
    }();
    return *S;
}

// One keystroke of ours: the criteria field takes the text as the edit writes it, then the count.
int64_t Keystroke(TTyping& T, size_t K) {
    TDataSet* Criteria = T.Source->DataSet();
    Criteria->FieldByName("Salary")->SetAsString(Keystrokes[K].Salary);
    Criteria->FieldByName("City")->SetAsString(Keystrokes[K].City);
    return T.Svr->CountMatches();
}
int64_t OursKeystroke(size_t K) {
    return Keystroke(Setup().InMemory, K);
}
int64_t PagedKeystroke(size_t K) {
    return Keystroke(Setup().ByPages, K);
}

int64_t SqliteKeystroke(size_t K) {
    sqlite3_stmt* Q = Setup().Counts[K];
    sqlite3_reset(Q);
    Check(sqlite3_step(Q), Setup().Db, "count");
    return sqlite3_column_int64(Q, 0);
}

double BestOurs = 1e30;
double BestPaged = 1e30;
double BestSqlite = 1e30;

// One iteration types the whole search; the time per keystroke is its tenth.
void Measure(benchmark::State& State, int64_t (*Keystroke)(size_t), double& Best) {
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        for (size_t K = 0; K < KeystrokeCount; ++K) {
            benchmark::DoNotOptimize(Keystroke(K));
        }
        const auto T1 = std::chrono::steady_clock::now();
        Best = std::min(Best, std::chrono::duration<double, std::milli>(T1 - T0).count() /
                                  double(KeystrokeCount));
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(KeystrokeCount));
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen",
               1); // the tool's menu needs an application, no screen
    }
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Both sides must count the same rows after every keystroke.
    for (size_t K = 0; K < KeystrokeCount; ++K) {
        const int64_t Ours = OursKeystroke(K);
        const int64_t Paged = PagedKeystroke(K);
        const int64_t Theirs = SqliteKeystroke(K);
        if (Ours != Theirs || Paged != Theirs) {
            std::fprintf(stderr,
                         "keystroke %zu (%s | %s): ours counts %lld, paged %lld, sqlite %lld\n", K,
                         Keystrokes[K].Salary, Keystrokes[K].City, (long long)Ours,
                         (long long)Paged, (long long)Theirs);
            return 1;
        }
    }
    std::printf("%zu rows; the final search matches %lld of them on both sides\n", RowCount,
                (long long)SqliteKeystroke(KeystrokeCount - 1));
    benchmark::RegisterBenchmark("CountWhileTyping/ours", [](benchmark::State& S) {
        Measure(S, OursKeystroke, BestOurs);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CountWhileTyping/ours_paged_table", [](benchmark::State& S) {
        Measure(S, PagedKeystroke, BestPaged);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CountWhileTyping/sqlite", [](benchmark::State& S) {
        Measure(S, SqliteKeystroke, BestSqlite);
    })->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("count while typing, per keystroke: ours %.2f ms, sqlite %.2f ms, ratio %.3f "
                "(best iteration each)\n",
                BestOurs, BestSqlite, BestOurs / BestSqlite);
    std::printf("count while typing on a table read by pages, per keystroke: ours %.2f ms, sqlite "
                "%.2f ms, ratio %.3f\n",
                BestPaged, BestSqlite, BestPaged / BestSqlite);
    std::filesystem::remove(Setup().File);
    return 0;
}
