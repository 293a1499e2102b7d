// The browser's status line: whether a filter is on and how many records match out of how many.
#pragma once

#include "query_types.h"

#include <cstdint>
#include <string>

// 2000 as "2,000".
std::string GroupedCount(int64_t N);
// "All 2,000 records" (no filter), "Filtered: 12 of 2,000 records" (a filter on), and in
// criteria mode "Criteria: 12 of 2,000 records match", or, when Matching is -1, "Criteria:
// not valid yet". "record" for one.
std::string StatusText(TQTState State, int64_t Matching, int64_t Total);
