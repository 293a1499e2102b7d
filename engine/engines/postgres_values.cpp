// Values bound for the server, and conditions that find a record by the values it was read
// with (numbers and time stamps as the readers kept them) or by its key's exact text.
#include "postgres_engine.h"

#include <cmath>

QVariant TPostgresEngine::Parameter(TFieldType Type, const TValue& Value) const {
    if (Type == ftBoolean) {
        if (IsNullValue(Value)) {
            return QVariant(QMetaType::fromType<bool>());
        }
        const auto* I = std::get_if<int64_t>(&Value);
        return QVariant(I ? *I != 0 : TEngine::Parameter(Type, Value).toBool());
    }
    return TEngine::Parameter(Type, Value);
}

std::string TPostgresEngine::SameValueCondition(const std::string& QuotedColumn, TFieldType Type,
                                                const TValue& Value,
                                                std::vector<QVariant>& Params) const {
    if (IsNullValue(Value)) {
        return TEngine::SameValueCondition(QuotedColumn, Type, Value, Params);
    }
    // The column is compared in the form it was read in, so that a record that nobody changed
    // always matches: a number as the double its text reads as (a real has no exact double,
    // and a numeric may hold more digits than a double keeps), a time stamp to the second and
    // a time's local part, as the readers keep them.
    switch (Type) {
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        if (const auto* D = std::get_if<double>(&Value)) {
            // The neighbours of the value read bracket the stored one (an index on the column
            // still serves); within them it must read as the very same double. A numeric goes
            // through its text; money, which has none that reads as a number, through numeric.
            const char* Form = Type == ftFloat ? "text" : "numeric";
            Params.push_back(std::nextafter(*D, -HUGE_VAL));
            Params.push_back(std::nextafter(*D, HUGE_VAL));
            Params.push_back(*D);
            return "(" + QuotedColumn + " BETWEEN ? AND ? AND CAST(CAST(" + QuotedColumn + " AS " +
                   Form + ") AS double precision) = ?)";
        }
        break;
    case ftDateTime:
        // A range rather than a function of the column, so that an index on it still serves.
        Params.push_back(Parameter(Type, Value));
        Params.push_back(Params.back());
        return "(" + QuotedColumn + " >= CAST(? AS timestamp) AND " + QuotedColumn +
               " < CAST(? AS timestamp) + interval '1 second')";
    case ftTime:
        Params.push_back(Parameter(Type, Value));
        return "date_trunc('second', CAST(CAST(" + QuotedColumn +
               " AS time) AS interval)) = CAST(CAST(? AS time) AS interval)";
    default:
        break;
    }
    return TEngine::SameValueCondition(QuotedColumn, Type, Value, Params);
}

bool TPostgresEngine::StoresExactly(TFieldType Type) const {
    // smallint, integer, bigint and oid read into 64-bit integers with every digit; nothing
    // else is stored as anything but themselves.
    return Type == ftSmallint || Type == ftInteger || Type == ftAutoInc || Type == ftLargeint;
}

std::string TPostgresEngine::ExactKeyExpression(const std::string& QuotedColumn) const {
    // The type's own text form is exact, and a bound text takes the column's type again.
    return "CAST(" + QuotedColumn + " AS text)";
}
