// PostgreSQL's own reading of an SQL text (its scanner and parser, from libpg_query): tokens
// with their byte positions, the parse tree, and how many statements the text holds.
#pragma once

#include <QJsonArray>

#include <optional>
#include <string>
#include <vector>

// One token of the text: bytes [Start, End), what it is.
struct TSqlToken {
    int Start = 0;
    int End = 0;
    bool Word = false;      // an unquoted identifier or keyword, written as a bare word
    bool Keyword = false;   // a keyword the grammar treats as more than a name (not unreserved)
    bool Typecast = false;  // "::"
    bool Using = false;     // the keyword USING
    bool Dot = false;       // "."
    bool OpenParen = false; // "("
    bool CloseParen = false;
};

// The tokens of Sql as the server reads them; nothing when the scanner refuses the text
// (an unterminated literal, say).
std::optional<std::vector<TSqlToken>> ScanPostgresSql(const std::string& Sql);

// The statements of Sql as the parser gives them (pg_query's JSON form: one object per
// statement with "stmt", "stmt_location" and "stmt_len"); nothing when Sql does not parse.
std::optional<QJsonArray> ParsePostgresSql(const std::string& Sql);

// How many statements Sql holds, by the scanner alone, so that a text the parser refuses is
// counted too (0 when even the scanner refuses it).
int PostgresStatementCount(const std::string& Sql);
