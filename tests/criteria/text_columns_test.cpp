// Text columns through the data-aware controls on both engines: a column that declares no length
// holds text of any length, read whole or a page at a time (posted, read back, filtered in memory
// and by the database, searched for through the criteria tool, shown whole in a grid and an
// edit); a declared length still refuses more; a NUL pasted into an edit is refused by name.
#include "criteria_test_support.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_table.h"
#include "forms.h"
#include "test_database.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// Seeded text of Characters characters, letters and blanks with a few two-byte ones, so that a
// cut anywhere shows.
std::string LongText(size_t Characters, unsigned Seed) {
    std::mt19937 Random(Seed);
    static const char* const Pieces[] = {"a", "b", "q", "Z", " ", "\xC3\xA9", "\xC3\x9F", "x"};
    std::string Text = "L";
    for (size_t I = 1; I < Characters; ++I) {
        Text += Pieces[Random() % 8];
    }
    return Text;
}

// The first Characters characters of S.
std::string Leading(const std::string& S, size_t Characters) {
    size_t Seen = 0;
    for (size_t I = 0; I < S.size(); ++I) {
        if ((static_cast<unsigned char>(S[I]) & 0xC0) != 0x80 && Seen++ == Characters) {
            return S.substr(0, I);
        }
    }
    return S;
}

size_t CharacterCount(const std::string& S) {
    size_t N = 0;
    for (unsigned char C : S) {
        N += (C & 0xC0) != 0x80;
    }
    return N;
}

struct TLongCase {
    size_t Characters;
    TRowReading Reading;
};

class TextColumnsTest : public ::testing::TestWithParam<TLongCase> {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        Db = std::make_unique<TTestDatabase>("LONG_TEXT", TTestDatabase::tcEmpty);
        SqlExecAt(Db->Location(), "CREATE TABLE \"notes\" (\"Id\" INTEGER PRIMARY KEY, \"Body\" " +
                                      PerEngine("TEXT", "text") +
                                      ", \"Plain\" varchar, \"Code\" VARCHAR(5));"
                                      "INSERT INTO \"notes\" VALUES (1, 'short', 'p', 'abc')");
        Form = new TForm(nullptr);
        Form->SetBounds(60, 60, 640, 420);
        Table = new TTable(Form);
        Table->SetDatabaseName("LONG_TEXT");
        Table->SetTableName("notes");
        Table->SetRowReading(GetParam().Reading);
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Edit = new TDBEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(8, 8, 300, 21);
        Edit->SetDataSource(Source);
        Edit->SetDataField("Body");
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 40, 620, 300);
        Grid->SetDataSource(Source);
        Svr = new TSievoraProbe(Form);
        Svr->SetDataSource(Source);
        Table->Open();
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()->window()));
    }
    void TearDown() override {
        delete Form;
        Db.reset();
    }
    // Goes to the record of Id, by walking the table as a user would.
    void GoTo(int Id) {
        for (Table->First(); !Table->Eof(); Table->Next()) {
            if (Table->FieldByName("Id")->AsInteger() == Id) {
                return;
            }
        }
        FAIL() << "no record " << Id;
    }
    std::string EditText() const {
        return static_cast<QLineEdit*>(Edit->Widget())->text().toStdString();
    }

    TScriptedDialogs Dialogs;
    std::unique_ptr<TTestDatabase> Db;
    TForm* Form = nullptr;
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBEdit* Edit = nullptr;
    TDBGrid* Grid = nullptr;
    TSievoraProbe* Svr = nullptr;
};

TEST_P(TextColumnsTest, IsPostedReadBackFilteredAndShownWhole) {
    const size_t N = GetParam().Characters;
    const std::string Body = LongText(N, unsigned(N));
    const std::string Plain = LongText(N, unsigned(N) + 1);
    ASSERT_EQ(CharacterCount(Body), N);
    for (const char* Name : {"Body", "Plain"}) {
        EXPECT_EQ(Table->FieldByName(Name)->DataType(), ftString) << Name;
        EXPECT_EQ(Table->FieldByName(Name)->Size(), 0) << Name << ": any length";
    }
    Table->Append();
    Table->FieldByName("Id")->SetAsInteger(2);
    Table->FieldByName("Body")->SetAsString(Body);
    Table->FieldByName("Plain")->SetAsString(Plain);
    Table->Post();
    EXPECT_EQ(SqlRowsAt(Db->Location(), "SELECT length(\"Body\"), length(\"Plain\") FROM \"notes\" "
                                        "WHERE \"Id\" = 2"),
              (std::vector<std::vector<std::string>>{{std::to_string(N), std::to_string(N)}}));

    Table->Close();
    Table->Open();
    GoTo(2);
    EXPECT_TRUE(Table->FieldByName("Body")->AsString() == Body) << "read back whole";
    EXPECT_TRUE(Table->FieldByName("Plain")->AsString() == Plain);
    EXPECT_TRUE(EditText() == Body) << "the edit shows " << CharacterCount(EditText());
    int BodyColumn = -1;
    for (int C = 0; C < Grid->ColumnCount(); ++C) {
        if (Grid->Columns(C).FieldName() == "Body") {
            BodyColumn = C;
        }
    }
    ASSERT_GE(BodyColumn, 0);
    EXPECT_TRUE(Grid->CellText(1, BodyColumn) == Body) << "the grid shows whole";

    // The filter: in memory when read whole, by the database when paged.
    for (const std::string& Filter : {"[Body] = '" + Body + "'", "[Plain] = '" + Plain + "'",
                                      "[Body] = '" + Leading(Body, 40) + "*'"}) {
        Table->SetFilter(Filter);
        Table->SetFiltered(true);
        EXPECT_EQ(Table->RecordCount(), 1) << Filter.substr(0, 60);
        EXPECT_EQ(Table->FieldByName("Id")->AsInteger(), 2);
    }
    Table->SetFiltered(false);

    // The criteria tool takes the field, and a value longer than 255 characters in it.
    GoTo(1);
    ASSERT_TRUE(Svr->GetCriteria());
    TField* Criteria = Svr->FCriteriaTable->FieldByName("Body");
    EXPECT_EQ(Criteria->Size(), 0);
    Criteria->SetAsString(Leading(Body, 300));
    EXPECT_TRUE(Criteria->AsString() == Leading(Body, 300));
    Criteria->SetAsString(Leading(Body, 40) + "*");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Table->RecordCount(), 1);
    EXPECT_EQ(Table->FieldByName("Id")->AsInteger(), 2);
    Svr->ClearFilter();
}

