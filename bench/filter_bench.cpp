// Filter speed: our compiled filters over a million order rows in a record store, beside SQLite
// counting the same rows of the same data with the equivalent WHERE, in the same run: the
// three-condition filter on few-valued columns, and leading-part filters on customer names
// (nearly every one distinct), with ASCII and with non-ASCII letters folded.
#include "bench_size.h"
#include "data_set.h"
#include "filter.h"
#include "record_store.h"
#include "value_format.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

const size_t RowCount = size_t(BenchSize(1000000));

const char* const PaymentMethods[] = {"Credit", "Cash", "Check", "Visa", "AmEx", "MC", "COD"};
const char* const ShipVias[] = {"UPS", "US Mail", "Fed Ex", "DHL", "Emery"};
// Customer names are a surname, a trade and a number; some surnames have letters beyond ASCII,
// in more than one letter case.
const char* const Surnames[] = {"Martin",  "MARTINEZ", "Müller", "MÜLLER",   "Émile",   "Østergård",
                                "Nguyen",  "Smith",    "García", "Kowalski", "O'Brien", "Mariner",
                                "Schäfer", "Dubois",   "Rossi",  "Yamada",   "Ivanov",  "Marquez"};
const char* const Trades[] = {"Diving", "Dive Shop", "Sports", "Marine", "Outfitters", "Supply"};

// The orders table: field name, type, store column.
struct TBenchField {
    const char* Name;
    TFieldType Type;
};
const TBenchField OrderFields[] = {
    {"OrderNo", ftFloat},        {"CustNo", ftFloat},   {"SaleDate", ftDateTime},
    {"PaymentMethod", ftString}, {"ShipVIA", ftString}, {"ItemsTotal", ftCurrency},
    {"AmountPaid", ftCurrency},  {"EmpNo", ftInteger},  {"Customer", ftString},
};
constexpr size_t FieldCount = sizeof OrderFields / sizeof OrderFields[0];

// One filter, as we write it and as SQLite does.
struct TBenchFilter {
    const char* Name;
    const char* Ours;
    TFilterOptions Options;
    const char* Sqlite;
};
// LIKE is case-insensitive in SQLite for ASCII letters, as our partial compare is under
// foCaseInsensitive; beyond ASCII it folds nothing, so the non-ASCII filter lists the letter
// cases that the generated names hold.
const TBenchFilter Filters[] = {
    {"orders",
     "([ItemsTotal] >= 1000 AND [ItemsTotal] <= 5000) AND "
     "([PaymentMethod] = 'visa') AND ([ShipVIA] = 'U*')",
     {foCaseInsensitive},
     "SELECT count(*) FROM orders WHERE ItemsTotal BETWEEN 1000 AND 5000 "
     "AND PaymentMethod = 'visa' COLLATE NOCASE AND ShipVIA LIKE 'U%'"},
    {"names",
     "[Customer] = 'mar*'",
     {foCaseInsensitive},
     "SELECT count(*) FROM orders WHERE Customer LIKE 'mar%'"},
    {"names beyond ASCII",
     "[Customer] = 'müller*'",
     {foCaseInsensitive},
     "SELECT count(*) FROM orders WHERE Customer LIKE 'müller%' OR Customer LIKE 'mÜller%'"},
};
constexpr size_t FilterCount = sizeof Filters / sizeof Filters[0];

// A deterministic generator, so that every run filters the same rows.
struct TRandom {
    uint64_t State = 0x9E3779B97F4A7C15ull;
    uint32_t Next() {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        return uint32_t(State >> 33);
    }
};

struct TOrders {
    TRecordStore Store;
    sqlite3* Db = nullptr;
};

