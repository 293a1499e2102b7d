// The declared-type mapping, the compatibility of persistent fields with columns, the SQL text
// forms of dates and times, and the distinct naming of result columns.
#include "field_type_map.h"
#include "postgres_engine.h"

#include "value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QString>

// Checks conversion functions by calling them directly, with no table or connection opened. Three
// parameterized tests run over tables of cases: declared type names, PostgreSQL type numbers with
// their modifiers, and pairs of field and column types. The remaining tests turn SQL text and
// numbers into stored values and back into parameters or displayed text. In those values a date is
// a count of days from 1970-01-01, a date-time a count of seconds from the start of that day, and
// a time the seconds since midnight.
struct TDeclaredCase {
    const char* Declared;
    TFieldType Type;
    // Compared when Type is ftString; in the other rows the 0 is a filler and checks nothing.
    uint16_t Size;
};

class DeclaredTypeTest : public ::testing::TestWithParam<TDeclaredCase> {};

TEST_P(DeclaredTypeTest, MapsToFieldType) {
    const TDeclaredCase& C = GetParam();
    const TColumnType T = FieldTypeOfDeclared(C.Declared);
    // Comparing names rather than enum values makes a failure readable.
    EXPECT_EQ(FieldTypeName(T.DataType), std::string(FieldTypeName(C.Type))) << C.Declared;
    if (C.Type == ftString) {
        EXPECT_EQ(T.Size, C.Size) << C.Declared;
    }
}

// Names match in either letter case. NUMERIC depends on its precision and scale: (12,2) and (18,4)
// become currency, while (10,0), (20,6) and a bare NUMERIC become float; DECIMAL(10,2) is BCD
// instead. An empty or unknown name falls back to a string of DefaultStringSize, unlike a bare
// varchar, which gets Size 0. 65535 is the largest length a uint16_t holds, so 70000 becomes 0
// rather than wrapping round to 4464.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclaredTypeTest,
    ::testing::Values(
        TDeclaredCase{"INTEGER", ftInteger, 0}, TDeclaredCase{"int", ftInteger, 0},
        TDeclaredCase{"BIGINT", ftLargeint, 0}, TDeclaredCase{"int8", ftLargeint, 0},
        TDeclaredCase{"UNSIGNED BIG INT", ftLargeint, 0}, TDeclaredCase{"TINYINT", ftInteger, 0},
        TDeclaredCase{"SMALLINT", ftSmallint, 0}, TDeclaredCase{"WORD", ftWord, 0},
        TDeclaredCase{"AUTOINC", ftAutoInc, 0},
        TDeclaredCase{"INTEGER AUTOINCREMENT", ftAutoInc, 0}, TDeclaredCase{"FLOAT", ftFloat, 0},
        TDeclaredCase{"REAL", ftFloat, 0}, TDeclaredCase{"DOUBLE PRECISION", ftFloat, 0},
        TDeclaredCase{"NUMERIC", ftFloat, 0}, TDeclaredCase{"MONEY", ftCurrency, 0},
        TDeclaredCase{"CURRENCY", ftCurrency, 0}, TDeclaredCase{"BCD", ftBCD, 0},
        TDeclaredCase{"DECIMAL(10,2)", ftBCD, 0}, TDeclaredCase{"DATE", ftDate, 0},
        TDeclaredCase{"TIME", ftTime, 0}, TDeclaredCase{"DATETIME", ftDateTime, 0},
        TDeclaredCase{"TIMESTAMP", ftDateTime, 0}, TDeclaredCase{"BOOLEAN", ftBoolean, 0},
        TDeclaredCase{"BOOL", ftBoolean, 0}, TDeclaredCase{"VARCHAR(15)", ftString, 15},
        TDeclaredCase{"varchar( 7 )", ftString, 7}, TDeclaredCase{"CHAR(6)", ftString, 6},
        TDeclaredCase{"TEXT", ftString, DefaultStringSize},
        TDeclaredCase{"NVARCHAR(40)", ftString, 40}, TDeclaredCase{"", ftString, DefaultStringSize},
        TDeclaredCase{"WHATEVER", ftString, DefaultStringSize}, TDeclaredCase{"BLOB", ftBlob, 0},
        TDeclaredCase{"MEMO", ftMemo, 0}, TDeclaredCase{"GRAPHIC", ftGraphic, 0},
        TDeclaredCase{"BYTES", ftBytes, 0}, TDeclaredCase{"NUMERIC(12,2)", ftCurrency, 0},
        TDeclaredCase{"numeric(18, 4)", ftCurrency, 0}, TDeclaredCase{"NUMERIC(10,0)", ftFloat, 0},
        TDeclaredCase{"NUMERIC(20,6)", ftFloat, 0}, TDeclaredCase{"BYTEA", ftBlob, 0},
        TDeclaredCase{"character varying(15)", ftString, 15},
        // No length, or one beyond what a Size holds: any length (Size 0).
        TDeclaredCase{"varchar", ftString, 0}, TDeclaredCase{"VARCHAR(65535)", ftString, 65535},
        TDeclaredCase{"VARCHAR(70000)", ftString, 0}));

