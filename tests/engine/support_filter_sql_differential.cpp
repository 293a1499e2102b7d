// The filter differential's generator of rows and filters, and its comparison of the
// database's answer with the in-memory evaluator's.
#include "filter_sql_differential.h"

#include "database_aliases.h"
#include "db_table.h"
#include "engine.h"
#include "field.h"
#include "field_type_map.h"
#include "filter_bound.h"

#include <gtest/gtest.h>

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>

namespace {

// Checks that a filter selects the same records in the database as in memory.
// RunFilterDifferential fills the table diff with rows, then has TGenerator write random filters
// over the same columns and value pools. Each filter and its negation goes two ways: MemoryIds
// sets it on a TTable and collects the Ids, while its bound form is translated to SQL and run by
// DatabaseIds. The table must already exist with the columns of DifferentialTableSql. One seeded
// generator supplies both rows and filters, so an added or moved draw changes everything after it.
struct TDiffColumn {
    const char* Name;
    const char* SqliteType;
    const char* PostgresType;
    TFieldType Type;
};

// Id must stay first: the loops that fill rows and the choice of a field to compare with a
// constant start at index 1 to pass over it.
const std::vector<TDiffColumn>& DiffColumns() {
    static const std::vector<TDiffColumn> Columns = {
        {"Id", "INTEGER PRIMARY KEY", "integer PRIMARY KEY", ftInteger},
        {"S", "VARCHAR(20)", "varchar(20)", ftString},
        {"T", "VARCHAR(20)", "varchar(20)", ftString},
        {"I", "INTEGER", "integer", ftInteger},
        {"N", "SMALLINT", "smallint", ftSmallint},
        {"L", "BIGINT", "bigint", ftLargeint},
        {"F", "FLOAT", "double precision", ftFloat},
        {"C", "MONEY", "double precision", ftCurrency},
        {"B", "BOOLEAN", "boolean", ftBoolean},
        {"D", "DATE", "date", ftDate},
        {"E", "DATE", "date", ftDate},
        {"DT", "DATETIME", "timestamp", ftDateTime},
        {"TM", "TIME", "time", ftTime},
    };
    return Columns;
}

// Value texts per field type, in the forms AsString writes; letter case and non-ASCII letters
// in the strings, blanks inside and around them, a digit string and a star.
const std::vector<std::string>& Pool(TFieldType T) {
    // clang-format off
    static const std::vector<std::string> Strings = {
        "a", "A", "ab", "Ab", "AB", "abc", "b", "B", "\xC3\xA9", "\xC3\x89", "\xC3\xA9mile",
        "\xC3\x89mile", "m\xC3\xBCller", "M\xC3\x9CLLER", " ", "  a", "a ", "12", "9", "*",
        "a*", "x'y", "z", "Z", "e", "E", "emile", "Emile", "MULLER", "e\xCC\x81",
        "E\xCC\x81mile"};
    // clang-format on
    static const std::vector<std::string> Ints = {"-3", "-1", "0", "1", "2", "3", "100"};
    // Beyond 32 bits both ways, and the 64-bit ends.
    static const std::vector<std::string> Larges = {
        "-9223372036854775808", "-9000000001",        "-1", "0", "3", "2147483648",
        "9000000000",           "9223372036854775807"};
    // All of these have an exact binary form, so an equality test does not depend on rounding.
    static const std::vector<std::string> Floats = {"-2.5", "0", "1", "1.5", "2.25", "3"};
    static const std::vector<std::string> Booleans = {"True", "False"};
    static const std::vector<std::string> Dates = {"2020-01-01", "2020-01-02", "2020-01-03",
                                                   "2020-01-05", "2020-02-29", "2021-12-31"};
    // Two values fall on 2020-01-02, one without a time and one at 12:30, so a comparison has to
    // look beyond the day.
    static const std::vector<std::string> DateTimes = {"2020-01-01",          "2020-01-02",
                                                       "2020-01-02 12:30:00", "2020-01-03 00:00:01",
                                                       "2020-02-29 23:59:59", "2021-12-31"};
    static const std::vector<std::string> Times = {"00:00:00", "08:15:00", "08:15:01", "12:00:00",
                                                   "23:59:59"};
    switch (T) {
    case ftString:
        return Strings;
    case ftInteger:
    case ftSmallint:
        return Ints;
    case ftLargeint:
        return Larges;
    case ftFloat:
    case ftCurrency:
        return Floats;
    case ftBoolean:
        return Booleans;
    case ftDate:
        return Dates;
    case ftDateTime:
        return DateTimes;
    // Reached for ftTime among the column types above; a column of a new type needs its own case,
    // or it would be given times.
    default:
        return Times;
    }
}

class TGenerator {
  public:
    // The same seed gives the same sequence of numbers, so a failing run can be repeated from its
    // seed.
    explicit TGenerator(uint32_t Seed) : FRandom(Seed) {}

