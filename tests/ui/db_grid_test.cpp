// TDBGrid: its columns (stored or one per field, rebuilt when the data source shows another
// dataset), the cell editor as a control of its own, writing cells, the keys that start,
// cancel and delete records, the current row following the cursor both ways.
#include "db_controls.h"
#include "db_grid.h"
#include "db_test_fixture.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

// Drives a grid through its Qt table view and checks both ends of the link: what the view and the
// grid report, and which state, record and field values the dataset is left with. FocusCell comes
// before keys are sent, because Type and PressReturn aim at whatever widget holds the focus at
// that moment. Grid rows count from 0 while RecNo and TextAt count from 1, so grid row 1 is record
// 2. A typed text goes from the cell editor into the field first, and reaches the stored record
// only when the dataset posts, which is why many tests check the editor, the field and the state
// separately.
class DbGridTest : public DbFormTest {
  protected:
    TDBGrid* Grid = nullptr;

    // The base set-up must run first, since Place and dsOrders come from it. No columns are stored
    // here, so the tests that add none can count on the generated order: 0 OrderNo, 1 CustNo, 2
    // SaleDate, 3 EmpNo, 4 ShipVIA, 5 Employee.
    void SetUp() override {
        DbFormTest::SetUp();
        Grid = Place<TDBGrid>(10, 10, 520, 300);
        Grid->SetDataSource(dsOrders);
    }

    QTableView* View() const { return qobject_cast<QTableView*>(Grid->Widget()); }

    std::vector<std::string> FieldNames() const {
        std::vector<std::string> Names;
        for (int I = 0; I < Grid->ColumnCount(); ++I) {
            Names.push_back(Grid->Columns(I).FieldName());
        }
        return Names;
    }

    // Asks the view's model, not the grid's column list: a column set invisible is missing here
    // although FieldNames still lists it.
    std::vector<std::string> Titles() const {
        std::vector<std::string> Out;
        for (int C = 0; C < View()->model()->columnCount(); ++C) {
            Out.push_back(View()->model()->headerData(C, Qt::Horizontal).toString().toStdString());
        }
        return Out;
    }

    // Focuses the grid at a cell (Col: the model's column).
    void FocusCell(int Row, int Col) {
        // The form has to be on screen before the grid can take the focus. A failed assertion at
        // the end leaves only this helper, and the calling test runs on.
        ShowForm();
        Grid->SetFocus();
        // Making a cell current also moves the dataset's cursor, so FocusCell(1, 4) leaves record
        // 2 current.
        View()->setCurrentIndex(View()->model()->index(Row, Col));
        ASSERT_TRUE(Grid->Focused());
    }

    // Null has two meanings: no cell is being edited, or the editor is not a line edit, as with
    // the combo box of a lookup column.
    QLineEdit* EditorLine() const {
        return Grid->InplaceEditor() ? qobject_cast<QLineEdit*>(Grid->InplaceEditor()->Widget())
                                     : nullptr;
    }

    // Types as a user does: each key goes to whatever has the focus then (the first key opens
    // the cell editor, which takes the focus).
    static void Type(const std::string& Text) {
        for (char C : Text) {
            QTest::keyClick(QApplication::focusWidget(), C);
        }
    }

    // Return in the cell editor: Qt ends the edit once the key has been handled.
    static void PressReturn() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Without this round of events the checks that follow would still find the editor open.
        QCoreApplication::processEvents();
    }

    // Clicks the middle of the row's first cell, so the current column becomes 0 as well. The
    // rectangle counts from the viewport, which is why the click is sent there and not to the
    // view; the row must be scrolled into sight.
    void ClickRow(int Row) {
        const QRect R = View()->visualRect(View()->model()->index(Row, 0));
        QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::NoModifier, R.center());
    }
};