struct TServerTypeCase {
    unsigned Oid; // pg_type's oid
    // -1 when the column was declared without a length or precision. For example, varchar(15)
    // gives 19, and numeric(12,2) gives 12 * 65536 + 2 + 4 = 786438.
    int TypeModifier;
    TFieldType Type;
    uint16_t Size;
};

class ServerTypeTest : public ::testing::TestWithParam<TServerTypeCase> {};

TEST_P(ServerTypeTest, MapsToFieldType) {
    const TServerTypeCase& C = GetParam();
    const TColumnType T = FieldTypeOfPostgres(C.Oid, C.TypeModifier);
    EXPECT_EQ(FieldTypeName(T.DataType), std::string(FieldTypeName(C.Type))) << C.Oid;
    if (C.Type == ftString) {
        EXPECT_EQ(T.Size, C.Size) << C.Oid;
    }
}

// Type modifiers as the server gives them: varchar(n) n + 4, numeric(p,s) (p << 16 | s) + 4.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerTypeTest,
    ::testing::Values(TServerTypeCase{16, -1, ftBoolean, 0}, TServerTypeCase{21, -1, ftSmallint, 0},
                      TServerTypeCase{23, -1, ftInteger, 0}, TServerTypeCase{20, -1, ftLargeint, 0},
                      TServerTypeCase{26, -1, ftLargeint, 0}, TServerTypeCase{701, -1, ftFloat, 0},
                      TServerTypeCase{700, -1, ftFloat, 0},
                      TServerTypeCase{1700, (12 << 16 | 2) + 4, ftCurrency, 0},
                      TServerTypeCase{1700, (10 << 16) + 4, ftFloat, 0},
                      TServerTypeCase{1700, -1, ftFloat, 0}, TServerTypeCase{1082, -1, ftDate, 0},
                      TServerTypeCase{1083, -1, ftTime, 0},
                      TServerTypeCase{1114, -1, ftDateTime, 0},
                      TServerTypeCase{1184, -1, ftDateTime, 0}, TServerTypeCase{17, -1, ftBlob, 0},
                      TServerTypeCase{1043, 15 + 4, ftString, 15},
                      TServerTypeCase{1042, 6 + 4, ftString, 6},
                      TServerTypeCase{1043, -1, ftString, DefaultStringSize},
                      TServerTypeCase{25, -1, ftString, DefaultStringSize}));

// The order of the pair matters: a float field may sit on an integer column, but an integer field
// may not sit on a float column, where fractions would be lost.
struct TCompatCase {
    TFieldType Field;
    TFieldType Column;
    bool Compatible;
};

class CompatibilityTest : public ::testing::TestWithParam<TCompatCase> {};

TEST_P(CompatibilityTest, DecidesWhetherFieldHoldsColumn) {
    const TCompatCase& C = GetParam();
    EXPECT_EQ(FieldTypeCompatible(C.Field, C.Column), C.Compatible)
        << FieldTypeName(C.Field) << " on " << FieldTypeName(C.Column);
}

// Date and date-time accept each other, but a time field does not accept a date-time column.
// Boolean on integer holds while integer on boolean does not, and a memo field takes a string
// column although a string field takes neither an integer nor a date-time one.
INSTANTIATE_TEST_SUITE_P(
    Table, CompatibilityTest,
    ::testing::Values(
        TCompatCase{ftFloat, ftFloat, true}, TCompatCase{ftFloat, ftInteger, true},
        TCompatCase{ftCurrency, ftFloat, true}, TCompatCase{ftInteger, ftFloat, false},
        TCompatCase{ftInteger, ftSmallint, true}, TCompatCase{ftLargeint, ftInteger, true},
        TCompatCase{ftFloat, ftLargeint, true}, TCompatCase{ftLargeint, ftFloat, false},
        TCompatCase{ftInteger, ftAutoInc, true}, TCompatCase{ftDateTime, ftDate, true},
        TCompatCase{ftDate, ftDateTime, true}, TCompatCase{ftString, ftDateTime, false},
        TCompatCase{ftDateTime, ftString, false}, TCompatCase{ftString, ftString, true},
        TCompatCase{ftString, ftInteger, false}, TCompatCase{ftTime, ftDateTime, false},
        TCompatCase{ftBoolean, ftInteger, true}, TCompatCase{ftInteger, ftBoolean, false},
        TCompatCase{ftBlob, ftBytes, true}, TCompatCase{ftMemo, ftString, true},
        TCompatCase{ftFloat, ftString, false}));