    // N must be above 0, as the remainder by zero is undefined.
    size_t Below(size_t N) { return size_t(FRandom() % N); }
    // Below(100) yields 0 to 99, so 0 percent never succeeds and 100 percent always does.
    bool Chance(int Percent) { return int(Below(100)) < Percent; }
    // Returns a reference into V, which must not be empty and must outlive the use of the result.
    template <class T> const T& Pick(const std::vector<T>& V) { return V[Below(V.size())]; }

    // Builds a filter recursively. The outermost level is a plain comparison in 25 of 100 cases,
    // the next two in 45, and depth 3 always is, so recursion ends with at most eight comparisons.
    std::string Filter(int Depth) {
        if (Depth >= 3 || Chance(Depth == 0 ? 25 : 45)) {
            return Leaf();
        }
        switch (Below(3)) {
        case 0:
            // NOT gets no brackets of its own, so texts such as NOT NOT [I] = 3 occur. AND and OR
            // are always bracketed, which keeps the grouping independent of operator precedence.
            return "NOT " + Filter(Depth + 1);
        case 1:
            return "(" + Filter(Depth + 1) + " AND " + Filter(Depth + 1) + ")";
        default:
            return "(" + Filter(Depth + 1) + " OR " + Filter(Depth + 1) + ")";
        }
    }

  private:
    std::mt19937 FRandom;

    // Doubles each quote inside the text, so x'y becomes 'x''y' and the literal does not end
    // early.
    static std::string Quoted(const std::string& S) {
        std::string R = "'";
        for (char C : S) {
            R += C;
            if (C == '\'') {
                R += C;
            }
        }
        return R + "'";
    }

    std::string Op() {
        static const std::vector<std::string> Ops = {"=", "<>", "<", ">", "<=", ">="};
        return Pick(Ops);
    }

    // A constant for a field of type T as a filter writes it.
    std::string Constant(TFieldType T) {
        if (T == ftString) {
            static const std::vector<std::string> Partial = {
                "a*", "A*", "ab*", "\xC3\x89*", "M*", "**", "*", "x'*", "e*", "m\xC3\xBC*"};
            // Of the string constants 20 in 100 end in a star. Of the other 80, 8 percent are bare
            // numbers, about 6 in 100 overall, and the rest come from the pool.
            if (Chance(20)) {
                return Quoted(Pick(Partial));
            }
            if (Chance(8)) {
                return Chance(50) ? "12" : "9"; // a number on a string field is text
            }
            return Quoted(Pick(Pool(T)));
        }
        const std::string& V = Pick(Pool(T));
        const bool Number =
            T == ftInteger || T == ftSmallint || T == ftLargeint || T == ftFloat || T == ftCurrency;
        // Numbers appear both bare and quoted, 1.5 and '1.5'; Booleans, dates and times are always
        // quoted.
        if (Number && Chance(60)) {
            return V;
        }
        return Quoted(V);
    }

