// Sizes of the benchmarks' data: as given, or a hundredth of it when SIEVORA_BENCH_QUICK is
// set, for a run that only proves each benchmark runs to its end (its figures mean nothing).
#pragma once

#include <algorithm>
#include <cstdlib>

// Full, or the quick run's small size for it (a hundredth, at least Least).
inline int BenchSize(int Full, int Least = 10) {
    const char* Quick = std::getenv("SIEVORA_BENCH_QUICK");
    return Quick && *Quick ? std::max(Full / 100, Least) : Full;
}
