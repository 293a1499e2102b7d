// TDBGrid's columns (stored or one per field, rebuilt when the data source shows another
// dataset or the dataset closes) and what their titles and cells show.
#include "db_grid_fixture.h"

TEST_F(DbGridTest, WithoutStoredColumnsShowsOneColumnPerVisibleFieldInFieldOrder) {
    EXPECT_FALSE(Grid->HasStoredColumns());
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"OrderNo", "CustNo", "SaleDate", "EmpNo",
                                                      "ShipVIA", "Employee"}));
    EXPECT_EQ(Grid->Columns(0).Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(Grid->RowCount(), 3);
    EXPECT_EQ(Grid->CellText(1, 0), "1004");
    EXPECT_EQ(Grid->CellText(0, 2), "2024-04-12");
    EXPECT_EQ(Grid->CellText(2, 5), "Cy"); // a lookup column shows the looked-up value
    EXPECT_EQ(View()->model()->data(View()->model()->index(2, 4)).toString(), "Walk");
}

TEST_F(DbGridTest, TitlesAreDisplayLabelsAndHiddenFieldsHaveNoColumn) {
    Orders->FieldByName("SaleDate")->SetDisplayLabel("Sold on");
    Orders->FieldByName("EmpNo")->SetVisible(false);
    dsOrders->SetDataSet(nullptr);
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(FieldNames(),
              (std::vector<std::string>{"OrderNo", "CustNo", "SaleDate", "ShipVIA", "Employee"}));
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"OrderNo", "CustNo", "Sold on", "ShipVIA", "Employee"}));
}

TEST_F(DbGridTest, StoredColumnsBindByNameAndShowBlanksForAMissingField) {
    Grid->AddColumn("ShipVIA");
    Grid->AddColumn("Nowhere");
    Grid->AddColumn("OrderNo");
    EXPECT_TRUE(Grid->HasStoredColumns());
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"ShipVIA", "Nowhere", "OrderNo"}));
    EXPECT_EQ(Grid->Columns(0).Field(), Orders->FieldByName("ShipVIA"));
    EXPECT_EQ(Grid->Columns(1).Field(), nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"ShipVIA", "Nowhere", "OrderNo"}));
    EXPECT_EQ(Grid->CellText(0, 0), "UPS");
    EXPECT_EQ(Grid->CellText(0, 1), "");
    EXPECT_EQ(Grid->CellText(0, 2), "1003");
    Grid->Columns(1).SetVisible(false);
    Grid->ColumnsChanged();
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

    dsOrders->SetDataSet(&Other);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Alpha", "Beta"}));
    EXPECT_EQ(Grid->RowCount(), 1);
    EXPECT_EQ(Grid->CellText(0, 1), "1");

    // Stored columns stay as stored and bind to the new dataset's fields of their names.
    Grid->AddColumn("Beta");
    Grid->AddColumn("OrderNo");
    EXPECT_EQ(Grid->Columns(0).Field(), Other.FieldByName("Beta"));
    EXPECT_EQ(Grid->Columns(1).Field(), nullptr);
    dsOrders->SetDataSet(Orders);
    EXPECT_EQ(FieldNames(), (std::vector<std::string>{"Beta", "OrderNo"}));
    EXPECT_EQ(Grid->Columns(0).Field(), nullptr);
    EXPECT_EQ(Grid->Columns(1).Field(), Orders->FieldByName("OrderNo"));
    EXPECT_EQ(Grid->RowCount(), 3);

    Other.Close();
    Grid->ClearColumns();
    EXPECT_EQ(Grid->ColumnCount(), 6);
}

TEST_F(DbGridTest, ClosingTheDataSetEmptiesTheGridAndOpeningFillsIt) {
    Orders->Close();
    EXPECT_EQ(Grid->RowCount(), 0);
    EXPECT_EQ(Grid->ColumnCount(), 0);
    Orders->Open();
    AddRow(*Orders, {{"OrderNo", "1"}});
    EXPECT_EQ(Grid->ColumnCount(), 6);
    EXPECT_EQ(Grid->RowCount(), 1);
}

TEST_F(DbGridTest, TitleFontIsTheTitleRowsOwn) {
    Grid->TitleFont().Height = -16;
    Grid->TitleFont().Style = 1u << fsBold;
    Grid->TitleFontChanged();
    const QFont F = View()->horizontalHeader()->font();
    EXPECT_EQ(F.pixelSize(), 16);
    EXPECT_TRUE(F.bold());
    EXPECT_FALSE(View()->font().bold());
}

TEST_F(DbGridTest, ShowNullsIsOptInAndPaintsNullLighterThanText) {
    AddRow(*Orders, {{"OrderNo", "1006"}, {"CustNo", "1221"}}); // no date, employee, carrier
    ShowForm();
    QAbstractItemModel* M = View()->model();
    const auto Shown = [&](int Row, int Col) { return M->data(M->index(Row, Col)).toString(); };
    // Off, as the demonstration's grids have it: a NULL shows as nothing.
    EXPECT_FALSE(Grid->ShowNulls());
    EXPECT_EQ(Shown(3, 4), "");
    const int Blank = DarkestPixelIn(View(), 3, 4);
    Grid->SetShowNulls(true);
    // The date, the number, the text and the lookup whose key is NULL; values as they were.
    for (int Col : {2, 3, 4, 5}) {
        EXPECT_EQ(Shown(3, Col), "NULL") << Col;
        EXPECT_EQ(M->data(M->index(3, Col), Qt::EditRole).toString(), "") << Col;
        EXPECT_EQ(Grid->CellText(3, Col), "") << Col;
    }
    EXPECT_EQ(Shown(0, 4), "UPS");
    EXPECT_EQ(Shown(3, 0), "1006");
    EXPECT_TRUE(M->data(M->index(3, 4), Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(M->data(M->index(3, 4), Qt::ForegroundRole).value<QBrush>().color(),
              View()->palette().color(QPalette::PlaceholderText));
    EXPECT_FALSE(M->data(M->index(0, 4), Qt::ForegroundRole).isValid());
    // Painted: the mark is drawn where nothing was, and lighter than the ordinary text.
    const int Mark = DarkestPixelIn(View(), 3, 4);
    const int Text = DarkestPixelIn(View(), 0, 4);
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
    EXPECT_EQ(Shown(3, 5), "");
}
