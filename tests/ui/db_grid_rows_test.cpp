// TDBGrid's current row and column following the cursor both ways, and drawing and scrolling
// that leave the cursor alone.
#include "db_grid_fixture.h"

// Checks the link between the dataset's cursor and the grid's current cell from both ends: moves
// made on the dataset are read from the view, and keys or clicks in the view are read from RecNo.
// The two agree when the row equals RecNo - 1. Scrolling and painting are kept apart from this
// link, and DisableControls suspends it until EnableControls brings the grid up to date.
TEST_F(DbGridTest, TheCurrentRowFollowsTheCursorBothWays) {
    EXPECT_EQ(Grid->Row(), 0);
    Orders->Last();
    EXPECT_EQ(Grid->Row(), 2);
    EXPECT_EQ(View()->currentIndex().row(), 2);
    Orders->First();
    EXPECT_EQ(View()->currentIndex().row(), 0);

    FocusCell(0, 0);
    QTest::keyClick(View(), Qt::Key_Down);
    EXPECT_EQ(Orders->RecNo(), 2);
    ClickRow(2);
    EXPECT_EQ(Orders->RecNo(), 3);
    QTest::keyClick(View(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(Orders->RecNo(), 1);
    EXPECT_EQ(Grid->Row(), 0);
}

TEST_F(DbGridTest, SelectedIndexIsTheColumnOfTheCurrentCell) {
    // The stored order differs from the field order, so the index can only be a column's: OrderNo
    // is the first field but column 1 here.
    Grid->AddColumn("ShipVIA");
    Grid->AddColumn("OrderNo");
    Grid->AddColumn("EmpNo");
    FocusCell(0, 0);
    EXPECT_EQ(Grid->SelectedIndex(), 0);
    QTest::keyClick(View(), Qt::Key_Right);
    EXPECT_EQ(Grid->SelectedIndex(), 1);
    EXPECT_EQ(Grid->Columns(Grid->SelectedIndex()).FieldName(), "OrderNo");
    Grid->SetSelectedIndex(2);
    EXPECT_EQ(View()->currentIndex().column(), 2);
    EXPECT_EQ(Grid->SelectedField(), Orders->FieldByName("EmpNo"));
    // Moving to another record keeps the column.
    Orders->Next();
    EXPECT_EQ(View()->currentIndex().column(), 2);
    EXPECT_EQ(Grid->SelectedIndex(), 2);
}

TEST_F(DbGridTest, DrawingNeverMovesTheCursor) {
    for (int I = 0; I < 200; ++I) {
        AddRow(*Orders, {{"OrderNo", std::to_string(2000 + I)}});
    }
    Orders->SetRecNo(5);
    int Scrolls = 0;
    // Set after SetRecNo, so that the move to record 5 is not counted and any later count comes
    // from drawing or scrolling.
    Orders->SetAfterScroll([&](TDataSet*) { ++Scrolls; });
    ShowForm();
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
    // With the three original orders there are 203 records, so these are a record near the end,
    // the last one and one well above it.
    for (int Near : {200, 203, 150}) {
        SCOPED_TRACE(Near);
        Orders->SetRecNo(Near);
        delete Grid;
        // A new grid meets a cursor that is already in place, so its first layout has to find the
        // scroll position by itself.
        Grid = Place<TDBGrid>(10, 10, 520, 300);
        Grid->SetDataSource(dsOrders);
        ShowForm();
        QCoreApplication::processEvents();
        const int Top = View()->rowAt(0);
        ASSERT_GE(Top, 0);
        EXPECT_EQ(View()->rowViewportPosition(Top), 0) << "the top row is cut";
        const QRect Current = View()->visualRect(View()->model()->index(Near - 1, 0));
        EXPECT_TRUE(View()->viewport()->rect().contains(Current)) << "the current row is not whole";
    }
    // Scrolled to the end by its scroll bar, too.
    View()->verticalScrollBar()->setValue(0);
    View()->verticalScrollBar()->setValue(View()->verticalScrollBar()->maximum());
    EXPECT_EQ(View()->rowViewportPosition(View()->rowAt(0)), 0);
    // rowAt gives -1 where there is no row. At the very end a strip stays blank at the bottom so
    // that the top row can be whole.
    EXPECT_EQ(View()->rowAt(View()->viewport()->height() - 1), -1) << "room below the last row";
}

TEST_F(DbGridTest, DisabledControlsFreezeTheGridAndEnableRefreshesItOnce) {
    QSignalSpy Changed(View()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy Reset(View()->model(), &QAbstractItemModel::modelReset);
    Orders->DisableControls();
    Orders->Last();
    Orders->Edit();
    Orders->FieldByName("ShipVIA")->SetAsString("Emery");
    Orders->Post();
    EXPECT_EQ(Grid->Row(), 0);
    EXPECT_EQ(Changed.count(), 0);
    EXPECT_EQ(Reset.count(), 0);
    Orders->EnableControls();
    EXPECT_EQ(Grid->Row(), 2);
    // The move, the edit and the post arrive as one dataChanged. The rows and columns are the same
    // as before, so no reset is needed, which would also clear the view's current cell.
    EXPECT_EQ(Changed.count(), 1);
    EXPECT_EQ(Reset.count(), 0);
    EXPECT_EQ(Grid->CellText(2, 4), "Emery");
}
