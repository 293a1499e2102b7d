// Columns whose names hold brackets, quotes, blanks or letters beyond ASCII, named in filters:
// the criteria tool's filter on a table of a real SQLite file read whole and read a page at a
// time (then the database selects by the SQL translation), and the same text on an in-memory
// table, each against a count that SQLite itself makes.
#include "criteria_test_support.h"

#include "data_source.h"
#include "database_aliases.h"
#include "db_table.h"
#include "db_types.h"
#include "filter.h"
#include "filter_lexer.h"
#include "identifier_case.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace {

const std::vector<std::string>& OddNames() {
    static const std::vector<std::string> Names = {"a]b",
                                                   "x]]y",
                                                   "]",
                                                   "[c",
                                                   "[d]",
                                                   "it's",
                                                   "say \"hi\"",
                                                   " padded ",
                                                   "two  blanks",
                                                   "\xC3\x9Cml\xC3\xA4ut ]",
                                                   "\xE5\x90\x8D]]",
                                                   "end]"};
    return Names;
}

// Column K holds 'v' in its first K + 1 rows, blank in the next and 'w' after, so that a
// filter naming the wrong column counts another number of records.
class BracketedNames : public ::testing::Test {
  protected:
    static constexpr int Rows = 14;
    TTestDatabase Db{"ODD_NAMES", TTestDatabase::tcEmpty, TTestDatabase::teSqliteFile};
    TScriptedDialogs Dialogs;
    TComponent Owner;

    void SetUp() override {
        EnsureQtApplication();
        std::string Create = "CREATE TABLE odd (Id INTEGER PRIMARY KEY";
        for (const std::string& Name : OddNames()) {
            Create += ", " + QuoteSqlName(Name) + " VARCHAR(10)";
        }
        SqlExecAt(Db.Location(), Create + ")");
        for (int Row = 0; Row < Rows; ++Row) {
            std::string Insert = "INSERT INTO odd VALUES (" + std::to_string(Row + 1);
            for (size_t K = 0; K < OddNames().size(); ++K) {
                const int Ks = int(K);
                Insert += Row <= Ks ? ", 'v'" : Row == Ks + 1 ? ", NULL" : ", 'w'";
            }
            SqlExecAt(Db.Location(), Insert + ")");
        }
    }

    int SqlCount(const std::string& Where) const {
        return std::stoi(SqlColumnAt(Db.Location(), "SELECT count(*) FROM odd WHERE " + Where)[0]);
    }

    TTable* OpenTable(TRowReading Reading) {
        auto* T = new TTable(&Owner);
        T->SetDatabaseName("ODD_NAMES");
        T->SetTableName("odd");
        T->SetRowReading(Reading);
        T->Open();
        return T;
    }
};

TEST_F(BracketedNames, EveryNameIsFoundByTheToolInMemoryAndByTheDatabase) {
    TTable* Whole = OpenTable(rrWhole);
    TTable* Paged = OpenTable(rrPaged);
    ASSERT_TRUE(Paged->Paging());
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Whole);
    auto* Svr = new TSievoraProbe(&Owner);
    Svr->SetDataSource(Source);

    std::vector<TFieldSpec> Specs{{"Id", ftInteger}};
    for (const std::string& Name : OddNames()) {
        Specs.push_back({Name, ftString, 10});
    }
    TkbmMemTable* Memory = MakeTable(&Owner, Specs);
    std::vector<std::vector<std::string>> MemoryRows;
    for (Whole->First(); !Whole->Eof(); Whole->Next()) {
        std::vector<std::string> Row;
        for (int I = 0; I < Whole->FieldCount(); ++I) {
            Row.push_back(Whole->Fields(I)->AsString());
        }
        MemoryRows.push_back(Row);
    }
    FillTable(Memory, MemoryRows);
    ASSERT_EQ(Memory->RecordCount(), Rows);

    for (const std::string& Name : OddNames()) {
        SCOPED_TRACE(Name);
        const std::string Written = BracketedFieldName(Name);
        const std::vector<TFilterToken> Tokens = TokenizeFilter(Written);
        ASSERT_EQ(Tokens.size(), 2u);
        EXPECT_EQ(Tokens[0].Kind, tkField);
        EXPECT_EQ(Tokens[0].Text, Name);

        const int Expected = SqlCount(QuoteSqlName(Name) + " = 'v'");
        ASSERT_GT(Expected, 0);
        ASSERT_TRUE(Svr->GetCriteria());
        Svr->FCriteriaTable->FieldByName(Name)->SetAsString("v");
        ASSERT_TRUE(Svr->SetFilter()) << Svr->FilterText();
        const std::string Text = Svr->FilterText();
        EXPECT_NE(Text.find(Written), std::string::npos) << Text;
        EXPECT_EQ(Whole->RecordCount(), Expected) << Text;
        EXPECT_EQ(Whole->FieldByName(Name)->AsString(), "v");

        Memory->SetFilter(Text);
        Memory->SetFiltered(true);
        EXPECT_EQ(Memory->RecordCount(), Expected) << Text;

        // Not Equal To through the database's own selection.
        const std::string Other = Written + " <> 'v'";
        Paged->SetFilter(Other);
        Paged->SetFiltered(true);
        EXPECT_EQ(Paged->FilterPlacement(), fpDatabase);
        EXPECT_EQ(Paged->RecordCount(), SqlCount(QuoteSqlName(Name) + " <> 'v'")) << Other;
        Paged->SetFilter(Text);
        EXPECT_EQ(Paged->RecordCount(), Expected) << Text;
        Svr->ClearFilter();
    }
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Msg;
}

// A "]" that is not doubled still ends the name, and what follows it is refused as before.
TEST_F(BracketedNames, AnUndoubledBracketEndsTheName) {
    const struct {
        const char* Text;
        const char* Name; // of the first token, or "" when the text is refused
    } Cases[] = {
        {"[a]]]", "a]"}, {"[]]]]]", "]]"}, {"[a]]b] = 'v'", "a]b"}, {"[a]]", ""}, {"[]]]]", ""},
        {"[a]b]", ""},   {"[ ]]", ""},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Text);
        if (*C.Name) {
            const std::vector<TFilterToken> Tokens = TokenizeFilter(C.Text);
            EXPECT_EQ(Tokens[0].Kind, tkField);
            EXPECT_EQ(Tokens[0].Text, C.Name);
        } else {
            EXPECT_THROW(TokenizeFilter(C.Text), EFilterError);
        }
    }
}

} // namespace
