// The timed figures of the paged benchmark, one group per file; registered in their order of
// running by paged_bench_main.cpp.
#pragma once

#include <benchmark/benchmark.h>

namespace paged_bench {

// open_figures.cpp
void BM_OpenPaged(benchmark::State& State);
void BM_OpenPagedAndCount(benchmark::State& State);
void BM_OpenWhole(benchmark::State& State);
void BM_DatabaseCount(benchmark::State& State);
void BM_LibraryWhole(benchmark::State& State);
// search_figures.cpp
void BM_SearchPaged(benchmark::State& State);
void BM_SearchSqlite(benchmark::State& State);
// scroll_figures.cpp
void BM_ScrollPaged(benchmark::State& State);
void BM_ScrollWhole(benchmark::State& State);
void BM_Keyset(benchmark::State& State);
// grid_figures.cpp
void BM_GridScrollPaged(benchmark::State& State);
void BM_GridScrollWhole(benchmark::State& State);
void BM_FirstGridPage(benchmark::State& State);
// ends_figures.cpp
void BM_LastPaged(benchmark::State& State);
void BM_FirstPagePaged(benchmark::State& State);
void BM_LocatePaged(benchmark::State& State);
void BM_LocateDatabase(benchmark::State& State);

} // namespace paged_bench
