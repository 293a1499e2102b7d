// Names in a query text that a case-folding server would not find: PostgreSQL folds unquoted
// names to lower case, so "SELECT Orders.OrderNo" misses a column created as "OrderNo". The
// text is rewritten by quoting each such name in the catalog's own spelling.
#pragma once

#include <string>
#include <unordered_map>

// Case-folded name -> the catalog's one spelling of it (names with two spellings that fold
// alike are left out, so the server decides as it would).
using TFoldedNames = std::unordered_map<std::string, std::string>;

// A name in double quotes, a quote inside doubled: how SQL names anything exactly.
std::string QuoteSqlName(const std::string& Name);

// ASCII lower case, as the server folds unquoted names in UTF-8 databases.
std::string FoldName(const std::string& Name);

struct TCatalogNameText {
    std::string Sql;            // the text to send
    bool ChangesSchema = false; // a statement of it creates, alters or drops something
};

// Sql with each unquoted name that the server's parser reads as a table, column or schema of
// the catalog replaced by the quoted catalog spelling, when its folded form is in Names with
// a spelling that differs from the folded one. Names the statement defines (CTEs, aliases,
// column lists), keywords, functions, types, literals, comments and quoted names pass byte
// for byte; in statements other than SELECT, INSERT, UPDATE and DELETE, every bare name that
// is no keyword, not before "(" and not after "::" counts. A text that does not parse is
// returned as it is, for the server to refuse in its own words.
TCatalogNameText QuoteCatalogNames(const std::string& Sql, const TFoldedNames& Names);