TEST(SqlTextForms, DatesAndTimesReadBothSeparatorsAndRejectNonsense) {
    int64_t V = 0;
    ASSERT_TRUE(ReadSqlDateTime("1970-01-02 00:00:01", V));
    // One day of 86400 seconds plus one second.
    EXPECT_EQ(V, 86401);
    ASSERT_TRUE(ReadSqlDateTime("1970-01-01T10:00:00.250", V));
    // 10 * 3600; the fraction .250 is dropped, as the value counts whole seconds.
    EXPECT_EQ(V, 36000);
    ASSERT_TRUE(ReadSqlDateTime("2000-03-01", V));
    // 10957 days lead up to 2000-01-01, then 31 for January and 29 for February of that leap year.
    // Text without a time means midnight.
    EXPECT_EQ(V, 11017 * 86400);
    ASSERT_TRUE(ReadSqlDate("1969-12-31", V));
    // Days before 1970 count down from zero, so a negative result is a valid date and not an error
    // mark.
    EXPECT_EQ(V, -1);
    EXPECT_FALSE(ReadSqlDate("2023-02-29", V));
    EXPECT_FALSE(ReadSqlDateTime("2023-13-01 00:00:00", V));
    EXPECT_FALSE(ReadSqlDateTime("2023-01-01 25:00:00", V));
    EXPECT_FALSE(ReadSqlDateTime("yesterday", V));
    ASSERT_TRUE(ReadSqlTime("23:59:59", V));
    EXPECT_EQ(V, 86399);
    EXPECT_FALSE(ReadSqlTime("24:00", V));
}

TEST(SqlTextForms, StoreValuesRoundTripThroughParameters) {
    // Text read into the store and written back as a parameter gives the same text.
    struct TCase {
        TFieldType Type;
        const char* Text;
    };
    // The 1965 case has a negative count of seconds, and its midnight is written out in full,
    // whereas FormatValue shows a midnight date-time as the date alone. The quotes in the last
    // case come back as typed, since a parameter's text needs no escaping.
    for (const TCase& C : {TCase{ftDateTime, "2021-06-30 13:45:10"},
                           TCase{ftDateTime, "1965-01-01 00:00:00"}, TCase{ftDate, "2024-02-29"},
                           TCase{ftTime, "07:08:09"}, TCase{ftString, "O'Brien \"Jr\""}}) {
        const TValue V = StoreValueOfText(C.Type, C.Text);
        ASSERT_FALSE(IsNullValue(V)) << C.Text;
        EXPECT_EQ(SqlParameterOf(C.Type, V).toString().toStdString(), C.Text);
    }
}

TEST(SqlTextForms, ValuesConvertToTheFieldsStorage) {
    // std::get throws when the value holds another alternative, so these lines check the storage
    // type as well as the number.
    EXPECT_EQ(std::get<double>(StoreValueOfInteger(ftFloat, 1221)), 1221.0);
    // Rounded to the nearest whole number; cutting off the fraction would give 41.
    EXPECT_EQ(std::get<int64_t>(StoreValueOfFloat(ftInteger, 41.6)), 42);
    EXPECT_EQ(std::get<int64_t>(StoreValueOfInteger(ftBoolean, 5)), 1);
    EXPECT_EQ(std::get<int64_t>(StoreValueOfText(ftBoolean, "false")), 0);
    // A date field drops the time part, so both texts store the same day number.
    EXPECT_EQ(std::get<int64_t>(StoreValueOfText(ftDate, "2021-01-04 00:00:00")),
              std::get<int64_t>(StoreValueOfText(ftDate, "2021-01-04")));
    EXPECT_TRUE(IsNullValue(StoreValueOfText(ftString, "")));
    EXPECT_TRUE(IsNullValue(StoreValueOfText(ftDateTime, "not a date")));
    // Text that is a number only at its start is refused whole, not read as 12.
    EXPECT_TRUE(IsNullValue(StoreValueOfText(ftInteger, "12abc")));
    EXPECT_TRUE(SqlParameterOf(ftInteger, TValue{}).isNull());
    // An empty string is bound as NULL, just like a value that was never set.
    EXPECT_TRUE(SqlParameterOf(ftString, TValue{std::string()}).isNull());
}

