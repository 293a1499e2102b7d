// Criteria mode's cost against the size of the target: GetCriteria + ClearFilter on a
// 1,000,000-row table against a 10-row one (the work should follow the fields, not the rows),
// and SetFilter against the data layer applying the same filter text itself, in one run.
#include "bench_size.h"
#include "sievora.h"

#include "data_source.h"
#include "field.h"
#include "mem_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// The benchmark keys and the lookups in main are both built from this value, so they agree
// whatever size BenchSize returns.
const int BigRows = BenchSize(1000000);
const int SmallRows = 10;
// SetFilter must produce exactly this text: BM_SetFilterOurs compares against it and
// BM_SetFilterDataLayer applies it. A change to the field names, their order or the values written
// there has to be repeated here.
const char* const FilterText = "([CustNo] = '1351') AND ([ShipVIA] = 'DHL')";

// An order-like target with rows, a data source on it and a criteria tool bound to it.
struct TTarget {
    // The table, the source and the tool are all created with this component as owner, and nothing
    // in this struct deletes them itself.
    TComponent Owner;
    TkbmMemTable* Table;
    TDataSource* Source;
    TSievora* Svr;
    explicit TTarget(int Rows) {
        Table = new TkbmMemTable(&Owner);
        auto& Defs = Table->FieldDefs();
        Defs.Add("OrderNo", ftInteger);
        Defs.Add("CustNo", ftInteger);
        Defs.Add("SaleDate", ftDateTime);
        Defs.Add("ShipDate", ftDateTime);
        Defs.Add("EmpNo", ftInteger);
        Defs.Add("ShipVIA", ftString, 7);
        Defs.Add("Company", ftString, 30);
        Defs.Add("ItemsTotal", ftCurrency);
        Table->CreateTable();
        Table->Open();
        const char* Via[] = {"UPS", "US Mail", "Fed Ex", "DHL", "Emery"};
        // Field pointers are fetched once, in the order of the Defs.Add calls above, so F[1] is
        // CustNo and F[5] is ShipVIA. Adding or moving a definition shifts these indexes.
        TField* F[8];
        for (int I = 0; I < 8; ++I) {
            F[I] = Table->Fields(I);
        }
        // The seed is fixed and each row draws seven numbers, so a row's content depends only on
        // its index: the 10-row table equals the first ten rows of the big one.
        uint64_t R = 0x2545F4914F6CDD1Dull;
        auto Next = [&R] {
            R = R * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of such a generator repeat quickly, so the top 31 bits are kept; they
            // also fit a non-negative int.
            return uint32_t(R >> 33);
        };
        Table->DisableControls();
        for (int I = 0; I < Rows; ++I) {
            Table->Append();
            F[0]->SetAsInteger(1000 + I);
            // CustNo runs from 1221 to 3220, so 1351 turns up in about one row of 2000. With DHL
            // in one row of five, the filter keeps about 100 rows of a million.
            F[1]->SetAsInteger(1221 + Next() % 2000);
            F[2]->SetAsDateTime(int64_t(1700000000) + Next() % 100000000);
            F[3]->SetAsDateTime(int64_t(1700000000) + Next() % 100000000);
            F[4]->SetAsInteger(2 + Next() % 150);
            F[5]->SetAsString(Via[Next() % 5]);
            F[6]->SetAsString("Company " + std::to_string(Next() % 5000));
            F[7]->SetAsFloat(double(Next() % 2000000) / 100.0);
            Table->Post();
        }
        Table->EnableControls();
        // Appending leaves the cursor on the last row, so it is moved back before the source is
        // attached.
        Table->First();
        Source = new TDataSource(&Owner);
        Source->SetDataSet(Table);
        Svr = new TSievora(&Owner);
        Svr->SetDataSource(Source);
    }
};

// Targets are built once per size and kept until the process ends, because the library may call a
// benchmark function several times while it settles the iteration count. All benchmarks of one
// size share the table, so each body has to undo its filter.
TTarget& Target(int Rows) {
    static std::map<int, TTarget*> Targets;
    auto It = Targets.find(Rows);
    if (It == Targets.end()) {
        It = Targets.emplace(Rows, new TTarget(Rows)).first;
    }
    return *It->second;
}

// Fastest iteration of each measurement, in microseconds, for the summary lines.
std::map<std::string, double> Best;