TEST_F(DbGridTest, WithoutStoredColumnsShowsOneColumnPerVisibleFieldInFieldOrder) {
    EXPECT_FALSE(Grid->HasStoredColumns());
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"OrderNo", "CustNo", "SaleDate", "EmpNo",
                                                      "ShipVIA", "Employee"}));
    EXPECT_EQ(Grid->Columns(0).Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(Grid->RowCount(), 3);
    // The three orders are 1003, 1004 and 1005, on grid rows 0 to 2.
    EXPECT_EQ(Grid->CellText(1, 0), "1004");
    EXPECT_EQ(Grid->CellText(0, 2), "2024-04-12");
    EXPECT_EQ(Grid->CellText(2, 5), "Cy"); // a lookup column shows the looked-up value
    EXPECT_EQ(View()->model()->data(View()->model()->index(2, 4)).toString(), "Walk");
}

TEST_F(DbGridTest, TitlesAreDisplayLabelsAndHiddenFieldsHaveNoColumn) {
    Orders->FieldByName("SaleDate")->SetDisplayLabel("Sold on");
    Orders->FieldByName("EmpNo")->SetVisible(false);
    // The columns were generated in SetUp, before the label and the visibility changed. Taking the
    // dataset away and giving it back makes the grid generate them again.
    dsOrders->SetDataSet(nullptr);
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(FieldNames(),
              (std::vector<std::string>{"OrderNo", "CustNo", "SaleDate", "ShipVIA", "Employee"}));
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"OrderNo", "CustNo", "Sold on", "ShipVIA", "Employee"}));
}

TEST_F(DbGridTest, StoredColumnsBindByNameAndShowBlanksForAMissingField) {
    // The first stored column replaces the six generated ones; the two are never mixed, so three
    // calls leave exactly three columns.
    Grid->AddColumn("ShipVIA");
    Grid->AddColumn("Nowhere");
    Grid->AddColumn("OrderNo");
    EXPECT_TRUE(Grid->HasStoredColumns());
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"ShipVIA", "Nowhere", "OrderNo"}));
    EXPECT_EQ(Grid->Columns(0).Field(), Orders->FieldByName("ShipVIA"));
    EXPECT_EQ(Grid->Columns(1).Field(), nullptr);
    // A column whose field is missing still has a title, its own field name.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"ShipVIA", "Nowhere", "OrderNo"}));
    EXPECT_EQ(Grid->CellText(0, 0), "UPS");
    EXPECT_EQ(Grid->CellText(0, 1), "");
    EXPECT_EQ(Grid->CellText(0, 2), "1003");
    Grid->Columns(1).SetVisible(false);
    // The visibility was set on the column object itself; this call makes the grid pass the change
    // on to the view.
    Grid->ColumnsChanged();
    // The invisible column stays in the grid's list of 3 but takes no place in the model, so
    // column numbers of the two no longer have to agree.
    EXPECT_EQ(Grid->ColumnCount(), 3);
    EXPECT_EQ(View()->model()->columnCount(), 2);
}

TEST_F(DbGridTest, ColumnsAreRebuiltWhenTheDataSourceShowsAnotherDataSet) {
    TkbmMemTable Other;
    Other.FieldDefs().Add("Alpha", ftString, 5);
    Other.FieldDefs().Add("Beta", ftInteger);
    Other.CreateTable();
    Other.Open();
    AddRow(Other, {{"Alpha", "a"}, {"Beta", "1"}});

    // No stored columns exist yet, so the whole set is generated anew from the two fields of the
    // other table.
    dsOrders->SetDataSet(&Other);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Grid->RowCount(), 1);
    EXPECT_EQ(Grid->CellText(0, 1), "1");

    // Stored columns stay as stored and bind to the new dataset's fields of their names.
    Grid->AddColumn("Beta");
    Grid->AddColumn("OrderNo");
    EXPECT_EQ(Grid->Columns(0).Field(), Other.FieldByName("Beta"));
    EXPECT_EQ(Grid->Columns(1).Field(), nullptr);
    // The same two columns are bound a second time and swap roles: Beta loses its field and
    // OrderNo finds one. The source also has to leave the local table before that goes out of
    // scope.
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Beta", "OrderNo"}));
    EXPECT_EQ(Grid->Columns(0).Field(), nullptr);
    EXPECT_EQ(Grid->Columns(1).Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(Grid->RowCount(), 3);

    Other.Close();
    // With the stored columns gone the grid falls back to generating one per visible field of
    // Orders, which makes six.
    Grid->ClearColumns();
    EXPECT_EQ(Grid->ColumnCount(), 6);
}

