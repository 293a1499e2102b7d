// Criteria mode over the SQL engine's datasets: a table in a temporary SQLite file filtered
// through a form's edits and given back whole, and the read-only result of a join with its
// duplicate column names.
#include "criteria_form.h"

#include "database_aliases.h"
#include "test_database.h"
#include "db_query.h"
#include "db_table.h"

#include <QTest>


namespace {

using TStrings = std::vector<std::string>;

// A database of its own on the engine under test, with an orders table and an employees
// table, behind an alias. Names are quoted, so that the server keeps their letter case.
class TTempDatabase : public TTestDatabase {
  public:
    TTempDatabase() : TTestDatabase("CRITERIA_TEST", tcEmpty) {
        SqlExecAt(Location(),
                  "CREATE TABLE \"employee.db\" (\"EmpNo\" INTEGER PRIMARY KEY, "
                  "\"LastName\" VARCHAR(20));"
                  "CREATE TABLE \"orders.db\" (\"OrderNo\" INTEGER PRIMARY KEY, "
                  "\"CustNo\" INTEGER NOT NULL, \"EmpNo\" INTEGER, \"ShipVIA\" VARCHAR(7), "
                  "\"Company\" VARCHAR(30), \"ShipDate\" " +
                      PerEngine("DATETIME", "TIMESTAMP") +
                      ");"
                      "INSERT INTO \"orders.db\" VALUES (1001, 1351, 2, 'UPS', 'Kauai Dive Shoppe', "
                      "'2024-01-09');"
                      "INSERT INTO \"orders.db\" VALUES (1002, 1356, 4, 'DHL', 'O''Brien Diving', NULL);"
                      "INSERT INTO \"orders.db\" VALUES (1003, 1351, 5, 'Fed Ex', 'Kauai Dive Shoppe', "
                      "'2024-02-03');"
                      "INSERT INTO \"orders.db\" VALUES (1004, 2156, 2, 'UPS', 'Davy Jones'' Locker', "
                      "NULL);"
                      "INSERT INTO \"employee.db\" VALUES (2, 'Nelson');"
                      "INSERT INTO \"employee.db\" VALUES (4, 'Young');"
                      "INSERT INTO \"employee.db\" VALUES (5, 'Johnson')");
    }
};

class EngineEndToEnd : public TCriteriaForm {
  protected:
    void SetUp() override {
        TCriteriaForm::SetUp();
        Db = std::make_unique<TTempDatabase>();
        Orders = new TTable(&Data);
        Orders->SetDatabaseName("CRITERIA_TEST");
        Orders->SetTableName("orders.db");
        Orders->Open();
        Book.Source->SetDataSet(Orders); // the form's controls now show the SQL table
    }
    void TearDown() override {
        TCriteriaForm::TearDown();
        delete Orders;
        Db.reset();
    }
    std::vector<std::string> OrderNos(TDataSet* D) const { return ColumnValues(D, "OrderNo"); }
    void TypeInto(TDBEdit* Edit, const std::string& Text) {
        Focus(Edit);
        QTest::keyClicks(Edit->Widget(), QString::fromStdString(Text));
    }

    std::unique_ptr<TTempDatabase> Db;
    TTable* Orders = nullptr;
};

TEST_F(EngineEndToEnd, TableIsFilteredThroughTheFormsEditsAndGivenBackWhole) {
    Orders->SetFilter("[EmpNo] <> '5'");
    Orders->SetFiltered(true);
    ASSERT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1004"}));
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), Orders->FieldCount());
    TypeInto(CompanyEdit, "o'brien diving");
    Focus(CustEdit);
    EXPECT_EQ(Svr->FCriteriaTable->FieldByName("Company")->AsString(), "o'brien diving");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Orders->Filter(), "([EmpNo] <> '5') AND (([Company] = 'o''brien diving'))");
    EXPECT_EQ(OrderNos(Orders), TStrings{"1002"});
    EXPECT_EQ(CompanyEdit->Text(), "O'Brien Diving");
    Svr->ClearFilter();
    EXPECT_EQ(Orders->Filter(), "[EmpNo] <> '5'");
    EXPECT_TRUE(Orders->Filtered());
    EXPECT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1004"}));
    Orders->SetFiltered(false);
    EXPECT_EQ(OrderNos(Orders), (TStrings{"1001", "1002", "1003", "1004"}));
}

TEST_F(EngineEndToEnd, NullTestsAndListsOnTheTable) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->SetOperator("ShipDate", "N", okNull);
    Svr->SetOperator("CustNo", " I1351,2156", okInList);
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(OrderNos(Orders), TStrings{"1004"});
    EXPECT_EQ(Svr->CriteriaList()->Items(), (TStrings{"CustNo<|> I<|>1351,2156", "ShipDate<|>N"}));
    Svr->ClearFilter();
    EXPECT_EQ(Orders->RecordCount(), 4);
}

TEST_F(EngineEndToEnd, ReadOnlyJoinResultTakesCriteria) {
    auto* Query = new TQuery(&Data);
    Query->SetDatabaseName("CRITERIA_TEST");
    Query->SetSQL({"SELECT o.OrderNo, o.EmpNo, e.EmpNo, e.LastName",
                   "FROM \"orders.db\" o, \"employee.db\" e",
                   "WHERE o.EmpNo = e.EmpNo ORDER BY o.OrderNo"});
    Query->Open();
    ASSERT_FALSE(Query->CanModify());
    auto* Source = new TDataSource(&Data);
    Source->SetDataSet(Query);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    ASSERT_EQ(Svr->FCriteriaTable->FieldCount(), 4);
    EXPECT_EQ(Svr->FCriteriaTable->Fields(2)->FieldName(), "EmpNo_1");
    // The criteria row of a read-only result can be typed into all the same.
    Svr->FCriteriaTable->FieldByName("EmpNo_1")->SetAsString("2");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Svr->FilterText(), "([EmpNo_1] = '2')");
    EXPECT_EQ(OrderNos(Query), (TStrings{"1001", "1004"}));
    Svr->ClearFilter();
    EXPECT_EQ(Query->RecordCount(), 4);
    delete Source;
    delete Query;
}

} // namespace
