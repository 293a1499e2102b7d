// Statements with bound values sent to the server through libpq's PQexecParams: the ? marks
// written by the datasets numbered as the server's own ($1, $2, ...) where PostgreSQL's scanner
// reads a mark, and each value sent in the text form the server reads as the parameter's type.
#pragma once

#include <libpq-fe.h>

#include <QVariant>

#include <optional>
#include <string>
#include <vector>

// Sql with its Count ? marks written $1 ... $Count, the marks found by PostgreSQL's own scanner
// (a ? inside a literal, a quoted name, a comment or a longer operator stays as it is); nothing
// when the scanner refuses the text, it already holds $n marks, or its marks are not Count.
// Kept for the texts last seen, so that a page read again costs no second scan.
std::optional<std::string> NumberedMarks(const std::string& Sql, size_t Count);

// Bound values as PQexecParams takes them in text form: null pointers for NULL.
struct TPostgresBound {
    std::vector<std::string> Texts;
    std::vector<const char*> Values;
};
// Params as the server reads them back, null as Qt SQL tells it (a null variant, a null
// string or byte array): numbers in their shortest exact text, text as UTF-8, bytes in bytea's
// hex form, Booleans as true/false. Nothing when a value has no such form here (a date or time
// variant, a text holding a NUL): the caller binds through Qt SQL.
std::optional<TPostgresBound> BoundTexts(const std::vector<QVariant>& Params);

// A statement as libpq sends it: the text with $n marks, and its values' texts.
struct TServerStatement {
    std::string Text;
    TPostgresBound Bound;
};
// Sql and Params ready for Conn; nothing when they must go through Qt SQL (a session without
// standard strings, a text whose marks cannot be numbered, a value without a text form).
std::optional<TServerStatement> ServerStatement(PGconn* Conn, const std::string& Sql,
                                                const std::vector<QVariant>& Params);
