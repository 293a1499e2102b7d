// Demos 2 and 3 end to end: criteria typed into the grid's one row, operators for the selected
// column through Ctrl+Alt (In and Between through the input box), Execute checked against the
// matching rows of the database, Demo 2's list box lines, Clear, and Demo 3's read-only result.
#include "demo_fixture.h"

#include "data_source.h"
#include "db_grid.h"
#include "db_query.h"
#include "db_table.h"
#include "field.h"
#include "sievora.h"
#include "std_controls.h"

#include <QApplication>
#include <QTest>

namespace {

using TStrings = std::vector<std::string>;

// Put between a SELECT list and an optional WHERE that starts with a space. The inner join leaves
// out orders without a matching employee, so Demo 3's rows are counted over this join and not
// against TotalOrders.
const char* const JoinSql = "FROM \"orders.db\" Orders INNER JOIN \"employee.db\" Employee "
                            "ON (Orders.EmpNo = Employee.EmpNo)";

// The tests take the forms through one cycle: Get Criteria swaps the orders for a single row to
// type into, Execute turns that row into a filter on the real data, and Clear removes the filter.
// The state goes from qsCriteria to qsFiltered to qsInactive, or straight to qsInactive when
// nothing was entered. Expected counts come from SQL written out by hand, so the filter is not
// checked against itself.
class GridDemos : public TDemoFixture {
  protected:
    // Selects the column of FieldName while the grid itself keeps the focus.
    void SelectColumn(TDBGrid* Grid, const std::string& FieldName) {
        Focus(Grid);
        Grid->SetSelectedIndex(ColumnOf(Grid, FieldName));
        // Operators go to the selected column, so a wrong selection has to show up here and not
        // later as a wrong count.
        ASSERT_EQ(Grid->SelectedField()->FieldName(), FieldName);
    }
};

TEST_F(GridDemos, Demo2GridShowsItsEightColumnsAndAnEmptyListBox) {
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        EXPECT_EQ(F->Widget()->windowTitle().toStdString(), "TSievora Demo with a DBGrid");
        TStrings Titles;
        for (int I = 0; I < F->DBGrid1->ColumnCount(); ++I) {
            Titles.push_back(F->DBGrid1->Columns(I).Title());
        }
        // Comparing the whole list checks the number and order of the columns as well as their
        // titles.
        EXPECT_EQ(Titles, (TStrings{"OrderNo", "CustNo", "SaleDate", "Employee", "ShipDate",
                                    "EmpNo", "PaymentMethod", "ShipVIA"}));
        EXPECT_EQ(F->ListBox1->Count(), 0);
        EXPECT_EQ(F->Memo1->Lines(), TStrings{"Memo1"});
        EXPECT_EQ(F->DBGrid1->CellText(0, 0),
                  SqlColumn("SELECT OrderNo FROM \"orders.db\" ORDER BY OrderNo LIMIT 1")[0]);
    });
}

TEST_F(GridDemos, Demo2CriteriaInTheGridFilterTheOrdersAndFillTheListBox) {
    // The In list 'UPS','DHL' is spelled out here as two equalities joined by OR.
    const int Expected = SqlCount("SELECT count(*) FROM \"orders.db\" WHERE PaymentMethod = 'Visa' "
                                  "AND (ShipVIA = 'UPS' OR ShipVIA = 'DHL')");
    // With no matching orders, a filter that hides everything would pass the count check below.
    ASSERT_GT(Expected, 0);
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        ClickOn(F->GetButt);
        ASSERT_EQ(F->svr->State(), qsCriteria);
        EXPECT_EQ(Module->dsOrder->DataSet()->RecordCount(), 1); // the one criteria row
        // In on ShipVIA, chosen while the grid has the focus on that column.
        SelectColumn(F->DBGrid1, "ShipVIA");
        // The answer has to be waiting before the operator is chosen, because choosing In opens
        // the input box.
        Dialogs->QueueInputOk("'UPS','DHL'");
        ChooseOperator("In");
        ASSERT_EQ(Dialogs->Inputs.size(), 1u);
        EXPECT_EQ(Dialogs->Inputs[0].Caption, "In : Enter List Seperated by Comma");
        EXPECT_EQ(Dialogs->Inputs[0].Prompt, "Strings in Quotes");
        // No operator is chosen for this column, so it is compared with "=", as its list box line
        // shows.
        TypeIntoCell(F->DBGrid1, "PaymentMethod", "Visa");

        ClickOn(F->SetButt);
        ASSERT_EQ(F->svr->State(), qsFiltered);
        // The data source showed the criteria row until now; Execute must hand it back to the real
        // table.
        EXPECT_EQ(Module->dsOrder->DataSet(), Module->OrderTable);
        EXPECT_EQ(Module->OrderTable->RecordCount(), Expected) << Module->OrderTable->Filter();
        // Lines in the table's field order: PaymentMethod (7) before ShipVIA (10).
        EXPECT_EQ(F->ListBox1->Items(),
                  (TStrings{"PaymentMethod<|> = <|>Visa", "ShipVIA<|> I<|>'UPS','DHL'"}));

        ClickOn(F->ClearButt);
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(Module->OrderTable->RecordCount(), TotalOrders);
        EXPECT_EQ(F->ListBox1->Items().size(), 2u) << "Clear leaves the list box alone";
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
    });
}