template <class F> void Measure(benchmark::State& State, const std::string& Key, F&& Body) {
    // try_emplace keeps an earlier minimum when the function is called again, and the reference
    // stays valid because map nodes do not move.
    double& B = Best.try_emplace(Key, 1e300).first->second;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        Body();
        const auto T1 = std::chrono::steady_clock::now();
        B = std::min(B, std::chrono::duration<double, std::micro>(T1 - T0).count());
    }
}

void BM_EnterAndLeave(benchmark::State& State) {
    TTarget& T = Target(int(State.range(0)));
    // main finds the result by this key, for example "enter10", so the prefix must match there.
    Measure(State, "enter" + std::to_string(State.range(0)), [&] {
        if (!T.Svr->GetCriteria()) {
            State.SkipWithError("GetCriteria refused");
        }
        T.Svr->ClearFilter();
    });
}

void BM_SetFilterOurs(benchmark::State& State) {
    TTarget& T = Target(int(State.range(0)));
    size_t Matches = 0;
    Measure(State, "ours" + std::to_string(State.range(0)), [&] {
        T.Svr->GetCriteria();
        // The data set is asked from the source after GetCriteria on each pass, while the match
        // count below comes from the table itself.
        T.Source->DataSet()->FieldByName("CustNo")->SetAsString("1351");
        T.Source->DataSet()->FieldByName("ShipVIA")->SetAsString("DHL");
        if (!T.Svr->SetFilter() || T.Svr->FilterText() != FilterText) {
            State.SkipWithError("SetFilter did not apply the expected text");
        }
        // The count has to be taken before ClearFilter. It is inside the timed body here and in
        // the data layer benchmark, so both sides pay for it.
        Matches = size_t(T.Table->RecordCount());
        T.Svr->ClearFilter();
    });
    State.counters["matches"] = double(Matches);
}

// The data layer on its own: the same writes to the target's filter settings that criteria
// mode makes (switch on, options, the text, then everything back), without the criteria tool.
void BM_SetFilterDataLayer(benchmark::State& State) {
    TTarget& T = Target(int(State.range(0)));
    size_t Matches = 0;
    Measure(State, "layer" + std::to_string(State.range(0)), [&] {
        T.Table->SetFiltered(true);
        T.Table->SetFilterOptions(TFilterOptions{});
        T.Table->SetFilterOptions(TFilterOptions{foCaseInsensitive});
        T.Table->SetFilter(FilterText);
        Matches = size_t(T.Table->RecordCount());
        // Putting the settings back is timed too, as ClearFilter is on the other side, and it
        // leaves the shared table unfiltered for the next iteration.
        T.Table->SetFilter("");
        T.Table->SetFilterOptions(TFilterOptions{});
        T.Table->SetFiltered(false);
    });
    State.counters["matches"] = double(Matches);
}

BENCHMARK(BM_EnterAndLeave)->Arg(SmallRows)->Arg(BigRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFilterOurs)->Arg(SmallRows)->Arg(BigRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetFilterDataLayer)->Arg(SmallRows)->Arg(BigRows)->Unit(benchmark::kMicrosecond);

} // namespace

// The library removes its own flags first, so whatever is left is an error. The summary lines come
// after the run, from the minima in Best.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A benchmark left out by a command line filter has no entry; -1 fails the "> 0" tests below
    // and its summary line is dropped.
    auto Get = [](const std::string& K) {
        auto It = Best.find(K);
        return It == Best.end() ? -1.0 : It->second;
    };
    const std::string Big = std::to_string(BigRows), Small = std::to_string(SmallRows);
    // A ratio near 1 means that entering and leaving criteria mode does not grow with the row
    // count.
    if (Get("enter" + Big) > 0 && Get("enter" + Small) > 0) {
        std::printf("criteria mode (GetCriteria + ClearFilter): %s rows %.1f us, %s rows %.1f us, "
                    "ratio %.2f (best iteration each)\n",
                    Big.c_str(), Get("enter" + Big), Small.c_str(), Get("enter" + Small),
                    Get("enter" + Big) / Get("enter" + Small));
    }
    for (const std::string& N : {Small, Big}) {
        if (Get("ours" + N) > 0 && Get("layer" + N) > 0) {
            std::printf("SetFilter round trip on %s rows: criteria tool %.1f us, data layer alone "
                        "%.1f us, ratio %.2f (best iteration each)\n",
                        N.c_str(), Get("ours" + N), Get("layer" + N),
                        Get("ours" + N) / Get("layer" + N));
        }
    }
    return 0;
}
