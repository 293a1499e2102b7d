// The SQL functions through which SQLite folds text exactly as a filter folds it in memory:
// sievora_fold_case, sievora_fold_accents and sievora_fold_case_accents, each of one text; and
// the collations sievora_case, sievora_accents and sievora_case_accents, which compare texts as
// so folded.
#pragma once

#include "filter_text_match.h"

#include <string>

struct sqlite3;

// Registers the functions on a connection (once, when it opens).
void RegisterSqliteFilterFolds(sqlite3* Db);
// The call of the function that folds Expr by Fold (Fold is not ffNone).
std::string SqliteFoldCall(TFilterFold Fold, const std::string& Expr);
// Expr under the collation that compares texts as folded by Fold (not ffNone): for = and <>
// on whole values, without a call per row.
std::string SqliteFoldCollation(TFilterFold Fold, const std::string& Expr);