TEST_F(DbGridTest, ClosingTheDataSetEmptiesTheGridAndOpeningFillsIt) {
    Orders->Close();
    EXPECT_EQ(Grid->RowCount(), 0);
    // Generated columns come from the open dataset's fields, so they vanish together with the
    // rows.
    EXPECT_EQ(Grid->ColumnCount(), 0);
    Orders->Open();
    // The three orders did not survive the closing, so the added row is the only one.
    AddRow(*Orders, {{"OrderNo", "1"}});
    EXPECT_EQ(Grid->ColumnCount(), 6);
    EXPECT_EQ(Grid->RowCount(), 1);
}

TEST_F(DbGridTest, TheCurrentRowFollowsTheCursorBothWays) {
    EXPECT_EQ(Grid->Row(), 0);
    // First direction: the dataset moves and the view's current cell has to follow, with no focus
    // needed.
    Orders->Last();
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(View()->currentIndex().row(), 2);
    Orders->First();
    EXPECT_EQ(View()->currentIndex().row(), 0);

    FocusCell(0, 0);
    // Other direction: from grid row 0, Down makes record 2 current and the click on row 2 makes
    // record 3 current.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->RecNo(), 2);
    ClickRow(2);
    EXPECT_EQ(Orders->RecNo(), 3);
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Orders->RecNo(), 1);
    EXPECT_EQ(Grid->Row(), 0);
}

TEST_F(DbGridTest, SelectedIndexIsTheColumnOfTheCurrentCell) {
    Grid->AddColumn("ShipVIA");
    Grid->AddColumn("OrderNo");
    Grid->AddColumn("EmpNo");
    FocusCell(0, 0);
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->Columns(Grid->SelectedIndex()).FieldName(), "OrderNo");
    // Sets the column from code; the view's current cell has to move with it, as it did for the
    // Right key.
    Grid->SetSelectedIndex(2);
    EXPECT_EQ(View()->currentIndex().column(), 2);
    EXPECT_EQ(Grid->SelectedField(), Orders->FieldByName("EmpNo"));
    // Moving to another record keeps the column.
    Orders->Next();
    EXPECT_EQ(View()->currentIndex().column(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
}

TEST_F(DbGridTest, TheCellEditorIsTheActiveControlWhileACellIsTypedInto) {
    FocusCell(0, 4); // ShipVIA
    EXPECT_EQ(Screen->ActiveControl(), Grid);
    // Having the focus does not open an editor; the first typed key does.
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    Type("Fed");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid->InplaceEditor());
    // Code that looks for a grid in the active control finds none while a cell is being edited. It
    // has to go through the editor's Parent, checked next.
    EXPECT_EQ(dynamic_cast<TDBGrid*>(Screen->ActiveControl()), nullptr);
    EXPECT_EQ(Grid->InplaceEditor()->Parent(), Grid);
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(EditorLine()->text(), "Fed"); // typing replaces the cell's text
    EXPECT_EQ(Orders->State(), dsEdit);
    // The editor sits over the cell, its position counted from the grid's corner.
    const QRect Cell = View()->visualRect(View()->model()->index(0, 4));
    // The cell's rectangle counts from the viewport, which starts past the view's headers, so its
    // corner is converted before it is compared with the editor's Left and Top.
    const QPoint InGrid = View()->viewport()->mapTo(View(), Cell.topLeft());
    EXPECT_EQ(Grid->InplaceEditor()->Left(), InGrid.x());
    EXPECT_EQ(Grid->InplaceEditor()->Top(), InGrid.y());

    PressReturn();
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "Fed");
    // Return writes the field but does not post: the record is still being edited, and a later
    // Cancel could undo the change.
    EXPECT_EQ(Orders->State(), dsEdit);
    // Leaving the row posts it.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsBrowse);
    // TextAt reads record 1 by its number while the cursor already stands on record 2.
    EXPECT_EQ(Orders->TextAt(1, Orders->FieldByName("ShipVIA")), "Fed");
    EXPECT_EQ(Orders->RecNo(), 2);
}

