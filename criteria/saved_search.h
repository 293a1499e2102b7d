// Saved searches: the text form of a search together with the options that change what its
// criteria mean, and the checks that a text read back passes before anything of it is used.
#pragma once

#include "criteria_request.h"

#include <cstddef>
#include <optional>
#include <string>

// The tool's options that change what the text of a criterion means.
struct TSearchOptions {
    bool TypedOperators = false;
    bool WholeDayDates = false;
    bool CaseSensitive = false;
    bool AccentInsensitive = false;
    bool AsteriskAsWildCard = false;
    bool operator==(const TSearchOptions&) const = default;
};

struct TSavedSearch {
    TCriteriaSearch Requests;
    // Absent in a search saved before options were kept with it: such a search is applied with
    // the tool's options of the moment.
    std::optional<TSearchOptions> Options;
};

// What a saved search may hold at most; a text beyond is refused, not cut.
constexpr size_t MaxSavedSearchBytes = 1 << 20;
constexpr size_t MaxSavedRequests = 100;
constexpr size_t MaxSavedFieldsPerRequest = 4096;
constexpr size_t MaxSavedNameBytes = 1024;

// The search and its options as a JSON text, to keep and read back with SearchFromText.
std::string SearchToText(const TCriteriaSearch& Search, const TSearchOptions& Options);

// Reads what SearchToText wrote, or the older form without options and field types. False, with
// Error saying what is wrong and where (Saved untouched), when the text is no such search:
// not JSON of that shape, a value of the wrong JSON type, an operator kind or text that the
// tool never writes, a to-value or list item that is not one constant or field name, a field
// named twice in a request, or more than the limits above.
bool SearchFromText(const std::string& Text, TSavedSearch& Saved, std::string& Error);
