// Values of the server's own types read through libpq into their fields and written back:
// Booleans, small and big integers, amounts, dates, times and time stamps with and without a
// zone, bytes, text; and a serial key that the server fills in on insert.
#include "db_table.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

class ServerTypesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TestsOnServer()) {
            GTEST_SKIP() << "needs the PostgreSQL test server (scripts/test runs this there)";
        }
        Db = std::make_unique<TTestDatabase>("TYPES", TTestDatabase::tcEmpty);
        SqlExec(
            Db->Location(),
            "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET TimeZone TO ' || "
            "quote_literal('UTC') || '; ALTER DATABASE %I SET extra_float_digits TO 0', "
            "current_database(), current_database()); END $$;"
            "CREATE TABLE kinds (\"Id\" serial PRIMARY KEY, \"Flag\" boolean, "
            "\"Small\" smallint, \"Big\" bigint, \"Amount\" numeric(12,2), \"Real\" real, "
            "\"Day\" date, \"At\" time, \"AtZone\" timetz, \"Stamp\" timestamp(3), "
            "\"StampZone\" timestamptz, \"Raw\" bytea, \"Note\" text, \"Code\" char(3), "
            "\"Ratio\" real, \"Double\" double precision, \"Decimal\" numeric, "
            "\"Wide\" numeric(18,4), \"Json\" jsonb);"
            "INSERT INTO kinds (\"Flag\", \"Small\", \"Big\", \"Amount\", \"Real\", \"Day\", "
            "\"At\", \"AtZone\", \"Stamp\", \"StampZone\", \"Raw\", \"Note\", \"Code\", \"Ratio\", "
            "\"Double\", \"Decimal\", \"Wide\", \"Json\") VALUES "
            "(true, -7, 9000000000, 1234.50, 0.5, '2024-02-29', '23:59:58', '08:30:00+02', "
            "'2024-03-01 10:20:30.125', '2024-03-01 10:20:30.25+00', '\\x00ff41', 'a note', "
            "'AB', 0.1234567, 0.1234567890123456789, "
            "0.1234567890123456789, 12345678901234.5678, '{\"b\": 1,  \"a\": [1, 2]}')");
    }
    std::unique_ptr<TTestDatabase> Db;
};

TEST_F(ServerTypesTest, ReadInTheirFieldsFormsAndWrittenBack) {
    TTable T;
    T.SetDatabaseName("TYPES");
    T.SetTableName("kinds");
    T.Open();
    ASSERT_EQ(T.RecordCount(), 1);
    struct TCase {
        const char* Field;
        TFieldType Type;
        const char* Text;
    };
    const TCase Cases[] = {
        {"Id", ftAutoInc, "1"},
        {"Flag", ftBoolean, "True"},
        {"Small", ftSmallint, "-7"},
        {"Big", ftLargeint, "9000000000"},
        {"Amount", ftCurrency, "1234.5"},
        {"Real", ftFloat, "0.5"},
        {"Day", ftDate, "2024-02-29"},
        {"At", ftTime, "23:59:58"},
        {"AtZone", ftTime, "08:30:00"},
        {"Stamp", ftDateTime, "2024-03-01 10:20:30"},
        {"StampZone", ftDateTime, "2024-03-01 10:20:30"},
        {"Raw", ftBlob,
         std::string("\0\xff"
                     "A",
                     3)
             .c_str()},
        {"Note", ftString, "a note"},
        {"Code", ftString, "AB "},
        // Every digit that the value needs, whatever the server's extra_float_digits.
        {"Ratio", ftFloat, "0.1234567"},
        {"Double", ftFloat, "0.12345678901234568"},
        {"Decimal", ftFloat, "0.12345678901234568"},
        {"Wide", ftCurrency, "12345678901234.568"},
    };
    for (const TCase& C : Cases) {
        const TField* F = T.FieldByName(C.Field);
        EXPECT_EQ(FieldTypeName(F->DataType()), std::string(FieldTypeName(C.Type))) << C.Field;
        if (C.Type != ftBlob) {
            EXPECT_EQ(F->AsString(), C.Text) << C.Field;
        }
    }
    EXPECT_EQ(T.FieldByName("Raw")->AsString(), std::string("\0\xff"
                                                            "A",
                                                            3));
    EXPECT_FALSE(T.FieldByName("Id")->Required()); // the server gives the serial its value

    T.Edit();
    T.FieldByName("Flag")->SetAsString("False");
    T.FieldByName("Day")->SetAsString("2025-01-31");
    T.FieldByName("Amount")->SetAsString("99.99");
    T.Post();
    EXPECT_EQ(SqlRowsAt(Db->Location(), "SELECT \"Flag\", \"Day\", \"Amount\" FROM kinds"),
              (std::vector<std::vector<std::string>>{{"f", "2025-01-31", "99.99"}}));
}

