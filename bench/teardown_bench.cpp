// Freeing a data module of N data sources and a form of N data-aware edits bound to one data
// source, beside Qt freeing an object with N child objects and a widget with N line edits, in
// the same run. Freeing must grow linearly with N.
#include "bench_size.h"
#include "data_source.h"
#include "db_controls.h"
#include "forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QObject>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Each benchmark hands Measure a case name, a builder and a deleter, and Measure keeps the
// shortest freeing time here under that name and size. The cases pair up by name, "module" with
// "module qt" and "form" with "form qt". Once the library has finished its runs, main walks this
// map and prints a ratio for the sizes that both halves of a pair have. The library's own timing
// and linear fit run beside these figures.
std::map<std::string, std::map<int64_t, double>> Best; // ms by case and N

// Builds with Make (not timed), frees with Free (timed), keeping the best time.
template <class TMake, class TFree>
void Measure(benchmark::State& State, const std::string& Case, TMake Make, TFree Free) {
    // try_emplace keeps an existing entry, so a further call for the same case and size goes on
    // from the earlier best; 1e30 loses to any real time. The reference stays valid because map
    // nodes do not move.
    double& B = Best[Case].try_emplace(State.range(0), 1e30).first->second;
    for (auto _ : State) {
        State.PauseTiming();
        auto* Root = Make(int(State.range(0)));
        State.ResumeTiming();
        // A clock of its own around Free alone keeps the cost of pausing and resuming the
        // library's timer out of the figure.
        const auto T0 = std::chrono::steady_clock::now();
        Free(Root);
        const auto T1 = std::chrono::steady_clock::now();
        B = std::min(B, std::chrono::duration<double, std::milli>(T1 - T0).count());
    }
    State.SetComplexityN(State.range(0));
}

void BM_FreeDataModuleOurs(benchmark::State& State) {
    Measure(
        State, "module",
        [](int N) {
            auto* Module = new TDataModule(nullptr);
            for (int I = 0; I < N; ++I) {
                // The pointer is not kept: the module is the owner, and deleting it is what frees
                // the sources.
                new TDataSource(Module);
            }
            return Module;
        },
        [](TDataModule* Module) { delete Module; });
}

void BM_FreeDataModuleQt(benchmark::State& State) {
    Measure(
        State, "module qt",
        [](int N) {
            auto* Root = new QObject;
            for (int I = 0; I < N; ++I) {
                new QObject(Root);
            }
            return Root;
        },
        [](QObject* Root) { delete Root; });
}

void BM_FreeFormOurs(benchmark::State& State) {
    Measure(
        State, "form",
        [](int N) {
            auto* Form = new TForm(nullptr);
            auto* Source = new TDataSource(Form);
            for (int I = 0; I < N; ++I) {
                auto* Edit = new TDBEdit(Form);
                Edit->SetParent(Form);
                // All N edits share one source. If letting go of one edit cost time in proportion
                // to the edits still bound, the total would grow as N squared, which this case
                // would show.
                Edit->SetDataSource(Source);
            }
            return Form;
        },
        [](TForm* Form) { delete Form; });
}

void BM_FreeFormQt(benchmark::State& State) {
    Measure(
        State, "form qt",
        [](int N) {
            auto* Window = new QWidget;
            for (int I = 0; I < N; ++I) {
                new QLineEdit(Window);
            }
            return Window;
        },
        [](QWidget* Window) { delete Window; });
}

// The sizes go up fourfold, so linear freeing takes about 4 times as long at each step and
// quadratic freeing about 16 times. The fixed 3 iterations stop the library from choosing its own
// count, and the "best of 3" in the printed line relies on them.
#define SIEVORA_TEARDOWN(Name)                                                                     \
    BENCHMARK(Name)                                                                                \
        ->Arg(BenchSize(1000))                                                                     \
        ->Arg(BenchSize(4000))                                                                     \
        ->Arg(BenchSize(16000))                                                                    \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->Iterations(3)                                                                            \
        ->Complexity(benchmark::oN)
SIEVORA_TEARDOWN(BM_FreeDataModuleOurs);
SIEVORA_TEARDOWN(BM_FreeDataModuleQt);
SIEVORA_TEARDOWN(BM_FreeFormOurs);
SIEVORA_TEARDOWN(BM_FreeFormQt);

} // namespace

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Qt reads the variable while QApplication is being constructed, so it has to be set
        // before that.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Qt takes its own options out of argc and argv first, then the benchmark library takes its
    // own; what is left over is reported as unrecognized.
    QApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const char* Case : {"module", "form"}) {
        for (const auto& [N, Ours] : Best[Case]) {
            const auto& Peer = Best[std::string(Case) + " qt"];
            // A filter on the command line can leave out one half of a pair, and then no ratio is
            // printed. With both, 6 ms against Qt's 4 ms prints 1.50, so above 1 means slower than
            // Qt.
            if (auto It = Peer.find(N); It != Peer.end()) {
                std::printf("free a %s of %lld: ours %.2f ms, qt %.2f ms, ratio %.2f (best of "
                            "3)\n",
                            Case, static_cast<long long>(N), Ours, It->second, Ours / It->second);
            }
        }
    }
    return 0;
}
