// A text read as the empty one stays told apart from NULL (for a display that shows the two
// apart) while it is blank to everything else, on every way of reading: the engine's own
// client, Qt SQL alone, a page at a time. Posts leave both kinds as they are unless changed.
#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TReadingCase {
    const char* Name;
    TRowReading Reading;
    bool DirectReads;
};

const TReadingCase ReadingCases[] = {
    {"whole", rrWhole, true},
    {"whole through Qt SQL", rrWhole, false},
    {"paged", rrPaged, true},
};

class EmptyTextTest : public ::testing::TestWithParam<TReadingCase> {
  protected:
    void SetUp() override {
        SqlExecAt(Db.Location(),
                  "CREATE TABLE \"notes\" (\"Id\" INTEGER PRIMARY KEY, \"Body\" TEXT, "
                  "\"Code\" VARCHAR(8));"
                  "INSERT INTO \"notes\" VALUES (1, NULL, 'a');"
                  "INSERT INTO \"notes\" VALUES (2, '', 'b');"
                  "INSERT INTO \"notes\" VALUES (3, 'text', 'c');"
                  "INSERT INTO \"notes\" VALUES (4, '', NULL)");
        TAliasDef Def = AliasDefOfLocation(Db.Location());
        Def.DirectReads = GetParam().DirectReads;
        DefineAlias("EMPTY_TEXT_READ", Def);
        Table = std::make_unique<TTable>();
        Table->SetDatabaseName("EMPTY_TEXT_READ");
        Table->SetTableName("notes");
        Table->SetRowReading(GetParam().Reading);
        Table->SetPageSize(2); // paged: the records lie on two pages
        Table->Open();
        ASSERT_EQ(Table->Paging(), GetParam().Reading == rrPaged);
    }
    void TearDown() override {
        Table.reset();
        RemoveAlias("EMPTY_TEXT_READ");
    }

    // Body as the database holds it, by Id: "NULL", "''" or the text.
    std::vector<std::string> Stored() const {
        std::vector<std::string> Values;
        for (const auto& Row :
             SqlRowsAt(Db.Location(), "SELECT CASE WHEN \"Body\" IS NULL THEN 'NULL' WHEN "
                                      "\"Body\" = '' THEN '''''' ELSE \"Body\" END FROM "
                                      "\"notes\" ORDER BY \"Id\"")) {
            Values.push_back(Row.at(0));
        }
        return Values;
    }
    // Body as the table shows each record: "NULL", "''" (blank, not NULL) or the text; and
    // IsNull agrees that both blanks are blank.
    std::vector<std::string> Shown() const {
        std::vector<std::string> Values;
        const TField* Body = Table->FieldByName("Body");
        for (int RecNo = 1; RecNo <= Table->RecordCount(); ++RecNo) {
            const std::string Text = Table->TextAt(RecNo, Body);
            const bool Blank = IsNullValue(Table->ValueAt(RecNo, Body));
            EXPECT_EQ(Blank, Text.empty()) << "record " << RecNo;
            Values.push_back(Table->HoldsNullAt(RecNo, Body) ? "NULL" : Blank ? "''" : Text);
        }
        return Values;
    }
    void GoTo(int Id) { ASSERT_TRUE(Table->Locate("Id", {TValue{int64_t(Id)}}, {})); }

    TTestDatabase Db{"EMPTY_TEXT", TTestDatabase::tcEmpty};
    std::unique_ptr<TTable> Table;
};

using TStrings = std::vector<std::string>;

TEST_P(EmptyTextTest, ReadEmptyTextIsBlankButNotNull) {
    EXPECT_EQ(Shown(), (TStrings{"NULL", "''", "text", "''"}));
    GoTo(2);
    TField* Body = Table->FieldByName("Body");
    EXPECT_TRUE(Body->IsNull());
    EXPECT_EQ(Body->AsString(), "");
    EXPECT_FALSE(Table->HoldsNullAt(Table->RecNo(), Body));
    // A NULL in a sized text column is one too.
    EXPECT_TRUE(Table->HoldsNullAt(4, Table->FieldByName("Code")));
    EXPECT_FALSE(Table->HoldsNullAt(1, Table->FieldByName("Code")));
}

TEST_P(EmptyTextTest, FiltersTreatBothBlanksAlike) {
    const TField* Id = Table->FieldByName("Id");
    const auto Ids = [&] {
        TStrings R;
        for (int RecNo = 1; RecNo <= Table->RecordCount(); ++RecNo) {
            R.push_back(Table->TextAt(RecNo, Id));
        }
        return R;
    };
    Table->SetFilter("[Body] = ''");
    Table->SetFiltered(true);
    EXPECT_EQ(Ids(), (TStrings{"1", "2", "4"}));
    EXPECT_EQ(Shown(), (TStrings{"NULL", "''", "''"}));
    Table->SetFilter("[Body] <> ''");
    EXPECT_EQ(Ids(), (TStrings{"3"}));
    Table->SetFilter("[Body] >= ' '");
    EXPECT_EQ(Ids(), (TStrings{"3"})) << "a blank compares with nothing";
}

