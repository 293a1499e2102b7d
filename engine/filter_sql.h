// A bound filter translated into an SQL condition with bound parameters, so that a database
// selects exactly the records the in-memory evaluator would: blank values fail every
// comparison, NOT is two-valued, text orders by character code, and letter case folds only
// where the filter says. What an engine cannot do exactly is left to the in-memory evaluator.
#pragma once

#include "db_types.h"
#include "filter_bound.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One bound parameter: a value in the record store's form and the field type whose stored
// form it takes in the database (a date's days go in as the date's stored form).
struct TSqlParam {
    TFieldType Type = ftString;
    TValue Value;
};

// What differs between engines in a translated filter.
class TSqlFilterDialect {
  public:
    virtual ~TSqlFilterDialect() = default;
    // Expr, holding values of field type Type, compared and ordered by character code whatever
    // the column's collation (where the type is text in the database).
    virtual std::string ByCode(const std::string& Expr, TFieldType Type) const = 0;
    // Expr folded by Fold (not ffNone) exactly as the in-memory evaluator folds it; empty when
    // the engine has no exact way (then such comparisons stay in memory).
    virtual std::string Folded(const std::string& Expr, TFilterFold Fold) const = 0;
    // Left Op Right (= or <>) on whole texts folded by Fold, or empty as for Folded.
    virtual std::string FoldedCompare(const std::string& Left, const char* Op,
                                      const std::string& Right, TFilterFold Fold) const = 0;
    // A parameter placeholder used as text inside a function call.
    virtual std::string TextParameter() const = 0;
    // A column's value of field type Type as the comparisons read it: on SQLite a date,
    // date-time or time column may hold a number, read as its date functions read one.
    virtual std::string StoredValue(const std::string& Expr, TFieldType Type) const = 0;
    // A date column's value as the date-time at its midnight, comparable with date-time values.
    virtual std::string DateAsDateTime(const std::string& Expr) const = 0;
    // Whether a column of this type can hold the empty text, which reads as blank.
    virtual bool MayHoldEmptyText(TFieldType Type) const = 0;
    // Whether a date or date-time constant of this many days since 1970 can be compared in the
    // database (stored text forms compare in date order only for years of four digits).
    virtual bool DateInRange(int64_t Days) const = 0;
};

// SQLite: text compared with BINARY collation, dates and times as their stored text forms,
// text folded by the functions that RegisterSqliteFilterFolds puts on each connection.
const TSqlFilterDialect& SqliteFilterDialect();
// PostgreSQL: text compared with the "C" collation, native date and time types. Its lower()
// and unaccent follow the server's locale and dictionaries, not our Unicode folding, so text
// tests that ignore case or accents stay in memory.
const TSqlFilterDialect& PostgresFilterDialect();

// Where a filter runs once translated.
enum TFilterPlacement : uint8_t {
    fpNoFilter, // no filter is in force
    fpDatabase, // the database selects the records alone
    fpPartly,   // the database selects by part of the filter, the rest is tested in memory
    fpInMemory  // every record is read and tested in memory
};

struct TSqlFilter {
    std::string Where; // empty when no part runs in the database
    std::vector<TSqlParam> Params;
    // The part left to the in-memory evaluator (an AND of the filter's untranslatable
    // conjuncts, or the whole filter); null when the database does it all.
    std::unique_ptr<TBoundFilter> Residual;
    TFilterPlacement Placement = fpNoFilter;
};

// How a filter column is named in the SQL the condition goes into.
using TSqlColumnName = std::function<std::string(const TFilterColumn& Column)>;

// Translates Bound (null: no filter). Never throws for a bound filter: what cannot be
// translated becomes the residual.
TSqlFilter TranslateFilter(const TBoundFilter* Bound, const TSqlFilterDialect& Dialect,
                           const TSqlColumnName& ColumnName);
