// The SQL functions through which SQLite folds text exactly as a filter folds it in memory:
// sievora_fold_case, sievora_fold_accents and sievora_fold_case_accents, each of one text.
#pragma once

#include "filter_text_match.h"

#include <string>

struct sqlite3;

// Registers the functions on a connection (once, when it opens).
void RegisterSqliteFilterFolds(sqlite3* Db);
// The call of the function that folds Expr by Fold (Fold is not ffNone).
std::string SqliteFoldCall(TFilterFold Fold, const std::string& Expr);