void Check(int Rc, sqlite3* Db, const char* What) {
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

// The same rows into the record store and into an in-memory SQLite table.
TOrders& Orders() {
    static TOrders* O = [] {
        auto* R = new TOrders;
        std::vector<TStorageClass> Classes;
        for (const TBenchField& F : OrderFields) {
            Classes.push_back(StorageClassOf(F.Type));
        }
        R->Store.Reset(Classes);
        R->Store.Reserve(RowCount);
        Check(sqlite3_open(":memory:", &R->Db), R->Db, "open");
        Check(sqlite3_exec(R->Db,
                           "CREATE TABLE orders (OrderNo REAL, CustNo REAL, SaleDate INTEGER, "
                           "PaymentMethod TEXT, ShipVIA TEXT, ItemsTotal REAL, AmountPaid REAL, "
                           "EmpNo INTEGER, Customer TEXT)",
                           nullptr, nullptr, nullptr),
              R->Db, "create");
        Check(sqlite3_exec(R->Db, "BEGIN", nullptr, nullptr, nullptr), R->Db, "begin");
        sqlite3_stmt* Ins = nullptr;
        Check(sqlite3_prepare_v2(R->Db, "INSERT INTO orders VALUES (?,?,?,?,?,?,?,?,?)", -1, &Ins,
                                 nullptr),
              R->Db, "prepare insert");
        TRandom Rng;
        const int64_t FirstDay = EncodeDateTime(1988, 1, 1);
        for (size_t Row = 0; Row < RowCount; ++Row) {
            TValue V[FieldCount];
            V[0] = double(1000 + Row);
            V[1] = double(1000 + Rng.Next() % 9000);
            V[2] = FirstDay + int64_t(Rng.Next() % (5 * 365)) * 86400 + Rng.Next() % 86400;
            V[3] = std::string(PaymentMethods[Rng.Next() % 7]);
            // A few blank ship methods and totals, which neither side may count.
            if (Rng.Next() % 100 != 0) {
                V[4] = std::string(ShipVias[Rng.Next() % 5]);
            }
            if (Rng.Next() % 100 != 0) {
                V[5] = double(Rng.Next() % 1000000) / 100;
            }
            V[6] = double(Rng.Next() % 1000000) / 100;
            V[7] = int64_t(1 + Rng.Next() % 50);
            V[8] = std::string(Surnames[Rng.Next() % std::size(Surnames)]) + " " +
                   Trades[Rng.Next() % std::size(Trades)] + " " +
                   std::to_string(Rng.Next() % 100000);
            R->Store.InsertRow(Row);
            for (size_t C = 0; C < FieldCount; ++C) {
                R->Store.Set(Row, C, V[C]);
                const int P = int(C + 1);
                if (IsNullValue(V[C])) {
                    sqlite3_bind_null(Ins, P);
                } else if (auto* D = std::get_if<double>(&V[C])) {
                    sqlite3_bind_double(Ins, P, *D);
                } else if (auto* I = std::get_if<int64_t>(&V[C])) {
                    sqlite3_bind_int64(Ins, P, *I);
                } else {
                    const std::string& S = std::get<std::string>(V[C]);
                    sqlite3_bind_text(Ins, P, S.data(), int(S.size()), SQLITE_TRANSIENT);
                }
            }
            Check(sqlite3_step(Ins), R->Db, "insert");
            sqlite3_reset(Ins);
        }
        sqlite3_finalize(Ins);
        Check(sqlite3_exec(R->Db, "COMMIT", nullptr, nullptr, nullptr), R->Db, "commit");
        return R;
    }();
    return *O;
}

std::optional<TFilterColumn> Resolve(const std::string& Name) {
    for (size_t C = 0; C < FieldCount; ++C) {
        if (Name == OrderFields[C].Name) {
            return TFilterColumn{OrderFields[C].Name, OrderFields[C].Type, fkData, int(C)};
        }
    }
    return std::nullopt;
}

size_t OursCount(const TBenchFilter& B) {
    auto F = TCompiledFilter::Compile(B.Ours, B.Options, Resolve);
    std::vector<uint32_t> Rows;
    F->SelectRows(Orders().Store, Rows);
    return Rows.size();
}

size_t SqliteCount(const TBenchFilter& B) {
    sqlite3* Db = Orders().Db;
    sqlite3_stmt* Q = nullptr;
    Check(sqlite3_prepare_v2(Db, B.Sqlite, -1, &Q, nullptr), Db, "prepare query");
    Check(sqlite3_step(Q), Db, "query");
    const size_t N = size_t(sqlite3_column_int64(Q, 0));
    sqlite3_finalize(Q);
    return N;
}

// The orders as a dataset, its store filled straight from the generated rows.
class TBenchOrders : public TDataSet {
  protected:
    void InternalInitFieldDefs() override {
        FieldDefs().Clear();
        for (const TBenchField& F : OrderFields) {
            FieldDefs().Add(F.Name, F.Type);
        }
    }
    void InternalOpen() override { MutableStore() = Orders().Store; }
};

TBenchOrders& OrdersDataSet() {
    static TBenchOrders* D = [] {
        auto* R = new TBenchOrders;
        R->Open();
        R->SetFilterOptions(Filters[0].Options);
        R->SetFiltered(true);
        return R;
    }();
    return *D;
}

// Through the dataset: assigning Filter parses, binds, compiles and selects the visible rows.
// The text alternates with a trailing blank so that each assignment is a change.
size_t DataSetCount(const TBenchFilter& B) {
    static bool Odd = false;
    Odd = !Odd;
    TBenchOrders& D = OrdersDataSet();
    D.SetFilter(Odd ? std::string(B.Ours) : std::string(B.Ours) + " ");
    return size_t(D.RecordCount());
}

// Fastest iteration of each side per filter, in milliseconds, for the summary lines.
struct TBest {
    double Ours = 1e30;
    double Sqlite = 1e30;
    double DataSet = 1e30;
};
TBest Best[FilterCount];

void Measure(benchmark::State& State, size_t (*Count)(const TBenchFilter&), const TBenchFilter& B,
             double& Fastest) {
    size_t N = 0;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        N = Count(B);
        const auto T1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(N);
        Fastest = std::min(Fastest, std::chrono::duration<double, std::milli>(T1 - T0).count());
    }
    State.counters["matches"] = double(N);
    State.SetItemsProcessed(int64_t(State.iterations()) * int64_t(RowCount));
}