// A number stored in a date, date-time or time column is read as SQLite's date functions read it
// with 'auto': a Julian day from 0.0 up to 5373484.5, otherwise Unix seconds. A date that lands
// beyond the years 0001 to 9999, or a number beyond both ranges, is no value a field can hold or
// print: it is read as blank, as other values that do not convert are.
TEST(SqlTextForms, NumbersInDateColumnsAreJulianDaysOrUnixSeconds) {
    struct TCase {
        double Number;
        TFieldType Type;
        const char* Shown; // null: no value
    };
    // Julian days begin at noon, so 2461400.08 is 0.58 of a day past midnight: 50112 seconds, or
    // 13:55:12. Fractions of a second round down, also below zero, which takes -0.5 to -1 and so
    // to 23:59:59 of the day before. From 5373484.5 on, the number is seconds: 62 days and 16684
    // seconds, hence 1970-03-04 04:38:04.
    const TCase Cases[] = {
        {2461400.08, ftDateTime, "2026-12-25 13:55:12"},
        {2461400.08, ftDate, "2026-12-25"},
        {2440587.5, ftDateTime, "1970-01-01"},
        {1721425.5, ftDateTime, "0001-01-01"}, // the calendar's first second
        {1721425.49999, ftDateTime, nullptr},  // a second before it
        {5373484.49999, ftDateTime, "9999-12-31 23:59:59"},
        {5373484.5, ftDateTime, "1970-03-04 04:38:04"}, // past the Julian days: Unix seconds
        {0.0, ftDate, nullptr},                         // Julian day 0 is in -4713
        {-1, ftDateTime, "1969-12-31 23:59:59"},
        {-0.5, ftDateTime, "1969-12-31 23:59:59"},
        {-62135596800.0, ftDateTime, "0001-01-01"},
        {-62135596801.0, ftDateTime, nullptr},
        {253402300799.0, ftDateTime, "9999-12-31 23:59:59"},
        {253402300800.0, ftDate, nullptr}, // beyond both ranges
        {1e300, ftDate, nullptr},
        {-1e17, ftDateTime, nullptr},
        // A time column's number gives its time of day, whatever the year.
        {2461400.08, ftTime, "13:55:12"},
        {3600, ftTime, "12:00:00"}, // Julian day 3600, at noon
        {0.25, ftTime, "18:00:00"},
        {-1, ftTime, "23:59:59"},
        {1766670912, ftTime, "13:55:12"},
        {253402300800.0, ftTime, nullptr},
    };
    for (const TCase& C : Cases) {
        const TValue V = StoreValueOfFloat(C.Type, C.Number);
        if (!C.Shown) {
            EXPECT_TRUE(IsNullValue(V)) << C.Number << " gave " << FormatValue(C.Type, V);
            // Rows without a value stop here, which also keeps 1e300, too large for int64_t, away
            // from the cast below.
            continue;
        }
        ASSERT_FALSE(IsNullValue(V)) << C.Number;
        EXPECT_EQ(FormatValue(C.Type, V), C.Shown) << C.Number;
        // A whole number may also reach the store as an integer, and must then give the same value
        // as it does as a double.
        if (C.Number == std::floor(C.Number)) {
            EXPECT_EQ(StoreValueOfInteger(C.Type, int64_t(C.Number)), V) << C.Number;
        }
    }
}

TEST(DistinctColumnNames, RepeatedNamesGetRunningNumbers) {
    using V = std::vector<std::string>;
    // The first use keeps its plain name; numbering starts at _1 with the second.
    EXPECT_EQ(DistinctColumnNames(V{"OrderNo", "EmpNo", "EmpNo", "LastName"}),
              (V{"OrderNo", "EmpNo", "EmpNo_1", "LastName"}));
    // Names that differ only in letter case count as repeats, yet keep their own spelling before
    // the number. The last "A" gets _2 because a_1 already takes up A_1.
    EXPECT_EQ(DistinctColumnNames(V{"A", "a", "A"}), (V{"A", "a_1", "A_2"}));
    // A name the result already has is not handed out again.
    EXPECT_EQ(DistinctColumnNames(V{"EmpNo", "EmpNo_1", "EmpNo"}),
              (V{"EmpNo", "EmpNo_1", "EmpNo_2"}));
    EXPECT_EQ(DistinctColumnNames(V{"X", "Y"}), (V{"X", "Y"}));
}