TEST_F(DbGridTest, LeavingTheGridWritesTheCellBeingTyped) {
    // Gives the focus somewhere to go on the same form. The grid ends at 10 + 300 = 310, so a box
    // at 330 does not overlap it.
    auto* Other = Place<TDBEdit>(10, 330, 80, 21);
    Other->SetDataSource(dsOrders);
    Other->SetDataField("OrderNo");
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    // No events are processed after this line: the text must be in the field and the editor closed
    // by the time SetFocus returns.
    Other->SetFocus();
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "Emery");
    EXPECT_TRUE(Other->Focused());
}

TEST_F(DbGridTest, PostCollectsTheCellBeingTyped) {
    FocusCell(1, 4);
    Type("Emery");
    // Post is called from code with the editor still open and Return never pressed, so the grid
    // has to hand over the unfinished text before the record is stored. Grid row 1 is record 2.
    Orders->Post();
    EXPECT_EQ(Orders->TextAt(2, Orders->FieldByName("ShipVIA")), "Emery");
}

TEST_F(DbGridTest, ACellTextThatDoesNotConvertIsRefusedAndTheEditorStays) {
    FocusCell(0, 0); // OrderNo
    // OrderNo is a number field, and a text with a trailing minus does not convert to one.
    Type("12-");
    PressReturn();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("12-"), std::string::npos) << Dialogs.Messages[0].Msg;
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Screen->ActiveControl(), Grid->InplaceEditor());
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
    // Moving away is refused too (once): the row and the editor stay.
    QCoreApplication::processEvents();
    // The key goes to the editor, where Down would normally leave the cell. Leaving means writing,
    // the write fails again, and so the move is dropped.
    QTest::keyClick(EditorLine(), Qt::Key_Down);
    QCoreApplication::processEvents();
    // One message for Return and one for Down; a third would mean that a single attempt had tried
    // to write twice.
    EXPECT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Orders->RecNo(), 1);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(View()->currentIndex().row(), 0);
    // Escape drops the typed text.
    QTest::keyClick(EditorLine(), Qt::Key_Escape);
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Orders->FieldByName("OrderNo")->AsInteger(), 1003);
}

TEST_F(DbGridTest, InsertKeyStartsARecordAtTheCurrentRow) {
    FocusCell(1, 0);
    QTest::keyClick(View(), Qt::Key_Insert);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Grid->RowCount(), 4);
    // The new row takes the place of the current one: 1003, blank, 1004, 1005.
    EXPECT_EQ(Grid->Row(), 1);
    EXPECT_EQ(Grid->CellText(1, 0), "");
    EXPECT_EQ(Grid->CellText(2, 0), "1004"); // the later rows moved down
    Type("1500");
    PressReturn();
    QTest::keyClick(View(), Qt::Key_Up); // leaving posts it
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 4);
    // Posting keeps the record where it was inserted, second of four, and not at the end.
    EXPECT_EQ(Orders->TextAt(2, Orders->FieldByName("OrderNo")), "1500");
}

TEST_F(DbGridTest, DownPastTheLastRowAppendsAndUpDropsAnUntouchedNewRow) {
    FocusCell(2, 0);
    // Row 2 is the last of three, so Down has no record to go to and appends one.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsInsert);
    EXPECT_EQ(Grid->RowCount(), 4);
    EXPECT_EQ(Grid->Row(), 3);
    // A second Down on the untouched new row does nothing more.
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Grid->RowCount(), 4);
    // Nothing was typed into the new row, so leaving it upwards cancels the insert where a touched
    // row would be posted.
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
    // Three orders, the posted 1006 and the fresh blank row make five; 1006 is record 4.
    EXPECT_EQ(Grid->RowCount(), 5);
    EXPECT_EQ(Orders->TextAt(4, Orders->FieldByName("OrderNo")), "1006");
}

