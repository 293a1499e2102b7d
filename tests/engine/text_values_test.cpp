// Text that an engine would refuse or change is refused where it is set, naming the field, on
// both engines alike: a NUL character, and bytes that are not well-formed UTF-8. Well-formed text
// at the edges of Unicode is stored and read back exactly.
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TRefusedCase {
    const char* What;
    std::string Text;
    const char* Words; // in the refusal, after "The text for field '<name>' "
};

const TRefusedCase RefusedCases[] = {
    {"NUL alone", std::string("\0", 1), "holds a NUL character (code 0) at character 1"},
    {"NUL inside", std::string("ab\0c", 4), "holds a NUL character (code 0) at character 3"},
    {"NUL after a two-byte character", std::string("\xC3\xA9\0", 3), "at character 2"},
    {"lone continuation byte", "ab\x80", "is not valid UTF-8 (byte 0x80 at byte 3)"},
    {"sequence cut short", "ab\xC3", "is not valid UTF-8 (byte 0xC3 at byte 3)"},
    {"overlong slash", "\xC0\xAF", "is not valid UTF-8 (byte 0xC0 at byte 1)"},
    {"surrogate", "x\xED\xA0\x80", "is not valid UTF-8 (byte 0xED at byte 2)"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", "is not valid UTF-8 (byte 0xF4 at byte 1)"},
    {"byte 0xFF", "\xC3\xA9\xFF", "is not valid UTF-8 (byte 0xFF at byte 3)"},
};

class TextValuesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Db = std::make_unique<TTestDatabase>("TEXT_VALUES", TTestDatabase::tcEmpty);
        SqlExecAt(Db->Location(),
                  "CREATE TABLE \"notes\" (\"Id\" INTEGER PRIMARY KEY, \"Body\" TEXT, "
                  "\"Code\" VARCHAR(8));"
                  "INSERT INTO \"notes\" VALUES (1, 'before', 'b')");
        Table = std::make_unique<TTable>();
        Table->SetDatabaseName("TEXT_VALUES");
        Table->SetTableName("notes");
        Table->Open();
    }
    // The column's values as the engine's own client reads them (not through Qt SQL, whose
    // SQLite reading turns U+FFFF into U+FFFD); "NULL" for null.
    std::vector<std::string> Stored(const char* Column) const {
        std::vector<std::string> Values;
        for (const auto& Row : SqlRowsAt(Db->Location(), std::string("SELECT \"") + Column +
                                                             "\" FROM \"notes\" ORDER BY \"Id\"")) {
            Values.push_back(Row.at(0));
        }
        return Values;
    }

    std::unique_ptr<TTestDatabase> Db;
    std::unique_ptr<TTable> Table;
};

TEST_F(TextValuesTest, UnstorableTextIsRefusedWhereItIsSetNamingTheField) {
    for (const char* Column : {"Body", "Code"}) {
        TField* F = Table->FieldByName(Column);
        for (const TRefusedCase& C : RefusedCases) {
            SCOPED_TRACE(std::string(Column) + ": " + C.What);
            Table->Edit();
            const std::string Before = F->AsString();
            try {
                F->SetAsString(C.Text);
                ADD_FAILURE() << "taken";
            } catch (const EConvertError& E) {
                const std::string Message = E.what();
                EXPECT_NE(Message.find("The text for field '" + std::string(Column) + "' "),
                          std::string::npos)
                    << Message;
                EXPECT_NE(Message.find(C.Words), std::string::npos) << Message;
            }
            EXPECT_EQ(F->AsString(), Before) << "the field keeps its value";
            EXPECT_THROW(F->SetValue(TValue{C.Text}), EConvertError) << "the same by SetValue";
            Table->Post();
        }
    }
    EXPECT_EQ(Stored("Body"), std::vector<std::string>{"before"});
    EXPECT_EQ(Stored("Code"), std::vector<std::string>{"b"});

    // A new record is held to the same rule.
    Table->Append();
    Table->FieldByName("Id")->SetAsInteger(2);
    EXPECT_THROW(Table->FieldByName("Body")->SetAsString(std::string("x\0", 2)), EConvertError);
    Table->Post();
    EXPECT_EQ(Stored("Body"), (std::vector<std::string>{"before", "NULL"}));
}

TEST_F(TextValuesTest, WellFormedTextAtTheEdgesIsStoredExactly) {
    const std::string Texts[] = {
        "\xF4\x8F\xBF\xBF",              // U+10FFFF, the last code point
        "\xEF\xBF\xBD",                  // U+FFFD itself
        "\xF0\x9F\x98\x80 \xE2\x82\xAC", // four- and three-byte characters
        "\xEE\x80\x80\xEF\xBF\xBF",      // private use, U+FFFF
        "\x7F\x01 tab\there",            // control characters other than NUL
    };
    for (const std::string& Text : Texts) {
        SCOPED_TRACE(Text);
        Table->Edit();
        Table->FieldByName("Body")->SetAsString(Text);
        Table->Post();
        EXPECT_EQ(Stored("Body"), std::vector<std::string>{Text});
        Table->Close();
        Table->Open();
        EXPECT_EQ(Table->FieldByName("Body")->AsString(), Text);
    }
}

} // namespace
