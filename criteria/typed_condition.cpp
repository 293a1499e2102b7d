// Builds the conditions of typed operators and of whole-day dates; every value a user typed is
// placed as a quoted constant, so none can change what the filter expression says.
#include "typed_condition.h"

#include "filter_constant.h"
#include "value_format.h"

#include <exception>
#include <optional>

namespace {

// The day of a text that holds a date alone, or nothing.
std::optional<int64_t> DateAlone(const std::string& Value) {
    try {
        const TValue V = ParseValue(ftDate, Value);
        if (const int64_t* Days = std::get_if<int64_t>(&V)) {
            return *Days;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

std::string DayConstant(int64_t Days) {
    return QuotedConstant(FormatValue(ftDate, TValue(Days)));
}

// The day's range as "[C] >= 'D' And [C] < 'D+1'".
std::string DayRange(const std::string& Column, int64_t Days) {
    return Column + " >= " + DayConstant(Days) + " And " + Column + " < " + DayConstant(Days + 1);
}

} // namespace

bool WholeDayComparison(const std::string& Column, const std::string& Op, const std::string& Value,
                        std::string& Condition) {
    const std::optional<int64_t> Day = DateAlone(Value);
    if (!Day) {
        return false;
    }
    const std::string Range = DayRange(Column, *Day);
    if (Op == " = ") {
        Condition = "(" + Range + ")";
    } else if (Op == " <> ") {
        // Not NOT(range): a blank date-time differs from no day, as a blank fails "<>".
        Condition = "(" + Column + " < " + DayConstant(*Day) + " Or " + Column +
                    " >= " + DayConstant(*Day + 1) + ")";
    } else if (Op == " > ") {
        Condition = "(" + Column + " >= " + DayConstant(*Day + 1) + ")";
    } else if (Op == " <= ") {
        Condition = "(" + Column + " < " + DayConstant(*Day + 1) + ")";
    } else if (Op == " < " || Op == " >= ") {
        Condition = "(" + Column + Op + DayConstant(*Day) + ")"; // midnight is the day's start
    } else {
        return false;
    }
    return true;
}

TBuiltCondition BuildTypedCondition(const std::string& Column, const std::string& Label,
                                    const TTypedCriterion& C, TFieldType Type, bool WholeDay) {
    const std::string Sep = LineSeparator;
    const bool DayWise = WholeDay && Type == ftDateTime;
    TBuiltCondition B;
    switch (C.Kind) {
    case tkIsNull:
        B.Condition = "(" + Column + " = NULL)";
        B.Line = Label + Sep + "N";
        break;
    case tkNotNull:
        B.Condition = "(" + Column + " <> NULL)";
        B.Line = Label + Sep + "!N";
        break;
    case tkCompare:
        if (!DayWise || !WholeDayComparison(Column, C.Op, C.Value, B.Condition)) {
            B.Condition = "(" + Column + C.Op + QuotedConstant(C.Value) + ")";
        }
        B.Line = Label + Sep + C.Op + Sep + C.Value;
        break;
    case tkRange: {
        const std::optional<int64_t> UpperDay = DayWise ? DateAlone(C.Upper) : std::nullopt;
        const std::string UpperTest = UpperDay ? Column + " < " + DayConstant(*UpperDay + 1)
                                               : Column + " <= " + QuotedConstant(C.Upper);
        B.Condition = "(" + Column + " >= " + QuotedConstant(C.Value) + " And " + UpperTest + ")";
        B.Line = Label + Sep + " B" + Sep + C.Value + Sep + C.Upper;
        break;
    }
    case tkList: {
        std::string Chain;
        std::string Shown;
        for (const std::string& Item : C.Items) {
            std::string One;
            if (!DayWise || !WholeDayComparison(Column, " = ", Item, One)) {
                One = "(" + Column + "=" + QuotedConstant(Item) + ")";
            }
            Chain += Chain.empty() ? One : " or " + One;
            Shown += Shown.empty() ? Item : ";" + Item;
        }
        B.Condition = "((" + Chain + "))";
        B.Line = Label + Sep + " I" + Sep + Shown;
        break;
    }
    }
    return B;
}
