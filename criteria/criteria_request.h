// One request of a search: the values and operators of a criteria row, with its match mode and
// whether its records are taken out (Omit). A search is one or more requests.
#pragma once

#include "query_types.h"

#include <string>
#include <vector>

struct TCriteriaRequest {
    // Per criteria field, in field order: its name, its value as text ("" when blank) and its
    // criterion record.
    std::vector<std::string> Names;
    std::vector<std::string> Values;
    std::vector<TSvkData> Criteria;
    TQTMatchMode MatchMode = mmMatchAll;
    bool Omit = false;

    // Position of the field Name (exact letters), -1 when the request has none.
    int IndexOf(const std::string& Name) const;
};

using TCriteriaSearch = std::vector<TCriteriaRequest>;

// The search as a JSON text, to keep it somewhere and read it back with SearchFromText.
std::string SearchToText(const TCriteriaSearch& Search);
// Reads what SearchToText wrote; false (Search untouched) when the text is not such a search.
bool SearchFromText(const std::string& Text, TCriteriaSearch& Search);