TEST_F(GridDemos, Demo2EmployeeCellOpenedAndLeftWithoutAChoiceWritesNothing) {
    // OFFSET 1 skips the lowest order number, which gives the order that Next moves to below.
    const std::string Second = "SELECT EmpNo FROM \"orders.db\" ORDER BY OrderNo LIMIT 1 OFFSET 1";
    const TStrings Before = SqlColumn(Second);
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        auto OpenEmployeeCellAndLeave = [&] {
            SelectColumn(F->DBGrid1, "Employee");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
            // If no editor opened, leaving the cell would prove nothing.
            ASSERT_NE(F->DBGrid1->InplaceEditor(), nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); // on to the next cell
            // Lets events still queued by leaving the cell run before anything is checked.
            QApplication::processEvents();
        };
        // Browsing: the second order, then on to the first; its employee stays in the database.
        Focus(F->DBGrid1);
        Module->OrderTable->Next();
        OpenEmployeeCellAndLeave();
        // Leaving the record gives a pending change its chance to be written, so the database is
        // read only after this.
        Module->OrderTable->First();
        EXPECT_EQ(Module->OrderTable->State(), dsBrowse);
        EXPECT_EQ(SqlColumn(Second), Before);
        // Criteria mode: no criterion comes of it, so Execute finds nothing to apply.
        ClickOn(F->GetButt);
        OpenEmployeeCellAndLeave();
        ClickOn(F->SetButt);
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(F->ListBox1->Count(), 0);
    });
}

TEST_F(GridDemos, Demo2ExecuteWithoutCriteriaEndsCriteriaModeAndEmptiesTheListBox) {
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        ClickOn(F->GetButt);
        // The value comes from an existing order, and any order will do, as only the number of
        // list box lines is checked.
        TypeIntoCell(F->DBGrid1, "CustNo",
                     SqlColumn("SELECT CustNo FROM \"orders.db\" LIMIT 1")[0]);
        ClickOn(F->SetButt);
        // The list must hold a line first, or finding it empty at the end would show nothing.
        ASSERT_EQ(F->ListBox1->Count(), 1);
        ClickOn(F->GetButt); // clears the filter, a fresh empty row
        ClickOn(F->SetButt);
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(F->ListBox1->Count(), 0);
        EXPECT_EQ(Module->OrderTable->RecordCount(), TotalOrders);
    });
}

TEST_F(GridDemos, Demo2ExecuteOutsideCriteriaModeReloadsTheListBoxFromTheCriteriaList) {
    const int Visa = SqlCount("SELECT count(*) FROM \"orders.db\" WHERE PaymentMethod = 'Visa'");
    ASSERT_GT(Visa, 0);
    RunDemo<TForm3>(Launcher->Button2, [&](TForm3* F) {
        ClickOn(F->SetButt); // before Get Criteria: nothing to apply, nothing to list
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(F->ListBox1->Count(), 0);

        ClickOn(F->GetButt);
        TypeIntoCell(F->DBGrid1, "PaymentMethod", "Visa");
        ClickOn(F->SetButt);
        ASSERT_EQ(F->svr->State(), qsFiltered);
        const TStrings Lines{"PaymentMethod<|> = <|>Visa"};
        EXPECT_EQ(F->ListBox1->Items(), Lines);

        // A second Execute leaves the filter in force and lists its criteria again.
        ClickOn(F->SetButt);
        // Get Criteria was not pressed in between, so there is no criteria row to read and the
        // filter has to survive.
        EXPECT_EQ(F->svr->State(), qsFiltered);
        EXPECT_EQ(Module->OrderTable->RecordCount(), Visa);
        EXPECT_EQ(F->ListBox1->Items(), Lines);

        ClickOn(F->ClearButt);
        EXPECT_EQ(F->ListBox1->Items(), Lines) << "Clear leaves the list box alone";
        // With no filter in force the criteria list is empty, and Execute shows just that.
        ClickOn(F->SetButt);
        EXPECT_EQ(F->svr->State(), qsInactive);
        EXPECT_EQ(F->ListBox1->Count(), 0);
        EXPECT_EQ(Module->OrderTable->RecordCount(), TotalOrders);
    });
}

