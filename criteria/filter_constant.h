// Pieces shared by the condition builders: the blank test, a value as a quoted filter constant,
// and the separator of a display line.
#pragma once

#include <string>

// Between the label, operator and values of a display line.
inline const char* const LineSeparator = "<|>";

// Empty, or nothing but characters of code 32 or below.
bool IsBlankText(const std::string& Text);
// A typed value as a string constant: between single quotes, each quote inside doubled, so
// that no value can change what the expression says.
std::string QuotedConstant(const std::string& Value);