// Each column changed alone is posted: the check that no other user changed it since it was read
// must hold for every value as read, also where the field's form is not exact (a real that
// has no exact double, fractions of a second, a time's zone).
TEST_F(ServerTypesTest, EachColumnChangedAloneIsPosted) {
    struct TCase {
        const char* Field;
        const char* NewText;
        const char* Stored; // the column's text on the server after the post
    };
    const TCase Cases[] = {
        {"Flag", "False", "f"},
        {"Small", "8", "8"},
        {"Big", "-9000000001", "-9000000001"},
        {"Amount", "7.25", "7.25"},
        {"Real", "0.25", "0.25"},
        {"Ratio", "0.2", "0.2"},
        {"Double", "0.5", "0.5"},
        {"Decimal", "0.75", "0.75"},
        {"Wide", "1.5", "1.5000"},
        {"Day", "2025-01-31", "2025-01-31"},
        {"At", "01:02:03", "01:02:03"},
        {"AtZone", "09:00:00", "09:00:00+00"},
        {"Stamp", "2025-05-06 07:08:09", "2025-05-06 07:08:09"},
        {"StampZone", "2025-05-06 07:08:09", "2025-05-06 07:08:09+00"},
        {"Note", "another note", "another note"},
        {"Code", "XY", "XY "},
        {"Json", "[3]", "[3]"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Field);
        TTable T;
        T.SetDatabaseName("TYPES");
        T.SetTableName("kinds");
        T.Open();
        T.Edit();
        T.FieldByName(C.Field)->SetAsString(C.NewText);
        EXPECT_NO_THROW(T.Post());
        EXPECT_EQ(SqlRowsAt(Db->Location(),
                            "SELECT \"" + std::string(C.Field) + "\" FROM kinds WHERE \"Id\" = 1"),
                  (std::vector<std::vector<std::string>>{{C.Stored}}));
    }
}

// A serial key left blank is given by the server, and the posted record shows it.
TEST_F(ServerTypesTest, BlankSerialKeyTakesTheServersValue) {
    TTable T;
    T.SetDatabaseName("TYPES");
    T.SetTableName("kinds");
    T.Open();
    for (const char* Note : {"second", "third"}) {
        T.Append();
        T.FieldByName("Note")->SetAsString(Note);
        T.Post();
        const std::string Id = T.FieldByName("Id")->AsString();
        EXPECT_FALSE(Id.empty()) << Note;
        EXPECT_EQ(SqlRowsAt(Db->Location(), "SELECT \"Note\" FROM kinds WHERE \"Id\" = " + Id),
                  (std::vector<std::vector<std::string>>{{Note}}));
    }
    EXPECT_EQ(T.RecordCount(), 3);
    // The new record can be changed again at once: its key is known.
    T.Edit();
    T.FieldByName("Note")->SetAsString("changed");
    T.Post();
    EXPECT_EQ(SqlRowsAt(Db->Location(), "SELECT count(*) FROM kinds WHERE \"Note\" = 'changed'"),
              (std::vector<std::vector<std::string>>{{"1"}}));
}

} // namespace
