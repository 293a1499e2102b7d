// Names in a query text that a case-folding server would not find: PostgreSQL folds unquoted
// names to lower case, so "SELECT Orders.OrderNo" misses a column created as "OrderNo". The
// text is rewritten by quoting each such name in the catalog's own spelling.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

// Case-folded name -> the catalog's one spelling of it (names with two spellings that fold
// alike are left out, so the server decides as it would).
using TFoldedNames = std::unordered_map<std::string, std::string>;

// A name in double quotes, a quote inside doubled: how SQL names anything exactly.
std::string QuoteSqlName(const std::string& Name);

// ASCII lower case, as the server folds unquoted names in UTF-8 databases.
std::string FoldName(const std::string& Name);

// Sql with each unquoted name outside literals, quoted names and comments replaced by the
// quoted catalog spelling, when its folded form is in Names with a spelling that differs from
// the folded one. Keywords (folded) stay as written, and so do a name right before "(" (a
// function) and a name right after "::" (a type).
std::string QuoteCatalogNames(const std::string& Sql, const TFoldedNames& Names,
                              const std::unordered_set<std::string>& Keywords);