void Register() {
    for (size_t I = 0; I < FilterCount; ++I) {
        const TBenchFilter& B = Filters[I];
        const std::string Name = std::string("Filter/") + B.Name;
        benchmark::RegisterBenchmark((Name + "/ours").c_str(), [I, &B](benchmark::State& S) {
            Measure(S, OursCount, B, Best[I].Ours);
        })->Unit(benchmark::kMillisecond);
        // The dataset path is the same evaluator with the parse and the row list on top; the
        // first filter shows that cost.
        if (I == 0) {
            benchmark::RegisterBenchmark((Name + "/dataset").c_str(), [I, &B](benchmark::State& S) {
                Measure(S, DataSetCount, B, Best[I].DataSet);
            })->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark((Name + "/sqlite").c_str(), [I, &B](benchmark::State& S) {
            Measure(S, SqliteCount, B, Best[I].Sqlite);
        })->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Both sides must count the same rows, or the comparison means nothing.
    for (size_t I = 0; I < FilterCount; ++I) {
        const TBenchFilter& B = Filters[I];
        const size_t Ours = OursCount(B);
        const size_t Theirs = SqliteCount(B);
        const size_t Visible = I == 0 ? DataSetCount(B) : Ours;
        std::printf("filter %s: %zu rows, ours counts %zu, the dataset shows %zu, sqlite counts "
                    "%zu\n",
                    B.Name, RowCount, Ours, Visible, Theirs);
        if (Ours != Theirs || Visible != Theirs || Ours == 0) {
            std::fprintf(stderr,
                         "filter %s: the counts differ (or are zero); the filters are not "
                         "equivalent\n",
                         B.Name);
            return 1;
        }
    }
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (size_t I = 0; I < FilterCount; ++I) {
        const TBest& T = Best[I];
        if (T.Ours < 1e30 && T.Sqlite < 1e30) {
            std::printf(
                "filter %s: ours %.2f ms, sqlite %.2f ms, ratio %.3f (best iteration each)\n",
                Filters[I].Name, T.Ours, T.Sqlite, T.Ours / T.Sqlite);
        }
        if (T.DataSet < 1e30 && T.Sqlite < 1e30) {
            std::printf("filter %s through TDataSet.SetFilter: ours %.2f ms, sqlite %.2f ms, ratio "
                        "%.3f\n",
                        Filters[I].Name, T.DataSet, T.Sqlite, T.DataSet / T.Sqlite);
        }
    }
    return 0;
}
