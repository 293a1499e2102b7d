// The browser over the demonstration's sample data on the engine under test (an SQLite file, or
// the PostgreSQL server of scripts/with-postgres): the tables offered, the lookups of the orders'
// foreign keys, a typed search counted as the engine counts it, an edit written back and one
// that the engine refuses.
#include "browser_window.h"

#include "status_text.h"
#include "test_database.h"

#include "db_controls.h"
#include "db_grid.h"
#include "sievora.h"
#include "std_controls.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

using TStrings = std::vector<std::string>;

// Checks the browser window against the engine itself: what the form, grid and status line show is
// compared with queries sent straight to the database's location. The fixture makes the sample
// database before the window opens on it, and closes the window before the database goes. The test
// is one continuous session, so each step starts from the table, search and record that the step
// before it left.
class SampleDatabase : public TBrowserWindowTest {
  protected:
    void SetUp() override {
        Db = std::make_unique<TTestDatabase>("BROWSE");
        ShowBrowser("BROWSE", "customer.db");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        Db.reset();
    }
    // The first value of the query's column as text; at(0) throws when no row came back, so a
    // query that finds nothing fails the test instead of giving an empty string.
    std::string Sql(const std::string& Query) const {
        return SqlColumnAt(Db->Location(), Query).at(0);
    }
    // Where is pasted in as it stands, so a caller that wants every order passes a condition such
    // as "1 = 1".
    long long Orders(const std::string& Where) const {
        return std::stoll(Sql("SELECT count(*) FROM \"orders.db\" WHERE " + Where));
    }
    std::unique_ptr<TTestDatabase> Db;
};

TEST_F(SampleDatabase, OrdersAreSearchedAndEditedOnTheEngineUnderTest) {
    SCOPED_TRACE(TestEngineName());
    TStrings Offered;
    for (int I = 0; I < Form->TableChooser()->count(); ++I) {
        Offered.push_back(Form->TableChooser()->itemText(I).toStdString());
    }
    EXPECT_EQ(Offered, (TStrings{"customer.db", "employee.db", "orders.db"}));
    // The window opened on customer.db, entry 0 of the sorted list; two entries down is orders.db.
    ChooseTable(2);
    ASSERT_EQ(Form->TableName(), "orders.db");
    const long long All = Orders("1 = 1");
    EXPECT_EQ(Status(), StatusText(qsInactive, All, All));
    auto* Customer = dynamic_cast<TDBLookupComboBox*>(Form->Record().ControlOf("CustNo"));
    auto* Employee = dynamic_cast<TDBLookupComboBox*>(Form->Record().ControlOf("EmpNo"));
    ASSERT_TRUE(Customer && Employee) << "the foreign keys get lookup combo boxes";
    // The form is expected to open on the lowest order number, so the company and the employee's
    // name joined for that order are what the two lookups must show in place of the bare keys.
    const std::string First = Sql("SELECT min(OrderNo) FROM \"orders.db\"");
    EXPECT_EQ(Customer->Text(), Sql("SELECT c.Company FROM \"orders.db\" o JOIN \"customer.db\" c "
                                    "ON c.CustNo = o.CustNo WHERE o.OrderNo = " +
                                    First));
    EXPECT_EQ(Employee->Text(), Sql("SELECT e.LastName FROM \"orders.db\" o JOIN \"employee.db\" e "
                                    "ON e.EmpNo = o.EmpNo WHERE o.OrderNo = " +
                                    First));

    Press(Qt::Key_F7);
    TypeInto("AmountPaid", ">1000");
    TypeInto("ShipVIA", "UPS;DHL");
    // The typed criteria written by hand as SQL: ">1000" is a comparison and "UPS;DHL" a list of
    // values. The count must be right while the criteria are being typed and again once F8 applies
    // them.
    const std::string Where = "AmountPaid > 1000 AND ShipVIA IN ('UPS', 'DHL')";
    EXPECT_EQ(Status(), StatusText(qsCriteria, Orders(Where), All));
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), StatusText(qsFiltered, Orders(Where), All));
    // Sorted by a click on a title: the values in the engine's byte order, the search kept.
    auto* View = qobject_cast<QTableView*>(Form->Grid()->Widget());
    QHeaderView* Titles = View->horizontalHeader();
    int Col = 0;
    // Stops at the title or past the last column; the assertion after the loop tells the two
    // apart.
    while (Col < View->model()->columnCount() &&
           View->model()->headerData(Col, Qt::Horizontal).toString() != "ShipToCity") {
        ++Col;
    }
    ASSERT_LT(Col, View->model()->columnCount());
    QTest::mouseClick(Titles->viewport(), Qt::LeftButton, {},
                      QPoint(Titles->sectionViewportPosition(Col) + 10, Titles->height() / 2));
    // SQLite compares text by bytes and puts nulls first. PostgreSQL follows the database's
    // collation and puts nulls last, so it needs both clauses to give the same order. The coalesce
    // matches the grid's empty text for a null.
    const bool Server = std::string(TestEngineName()) != "SQLite";
    const TStrings Expected = SqlColumnAt(
        Db->Location(), "SELECT coalesce(ShipToCity, '') FROM \"orders.db\" WHERE " + Where +
                            " ORDER BY ShipToCity" + (Server ? " COLLATE \"C\" NULLS FIRST" : ""));
    TStrings Shown;
    for (int R = 0; R < Form->Grid()->RowCount(); ++R) {
        Shown.push_back(Form->Grid()->CellText(R, Col));
    }
    EXPECT_EQ(Shown, Expected);
    for (int Click = 0; Click < 2; ++Click) { // descending, then the table's own order again
        QTest::mouseClick(Titles->viewport(), Qt::LeftButton, {},
                          QPoint(Titles->sectionViewportPosition(Col) + 10, Titles->height() / 2));
    }
    Press(Qt::Key_F9);
    EXPECT_EQ(Status(), StatusText(qsInactive, All, All));

    // The edit must land on the first order, since the query below reads that row back from the
    // database and not from the form.
    Press(Qt::Key_Home, Qt::AltModifier);
    TypeInto("ShipToCity", "Nowhere");
    Press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Sql("SELECT ShipToCity FROM \"orders.db\" WHERE OrderNo = " + First), "Nowhere");
    EXPECT_TRUE(Dialogs.Messages.empty());

    // Another order's number: the engine refuses the duplicate key; the form keeps it.
    const std::string Second =
        Sql("SELECT min(OrderNo) FROM \"orders.db\" WHERE OrderNo > " + First);
    // Second is the next number in use above First, so posting it on the first order is sure to
    // collide with an existing key.
    TypeInto("OrderNo", Second);
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(EditText("OrderNo"), Second);
    EXPECT_EQ(Form->Current().Table->State(), dsEdit);
    // Cancelling brings the old number back, and the count shows that the refused post left
    // exactly one order under it.
    Press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(EditText("OrderNo"), First);
    EXPECT_EQ(Orders("OrderNo = " + First), 1);
}

} // namespace
