// 64-bit integer columns (BIGINT, INT8) on the engine under test: read whole into largeint
// fields, values beyond 32 bits typed, posted and inserted, while plain INTEGER columns keep
// their integer fields and range.
#include "db_table.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

class LargeIntegerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SqlExec(Db.Location(),
                "CREATE TABLE big (\"Id\" INTEGER PRIMARY KEY, \"Big\" BIGINT, \"Eight\" INT8, "
                "\"Small\" INTEGER);"
                "INSERT INTO big VALUES (1, 9000000000, -9000000000, 7)");
        T.SetDatabaseName("BIG");
        T.SetTableName("big");
        T.Open();
    }
    std::string Stored(const std::string& Column, int Id = 1) {
        return SqlValue(Db.Location(),
                        "SELECT \"" + Column + "\" FROM big WHERE \"Id\" = " + std::to_string(Id));
    }
    // Types Text into F as a control does: each character offered to the field, then the text.
    static void Type(TField* F, const std::string& Text) {
        for (char C : Text) {
            ASSERT_TRUE(F->IsValidChar(char32_t(C))) << C;
        }
        F->SetAsString(Text);
    }

    TTestDatabase Db{"BIG", TTestDatabase::tcEmpty};
    TTable T;
};

TEST_F(LargeIntegerTest, SixtyFourBitColumnsReadIntoLargeintFields) {
    struct TCase {
        const char* Column;
        TFieldType Type;
        const char* Shown;
    };
    const TCase Cases[] = {{"Big", ftLargeint, "9000000000"},
                           {"Eight", ftLargeint, "-9000000000"},
                           {"Small", ftInteger, "7"}};
    for (const TCase& C : Cases) {
        const TField* F = T.FieldByName(C.Column);
        EXPECT_EQ(FieldTypeName(F->DataType()), std::string(FieldTypeName(C.Type))) << C.Column;
        EXPECT_EQ(F->AsString(), C.Shown) << C.Column;
    }
    EXPECT_NE(dynamic_cast<const TLargeintField*>(T.FieldByName("Big")), nullptr);
    EXPECT_EQ(T.FieldByName("Big")->AsLargeInt(), 9000000000);
    EXPECT_THROW((void)T.FieldByName("Big")->AsInteger(), EConvertError);
}

TEST_F(LargeIntegerTest, ValuesBeyondThirtyTwoBitsAreTypedAndPosted) {
    struct TCase {
        const char* Column;
        const char* Typed;
    };
    const TCase Cases[] = {{"Big", "-9000000001"},
                           {"Big", "-9223372036854775808"},
                           {"Eight", "9223372036854775807"},
                           {"Eight", "2147483648"}};
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Column) + " " + C.Typed);
        T.Edit();
        Type(T.FieldByName(C.Column), C.Typed);
        T.Post();
        EXPECT_EQ(Stored(C.Column), C.Typed);
        T.Refresh();
        EXPECT_EQ(T.FieldByName(C.Column)->AsString(), C.Typed);
    }
    // A plain integer column keeps its 32-bit range, refused where it is typed.
    T.Edit();
    EXPECT_THROW(Type(T.FieldByName("Small"), "2147483648"), EConvertError);
    T.Cancel();
    EXPECT_EQ(Stored("Small"), "7");
}

TEST_F(LargeIntegerTest, ANewRecordWithSixtyFourBitValuesIsInserted) {
    T.Append();
    T.FieldByName("Id")->SetAsInteger(2);
    T.FieldByName("Big")->SetAsLargeInt(1099511627776); // 2^40
    Type(T.FieldByName("Eight"), "-4294967296");
    T.Post();
    EXPECT_EQ(Stored("Big", 2), "1099511627776");
    EXPECT_EQ(Stored("Eight", 2), "-4294967296");
}

} // namespace