TEST_F(DbGridTest, AGuardThatCancelsEveryInsertKeepsTheRowsAsTheyWere) {
    // The handler ends the insert while the grid is still busy with the key that began it, so the
    // grid cannot take for granted that the dataset is inserting when control comes back.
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
    // Which row is current after the cancelled inserts is left open; what counts is that grid and
    // cursor agree.
    EXPECT_EQ(Grid->Row(), Orders->RecNo() - 1);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DbGridTest, CtrlDeleteDeletesTheCurrentRecordAfterConfirmation) {
    FocusCell(1, 0);
    // Answers are queued ahead of the key, since the question is asked and answered before
    // keyClick returns.
    Dialogs.QueueMessageAnswer(mrCancel);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "Delete record?");
    EXPECT_EQ(Orders->RecordCount(), 3);
    Dialogs.QueueMessageAnswer(mrOk);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Orders->RecordCount(), 2);
    EXPECT_EQ(Grid->RowCount(), 2);
    // Record 1004 was the current one, so 1003 and 1005 remain and close up to rows 0 and 1.
    EXPECT_EQ(Grid->CellText(0, 0), "1003");
    EXPECT_EQ(Grid->CellText(1, 0), "1005");
    EXPECT_EQ(Grid->Row(), Orders->RecNo() - 1);
}

TEST_F(DbGridTest, AReadOnlyDataSetOpensNoEditorAndStartsNoRecord) {
    Orders->ReadOnlyNow = true;
    // The last row is chosen on purpose: on a writable dataset Down would append from here.
    FocusCell(2, 0);
    Type("9");
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    // Typing says why nothing happens: the dataset's refusal is shown.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_NE(Errors[0].find("read-only"), std::string::npos) << Errors[0];
    // The record keys are not offered at all.
    QTest::keyClick(View(), Qt::Key_Insert);
    QTest::keyClick(View(), Qt::Key_Down);
    // With an OK waiting, a grid that did ask would go on to delete, and the record count below
    // would show it.
    Dialogs.QueueMessageAnswer(mrOk);
    QTest::keyClick(View(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->RecordCount(), 3);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(DbGridTest, ALookupColumnOffersTheLookupListAndAChoiceSetsTheKey) {
    FocusCell(0, 5); // Employee
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    auto* Combo = qobject_cast<QComboBox*>(Grid->InplaceEditor()->Widget());
    ASSERT_NE(Combo, nullptr);
    // The list comes from the lookup dataset: Ann, Bob and Cy, with the keys 5, 7 and 9.
    ASSERT_EQ(Combo->count(), 3);
    EXPECT_EQ(Combo->itemText(1), "Bob");
    EXPECT_EQ(Combo->currentText(), "Ann");
    Combo->setCurrentIndex(2);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so the test sends it
    // by hand.
    emit Combo->activated(2);
    // The choice is written to the key field, 9 for the third entry; the lookup column then shows
    // Cy because its key changed.
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "9");
    EXPECT_EQ(Grid->CellText(0, 5), "Cy");
}

TEST_F(DbGridTest, ALookupCellOpensOnItsOwnValueAndLeavingItWithoutAChoiceWritesNothing) {
    // Becomes grid row 3. Its EmpNo stays NULL, which is the case where the list must open on no
    // entry at all.
    AddRow(*Orders, {{"OrderNo", "1006"}}); // no employee
    Orders->First();
    struct TCase {
        int Row;
        const char* Shown; // what the opened list shows
        const char* Key;   // the record's EmpNo afterwards
    };
    // Every round expects another text than the one before, so an editor that kept the previous
    // cell's choice would fail.
    for (const TCase& C : {TCase{1, "Bob", "7"}, TCase{3, "", ""}, TCase{0, "Ann", "5"}}) {
        SCOPED_TRACE(C.Row);
        FocusCell(C.Row, 5); // Employee
        QTest::keyClick(View(), Qt::Key_F2);
        ASSERT_NE(Grid->InplaceEditor(), nullptr);
        auto* Combo = qobject_cast<QComboBox*>(Grid->InplaceEditor()->Widget());
        ASSERT_NE(Combo, nullptr);
        EXPECT_EQ(Combo->currentText().toStdString(), C.Shown);
        EXPECT_EQ(Orders->State(), dsBrowse) << "opening the editor changes nothing";
        // Row 0 needs another target, since a click on its own row would not leave the record.
        ClickRow(C.Row == 0 ? 1 : 0); // leaves the cell and the record
        QCoreApplication::processEvents();
        EXPECT_EQ(Grid->InplaceEditor(), nullptr);
        EXPECT_EQ(Orders->State(), dsBrowse);
        EXPECT_EQ(Orders->TextAt(C.Row + 1, Orders->FieldByName("EmpNo")), C.Key);
    }
    // A choice with the keyboard sets the key and puts the record into edit state.
    FocusCell(1, 5);
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    // Down steps from Bob to Cy and the key goes from 7 to 9 at once, without Return.
    QTest::keyClick(Grid->InplaceEditor()->Widget(), Qt::Key_Down);
    EXPECT_EQ(Orders->State(), dsEdit);
    EXPECT_EQ(Orders->FieldByName("EmpNo")->AsString(), "9");
    EXPECT_EQ(Grid->CellText(1, 5), "Cy");
}

TEST_F(DbGridTest, OpeningALineEditorLeavesTheRecordAloneUntilSomethingIsTyped) {
    FocusCell(1, 4); // ShipVIA
    QTest::keyClick(View(), Qt::Key_F2);
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(Orders->State(), dsBrowse);
    // End also puts the text cursor behind DHL, so the X typed next is added to the text and does
    // not replace it.
    QTest::keyClick(EditorLine(), Qt::Key_End);
    EXPECT_EQ(Orders->State(), dsBrowse) << "moving the text cursor changes nothing";
    Type("X");
    EXPECT_EQ(Orders->State(), dsEdit);
    PressReturn();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHLX");
}

TEST_F(DbGridTest, DrawingNeverMovesTheCursor) {
    for (int I = 0; I < 200; ++I) {
        AddRow(*Orders, {{"OrderNo", std::to_string(2000 + I)}});
    }
    Orders->SetRecNo(5);
    int Scrolls = 0;
    // Set after SetRecNo, so that positioning the cursor is not counted.
    Orders->SetAfterScroll([&](TDataSet*) { ++Scrolls; });
    ShowForm();
    // Grabbing the widget paints it at once, so the rows at the bottom and those from 50 on are
    // really drawn while record 5 stays current.
    View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->maximum());
    (void)Grid->Widget()->grab();
    View()->verticalScrollBar()->setValue(50);
    (void)Grid->Widget()->grab();
    EXPECT_EQ(Scrolls, 0);
    EXPECT_EQ(Orders->RecNo(), 5);
}

