// TDBGrid's cell editor: a control of its own while a cell is typed into, what it writes into
// the field and when, refused texts, lookup cells, and the editor when the grid or its dataset
// goes.
#include "db_grid_fixture.h"

// Sends key events to the grid and reads the outcome from the editor widget, the dataset's state
// and the field's text. A typed text travels in two steps: Return, a focus change or Post moves it
// from the editor into the field, and posting then stores the record. Until the post, the record
// stays in dsEdit and can still be cancelled. Grid rows count from 0 and records from 1, so the
// text of row 0 is read back with TextAt(1, ...).
TEST_F(DbGridTest, TheCellEditorIsTheActiveControlWhileACellIsTypedInto) {
    FocusCell(0, 4); // ShipVIA
    EXPECT_EQ(Screen->ActiveControl(), Grid);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    Type("Fed");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid->InplaceEditor());
    // Code that finds the grid by casting the active control gets null while a cell is typed into;
    // the way back to the grid is the editor's Parent.
    EXPECT_EQ(dynamic_cast<TDBGrid*>(Screen->ActiveControl()), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Parent(), Grid);
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(EditorLine()->text(), "Fed"); // typing replaces the cell's text
    EXPECT_EQ(Orders->State(), dsEdit);
    // The editor sits over the cell, its position counted from the grid's corner.
    const QRect Cell = View()->visualRect(View()->model()->index(0, 4));
    // visualRect counts from the viewport, which starts after the headers, so the corner is mapped
    // into the view before it is compared with the editor's Left and Top.
    const QPoint InGrid = View()->viewport()->mapTo(View(), Cell.topLeft());
    EXPECT_EQ(Grid->InplaceEditor()->Left(), InGrid.x());
    EXPECT_EQ(Grid->InplaceEditor()->Top(), InGrid.y());

    PressReturn();
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "Fed");
    EXPECT_EQ(Orders->State(), dsEdit);
    // Leaving the row posts it.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->TextAt(1, Orders->FieldByName("ShipVIA")), "Fed");
    EXPECT_EQ(Orders->RecNo(), 2);
}

TEST_F(DbGridTest, LeavingTheGridWritesTheCellBeingTyped) {
    auto* Other = Place<TDBEdit>(10, 330, 80, 21);
    Other->SetDataSource(dsOrders);
    Other->SetDataField("OrderNo");
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    // Neither Return nor event processing follows: the focus change itself has to close the editor
    // and write the text before SetFocus returns.
    Other->SetFocus();
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "Emery");
    EXPECT_TRUE(Other->Focused());
}

TEST_F(DbGridTest, PostCollectsTheCellBeingTyped) {
    FocusCell(1, 4);
    Type("Emery");
    // The editor is still open here, so its text has to reach the field before the record is
    // stored; otherwise record 2 would keep "DHL".
    Orders->Post();
    EXPECT_EQ(Orders->TextAt(2, Orders->FieldByName("ShipVIA")), "Emery");
}

TEST_F(DbGridTest, ACellTextThatDoesNotConvertIsRefusedAndTheEditorStays) {
    FocusCell(0, 0); // OrderNo
    Type("12-");
    PressReturn();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("12-"), std::string::npos) << Dialogs.Messages[0].Msg;
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid->InplaceEditor());
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
    // Moving away is refused too (once): the row and the editor stay.
    QCoreApplication::processEvents();
    QTest::keyClick(EditorLine(), Qt::Key_Down);
    QCoreApplication::processEvents();
    // One message came from Return and one from Down. A third would mean that a single key press
    // had its refusal reported twice.
    EXPECT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Orders->RecNo(), 1);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(View()->currentIndex().row(), 0);
    // Escape drops the typed text.
    QTest::keyClick(EditorLine(), Qt::Key_Escape);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
}

TEST_F(DbGridTest, ARefusedCellShowsARealMessageBoxAndTheEditorKeepsTheFocus) {
    SetDialogSeam(nullptr); // the real Qt dialogs for this test
    FocusCell(0, 0);
    Type("12-");
    std::string Shown;
    // Armed before PressReturn, because a modal box runs its own event loop and holds that call
    // until it is closed. The timer fires inside that loop, collects the label texts and answers
    // the box with Return.
    QTimer::singleShot(50, [&] {
        if (QWidget* Box = QApplication::activeModalWidget()) {
            for (QLabel* L : Box->findChildren<QLabel*>()) {
                Shown += L->text().toStdString();
            }
            QTest::keyClick(Box, Qt::Key_Return);
        }
    });
    PressReturn();
    SetDialogSeam(&Dialogs);
    EXPECT_NE(Shown.find("12-"), std::string::npos) << Shown;
    // The window system hands activation back some time after the box closes, so the focus checks
    // wait for the form to be active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid->InplaceEditor());
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
}

TEST_F(DbGridTest, ReturnOpensTheEditorAndEscapeCancelsTheRecordsChanges) {
    FocusCell(1, 4);
    QTest::keyClick(View(), Qt::Key_Return);
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(EditorLine()->text(), "DHL"); // opened on the cell's text, not typed over
    // End drops any selection and puts the text cursor behind "DHL", so the typed "2" is appended
    // instead of replacing the text.
    QTest::keyClick(EditorLine(), Qt::Key_End);
    Type("2");
    PressReturn();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHL2");
    EXPECT_EQ(Grid->CellText(1, 4), "DHL2");
    // With the editor closed, Escape reaches the grid and cancels the whole record, undoing even
    // the text that Return had already written to the field.
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHL");
    EXPECT_EQ(Grid->CellText(1, 4), "DHL");
}

