// Criteria typed into memos of a real window over a table of a real SQLite file: a memo's text
// compares as text, in memory (the table read whole) and in the database (read a page at a
// time), and finds what SQLite finds; a text typed for binary data is refused in words when
// Execute is clicked. The count beforehand always says what Execute then shows.
#include "criteria_test_support.h"

#include "data_source.h"
#include "database_aliases.h"
#include "db_controls.h"
#include "db_memo.h"
#include "db_table.h"
#include "forms.h"
#include "std_controls.h"
#include "test_database.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh SQLite file with seven notes. Members are destroyed in reverse order, so
// Data, which owns the tables and data sources, goes before Db, the database they read.
class MemoCriteria : public ::testing::Test {
  protected:
    TTestDatabase Db{"MEMO_NOTES", TTestDatabase::tcEmpty, TTestDatabase::teSqliteFile};
    TScriptedDialogs Dialogs;
    TComponent Data;

    void SetUp() override {
        EnsureQtApplication();
        // The rows come in near pairs: 1 and 2 differ only in case, 3 and 4 only in a second line,
        // 5 is NULL where 6 is empty, and 7 shares just the prefix "be" with 3 and 4.
        SqlExecAt(Db.Location(),
                  "CREATE TABLE notes (Id INTEGER PRIMARY KEY, Body MEMO, Data BLOB);"
                  "INSERT INTO notes VALUES (1, 'alpha', x'0102');"
                  "INSERT INTO notes VALUES (2, 'Alpha', NULL);"
                  "INSERT INTO notes VALUES (3, 'beta' || char(10) || 'line two', NULL);"
                  "INSERT INTO notes VALUES (4, 'beta', NULL);"
                  "INSERT INTO notes VALUES (5, NULL, NULL);"
                  "INSERT INTO notes VALUES (6, '', NULL);"
                  "INSERT INTO notes VALUES (7, 'best', x'03')");
    }

    // Asks SQLite directly, past the data set under test, so the expected number does not depend
    // on the filter code. Where is pasted in as it stands and must be a valid SQL condition.
    int SqlCount(const std::string& Where) const {
        return std::stoi(
            SqlColumnAt(Db.Location(), "SELECT count(*) FROM notes WHERE " + Where)[0]);
    }
};

