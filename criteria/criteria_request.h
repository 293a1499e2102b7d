// One request of a search: the values and operators of a criteria row, with its match mode and
// whether its records are taken out (Omit). A search is one or more requests.
#pragma once

#include "query_types.h"

#include <string>
#include <vector>

struct TCriteriaRequest {
    // Per criteria field, in field order: its name, its value as text ("" when blank), its
    // criterion record and the type of the target's field of that name (FieldTypeName; "" when
    // unknown, as in searches saved before types were kept).
    std::vector<std::string> Names;
    std::vector<std::string> Values;
    std::vector<TSvkData> Criteria;
    std::vector<std::string> Types;
    TQTMatchMode MatchMode = mmMatchAll;
    bool Omit = false;

    // Position of the field Name (exact letters), -1 when the request has none.
    int IndexOf(const std::string& Name) const;
};

using TCriteriaSearch = std::vector<TCriteriaRequest>;
