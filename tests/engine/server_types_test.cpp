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
            "quote_literal('UTC'), current_database()); END $$;"
            "CREATE TABLE kinds (\"Id\" serial PRIMARY KEY, \"Flag\" boolean, "
            "\"Small\" smallint, \"Big\" bigint, \"Amount\" numeric(12,2), \"Real\" real, "
            "\"Day\" date, \"At\" time, \"AtZone\" timetz, \"Stamp\" timestamp(3), "
            "\"StampZone\" timestamptz, \"Raw\" bytea, \"Note\" text, \"Code\" char(3));"
            "INSERT INTO kinds (\"Flag\", \"Small\", \"Big\", \"Amount\", \"Real\", \"Day\", "
            "\"At\", \"AtZone\", \"Stamp\", \"StampZone\", \"Raw\", \"Note\", \"Code\") VALUES "
            "(true, -7, 9000000000, 1234.50, 0.5, '2024-02-29', '23:59:58', '08:30:00+02', "
            "'2024-03-01 10:20:30.125', '2024-03-01 10:20:30+00', '\\x00ff41', 'a note', 'AB')");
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
        {"Big", ftInteger, "9000000000"},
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
