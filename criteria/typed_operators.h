// Operators typed with the value into a criteria control (">100", "1..5", "a;b", "="), read
// when TSievora's TypedOperators is on. The forms are chosen so that an ordinary value keeps
// its meaning; a leading "=" takes everything after it literally.
#pragma once

#include "db_types.h"

#include <string>
#include <vector>

// What a typed value asks for.
enum TTypedKind : uint8_t {
    tkCompare, // Op and Value: " = ", " <> ", " > ", " >= ", " < ", " <= "
    tkRange,   // Value .. Upper, both ends included
    tkList,    // Items, any of them
    tkIsNull,  // "=" alone
    tkNotNull  // "<>" alone
};

struct TTypedCriterion {
    TTypedKind Kind = tkCompare;
    std::string Op = " = ";         // tkCompare: the comparison as the condition builder writes it
    std::string Value;              // tkCompare: the constant; tkRange: the lower end
    std::string Upper;              // tkRange: the upper end
    std::vector<std::string> Items; // tkList
};

// Reads Text, typed into a criteria field whose target has type Type. The form is read from
// Text trimmed of blanks and control characters at both ends; a plain value keeps Text whole.
// - "=" alone: is blank; "<>" alone: is not blank;
// - ">x", ">=x", "<x", "<=x", "<>x": that comparison with x (blanks after the operator are
//   dropped); ">", ">=", "<", "<=" alone compare with nothing and are plain values;
// - "=x": equal to x taken literally, whatever x holds (">5", "1..2", "a;b"), the escape for a
//   value that would otherwise read as an operator;
// - "x..y": from x to y, only when both ends are there, neither holds a blank-free run of dots
//   longer than two ("Wait..." and "..." stay plain) and, for other than text fields, both ends
//   read as values of Type;
// - "x;y;z": any of the items (each trimmed of blanks; empty items are dropped), only when at
//   least two items remain;
// - anything else: equal to Text as it stands.
TTypedCriterion ParseTypedCriterion(const std::string& Text, TFieldType Type);