TEST_F(GridDemos, Demo3QueryCriteriaWithBetweenFilterTheJoinedRows) {
    // OFFSET 5 skips five employees, so this is the sixth lowest number. It becomes the lower
    // bound of Between.
    const TStrings Emp =
        SqlColumn("SELECT EmpNo FROM \"employee.db\" ORDER BY EmpNo LIMIT 1 OFFSET 5");
    ASSERT_EQ(Emp.size(), 1u);
    // Both ends of Between are included, while Greater Than leaves out customer 2000 itself. The
    // count can be above zero only if the sixth employee number is at most 60.
    const int Expected =
        SqlCount(std::string("SELECT count(*) ") + JoinSql + " WHERE Employee.EmpNo >= " + Emp[0] +
                 " AND Employee.EmpNo <= 60"
                 " AND Orders.CustNo > 2000");
    ASSERT_GT(Expected, 0);
    RunDemo<TForm4>(Launcher->Button3, [&](TForm4* F) {
        EXPECT_EQ(F->Widget()->windowTitle().toStdString(), "Sievora using DBGrid and TQuery");
        TStrings Titles;
        for (int I = 0; I < F->DBGrid1->ColumnCount(); ++I) {
            Titles.push_back(F->DBGrid1->Columns(I).Title());
        }
        // Both tables have an EmpNo, and the second one in the result is named EmpNo_1.
        EXPECT_EQ(Titles, (TStrings{"OrderNo", "CustNo", "SaleDate", "EmpNo", "EmpNo_1", "LastName",
                                    "FirstName"}));
        EXPECT_EQ(Module->OrderQry->RecordCount(),
                  SqlCount(std::string("SELECT count(*) ") + JoinSql));

        ClickOn(F->Button1);
        ASSERT_EQ(F->q->State(), qsCriteria);
        // Between takes its lower bound from the cell and its upper bound, 60, from the input box.
        TypeIntoCell(F->DBGrid1, "EmpNo_1", Emp[0]);
        SelectColumn(F->DBGrid1, "EmpNo_1");
        Dialogs->QueueInputOk("60");
        ChooseOperator("Between");
        TypeIntoCell(F->DBGrid1, "CustNo", "2000");
        SelectColumn(F->DBGrid1, "CustNo");
        // No input is queued here, since Greater Than needs only the value already in the cell.
        ChooseOperator("Greater Than");

        ClickOn(F->Button2);
        ASSERT_EQ(F->q->State(), qsFiltered);
        EXPECT_EQ(Module->dsOrderQry->DataSet(), Module->OrderQry);
        EXPECT_EQ(Module->OrderQry->RecordCount(), Expected) << Module->OrderQry->Filter();

        ClickOn(F->Button3);
        EXPECT_EQ(F->q->State(), qsInactive);
        EXPECT_EQ(Module->OrderQry->Filter(), "");
        EXPECT_EQ(Module->OrderQry->RecordCount(),
                  SqlCount(std::string("SELECT count(*) ") + JoinSql));
        EXPECT_TRUE(Dialogs->Messages.empty()) << Dialogs->Messages[0].Msg;
    });
}

TEST_F(GridDemos, Demo3TextCriteriaIgnoreLetterCaseAndTakeAFinalAsterisk) {
    // The mixed case "pET*" typed below should find the same rows as this lower-case prefix
    // search: a last name such as Peterson matches, one with "pet" further in does not.
    const int Expected = SqlCount(std::string("SELECT count(*) ") + JoinSql +
                                  " WHERE lower(Employee.LastName) LIKE 'pet%'");
    ASSERT_GT(Expected, 0);
    RunDemo<TForm4>(Launcher->Button3, [&](TForm4* F) {
        ClickOn(F->Button1);
        TypeIntoCell(F->DBGrid1, "LastName", "pET*");
        ClickOn(F->Button2);
        ASSERT_EQ(F->q->State(), qsFiltered);
        EXPECT_EQ(Module->OrderQry->RecordCount(), Expected) << Module->OrderQry->Filter();
    });
}

TEST_F(GridDemos, Demo3RefusesEditsOutsideCriteriaMode) {
    RunDemo<TForm4>(Launcher->Button3, [&](TForm4* F) {
        // The row comes first and then the column; column 5 is LastName. Get Criteria is not
        // pressed in this test, so the keys go to the query's own rows.
        const std::string Before = F->DBGrid1->CellText(0, 5);
        Focus(F->DBGrid1);
        F->DBGrid1->SetSelectedIndex(5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), "X");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // This also guards Messages[0] below, which needs at least one message.
        ASSERT_FALSE(Dialogs->Messages.empty())
            << "an edit of the read-only result was not refused";
        EXPECT_NE(Dialogs->Messages[0].Msg.find("read-only"), std::string::npos)
            << Dialogs->Messages[0].Msg;
        EXPECT_EQ(F->DBGrid1->CellText(0, 5), Before);
        EXPECT_EQ(Module->OrderQry->State(), dsBrowse);
        // Zero is right only as long as no employee's last name contains an X to begin with.
        EXPECT_EQ(SqlCount("SELECT count(*) FROM \"employee.db\" WHERE LastName LIKE '%X%'"), 0);
    });
}

} // namespace
