// The shared vocabulary of the data layer: field types, kinds, dataset states, filter options,
// stored values and the data layer's exceptions.
#pragma once

#include "small_set.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <variant>

enum TFieldType : uint8_t {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftAutoInc,
    ftMemo,
    ftBlob,
    ftGraphic,
    ftLargeint // a 64-bit integer (BIGINT, INT8)
};

enum TFieldKind : uint8_t { fkData, fkCalculated, fkLookup };

enum TDataSetState : uint8_t { dsInactive, dsBrowse, dsEdit, dsInsert };

// foAccentInsensitive: = and <> on text (partial compare included) ignore accents and other
// nonspacing marks, as foCaseInsensitive ignores letter case; the two combine.
enum TFilterOption : uint8_t { foCaseInsensitive, foNoPartialCompare, foAccentInsensitive };

// Set of TFilterOption, bit n for ordinal n.
using TFilterOptions = TSmallSet<TFilterOption, uint8_t, 3>;

// How each field type is stored: integers (also 64-bit ones, Booleans, dates as days since
// 1970-01-01, times as seconds since midnight, date-times as seconds since 1970-01-01 00:00:00),
// floating point (float, currency, BCD), or text (strings, bytes, memos, blobs, graphics).
enum class TStorageClass : uint8_t { scInteger, scFloat, scText };

// What a control may show of the record count without waiting for it: exact, about that many
// (the database's estimate), or at least that many (the records read so far).
struct TCountEstimate {
    enum TKind : uint8_t { ceExact, ceAbout, ceAtLeast };
    size_t Records = 0;
    TKind Kind = ceExact;
};
TStorageClass StorageClassOf(TFieldType Type);

// Whole and fractional numbers: ftSmallint, ftInteger, ftWord, ftAutoInc, ftFloat, ftCurrency,
// ftBCD.
bool IsNumericType(TFieldType Type);
// Dates, times and date-times.
bool IsDateTimeType(TFieldType Type);

// One stored value; monostate is null (blank).
using TValue = std::variant<std::monostate, int64_t, double, std::string>;
inline bool IsNullValue(const TValue& V) {
    return std::holds_alternative<std::monostate>(V);
}

// Name of a field type as the platform spells it ("ftInteger").
const char* FieldTypeName(TFieldType Type);

class EDatabaseError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A value that does not convert to the type it is meant for.
class EConvertError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A filter text that cannot be accepted; Position is the 1-based character where the fault lies.
class EFilterError : public EDatabaseError {
  public:
    EFilterError(const std::string& Message, int APosition)
        : EDatabaseError(Message), Position(APosition) {}
    int Position;
};
