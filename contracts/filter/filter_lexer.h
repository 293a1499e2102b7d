// The tokens of the filter language: bracketed field names, quoted strings, numbers,
// comparison operators, parentheses and the keywords AND, OR, NOT, NULL.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum TFilterTokenKind : uint8_t {
    tkField,   // [name]; Text is the name between the brackets, each "]]" made "]"
    tkString,  // 'text'; Text has doubled quotes made single
    tkNumber,  // 2000, -5, 4.5; Text as written
    tkCompare, // = <> < > <= >=; Text is the operator
    tkOpen,    // (
    tkClose,   // )
    tkAnd,     // AND in any letter case
    tkOr,      // OR
    tkNot,     // NOT
    tkNull,    // NULL
    tkEnd      // after the last token
};

struct TFilterToken {
    TFilterTokenKind Kind = tkEnd;
    std::string Text;
    int Position = 0; // 1-based character position of the token's first character
};

// Splits Text into tokens ending with one tkEnd. Throws EFilterError at an unterminated
// quote or bracket, an empty field name, an unknown word or character.
std::vector<TFilterToken> TokenizeFilter(std::string_view Text);

// 1-based character position of byte offset Offset in the UTF-8 text Text.
int FilterCharPosition(std::string_view Text, size_t Offset);

// How a token reads in an error message: "')'", "'[Name]'", "the end of the text".
std::string DescribeFilterToken(const TFilterToken& Token);
