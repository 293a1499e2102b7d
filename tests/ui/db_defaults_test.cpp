// What the data-aware controls take from the platform's defaults: edits, lookup boxes and grid
// cells in the window colour on a grey form, a drop-down list of a few rows with a scroll bar,
// and keys that the bound field cannot hold refused as they are typed.
#include "db_controls.h"
#include "db_grid.h"
#include "db_test_fixture.h"
#include "qt_bridge.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

class DbDefaultsTest : public DbFormTest {
  protected:
    // The colour painted at a point of a widget.
    static QColor PaintedAt(QWidget* W, QPoint At) { return W->grab().toImage().pixelColor(At); }
};

TEST_F(DbDefaultsTest, EditsListsAndGridCellsPaintInTheWindowColourOnAGreyForm) {
    auto* Edit = Place<TDBEdit>(10, 10, 120, 21);
    Edit->SetDataSource(dsOrders);
    Edit->SetDataField("OrderNo");
    auto* Lookup = Place<TDBLookupComboBox>(10, 40, 200, 21);
    Lookup->SetDataSource(dsOrders);
    Lookup->SetDataField("Employee");
    auto* Grid = Place<TDBGrid>(10, 70, 400, 200);
    Grid->SetDataSource(dsOrders);
    auto* Plain = new QComboBox(Form->Widget()); // a box that paints as a button
    Plain->setGeometry(220, 40, 200, 21);
    Plain->addItem("Ann");
    ShowForm();
    const QColor Window = ColorToQColor(clWindow);
    const QColor Face = ColorToQColor(clBtnFace);
    ASSERT_NE(Window, Face) << "the theme gives no contrast to look for";
    EXPECT_EQ(ColorToQColor(Form->Color()), Face);
    // Inside each, clear of its text and frame.
    EXPECT_EQ(PaintedAt(Edit->Widget(), {Edit->Width() - 8, Edit->Height() / 2}), Window);
    // The style shades a box; the lookup box's field is the window colour shaded, lighter than
    // the button face that a plain box shows.
    const QPoint Middle(Lookup->Width() / 2, Lookup->Height() / 2);
    EXPECT_EQ(Lookup->Widget()->palette().color(QPalette::Button), Window);
    EXPECT_GT(PaintedAt(Lookup->Widget(), Middle).lightness(),
              PaintedAt(Plain, Middle).lightness());
    auto* View = qobject_cast<QTableView*>(Grid->Widget());
    const QRect Cell = View->visualRect(View->model()->index(1, 1));
    EXPECT_EQ(PaintedAt(View->viewport(), Cell.topLeft() + QPoint(3, Cell.height() / 2)), Window);
}

TEST_F(DbDefaultsTest, ADropDownListShowsAFewRowsWithAScrollBar) {
    for (int I = 0; I < 30; ++I) {
        AddRow(*Customers,
               {{"CustNo", std::to_string(2000 + I)}, {"Company", "Firm " + std::to_string(I)}});
    }
    auto* Lookup = Place<TDBLookupComboBox>(10, 10, 200, 21);
    Lookup->SetDataSource(dsOrders);
    Lookup->SetDataField("CustNo");
    Lookup->SetListSource(dsCustomers);
    Lookup->SetKeyField("CustNo");
    Lookup->SetListField("Company");
    auto* Grid = Place<TDBGrid>(10, 40, 500, 200);
    Grid->SetDataSource(dsCustomers);
    Orders->FieldByName("Employee")->SetLookupDataSet(Customers); // a long list in the grid too
    Orders->FieldByName("Employee")->SetLookupKeyFields("CustNo");
    Orders->FieldByName("Employee")->SetLookupResultField("Company");
    Orders->FieldByName("Employee")->SetKeyFields("CustNo");
    Grid->SetDataSource(dsOrders);
    ShowForm();

    auto Opened = [](QComboBox* Combo) {
        Combo->setFocus();
        QTest::keyClick(Combo, Qt::Key_Down, Qt::AltModifier); // opens the list
        QAbstractItemView* List = Combo->view();
        EXPECT_TRUE(QTest::qWaitFor([&] { return List->isVisible(); }));
        const int Row = List->sizeHintForRow(0);
        const int Shown = List->viewport()->height() / std::max(Row, 1);
        const bool Scrolls = List->verticalScrollBar()->isVisible();
        QTest::keyClick(List, Qt::Key_Escape);
        return std::pair{Shown, Scrolls};
    };
    const auto [BoxRows, BoxScrolls] = Opened(qobject_cast<QComboBox*>(Lookup->Widget()));
    EXPECT_EQ(BoxRows, 7);
    EXPECT_TRUE(BoxScrolls);

    Grid->SetFocus();
    Grid->SetSelectedIndex(5); // Employee, now a list of the customers
    QTest::keyClick(Grid->Widget(), Qt::Key_F2);
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    auto* Cell = qobject_cast<QComboBox*>(Grid->InplaceEditor()->Widget());
    ASSERT_NE(Cell, nullptr);
    const auto [CellRows, CellScrolls] = Opened(Cell);
    EXPECT_EQ(CellRows, 7);
    EXPECT_TRUE(CellScrolls);
}

TEST_F(DbDefaultsTest, KeysTheFieldCannotHoldAreRefusedAsTheyAreTyped) {
    TkbmMemTable Values;
    Values.FieldDefs().Add("Whole", ftInteger);
    Values.FieldDefs().Add("Fraction", ftFloat);
    Values.FieldDefs().Add("Text", ftString, 20);
    Values.FieldDefs().Add("Day", ftDateTime);
    Values.CreateTable();
    Values.Open();
    AddRow(Values, {});
    TDataSource Source(nullptr);
    Source.SetDataSet(&Values);
    auto* Edit = Place<TDBEdit>(10, 10, 200, 21);
    Edit->SetDataSource(&Source);
    ShowForm();
    struct TCase {
        const char* Field;
        const char* Typed;
        const char* Shown;
    };
    const TCase Cases[] = {
        {"Whole", "1x2.5-", "125-"},       // no letters, no point
        {"Whole", "abc", ""},              // nothing typed: the record stays as it was
        {"Fraction", "-1.5e3k", "-1.5e3"}, // point and exponent are part of a number
        {"Text", "ab1.x", "ab1.x"},
        {"Day", "2024-01-02 10:30", "2024-01-02 10:30"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + " " + C.Typed);
        Edit->SetDataField(C.Field);
        Edit->SetFocus();
        QTest::keyClicks(Edit->Widget(), C.Typed);
        EXPECT_EQ(Edit->Text(), C.Shown);
        EXPECT_EQ(Values.State(), *C.Shown ? dsEdit : dsBrowse);
        Values.Cancel();
    }

    // A grid cell refuses the same keys; a refused first key opens no editor.
    auto* Grid = Place<TDBGrid>(10, 40, 500, 100);
    Grid->SetDataSource(&Source);
    Grid->SetFocus();
    Grid->SetSelectedIndex(0); // Whole
    QTest::keyClicks(Grid->Widget(), "x");
    EXPECT_EQ(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(Values.State(), dsBrowse);
    for (char C : std::string("4y2")) { // each key to what has the focus then: the editor
        QTest::keyClick(QApplication::focusWidget(), C);
    }
    ASSERT_NE(Grid->InplaceEditor(), nullptr);
    EXPECT_EQ(qobject_cast<QLineEdit*>(Grid->InplaceEditor()->Widget())->text(), "42");
    Edit->SetDataSource(nullptr);
    Grid->SetDataSource(nullptr);
}
