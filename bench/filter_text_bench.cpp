// Reading long filter texts: our lexer over texts of 64 KB to 16 MB, token by token as the
// parser takes them, beside SQLite's own SQL tokenizer (sqlite3_complete) over a WHERE text of
// the same size, in the same run. Both must grow linearly with the text.
#include "bench_size.h"
#include "filter_lexer.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

// About Bytes bytes of conditions joined by OR, with a two-byte character in each.
std::string LongText(size_t Bytes, const char* Name, const char* Quote) {
    const std::string Part = std::string(Name) + " = " + Quote + "\u00c9mile" + Quote + " OR ";
    std::string Text;
    Text.reserve(Bytes + Part.size());
    while (Text.size() < Bytes) {
        Text += Part;
    }
    return Text + Name + " = 1";
}

std::map<int64_t, double> BestOurs, BestSqlite; // ms per text size

template <class TRun>
void Measure(benchmark::State& State, std::map<int64_t, double>& Best, const std::string& Text,
             TRun Run) {
    double& B = Best.try_emplace(State.range(0), 1e30).first->second;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        Run(Text);
        const auto T1 = std::chrono::steady_clock::now();
        B = std::min(B, std::chrono::duration<double, std::milli>(T1 - T0).count());
    }
    State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Text.size()));
    State.SetComplexityN(State.range(0));
}

void BM_TokenizeOurs(benchmark::State& State) {
    const std::string Text = LongText(size_t(State.range(0)), "[Company]", "'");
    Measure(State, BestOurs, Text, [](const std::string& T) {
        TFilterLexer Lexer(T);
        size_t Tokens = 1;
        while (Lexer.Next().Kind != tkEnd) {
            ++Tokens;
        }
        benchmark::DoNotOptimize(Tokens);
    });
}

void BM_TokenizeSqlite(benchmark::State& State) {
    const std::string Text =
        "SELECT 1 FROM t WHERE " + LongText(size_t(State.range(0)), "Company", "'") + ";";
    Measure(State, BestSqlite, Text,
            [](const std::string& T) { benchmark::DoNotOptimize(sqlite3_complete(T.c_str())); });
}

BENCHMARK(BM_TokenizeOurs)
    ->RangeMultiplier(4)
    ->Range(1 << 16, BenchSize(1 << 24, 1 << 17))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TokenizeSqlite)
    ->RangeMultiplier(4)
    ->Range(1 << 16, BenchSize(1 << 24, 1 << 17))
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const auto& [Size, Ours] : BestOurs) {
        const auto It = BestSqlite.find(Size);
        if (It != BestSqlite.end()) {
            std::printf(
                "tokenize %lld bytes: ours %.2f ms (%.0f MB/s), sqlite %.2f ms (%.0f MB/s), "
                "ratio %.3f (best iteration each)\n",
                static_cast<long long>(Size), Ours, double(Size) / 1e3 / Ours, It->second,
                double(Size) / 1e3 / It->second, Ours / It->second);
        }
    }
    return 0;
}