TEST_F(DbGridTest, OpeningALineEditorLeavesTheRecordAloneUntilSomethingIsTyped) {
    FocusCell(1, 4); // ShipVIA
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(Orders->State(), dsBrowse);
    QTest::keyClick(EditorLine(), Qt::Key_End);
    EXPECT_EQ(Orders->State(), dsBrowse) << "moving the text cursor changes nothing";
    Type("X");
    EXPECT_EQ(Orders->State(), dsEdit);
    PressReturn();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHLX");
}

TEST_F(DbGridTest, ALookupColumnOffersTheLookupListAndAChoiceSetsTheKey) {
    FocusCell(0, 5); // Employee
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    auto* Combo = qobject_cast<QComboBox*>(Grid->InplaceEditor()->Widget());
    ASSERT_NE(Combo, nullptr);
    ASSERT_EQ(Combo->count(), 3);
    EXPECT_EQ(Combo->itemText(1), "Bob");
    EXPECT_EQ(Combo->currentText(), "Ann");
    Combo->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand.
    emit Combo->activated(2);
    // The choice is written to the key field EmpNo, not to Employee: entry 2 is Cy, whose key is
    // 9, and the cell then looks its text up from that key.
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "9");
    EXPECT_EQ(Grid->CellText(0, 5), "Cy");
}

TEST_F(DbGridTest, ALookupCellOpensOnItsOwnValueAndLeavingItWithoutAChoiceWritesNothing) {
    AddRow(*Orders, {{"OrderNo", "1006"}}); // no employee
    Orders->First();
    struct TCase {
        int Row;
        const char* Shown; // what the opened list shows
        const char* Key;   // the record's EmpNo afterwards
    };
    // Row 3 has no EmpNo, so its list has to open blank and the key has to stay empty; taking over
    // the first entry, Ann, would write 5.
    for (const TCase& C : {TCase{1, "Bob", "7"}, TCase{3, "", ""}, TCase{0, "Ann", "5"}}) {
        SCOPED_TRACE(C.Row);
        FocusCell(C.Row, 5); // Employee
        QTest::keyClick(View(), Qt::Key_F2);
        ASSERT_NE(Grid->InplaceEditor(), nullptr);
        auto* Combo = qobject_cast<QComboBox*>(Grid->InplaceEditor()->Widget());
        ASSERT_NE(Combo, nullptr);
        EXPECT_EQ(Combo->currentText().toStdString(), C.Shown);
        EXPECT_EQ(Orders->State(), dsBrowse) << "opening the editor changes nothing";
        ClickRow(C.Row == 0 ? 1 : 0); // leaves the cell and the record
        QCoreApplication::processEvents();
        EXPECT_EQ(Grid->InplaceEditor(), nullptr);
        EXPECT_EQ(Orders->State(), dsBrowse);
        // The click has moved the cursor, so the record just left is read by its number: row 3 is
        // record 4.
        EXPECT_EQ(Orders->TextAt(C.Row + 1, Orders->FieldByName("EmpNo")), C.Key);
    }
    // A choice with the keyboard sets the key and puts the record into edit state.
    FocusCell(1, 5);
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    // The key goes to the combo box and not to the grid, so it steps from Bob to Cy, key 9, and
    // the row stays.
    QTest::keyClick(Grid->InplaceEditor()->Widget(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsEdit);
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "9");
    EXPECT_EQ(Grid->CellText(1, 5), "Cy");
}

TEST_F(DbGridTest, SwappingTheDataSetWhileACellIsTypedIntoClosesTheEditor) {
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    TkbmMemTable Other;
    Other.FieldDefs().Add("ShipVIA", ftString, 7);
    Other.CreateTable();
    Other.Open();
    AddRow(Other, {{"ShipVIA", "DHL"}});
    dsOrders->SetDataSet(&Other);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Grid->ColumnCount(), 1);
    EXPECT_EQ(Grid->CellText(0, 0), "DHL");
    QCoreApplication::processEvents(); // the closed editor is freed here
    // The grid works on the new dataset at once.
    Grid->SetFocus();
    Type("UPS");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    PressReturn();
    EXPECT_EQ(Other.FieldByName("ShipVIA")->AsString(), "UPS");
    // Other is local to this test while the data source belongs to the fixture, so the source is
    // pointed back before Other is destroyed.
    dsOrders->SetDataSet(Orders);
}

TEST_F(DbGridTest, AGridDestroyedWhileACellIsTypedIntoLeavesNothingBehind) {
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    delete Grid;
    Grid = nullptr;
    QCoreApplication::processEvents();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS"); // nothing was written
    // Typing had put the record into dsEdit, and that state outlives the grid. Cancelling first
    // means that Next only moves the cursor, now with no grid there to follow it.
    Orders->Cancel();
    Orders->Next();
    EXPECT_EQ(Orders->RecNo(), 2);
}