TEST_F(DbGridTest, AGridOpenedNearTheEndShowsWholeRowsFromTheTop) {
    for (int I = 0; I < 200; ++I) {
        AddRow(*Orders, {{"OrderNo", std::to_string(2000 + I)}});
    }
    // With 203 records these are one close to the end, the very last one, and one far enough up
    // that rows follow it.
    for (int Near : {200, 203, 150}) {
        SCOPED_TRACE(Near);
        Orders->SetRecNo(Near);
        // A fresh grid each round, because the case is the first showing of a grid whose dataset
        // already stands far down.
        delete Grid;
        Grid = Place<TDBGrid>(10, 10, 520, 300);
        Grid->SetDataSource(dsOrders);
        ShowForm();
        QCoreApplication::processEvents();
        // Row under the viewport's topmost pixel, or -1 when there is none. Its position is 0 only
        // when the row begins exactly at the edge.
        const int Top = View()->rowAt(0);
        ASSERT_GE(Top, 0);
        EXPECT_EQ(View()->rowViewportPosition(Top), 0) << "the top row is cut";
        // Record numbers count from 1, so record 203 is model row 202.
        const QRect Current = View()->visualRect(View()->model()->index(Near - 1, 0));
        EXPECT_TRUE(View()->viewport()->rect().contains(Current)) << "the current row is not whole";
    }
    // Scrolled to the end by its scroll bar, too.
    View()->verticalScrollBar()->setValue(0);
    View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->maximum());
    EXPECT_EQ(View()->rowViewportPosition(View()->rowAt(0)), 0);
    // With a whole row at the top, the height left over lies under the last row, and the bottom
    // pixel belongs to no row.
    EXPECT_EQ(View()->rowAt(View()->viewport()->height() - 1), -1) << "room below the last row";
}