TEST_P(EmptyTextTest, PostingWritesNeitherBlankUnlessChanged) {
    std::vector<std::string> Sent;
    ObserveStatements([&](std::string_view Sql) {
        if (Sql.find("UPDATE") != std::string_view::npos) {
            Sent.emplace_back(Sql);
        }
    });
    // An edit posted unchanged writes nothing.
    for (int Id : {1, 2}) {
        GoTo(Id);
        Table->Edit();
        Table->FieldByName("Body")->SetAsString("");
        Table->Post();
    }
    // Another column changed: the empty text is left as it is, and still shown as one.
    GoTo(2);
    Table->Edit();
    Table->FieldByName("Code")->SetAsString("b2");
    Table->Post();
    ObserveStatements({});
    EXPECT_EQ(Stored(), (TStrings{"NULL", "''", "text", "''"}));
    EXPECT_EQ(Shown(), (TStrings{"NULL", "''", "text", "''"}));
    EXPECT_EQ(SqlRowsAt(Db.Location(), "SELECT \"Code\" FROM \"notes\" WHERE \"Id\" = 2"),
              (std::vector<TStrings>{{"b2"}}));
    // Only the change of Code was sent (the connection may be traced or not: at most one).
    EXPECT_LE(Sent.size(), 1u);
    for (const std::string& S : Sent) {
        EXPECT_EQ(S.find("\"Body\" ="), std::string::npos) << S;
    }
}

TEST_P(EmptyTextTest, AnEmptyTextChangedIsFoundByItsValueAndAClearedOneBecomesNull) {
    // The post checks that the row still holds what was read: the empty text, not NULL.
    GoTo(2);
    Table->Edit();
    Table->FieldByName("Body")->SetAsString("written");
    ASSERT_NO_THROW(Table->Post());
    EXPECT_EQ(Stored(), (TStrings{"NULL", "written", "text", "''"}));
    // While being edited, an empty text left alone stays one; a value cleared shows as NULL.
    GoTo(4);
    Table->Edit();
    Table->FieldByName("Code")->SetAsString("d");
    EXPECT_FALSE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
    Table->Post();
    GoTo(3);
    Table->Edit();
    Table->FieldByName("Body")->SetAsString("");
    EXPECT_TRUE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
    Table->Post();
    EXPECT_EQ(Stored(), (TStrings{"NULL", "written", "NULL", "''"}));
    EXPECT_EQ(Shown(), (TStrings{"NULL", "written", "NULL", "''"}));
    // Another user's change is still refused: the row no longer holds the empty text read.
    SqlExecAt(Db.Location(), "UPDATE \"notes\" SET \"Body\" = 'theirs' WHERE \"Id\" = 4");
    GoTo(4);
    Table->Edit();
    Table->FieldByName("Body")->SetAsString("mine");
    EXPECT_THROW(Table->Post(), EDatabaseError);
    Table->Cancel();
    EXPECT_EQ(Stored(), (TStrings{"NULL", "written", "NULL", "theirs"}));
}

TEST_P(EmptyTextTest, ARekeyedRecordKeepsItsEmptyTextThroughAFilterChange) {
    // A new key: a paged table holds the record apart from its pages, and keeps it when a
    // filter drops them.
    GoTo(2);
    Table->Edit();
    Table->FieldByName("Id")->SetAsString("20");
    Table->Post();
    Table->SetFilter("[Id] > 1");
    Table->SetFiltered(true);
    ASSERT_EQ(Table->RecordCount(), 3);
    GoTo(20);
    EXPECT_FALSE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
    EXPECT_TRUE(Table->FieldByName("Body")->IsNull());
    EXPECT_EQ(Table->FieldByName("Code")->AsString(), "b");
    GoTo(4);
    EXPECT_FALSE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
    EXPECT_TRUE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Code")));
}

TEST_P(EmptyTextTest, RefreshReadsBothKindsAgain) {
    SqlExecAt(Db.Location(), "UPDATE \"notes\" SET \"Body\" = '' WHERE \"Id\" = 1;"
                             "UPDATE \"notes\" SET \"Body\" = NULL WHERE \"Id\" = 2");
    Table->Refresh();
    EXPECT_EQ(Shown(), (TStrings{"''", "NULL", "text", "''"}));
}

TEST_P(EmptyTextTest, AnInsertedRecordsBlanksAreNull) {
    Table->Append();
    Table->FieldByName("Id")->SetAsString("5");
    EXPECT_TRUE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
    Table->Post();
    EXPECT_EQ(Stored(), (TStrings{"NULL", "''", "text", "''", "NULL"}));
    GoTo(5);
    EXPECT_TRUE(Table->HoldsNullAt(Table->RecNo(), Table->FieldByName("Body")));
}

INSTANTIATE_TEST_SUITE_P(Readings, EmptyTextTest, ::testing::ValuesIn(ReadingCases),
                         [](const auto& Info) {
                             std::string Name = Info.param.Name;
                             for (char& C : Name) {
                                 C = std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
                             }
                             return Name;
                         });

} // namespace
