// The engine's path for drivers other than SQLite (metadata, loading and results through Qt
// SQL alone), run on SQLite with direct reads turned off, against the direct path's view.
#include "database_aliases.h"
#include "db_query.h"
#include "db_table.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

// QTSQL is defined on the same file copy that the tests change and check through Db.Path(), so a
// difference from the direct path comes from how the rows are read and not from the data.
class QtSqlPathTest : public ::testing::Test {
  protected:
    TSampleFileCopy Db;
    void SetUp() override {
        TAliasDef Def;
        Def.DatabaseName = Db.Path();
        Def.DirectReads = false;
        DefineAlias("QTSQL", Def);
    }
    // The alias is kept outside the fixture and would outlast the test. TearDown runs before the
    // members are destroyed, so the alias is gone before the file copy is.
    void TearDown() override { RemoveAlias("QTSQL"); }
};

// Every record's texts, record by record.
std::vector<std::vector<std::string>> Texts(TDataSet& D) {
    // R[r][i] is the text of field i in the r-th record of the dataset's own order. The walk
    // leaves the dataset at its end.
    std::vector<std::vector<std::string>> R;
    for (D.First(); !D.Eof(); D.Next()) {
        std::vector<std::string> Row;
        for (int I = 0; I < D.FieldCount(); ++I) {
            Row.push_back(D.Fields(I)->AsString());
        }
        R.push_back(Row);
    }
    return R;
}

} // namespace

TEST_F(QtSqlPathTest, TableReadsTheSameRowsInKeyOrder) {
    // The row goes in before either table opens, so both see it. It is inserted last but expected
    // first, which tells key order from order of insertion.
    SqlExec(Db.Path(),
            "INSERT INTO \"employee.db\" (EmpNo, LastName, FirstName) VALUES (1, 'Early', 'Eve')");
    TTable Direct, Qt;
    Direct.SetDatabaseName("DBDEMOS");
    Direct.SetTableName("employee.db");
    Direct.Open();
    Qt.SetDatabaseName("QTSQL");
    Qt.SetTableName("employee.db");
    Qt.Open();
    ASSERT_EQ(Qt.FieldCount(), Direct.FieldCount());
    EXPECT_EQ(Qt.KeyColumns(), std::vector<std::string>{"EmpNo"});
    EXPECT_EQ(Qt.FieldByName("EmpNo")->DataType(), ftInteger);
    EXPECT_EQ(Qt.FieldByName("Salary")->DataType(), ftFloat);
    EXPECT_EQ(Qt.FieldByName("LastName")->DataType(), ftString);
    // Qt SQL's SQLite driver reports a date-time column as text, so only the columns whose
    // types it knows are compared value for value.
    const auto D = Texts(Direct), Q = Texts(Qt);
    // Stops the test on a mismatch, because the loop below indexes Q by the row numbers of D.
    ASSERT_EQ(Q.size(), D.size());
    EXPECT_EQ(Q.front()[1], "Early");
    for (size_t R = 0; R < D.size(); ++R) {
        for (const char* Name : {"EmpNo", "LastName", "FirstName", "PhoneExt", "Salary"}) {
            // The index comes from Direct but serves both row sets, which relies on the two tables
            // listing their fields in the same order.
            const int I = Direct.FieldByName(Name)->Index();
            EXPECT_EQ(Q[R][size_t(I)], D[R][size_t(I)]) << Name << " row " << R;
        }
    }
}

TEST_F(QtSqlPathTest, TableWritesBackAndMissingTableIsNamed) {
    TTable T;
    T.SetDatabaseName("QTSQL");
    T.SetTableName("customer.db");
    T.Open();
    T.First();
    const std::string Key = T.FieldByName("CustNo")->AsString();
    T.Edit();
    // The apostrophe would end a quoted SQL literal early if the value were pasted in as it
    // stands.
    T.FieldByName("Company")->SetAsString("Qt's Own Divers");
    T.Post();
    // Reads the value back by a separate statement, so the check does not rest on what T holds in
    // memory.
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT Company FROM \"customer.db\" WHERE CustNo = " + Key),
              "Qt's Own Divers");

    TTable Missing;
    Missing.SetDatabaseName("QTSQL");
    Missing.SetTableName("nosuch.db");
    try {
        Missing.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& E) {
        EXPECT_NE(
            std::string(E.what()).find("Table 'nosuch.db' does not exist in database 'QTSQL'"),
            std::string::npos)
            << E.what();
    }
}

TEST_F(QtSqlPathTest, QueryGivesDistinctNamesAndTheRows) {
    TQuery Q;
    Q.SetDatabaseName("QTSQL");
    Q.SetSQL({"SELECT Orders.OrderNo, Orders.EmpNo, Employee.EmpNo, Employee.LastName",
              "FROM \"orders.db\" Orders INNER JOIN \"employee.db\" Employee",
              "ON Orders.EmpNo = Employee.EmpNo ORDER BY Orders.OrderNo"});
    Q.Open();
    ASSERT_EQ(Q.FieldCount(), 4);
    // The second EmpNo gets a suffix, since FieldByName could not tell two equal names apart.
    EXPECT_EQ(Q.Fields(2)->FieldName(), "EmpNo_1");
    // The join has as many rows as orders only while each order has exactly one matching employee.
    EXPECT_EQ(std::to_string(Q.RecordCount()),
              SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\""));
    Q.First();
    // The cast gives whole-number text, such as 1005 rather than 1005.0, to match the field's
    // text.
    EXPECT_EQ(Q.FieldByName("OrderNo")->AsString(),
              SqlValue(Db.Path(), "SELECT CAST(min(OrderNo) AS INTEGER) FROM \"orders.db\""));
    EXPECT_EQ(Q.FieldByName("EmpNo")->AsString(), Q.FieldByName("EmpNo_1")->AsString());
    EXPECT_FALSE(Q.CanModify());
    EXPECT_THROW(Q.Edit(), EDatabaseError);
}