    std::string Leaf() {
        const auto& Cols = DiffColumns();
        // One draw of ten selects the form: 0 tests for a blank, 1 and 2 compare two fields, and 3
        // to 9 compare a field with a constant.
        const size_t Kind = Below(10);
        if (Kind == 0) {
            const TDiffColumn& C = Pick(Cols);
            return "[" + std::string(C.Name) + "] " + (Chance(50) ? "=" : "<>") +
                   (Chance(50) ? " NULL" : " ''");
        }
        if (Kind <= 2) {
            // Two fields of one family.
            static const std::vector<std::pair<const char*, const char*>> Pairs = {
                {"S", "T"},   {"T", "S"}, {"I", "N"},  {"I", "F"},  {"F", "C"},
                {"Id", "I"},  {"D", "E"}, {"D", "DT"}, {"DT", "D"}, {"B", "B"},
                {"TM", "TM"}, {"S", "S"}, {"L", "I"},  {"F", "L"},  {"L", "L"}};
            const auto& P = Pick(Pairs);
            return "[" + std::string(P.first) + "] " + Op() + " [" + P.second + "]";
        }
        // With 13 columns the index runs from 1 to 12, so Id is not compared with a constant.
        const TDiffColumn& C = Cols[1 + Below(Cols.size() - 1)];
        const std::string Field = "[" + std::string(C.Name) + "]";
        if (Chance(15)) {
            return Constant(C.Type) + " " + Op() + " " + Field;
        }
        return Field + " " + Op() + " " + Constant(C.Type);
    }
};

// Quotes an SQL identifier by the same doubling, with double quotes. It serves both the table's
// definition and the translated filters, so the names agree in letter case.
std::string QuoteName(const std::string& Name) {
    std::string R = "\"";
    for (char C : Name) {
        R += C;
        if (C == '"') {
            R += C;
        }
    }
    return R + "\"";
}

// A QSqlDatabase is a handle, so the copy passed here works on the same connection. A failed
// statement throws with the server's or library's message and the SQL text.
void Exec(QSqlDatabase Db, const std::string& Sql) {
    QSqlQuery Q(Db);
    if (!Q.exec(QString::fromStdString(Sql))) {
        throw std::runtime_error(Q.lastError().text().toStdString() + " in " + Sql);
    }
}

// The Ids the database selects for a translated filter (the residual, if any, tested on the
// table's in-memory rows, which hold every record in Id order).
std::set<int64_t> DatabaseIds(QSqlDatabase Db, const TEngine& Engine, const TSqlFilter& Sql,
                              const TTable& Table) {
    std::string Text = "SELECT \"Id\" FROM \"diff\"";
    // An empty Where selects all rows, leaving the whole decision to the residual.
    if (!Sql.Where.empty()) {
        Text += " WHERE " + Sql.Where;
    }
    QSqlQuery Q(Db);
    // Has to be set before the query is prepared; the result is then read once from start to end.
    Q.setForwardOnly(true);
    if (!Q.prepare(QString::fromStdString(Text))) {
        throw std::runtime_error(Q.lastError().text().toStdString() + " in " + Text);
    }
    // Values are bound by position, so Params must be in the order of the placeholders in Where.
    for (const TSqlParam& P : Sql.Params) {
        Q.addBindValue(Engine.Parameter(P.Type, P.Value));
    }
    if (!Q.exec()) {
        throw std::runtime_error(Q.lastError().text().toStdString() + " in " + Text);
    }
    std::set<int64_t> Ids;
    while (Q.next()) {
        Ids.insert(Q.value(0).toLongLong());
    }
    // The residual can only narrow the answer: a row is kept when the database selected its Id and
    // the compiled rest matches it in the store.
    if (Sql.Residual) {
        const auto Rest = CompileBoundFilter(*Sql.Residual);
        const TField* Id = Table.FieldByName("Id");
        std::set<int64_t> Kept;
        for (size_t Row = 0; Row < Table.Store().RowCount(); ++Row) {
            const TValue V = Table.Store().Get(Row, size_t(Id->StoreColumn()));
            if (Ids.count(std::get<int64_t>(V)) && Rest->Matches(Table.Store(), Row)) {
                Kept.insert(std::get<int64_t>(V));
            }
        }
        Ids = std::move(Kept);
    }
    return Ids;
}

// Record numbers start at 1 and, while the filter is on, cover just the records that pass.
// Filtering is switched off again before returning, but the text and options stay set on Table.
std::set<int64_t> MemoryIds(TTable& Table, const std::string& Filter, TFilterOptions Options) {
    Table.SetFilterOptions(Options);
    Table.SetFilter(Filter);
    Table.SetFiltered(true);
    std::set<int64_t> Ids;
    const TField* Id = Table.FieldByName("Id");
    for (int R = 1; R <= Table.RecordCount(); ++R) {
        Ids.insert(std::get<int64_t>(Table.ValueAt(R, Id)));
    }
    Table.SetFiltered(false);
    return Ids;
}

// A set iterates in ascending order, so equal sets give equal texts, and a mismatch prints the Ids
// themselves.
std::string Describe(const std::set<int64_t>& Ids) {
    std::ostringstream Os;
    for (int64_t I : Ids) {
        Os << I << ' ';
    }
    return Os.str();
}

} // namespace

// Both dialects get the same names in the same order and differ in the declared types: DT is
// DATETIME for SQLite and timestamp for PostgreSQL.
std::string DifferentialTableSql(TDifferentialDialect Engine) {
    std::string Sql = "CREATE TABLE \"diff\" (";
    for (size_t I = 0; I < DiffColumns().size(); ++I) {
        const TDiffColumn& C = DiffColumns()[I];
        Sql += (I ? ", " : "") + QuoteName(C.Name) + " " +
               (Engine == ddSqlite ? C.SqliteType : C.PostgresType);
    }
    return Sql + ")";
}

