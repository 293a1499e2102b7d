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

// Reads the tokens of a text one at a time, as a parser takes them, so that a long text never
// needs all of its tokens in memory at once. The text must outlive the lexer.
class TFilterLexer {
  public:
    // Throws EFilterError at the first bytes of Text that are not UTF-8.
    explicit TFilterLexer(std::string_view Text);
    // The next token; tkEnd at the end, and again on every later call. Throws EFilterError at
    // an unterminated quote or bracket, an empty field name, an unknown word or character.
    TFilterToken Next();

  private:
    // 1-based character position of byte Offset, at or after the previous token's.
    int PositionAt(size_t Offset);
    std::string_view FText;
    size_t FOffset = 0;
    size_t FCountedTo = 0;
    int FCountedPosition = 1;
};

// Every token of Text, ending with one tkEnd; throws as TFilterLexer::Next does.
std::vector<TFilterToken> TokenizeFilter(std::string_view Text);

// 1-based character position of byte offset Offset in the UTF-8 text Text.
int FilterCharPosition(std::string_view Text, size_t Offset);

// How a token reads in an error message: "')'", "'[Name]'", "the end of the text".
std::string DescribeFilterToken(const TFilterToken& Token);
