// The filter language: a filter text parsed, bound to a dataset's fields and compiled into a
// predicate that scans the record store's columns directly.
#pragma once

#include "db_types.h"
#include "record_store.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a [Name] in the text binds to.
struct TFilterColumn {
    std::string FieldName; // as the field spells it
    TFieldType DataType = ftUnknown;
    TFieldKind Kind = fkData;
    int StoreColumn = -1; // -1 for lookup and calculated fields
};

// Name as a filter text writes it: between square brackets, each "]" doubled.
std::string BracketedFieldName(std::string_view Name);

// Returns the field of that name (case-insensitive), or nothing when there is none.
using TFilterResolver = std::function<std::optional<TFilterColumn>(const std::string& Name)>;

class TCompiledFilter {
public:
    virtual ~TCompiledFilter() = default;
    // Parses, binds and compiles. Throws EFilterError naming the fault and its 1-based position:
    // syntax, unknown field, lookup or calculated field, byte or blob field in a comparison,
    // a constant that does not convert to its field's type. Returns nullptr for a text that is
    // empty or only blanks: no filter.
    static std::shared_ptr<const TCompiledFilter> Compile(const std::string& Text,
                                                          TFilterOptions Options,
                                                          const TFilterResolver& Resolve);
    // Whether store row Row matches.
    virtual bool Matches(const TRecordStore& Store, size_t Row) const = 0;
    // Appends, in row order, the rows of Store that match.
    virtual void SelectRows(const TRecordStore& Store, std::vector<uint32_t>& Rows) const = 0;
};