TEST_F(DbGridTest, DisabledControlsFreezeTheGridAndEnableRefreshesItOnce) {
    // The spies listen before the controls are disabled, so a signal sent during the frozen
    // stretch would be counted.
    QSignalSpy Changed(View()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy Reset(View()->model(), &QAbstractItemModel::modelReset);
    Orders->DisableControls();
    Orders->Last();
    Orders->Edit();
    Orders->FieldByName("ShipVIA")->SetAsString("Emery");
    Orders->Post();
    // The cursor already stands on record 3, but the frozen grid still reports the row it last
    // showed.
    EXPECT_EQ(Grid->Row(), 0);
    EXPECT_EQ(Changed.count(), 0);
    EXPECT_EQ(Reset.count(), 0);
    Orders->EnableControls();
    EXPECT_EQ(Grid->Row(), 2);
    // The move, the edit and the post arrive as one change signal. A model reset would also do the
    // refresh, but in Qt it drops the view's current cell.
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(Reset.count(), 0);
    EXPECT_EQ(Grid->CellText(2, 4), "Emery");
}

TEST_F(DbGridTest, TitleFontIsTheTitleRowsOwn) {
    // A negative height is the character height in pixels, so -16 becomes a pixel size of 16.
    Grid->TitleFont().Height = -16;
    // The style is a set of bits, one per font style, so bold is the bit at position fsBold.
    Grid->TitleFont().Style = 1u << fsBold;
    // The two assignments went straight into the font object; the header takes them over with this
    // call.
    Grid->TitleFontChanged();
    const QFont F = View()->horizontalHeader()->font();
    EXPECT_EQ(F.pixelSize(), 16);
    EXPECT_TRUE(F.bold());
    EXPECT_FALSE(View()->font().bold());
}

TEST_F(DbGridTest, SwappingTheDataSetWhileACellIsTypedIntoClosesTheEditor) {
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    TkbmMemTable Other;
    // A field of the same name at another position: ShipVIA is column 4 in Orders and column 0
    // here, so nothing of the old cell's place may be kept.
    Other.FieldDefs().Add("ShipVIA", ftString, 7);
    Other.CreateTable();
    Other.Open();
    AddRow(Other, {{"ShipVIA", "DHL"}});
    dsOrders->SetDataSet(&Other);
    // Checked before any events run: the editor must be gone as soon as the dataset is swapped.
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
    // The local table is destroyed when the test ends, so the data source has to let go of it
    // first.
    dsOrders->SetDataSet(Orders);
}

TEST_F(DbGridTest, AGridDestroyedWhileACellIsTypedIntoLeavesNothingBehind) {
    FocusCell(0, 4);
    Type("Emery");
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    delete Grid;
    Grid = nullptr;
    // Runs whatever the closing editor left queued, so a late call into the deleted grid would
    // show up here.
    QCoreApplication::processEvents();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "UPS"); // nothing was written
    // The first typed key had put the record into edit state. Cancel ends that, and the move after
    // it shows that the dataset works without its grid.
    Orders->Cancel();
    Orders->Next();
    EXPECT_EQ(Orders->RecNo(), 2);
}

