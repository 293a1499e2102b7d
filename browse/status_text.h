// The browser's status line: whether a filter is on and how many records match out of how many.
#pragma once

#include "db_types.h"
#include "query_types.h"

#include <cstdint>
#include <string>

// 2000 as "2,000".
std::string GroupedCount(int64_t N);
// "All 2,000 records" (no filter), "Filtered: 12 of 2,000 records" (a filter on), and in
// criteria mode "Criteria: 12 of 2,000 records match", or, when Matching is -1, "Criteria:
// not valid yet". "record" for one.
std::string StatusText(TQTState State, int64_t Matching, int64_t Total);
// The same with a total that may not be known exactly yet: "about 35,000" records (the
// database's estimate), "200+" (at least those read so far).
std::string StatusText(TQTState State, int64_t Matching, const TCountEstimate& Total);
// The same with a count of matches that may be an estimate too (criteria that select every
// record of a table not counted yet): "Criteria: about 35,000 of about 35,000 records match".
std::string StatusText(TQTState State, const TCountEstimate& Matching, const TCountEstimate& Total);
// A count as far as it is known: "35,000", "about 35,000", "200+".
std::string CountWords(const TCountEstimate& Count);