TEST_F(MemoCriteria, AMemosTextFindsWhatSqliteFindsAndBinaryDataIsRefused) {
    struct TCase {
        std::vector<std::pair<bool, std::vector<std::string>>> Typed; // Data's memo?, lines
        std::string Where;                                            // "" when Execute must refuse
    };
    // The conditions match 2 rows (1 and 2, case ignored), 3 rows (3, 4 and 7), 1 row (3) and 0
    // rows. In the last case a good Body criterion stands beside the binary one, and the whole
    // filter must still be refused.
    const TCase Cases[] = {
        {{{false, {"alpha"}}}, "lower(Body) = 'alpha'"},
        {{{false, {"be*"}}}, "substr(lower(Body), 1, 2) = 'be'"},
        {{{false, {"beta", "line two"}}}, "Body = 'beta' || char(10) || 'line two'"},
        {{{false, {"gamma"}}}, "Body = 'gamma'"},
        {{{true, {"x"}}}, ""},
        {{{false, {"alpha"}}, {true, {"01"}}}, ""},
    };
    // Each way of reading gets its own table and form, while the cases inside share them, so every
    // case has to leave the table unfiltered for the next.
    for (TRowReading Reading : {rrWhole, rrPaged}) {
        auto* Notes = new TTable(&Data);
        Notes->SetDatabaseName("MEMO_NOTES");
        Notes->SetTableName("notes");
        Notes->SetRowReading(Reading);
        Notes->Open();
        // The refusal depends on the field type, so the declared MEMO and BLOB columns must first
        // arrive as different types.
        ASSERT_EQ(Notes->FieldByName("Body")->DataType(), ftMemo);
        ASSERT_EQ(Notes->FieldByName("Data")->DataType(), ftBlob);
        auto* Source = new TDataSource(&Data);
        Source->SetDataSet(Notes);

        // The form has no owner and is deleted by hand below.
        auto* Form = new TForm(nullptr);
        Form->SetBounds(100, 80, 420, 300);
        auto Place = [Form](TWinControl* C, int Top, int Height) {
            C->SetParent(Form);
            C->SetBounds(20, Top, 300, Height);
        };
        auto* IdEdit = new TDBEdit(Form);
        Place(IdEdit, 10, 21);
        IdEdit->SetDataSource(Source);
        IdEdit->SetDataField("Id");
        auto* BodyMemo = new TDBMemo(Form);
        Place(BodyMemo, 40, 80);
        BodyMemo->SetDataSource(Source);
        BodyMemo->SetDataField("Body");
        auto* DataMemo = new TDBMemo(Form);
        Place(DataMemo, 130, 60);
        DataMemo->SetDataSource(Source);
        DataMemo->SetDataField("Data");
        auto* Svr = new TSievoraProbe(Form);
        Svr->SetDataSource(Source);
        auto* Execute = new TButton(Form);
        Place(Execute, 200, 25);
        Execute->SetCaption("Execute");
        Execute->SetTabStop(false);
        Execute->OnClick = [Svr](TObject*) { Svr->SetFilter(); };
        Form->Show();
        // The clicks below move focus between controls, which needs an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));

        for (const TCase& C : Cases) {
            SCOPED_TRACE(std::string(Reading == rrPaged ? "paged " : "whole ") +
                         C.Typed[0].second[0] + " / " + C.Where);
            Dialogs.Messages.clear();
            // Criteria entry has to be on before anything is typed, so each case starts it anew.
            ASSERT_TRUE(Svr->GetCriteria());
            for (const auto& [IntoData, Lines] : C.Typed) {
                QWidget* W = (IntoData ? DataMemo : BodyMemo)->Widget();
                QTest::mouseClick(W, Qt::LeftButton);
                for (size_t L = 0; L < Lines.size(); ++L) {
                    // Return goes between lines, not after the last one, so the text ends without
                    // a line break, as in row 3.
                    if (L > 0) {
                        QTest::keyClick(W, Qt::Key_Return);
                    }
                    QTest::keyClicks(W, QString::fromStdString(Lines[L]));
                }
            }
            // Leaving the memo writes its text; the count then sees what Execute will.
            QTest::mouseClick(IdEdit->Widget(), Qt::LeftButton);
            // Counted before the click on Execute, while the criteria are still being entered. A
            // refused criterion counts as -1, which keeps it apart from "gamma", whose count is a
            // true 0.
            const int Counted = Svr->CountMatches();
            QTest::mouseClick(Execute->Widget(), Qt::LeftButton);
            if (C.Where.empty()) {
                EXPECT_EQ(Counted, -1);
                EXPECT_EQ(Svr->State(), qsInactive);
                // The count and Execute together may leave just one message. This is an ASSERT
                // because the next line reads element 0.
                ASSERT_EQ(Dialogs.Messages.size(), 1u);
                EXPECT_EQ(Dialogs.Messages[0].Msg.substr(0, 26), "The field 'Data' cannot be");
                EXPECT_EQ(Notes->RecordCount(), 7);
                continue;
            }
            const int Expected = SqlCount(C.Where);
            // The streamed text is evaluated only when the check fails, so element 0 is not read
            // from an empty list.
            EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages[0].Msg;
            ASSERT_EQ(Svr->State(), qsFiltered);
            EXPECT_EQ(Notes->RecordCount(), Expected) << Svr->FilterText();
            EXPECT_EQ(Counted, Expected);
            if (Reading == rrPaged) {
                EXPECT_EQ(Notes->FilterPlacement(), fpDatabase);
            }
            Svr->ClearFilter();
        }
        // Users go before what they use: the controls point to Source, and Source points to Notes.
        delete Form;
        delete Source;
        delete Notes;
    }
}

} // namespace
