// The filter differential: one run over any engine behind an alias. Random rows are written
// through a TTable (so they are in the engine's stored forms), random filters are evaluated by
// the in-memory evaluator and by the database through the SQL translation, and both must
// select the same records; every record must fall in exactly one of F and NOT (F).
#pragma once

#include "filter_sql.h"

#include <cstdint>
#include <string>

enum TDifferentialDialect { ddSqlite, ddPostgres };

// CREATE TABLE of the differential table "diff" (a column of every field type) for an engine.
std::string DifferentialTableSql(TDifferentialDialect Engine);

// Fills "diff" of Alias with Rows seeded random rows (blanks in every column but the key) and
// checks Filters seeded random filters. With EmptyTextRows, a few rows are added by SQL with
// the empty text in every column that can hold it, as another program might store them.
// With NumericDateRows (SQLite), a few rows are added by SQL whose date, date-time and time
// columns hold numbers, Julian days and Unix seconds, integers and reals, as another program might
// store them. The engine's dialect translates.
// Placements other than fully in the database are allowed only where the dialect cannot fold
// letter case.
void RunFilterDifferential(const std::string& Alias, TDifferentialDialect Engine, uint32_t Seed,
                           int Rows, int Filters, bool EmptyTextRows = false,
                           bool NumericDateRows = false);