// The table must be empty at the start, as the row total is checked against the rows added here.
// NumericDateRows is for SQLite, whose date columns accept numbers; PostgreSQL rejects them.
// Filters must be at least 4, because Filters / 4 is otherwise 0 and no count of refusals is below
// that. The function returns void because the ASSERT macros leave it with a plain return.
void RunFilterDifferential(const std::string& Alias, TDifferentialDialect Engine, uint32_t Seed,
                           int Rows, int Filters, bool EmptyTextRows, bool NumericDateRows) {
    const TSqlFilterDialect& Dialect =
        Engine == ddSqlite ? SqliteFilterDialect() : PostgresFilterDialect();
    TGenerator Gen(Seed);
    QSqlDatabase Db = AliasConnection(Alias);
    if (Engine == ddSqlite) {
        Exec(Db, "PRAGMA synchronous = OFF"); // a throwaway file: no need to wait for the disk
    }
    {
        TTable Writer;
        Writer.SetDatabaseName(Alias);
        Writer.SetTableName("diff");
        Writer.Open();
        for (int R = 1; R <= Rows; ++R) {
            Writer.Append();
            Writer.FieldByName("Id")->SetAsInteger(R);
            for (size_t C = 1; C < DiffColumns().size(); ++C) {
                const TDiffColumn& Col = DiffColumns()[C];
                // About one value in five is left unassigned, so blanks meet every kind of
                // comparison.
                if (!Gen.Chance(20)) {
                    Writer.FieldByName(Col.Name)->SetAsString(Gen.Pick(Pool(Col.Type)));
                }
            }
            Writer.Post();
        }
    }
    // These five rows are inserted by direct SQL, which puts an empty string in the column rather
    // than NULL. In PostgreSQL only S and T receive it and the other columns stay NULL.
    if (EmptyTextRows) {
        for (int R = Rows + 1; R <= Rows + 5; ++R) {
            std::string Names = "\"Id\"", Values = std::to_string(R);
            for (size_t C = 1; C < DiffColumns().size(); ++C) {
                const TDiffColumn& Col = DiffColumns()[C];
                // Any SQLite column takes text; a PostgreSQL one only when it is text.
                if (Engine == ddSqlite || Col.Type == ftString) {
                    Names += ", " + QuoteName(Col.Name);
                    Values += ", ''";
                }
            }
            Exec(Db, "INSERT INTO \"diff\" (" + Names + ") VALUES (" + Values + ")");
        }
    }
    const int NumericRows = NumericDateRows ? 40 : 0;
    for (int R = 1; R <= NumericRows; ++R) {
        // The Ids start at Rows + 101, clear of the empty-text rows, which end at Rows + 5.
        std::string Values = std::to_string(Rows + 100 + R);
        for (const char* Column : {"D", "E", "DT", "TM"}) {
            const std::string Name = Column;
            const TFieldType Type = Name == "DT" ? ftDateTime : Name == "TM" ? ftTime : ftDate;
            // A moment whose date, date-time or time of day is one of the pool's.
            int64_t Seconds = 0;
            if (Type == ftTime) {
                // A date's store value counts days and a time's counts seconds, so 08:15:00 adds
                // 29700 to the day's multiple of 86400. The time field thus receives a whole
                // moment from which only the time of day matters.
                Seconds =
                    std::get<int64_t>(StoreValueOfText(ftDate, Gen.Pick(Pool(ftDate)))) * 86400 +
                    std::get<int64_t>(StoreValueOfText(ftTime, Gen.Pick(Pool(ftTime))));
            } else {
                // A date column gets 0 to 86399 extra seconds, which keeps the moment within the
                // chosen day; a date-time keeps the pool's exact moment.
                Seconds = std::get<int64_t>(StoreValueOfText(ftDateTime, Gen.Pick(Pool(Type)))) +
                          (Type == ftDate ? int64_t(Gen.Below(86400)) : 0);
            }
            char Number[64];
            switch (Gen.Below(4)) {
            case 0: // a Julian day as a real, as SQLite's julianday() gives it
                // 2440587.5 is the Julian day of 1970-01-01 00:00, so 43200 seconds, noon of that
                // day, becomes 2440588. Seventeen significant digits are enough to read the same
                // double back.
                std::snprintf(Number, sizeof Number, "%.17g",
                              double(Seconds) / 86400.0 + 2440587.5);
                break;
            case 1: // Unix seconds as an integer
                std::snprintf(Number, sizeof Number, "%lld", static_cast<long long>(Seconds));
                break;
            case 2: // Unix seconds with a fraction
                // The pool's dates lie in 2020 and 2021, so Seconds is positive and the fraction
                // moves the moment forward within the same second.
                std::snprintf(Number, sizeof Number, "%lld.25", static_cast<long long>(Seconds));
                break;
            default: // blank
                std::snprintf(Number, sizeof Number, "NULL");
                break;
            }
            Values += std::string(", ") + Number;
        }
        Exec(Db,
             "INSERT INTO \"diff\" (\"Id\", \"D\", \"E\", \"DT\", \"TM\") VALUES (" + Values + ")");
    }
    TTable Table;
    Table.SetDatabaseName(Alias);
    Table.SetTableName("diff");
    Table.Open();
    const int Total = Table.RecordCount();
    // Guards the complement check further down, which needs Total to be the number of all records.
    ASSERT_EQ(Total, Rows + (EmptyTextRows ? 5 : 0) + NumericRows);
    // An empty expression means the dialect cannot fold letter case, and some filters may then
    // need the residual. Otherwise every filter must be handled wholly by the database.
    const bool Folds = !Dialect.Folded("x", ffCase).empty();
    int InDatabase = 0;
    int Refused = 0;
    for (int I = 0; I < Filters; ++I) {
        const std::string Filter = Gen.Filter(0);
        TFilterOptions Options;
        // The three options are drawn independently, so they also occur together.
        if (Gen.Chance(50)) {
            Options = Options + foCaseInsensitive;
        }
        if (Gen.Chance(25)) {
            Options = Options + foNoPartialCompare;
        }
        if (Gen.Chance(30)) {
            Options = Options + foAccentInsensitive;
        }
        const std::string What = "filter " + std::to_string(I) + ": " + Filter +
                                 (Options.Contains(foCaseInsensitive) ? " [caseless]" : "") +
                                 (Options.Contains(foNoPartialCompare) ? " [no partial]" : "") +
                                 (Options.Contains(foAccentInsensitive) ? " [no accents]" : "");
        // A text the dataset refuses (an ordering against a blank constant) has no answer to
        // compare; the binding the translation starts from refuses it alike.
        try {
            Table.SetFilterOptions(Options);
            Table.SetFilter(Filter);
        } catch (const EFilterError&) {
            EXPECT_THROW(Table.BindFilterText(Filter, Options), EFilterError) << What;
            ++Refused;
            continue;
        }
        std::set<int64_t> Memory[2];
        // Negated doubles as the index: Memory[0] holds the filter's Ids and Memory[1] those of
        // its negation.
        for (const bool Negated : {false, true}) {
            const std::string Text = Negated ? "NOT (" + Filter + ")" : Filter;
            ASSERT_NO_THROW(Memory[Negated] = MemoryIds(Table, Text, Options)) << What;
            // Bound from the same text and options as the in-memory run, so that a difference
            // comes from the evaluation and not from the input.
            const auto Bound = Table.BindFilterText(Text, Options);
            ASSERT_TRUE(Bound) << What;
            const TSqlFilter Sql =
                TranslateFilter(Bound.get(), Dialect,
                                [](const TFilterColumn& C) { return QuoteName(C.FieldName); });
            if (Folds) {
                ASSERT_EQ(Sql.Placement, fpDatabase) << What;
            }
            // Adds 1 for each form that needs no residual, so one filter can count twice.
            InDatabase += Sql.Placement == fpDatabase;
            std::set<int64_t> Database;
            ASSERT_NO_THROW(Database = DatabaseIds(Db, AliasEngine(Alias), Sql, Table))
                << What << "\nWHERE " << Sql.Where;
            ASSERT_EQ(Describe(Database), Describe(Memory[Negated]))
                << What << (Negated ? " negated" : "") << "\nWHERE " << Sql.Where;
        }
        // Exactly one of F and NOT (F) (the database agreed with both above).
        std::vector<int64_t> Both;
        // set_intersection needs sorted ranges, which std::set provides.
        std::set_intersection(Memory[0].begin(), Memory[0].end(), Memory[1].begin(),
                              Memory[1].end(), std::back_inserter(Both));
        ASSERT_TRUE(Both.empty()) << What;
        ASSERT_EQ(int(Memory[0].size() + Memory[1].size()), Total) << What;
    }
    // The run must have exercised the database, not only refusals and the fallback.
    EXPECT_LT(Refused, Filters / 4);
    // For 200 filters up to 400 forms can be counted, of which more than 100 must have run
    // entirely in the database.
    EXPECT_GT(InDatabase, Filters / 2);
}
