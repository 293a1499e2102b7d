// Conditions of the opt-in criteria forms: an operator typed with the value, and comparisons on
// a date-time column that take a date alone as the whole day.
#pragma once

#include "typed_operators.h"

#include <string>

struct TBuiltCondition {
    std::string Condition; // "" when nothing is built
    std::string Line;      // the display line, label first
};

// The condition of a typed criterion on Column ("[Name]") of a field whose target type is
// Type. WholeDay: a date alone on a date-time column stands for the whole day.
TBuiltCondition BuildTypedCondition(const std::string& Column, const std::string& Label,
                                    const TTypedCriterion& C, TFieldType Type, bool WholeDay);

// When Value holds a date alone (yyyy-mm-dd), Op (" = ", " <> ", " > ", " < ", " >= ",
// " <= ") on a date-time Column as a condition over that whole day: "= D" holds from D's
// midnight until the next one, "<> D" outside it, "> D" after the day, "<= D" up to its end.
// False otherwise.
bool WholeDayComparison(const std::string& Column, const std::string& Op, const std::string& Value,
                        std::string& Condition);