INSTANTIATE_TEST_SUITE_P(Cases, TextColumnsTest,
                         ::testing::Values(TLongCase{4000, rrWhole}, TLongCase{4000, rrPaged},
                                           TLongCase{100000, rrWhole}, TLongCase{100000, rrPaged}),
                         [](const ::testing::TestParamInfo<TLongCase>& P) {
                             return std::to_string(P.param.Characters) + (P.param.Reading == rrPaged
                                                                              ? "CharactersPaged"
                                                                              : "CharactersWhole");
                         });

// A declared length keeps its limit for what is set, on both engines; on SQLite, which does not
// hold a column to its length, a longer stored value is read and shown whole, not cut.
TEST_P(TextColumnsTest, DeclaredLengthRefusesMoreAndLongerStoredValueIsShownWhole) {
    TField* Code = Table->FieldByName("Code");
    EXPECT_EQ(Code->Size(), 5);
    Table->Edit();
    try {
        Code->SetAsString("abcdef");
        ADD_FAILURE() << "6 characters taken by a 5-character field";
    } catch (const EConvertError& E) {
        EXPECT_NE(std::string(E.what()).find("at most 5 characters"), std::string::npos)
            << E.what();
        EXPECT_NE(std::string(E.what()).find("'Code'"), std::string::npos) << E.what();
    }
    EXPECT_EQ(Code->AsString(), "abc");
    Code->SetAsString("abcd\xC3\xA9"); // five characters, six bytes
    Table->Post();
    EXPECT_EQ(SqlColumnAt(Db->Location(), "SELECT \"Code\" FROM \"notes\" WHERE \"Id\" = 1"),
              std::vector<std::string>{"abcd\xC3\xA9"});
    if (TestsOnServer()) {
        return; // the server holds a varchar(5) to its length
    }
    SqlExecAt(Db->Location(), "UPDATE \"notes\" SET \"Code\" = 'abcdefgh' WHERE \"Id\" = 1");
    Table->Refresh();
    GoTo(1);
    EXPECT_EQ(Code->AsString(), "abcdefgh");
    Edit->SetDataField("Code");
    EXPECT_EQ(EditText(), "abcdefgh");
    EXPECT_EQ(Grid->CellText(0, 3), "abcdefgh");
    // Posting another change leaves it as stored; setting it again is held to the length.
    Table->Edit();
    Table->FieldByName("Plain")->SetAsString("changed");
    Table->Post();
    EXPECT_EQ(SqlColumnAt(Db->Location(), "SELECT \"Code\" FROM \"notes\" WHERE \"Id\" = 1"),
              std::vector<std::string>{"abcdefgh"});
    Table->Edit();
    EXPECT_THROW(Code->SetAsString("abcdefg"), EConvertError);
    Table->Cancel();
}

// A NUL character pasted into an edit is refused when the edit writes its text, with the
// field's name, and nothing reaches the database.
TEST_P(TextColumnsTest, NulPastedIntoAnEditIsRefusedByName) {
    GoTo(1);
    Edit->SetFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()->window()));
    QApplication::clipboard()->setText(QString("a") + QChar(0) + "b");
    QTest::keyClick(Edit->Widget(), Qt::Key_End);
    QTest::keySequence(Edit->Widget(), QKeySequence::Paste);
    ASSERT_EQ(static_cast<QLineEdit*>(Edit->Widget())->text().size(), 8) << "pasted";
    EXPECT_EQ(Table->State(), dsEdit);
    Grid->SetFocus(); // the edit writes its text as it loses the focus
    QApplication::processEvents();
    const std::vector<std::string> Shown = Dialogs.MessageTexts();
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_NE(Shown[0].find("The text for field 'Body' holds a NUL character (code 0) at "
                            "character 7"),
              std::string::npos)
        << Shown[0];
    EXPECT_EQ(Table->FieldByName("Body")->AsString(), "short") << "the field keeps its value";
    EXPECT_THROW(Table->Post(), EConvertError) << "posting writes the edit's text again";
    Table->Cancel();
    EXPECT_EQ(SqlColumnAt(Db->Location(), "SELECT \"Body\" FROM \"notes\" WHERE \"Id\" = 1"),
              std::vector<std::string>{"short"});
}

} // namespace
