// TDBGrid's record keys: Insert, Down past the last row, Ctrl+Delete, on a dataset that may
// or may not be changed, and while a cell is being typed into.
#include "db_grid_fixture.h"

TEST_F(DbGridTest, InsertKeyStartsARecordAtTheCurrentRow) {
    FocusCell(1, 0);
    QTest::keyClick(View(), Qt::Key_Insert);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->CellText(1, 0), "");
    EXPECT_EQ(Grid->CellText(2, 0), "1004"); // the later rows moved down
    Type("1500");
    PressReturn();
    QTest::keyClick(View(), Qt::Key_Up); // leaving posts it
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 4);
    EXPECT_EQ(Orders->TextAt(2, Orders->FieldByName("OrderNo")), "1500");
}

TEST_F(DbGridTest, DownPastTheLastRowAppendsAndUpDropsAnUntouchedNewRow) {
    FocusCell(2, 0);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Row(), 3);
    // A second Down on the untouched new row does nothing more.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Grid->RowCount(), 4);
    QTest::keyClick(View(), Qt::Key_Up);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Orders->RecNo(), 3);

    // A new row with something typed is posted by the next Down, which starts another.
    QTest::keyClick(View(), Qt::Key_Down);
    Type("1006");
    PressReturn();
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Grid->RowCount(), 5);
    EXPECT_EQ(Orders->TextAt(4, Orders->FieldByName("OrderNo")), "1006");
}

TEST_F(DbGridTest, AGuardThatCancelsEveryInsertKeepsTheRowsAsTheyWere) {
    Orders->SetAfterInsert([](TDataSet* D) {
        if (D->State() == dsEdit || D->State() == dsInsert) {
            D->Cancel();
        }
    });
    FocusCell(2, 0);
    QTest::keyClick(View(), Qt::Key_Insert);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Grid->RowCount(), 3);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->Row(), Orders->RecNo() - 1);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DbGridTest, CtrlDeleteDeletesTheCurrentRecordAfterConfirmation) {
    FocusCell(1, 0);
    Dialogs.QueueMessageAnswer(mrCancel);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "Delete record?");
    EXPECT_EQ(Orders->RecordCount(), 3);
    Dialogs.QueueMessageAnswer(mrOk);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Orders->RecordCount(), 2);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->CellText(0, 0), "1003");
    EXPECT_EQ(Grid->CellText(1, 0), "1005");
    EXPECT_EQ(Grid->Row(), Orders->RecNo() - 1);
}

TEST_F(DbGridTest, AReadOnlyDataSetOpensNoEditorAndStartsNoRecord) {
    Orders->ReadOnlyNow = true;
    FocusCell(2, 0);
    Type("9");
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    // Typing says why nothing happens: the dataset's refusal is shown.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("read-only"), std::string::npos) << Errors[0];
    // The record keys are not offered at all.
    QTest::keyClick(View(), Qt::Key_Insert);
    QTest::keyClick(View(), Qt::Key_Down);
    Dialogs.QueueMessageAnswer(mrOk);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 3);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(DbGridTest, RecordKeysWhileACellIsTypedIntoWriteTheCellFirst) {
    // Up on a new row with text typed into its cell keeps the row: the text goes in first.
    FocusCell(2, 0);
    QTest::keyClick(View(), Qt::Key_Down);
    ASSERT_EQ(Orders->State(), dsInsert);
    Type("1006");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 4);
    EXPECT_EQ(Orders->TextAt(4, Orders->FieldByName("OrderNo")), "1006");

    // Insert with a cell being typed into posts that cell's record before the new one starts.
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(View(), Qt::Key_Right);
    Type("1231");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Orders->TextAt(2, Orders->FieldByName("CustNo")),
              "1231"); // moved down by the new row
    EXPECT_EQ(Grid->Row(), 0);
}
