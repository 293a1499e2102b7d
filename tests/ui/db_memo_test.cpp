// TDBMemo and TDBCheckBox on a shown form over an in-memory table: what they show, typing and
// clicking put the record into edit state and write the field, a record that cannot be changed
// refuses both, and the check box cycles True, False and blank.
#include "db_controls.h"
#include "db_memo.h"
#include "db_test_fixture.h"

namespace {

// Clicks and types into a memo and a check box bound to one table of two rows, then compares what
// the controls show with the field values and the dataset's state. SetUp goes from the table
// through the data source to the controls, and the tests check both ends of that chain. Each test
// starts on the first row, in browse state, with the form active.
class DbMemoCheck : public ::testing::Test {
  protected:
    void SetUp() override {
        Form = new TForm(nullptr);
        Form->SetBounds(40, 40, 400, 300);
        Table = new TReadOnlyTable(Form);
        Table->FieldDefs().Add("Notes", ftMemo);
        Table->FieldDefs().Add("Active", ftBoolean);
        Table->FieldDefs().Add("Name", ftString, 20);
        Table->CreateTable();
        Table->Open();
        AddRow(*Table, {{"Notes", "first line"}, {"Active", "True"}, {"Name", "a"}});
        AddRow(*Table, {{"Notes", ""}, {"Active", ""}, {"Name", "b"}});
        // Appending leaves the cursor on the last row added, so it goes back to the one with
        // "first line" and True.
        Table->First();
        Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Memo = new TDBMemo(Form);
        Memo->SetParent(Form);
        Memo->SetBounds(10, 10, 200, 80);
        Memo->SetDataSource(Source);
        Memo->SetDataField("Notes");
        Box = new TDBCheckBox(Form);
        Box->SetParent(Form);
        Box->SetBounds(10, 100, 200, 24);
        Box->SetCaption("Active");
        Box->SetDataSource(Source);
        Box->SetDataField("Active");
        Other = new TDBEdit(Form);
        Other->SetParent(Form);
        Other->SetBounds(10, 140, 200, 24);
        Other->SetDataSource(Source);
        Other->SetDataField("Name");
        Form->Show();
        Form->Widget()->activateWindow();
        // Key events need the active window. A failed assertion here skips the test body, but
        // TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    }
    // The form was passed as owner to the table, the source and the controls, so this one delete
    // ends them all.
    void TearDown() override { delete Form; }
    void ClickBox() {
        // Without a point QTest clicks the centre. Here it is 8 pixels from the left edge at half
        // height, (8, 12) for a box 24 high, to hit the check mark's square.
        QTest::mouseClick(Box->Widget(), Qt::LeftButton, {},
                          QPoint(8, Box->Widget()->height() / 2));
    }

    TTestApplication App;
    TScriptedDialogs Dialogs;
    TForm* Form = nullptr;
    TReadOnlyTable* Table = nullptr;
    TDataSource* Source = nullptr;
    TDBMemo* Memo = nullptr;
    TDBCheckBox* Box = nullptr;
    TDBEdit* Other = nullptr;
};

TEST_F(DbMemoCheck, ShowTheirFieldsAsTheCursorMoves) {
    EXPECT_EQ(Memo->Text(), "first line");
    EXPECT_EQ(Box->State(), 1);
    Table->Next();
    EXPECT_EQ(Memo->Text(), "");
    EXPECT_EQ(Box->State(), -1) << "blank shows the undecided state";
    EXPECT_EQ(Table->State(), dsBrowse) << "showing a value changes nothing";
}

TEST_F(DbMemoCheck, TypingIntoTheMemoWritesOnLeavingIt) {
    QTest::mouseClick(Memo->Widget(), Qt::LeftButton);
    // Ctrl+End goes to the end of the whole text, wherever the click put the caret, so the new
    // line is appended.
    QTest::keyClick(Memo->Widget(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(Memo->Widget(), Qt::Key_Return);
    QTest::keyClicks(Memo->Widget(), "second");
    EXPECT_EQ(Table->State(), dsEdit);
    EXPECT_EQ(Table->FieldByName("Notes")->AsString(), "first line") << "not before leaving";
    QTest::keyClick(Memo->Widget(), Qt::Key_Tab); // Tab moves on instead of typing a tab
    EXPECT_NE(QApplication::focusWidget(), Memo->Widget());
    EXPECT_EQ(Table->FieldByName("Notes")->AsString(), "first line\nsecond");
    Table->Post();
    EXPECT_EQ(Memo->Text(), "first line\nsecond");
}

TEST_F(DbMemoCheck, CheckBoxCyclesTrueFalseBlank) {
    const struct {
        int State;
        const char* Value;
    } Cycle[] = {{0, "False"}, {-1, ""}, {1, "True"}};
    for (const auto& Step : Cycle) {
        ClickBox();
        EXPECT_EQ(Box->State(), Step.State);
        // Unlike the memo, the check box writes its field at the click, without being left first.
        EXPECT_EQ(Table->FieldByName("Active")->AsString(), Step.Value);
        EXPECT_EQ(Table->State(), dsEdit);
    }
}

TEST_F(DbMemoCheck, ARecordThatCannotChangeRefusesBoth) {
    // This is a plain assignment that notifies no control, hence the move away and back.
    Table->ReadOnlyNow = true;
    Table->Next();
    Table->Prior(); // the controls look at the record again
    ClickBox();
    EXPECT_EQ(Box->State(), 1);
    QTest::mouseClick(Memo->Widget(), Qt::LeftButton);
    QTest::keyClicks(Memo->Widget(), "x");
    EXPECT_EQ(Memo->Text(), "first line");
    EXPECT_EQ(Table->State(), dsBrowse);
}

} // namespace