TEST_F(DbGridTest, RecordKeysWhileACellIsTypedIntoWriteTheCellFirst) {
    // Up on a new row with text typed into its cell keeps the row: the text goes in first.
    FocusCell(2, 0);
    QTest::keyClick(View(), Qt::Key_Down);
    ASSERT_EQ(Orders->State(), dsInsert);
    Type("1006");
    // Sent to the open editor, not to the view. Compared with an untouched new row, which Up
    // drops, the typed 1006 makes this one worth posting.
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

TEST_F(DbGridTest, ARefusedCellShowsARealMessageBoxAndTheEditorKeepsTheFocus) {
    SetDialogSeam(nullptr); // the real Qt dialogs for this test
    FocusCell(0, 0);
    Type("12-");
    std::string Shown;
    // The message box runs its own event loop inside PressReturn, which does not come back until
    // the box is closed. The timer must therefore be started beforehand, so that it fires within
    // that loop, reads the labels and presses Return.
    QTimer::singleShot(50, [&] {
        if (QWidget* Box = QApplication::activeModalWidget()) {
            for (QLabel* L : Box->findChildren<QLabel*>()) {
                Shown += L->text().toStdString();
            }
            QTest::keyClick(Box, Qt::Key_Return);
        }
    });
    PressReturn();
    // Put back before the first assertion that can end the test early.
    SetDialogSeam(&Dialogs);
    EXPECT_NE(Shown.find("12-"), std::string::npos) << Shown;
    // The form gets its activation back some time after the box has closed, and the focus checks
    // below depend on it.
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
    QTest::keyClick(EditorLine(), Qt::Key_End);
    Type("2");
    PressReturn();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHL2");
    EXPECT_EQ(Grid->CellText(1, 4), "DHL2");
    // The editor is already closed, so Escape reaches the grid and cancels the whole record: DHL2
    // goes back to DHL.
    QTest::keyClick(View(), Qt::Key_Escape);
    EXPECT_EQ(Orders->State(), dsBrowse);
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "DHL");
    EXPECT_EQ(Grid->CellText(1, 4), "DHL");
}

TEST_F(DbGridTest, ShowNullsIsOptInAndPaintsNullLighterThanText) {
    AddRow(*Orders, {{"OrderNo", "1006"}, {"CustNo", "1221"}}); // no date, employee, carrier
    ShowForm();
    QAbstractItemModel* M = View()->model();
    const auto Shown = [&](int Row, int Col) { return M->data(M->index(Row, Col)).toString(); };
    // Off, as the demonstration's grids have it: a NULL shows as nothing.
    EXPECT_FALSE(Grid->ShowNulls());
    EXPECT_EQ(Shown(3, 4), "");
    // Measured while the cell is still empty, as the base for the comparison further down. A
    // smaller number means a darker pixel.
    const int Blank = DarkestPixelIn(View(), 3, 4);
    Grid->SetShowNulls(true);
    // The date, the number, the text and the lookup whose key is NULL; values as they were.
    for (int Col : {2, 3, 4, 5}) {
        EXPECT_EQ(Shown(3, Col), "NULL") << Col;
        // The mark exists only in what is displayed. The edit role and CellText stay empty, so
        // code that reads a cell never gets the word NULL as its value.
        EXPECT_EQ(M->data(M->index(3, Col), Qt::EditRole).toString(), "") << Col;
        EXPECT_EQ(Grid->CellText(3, Col), "") << Col;
    }
    EXPECT_EQ(Shown(0, 4), "UPS");
    EXPECT_EQ(Shown(3, 0), "1006");
    EXPECT_TRUE(M->data(M->index(3, 4), Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(M->data(M->index(3, 4), Qt::ForegroundRole).value<QBrush>().color(),
              View()->palette().color(QPalette::PlaceholderText));
    // An ordinary cell names no colour of its own and is painted in the view's.
    EXPECT_FALSE(M->data(M->index(0, 4), Qt::ForegroundRole).isValid());
    // Painted: the mark is drawn where nothing was, and lighter than the ordinary text.
    const int Mark = DarkestPixelIn(View(), 3, 4);
    const int Text = DarkestPixelIn(View(), 0, 4);
    // The mark has to lie clearly between the two others: more than 40 darker than the empty cell
    // and more than 20 lighter than normal text.
    EXPECT_LT(Mark, Blank - 40) << "the mark is painted";
    EXPECT_GT(Mark, Text + 20) << "in the placeholder colour, lighter than text";
    // A value typed into the NULL cell starts from nothing, not from the mark.
    Orders->ReadOnlyNow = false;
    FocusCell(3, 4);
    Type("FedEx");
    ASSERT_NE(EditorLine(), nullptr);
    EXPECT_EQ(EditorLine()->text(), "FedEx");
    PressReturn();
    EXPECT_EQ(Orders->FieldByName("ShipVIA")->AsString(), "FedEx");
    EXPECT_EQ(Shown(3, 4), "FedEx");
    Grid->SetShowNulls(false);
    // The lookup cell's key is still NULL, so with the option off it shows nothing again.
    EXPECT_EQ(Shown(3, 5), "");
}
