// TQuery over a copy of the sample database: the demonstration's join, field names and types
// of result columns, the read-only result, and the errors of bad SQL.
#include "db_query.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

// The demonstration's query text, line for line as its form file stores it.
const std::vector<std::string> OrderQrySql = {
    "SELECT Orders.OrderNo, Orders.CustNo, Orders.SaleDate, Orders.EmpNo, Employee.EmpNo, "
    "Employee.LastName, Employee.FirstName",
    "FROM \"orders.db\" Orders", "   INNER JOIN \"employee.db\" Employee",
    "   ON  (Orders.EmpNo = Employee.EmpNo)  "};

// Each test gets a new fixture and so its own database copy: what one test deletes or updates is
// not seen by the next.
class EngineQueryTest : public ::testing::Test {
  protected:
    TSampleDbCopy Db;

    void Open(TQuery& Q, const std::vector<std::string>& Sql) {
        Q.SetDatabaseName("DBDEMOS");
        Q.SetSQL(Sql);
        Q.Open();
    }
};

} // namespace

// Expected follows the order of the SELECT list, with the second EmpNo renamed to EmpNo_1. The
// values are then checked against a join run separately through SqlRows.
TEST_F(EngineQueryTest, DemonstrationJoinGivesSevenDistinctTypedFields) {
    TQuery Q;
    Q.SetName("OrderQry");
    Open(Q, OrderQrySql);
    struct TExpected {
        const char* Name;
        TFieldType Type;
    };
    const TExpected Expected[] = {{"OrderNo", ftFloat},     {"CustNo", ftFloat},
                                  {"SaleDate", ftDateTime}, {"EmpNo", ftInteger},
                                  {"EmpNo_1", ftInteger},   {"LastName", ftString},
                                  {"FirstName", ftString}};
    // Fatal on a mismatch, because the loop below reads seven fields by index.
    ASSERT_EQ(Q.FieldCount(), 7);
    for (int I = 0; I < 7; ++I) {
        EXPECT_EQ(Q.Fields(I)->FieldName(), Expected[I].Name);
        // Types are compared by name so that a failure prints words instead of enum numbers.
        EXPECT_EQ(FieldTypeName(Q.Fields(I)->DataType()),
                  std::string(FieldTypeName(Expected[I].Type)))
            << Expected[I].Name;
    }
    EXPECT_EQ(Q.FieldByName("LastName")->Size(), 20);
    EXPECT_EQ(
        std::to_string(Q.RecordCount()),
        SqlValue(
            Db.Path(),
            "SELECT count(*) FROM \"orders.db\" o JOIN \"employee.db\" e ON o.EmpNo = e.EmpNo"));

    // Each row joins its order with its employee; dates read as date-times.
    const auto Rows = SqlRows(
        Db.Path(), "SELECT e.LastName, " +
                       PerEngine("substr(o.SaleDate, 1, 10)", "to_char(o.SaleDate, 'YYYY-MM-DD')") +
                       " FROM \"orders.db\" o "
                       "JOIN \"employee.db\" e ON o.EmpNo = e.EmpNo ORDER BY o.OrderNo");
    // The map sorts order numbers as text while Rows is sorted by number. The two orders agree
    // only while all the numbers have the same count of digits: as text, 999 would come after
    // 1005.
    std::map<std::string, std::pair<std::string, std::string>> ByOrder;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        EXPECT_EQ(Q.FieldByName("EmpNo")->AsInteger(), Q.FieldByName("EmpNo_1")->AsInteger());
        ByOrder[Q.FieldByName("OrderNo")->AsString()] = {Q.FieldByName("LastName")->AsString(),
                                                         Q.FieldByName("SaleDate")->AsString()};
    }
    // Also catches a repeated order number, which would overwrite its entry and leave the map
    // shorter than Rows. The loop below needs equal sizes to index Rows.
    ASSERT_EQ(ByOrder.size(), Rows.size());
    size_t I = 0;
    for (const auto& [Order, Values] : ByOrder) {
        (void)Order;
        EXPECT_EQ(Values.first, Rows[I][0]);
        EXPECT_EQ(Values.second, Rows[I][1]); // midnight: the time is left out
        ++I;
    }
}

TEST_F(EngineQueryTest, ResultIsReadOnly) {
    const auto Before = TableDump(Db.Path(), "orders.db");
    TQuery Q;
    Open(Q, OrderQrySql);
    EXPECT_FALSE(Q.CanModify());
    Q.First();
    const std::string First = Q.FieldByName("OrderNo")->AsString();
    // The four actions run on one query with no reset between them, so the dsBrowse check after
    // each also shows that the next starts from an undisturbed state.
    for (auto Action : std::vector<std::function<void()>>{
             [&] { Q.Edit(); }, [&] { Q.Insert(); }, [&] { Q.Append(); }, [&] { Q.Delete(); }}) {
        const std::string Msg = MessageOf(Action);
        EXPECT_TRUE(Contains(Msg, "Cannot modify a read-only dataset")) << Msg;
        EXPECT_EQ(Q.State(), dsBrowse);
    }
    // A refused Insert or Append must not leave the cursor on a new blank record, nor a refused
    // Delete move it on.
    EXPECT_EQ(Q.FieldByName("OrderNo")->AsString(), First);
    EXPECT_EQ(TableDump(Db.Path(), "orders.db"), Before);
}

TEST_F(EngineQueryTest, ColumnsWithoutDeclaredTypeTakeTheirValuesClass) {
    TQuery Q;
    Open(Q, {"SELECT count(*) AS N, 1.5 AS X, 'text' AS S, max(SaleDate) AS Latest, NULL AS Blank",
             "FROM \"orders.db\""});
    // SQLite's count is an integer value; the server's is a bigint, a 64-bit field.
    EXPECT_EQ(Q.FieldByName("N")->DataType(), TestsOnServer() ? ftLargeint : ftInteger);
    // 1.5 has an exact binary form, so the value can be compared below without a tolerance.
    EXPECT_EQ(Q.FieldByName("X")->DataType(), ftFloat);
    EXPECT_EQ(Q.FieldByName("S")->DataType(), ftString);
    // An aggregate has no origin column: on SQLite its type comes from its value too (text,
    // as SQLite keeps dates); the server knows the aggregate's type.
    EXPECT_EQ(Q.FieldByName("Latest")->DataType(), TestsOnServer() ? ftDateTime : ftString);
    // A bare NULL has neither a declared type nor a value to go by, and is expected to become a
    // string field.
    EXPECT_EQ(Q.FieldByName("Blank")->DataType(), ftString);
    EXPECT_EQ(Q.FieldByName("N")->AsString(),
              SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\""));
    EXPECT_EQ(Q.FieldByName("X")->AsFloat(), 1.5);
}

// The WHERE clause leaves only NULLs in ShipDate, so no value can reveal its type. Shipped can be
// ftDateTime only through the column it comes from, whereas the bare NULL of the test above ends
// up as a string.
TEST_F(EngineQueryTest, AliasedOriginColumnsKeepTheirDeclaredType) {
    TQuery Q;
    Open(Q, {"SELECT o.ShipDate AS Shipped, o.ItemsTotal AS Total, o.PO",
             "FROM \"orders.db\" o WHERE o.ShipDate IS NULL"});
    EXPECT_EQ(Q.FieldByName("Shipped")->DataType(), ftDateTime);
    EXPECT_EQ(Q.FieldByName("Total")->DataType(), ftCurrency);
    EXPECT_EQ(Q.FieldByName("PO")->Size(), 15);
    EXPECT_EQ(std::to_string(Q.RecordCount()),
              SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE ShipDate IS NULL"));
    Q.First();
    EXPECT_TRUE(Q.FieldByName("Shipped")->IsNull());
}

TEST_F(EngineQueryTest, BadStatementsAreRefusedWithTheReason) {
    struct TCase {
        std::vector<std::string> Sql;
        std::string Part;
    };
    // Part is a piece of the expected message. PerEngine gives its first text on SQLite and its
    // second on the server, whose wording for a missing table differs.
    const TCase Cases[] = {
        {{"SELECT * FROM \"nosuch.db\""}, PerEngine("no such table", "does not exist")},
        {{"SELEC OrderNo FROM \"orders.db\""}, "syntax error"},
        {{"   ", ""}, "No SQL statement"},
        // A query only reads: a statement that writes is refused before it runs.
        {{"DELETE FROM \"orders.db\""}, "can only read; its SQL statement would change"},
        {{"UPDATE \"orders.db\" SET PO = 'x' RETURNING OrderNo"}, "would change the database"},
    };
    for (const TCase& C : Cases) {
        // A new query for each case, so that no text or state is carried over from the refused one
        // before.
        TQuery Q;
        Q.SetDatabaseName("DBDEMOS");
        Q.SetSQL(C.Sql);
        const std::string Msg = MessageOf([&] { Q.Open(); });
        EXPECT_TRUE(Contains(Msg, C.Part)) << C.Sql[0] << ": " << Msg;
        EXPECT_FALSE(Q.Active());
    }
    // Had the UPDATE case run, some orders would now hold 'x'; had the DELETE case run, the next
    // count would be 0.
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE PO = 'x'"), "0");
    EXPECT_NE(SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\""), "0");
}

TEST_F(EngineQueryTest, NewTextRunsOnTheNextOpen) {
    TQuery Q;
    // The doubled quote stands for one apostrophe, so the pattern is O'% and finds O'Brien alone.
    Open(Q, {"SELECT LastName FROM \"employee.db\" WHERE LastName LIKE 'O''%'"});
    ASSERT_EQ(Q.RecordCount(), 1);
    // Read without First(): a query just opened stands on its first record.
    EXPECT_EQ(Q.FieldByName("LastName")->AsString(), "O'Brien");
    Q.SetSQL({"SELECT EmpNo, FirstName", "FROM \"employee.db\" ORDER BY EmpNo DESC"});
    // Setting a new text closes an open query, so rows of the old statement are not shown under
    // the new one.
    EXPECT_FALSE(Q.Active());
    Q.Open();
    ASSERT_EQ(Q.FieldCount(), 2);
    EXPECT_EQ(Q.Fields(1)->FieldName(), "FirstName");
    Q.First();
    // The statement sorts downwards, so the first record holds the highest number.
    EXPECT_EQ(Q.FieldByName("EmpNo")->AsString(),
              SqlValue(Db.Path(), "SELECT max(EmpNo) FROM \"employee.db\""));
    // Lines added through SQL() take effect too.
    Q.Close();
    Q.SQL().Clear();
    Q.SQL().Add("SELECT 7 AS Seven");
    Q.Open();
    EXPECT_EQ(Q.FieldByName("Seven")->AsInteger(), 7);
}

// With no rows there are no values to take types from, so SaleDate must get its type from the
// column. Eof is true straight after the open.
TEST_F(EngineQueryTest, EmptyResultHasFieldsAndNoRecords) {
    TQuery Q;
    Open(Q, {"SELECT OrderNo, SaleDate FROM \"orders.db\" WHERE OrderNo < 0"});
    EXPECT_EQ(Q.FieldCount(), 2);
    EXPECT_EQ(Q.FieldByName("SaleDate")->DataType(), ftDateTime);
    EXPECT_EQ(Q.RecordCount(), 0);
    EXPECT_TRUE(Q.Eof());
}

TEST_F(EngineQueryTest, PersistentFieldsOfAQueryAreChecked) {
    TQuery Q;
    // A field made before the open is bound by name to a result column and must suit its type. An
    // integer field on the date-time column SaleDate makes the open fail with a message naming the
    // column.
    auto* F = new TIntegerField(&Q);
    F->SetFieldName("SaleDate");
    F->SetDataSet(&Q);
    Q.SetDatabaseName("DBDEMOS");
    Q.SetSQL(OrderQrySql);
    const std::string Msg = MessageOf([&] { Q.Open(); });
    EXPECT_TRUE(Contains(Msg, "'SaleDate'")) << Msg;
    EXPECT_FALSE(Q.Active());
    // The same field is pointed at an integer column, and the query opens after its earlier
    // failure. EmpNo_1 is a name the engine gave, so fields are matched to the distinct result
    // names and not to those in the SQL.
    F->SetFieldName("EmpNo_1");
    ASSERT_NO_THROW(Q.Open());
    // The result has seven columns, but a field made beforehand keeps the others from being
    // created.
    EXPECT_EQ(Q.FieldCount(), 1);
    Q.First();
    EXPECT_FALSE(Q.Fields(0)->IsNull());
}

// A query's Refresh runs its statement again and shows the rows it gives now.
TEST_F(EngineQueryTest, RefreshRunsTheStatementAgain) {
    TQuery Q;
    Open(Q, OrderQrySql);
    const int Before = Q.RecordCount();
    // Kept to compare after the refresh: the field objects must survive it, or pointers held by
    // callers would dangle.
    TField* LastName = Q.FieldByName("LastName");
    // The row is deleted by a separate statement that the open query does not see until Refresh.
    SqlExec(Db.Path(),
            "DELETE FROM \"orders.db\" WHERE OrderNo = (SELECT min(OrderNo) FROM \"orders.db\")");
    Q.Refresh();
    // Exactly one row fewer, because the lowest order number belongs to one order and that order
    // joins one employee.
    EXPECT_EQ(Q.RecordCount(), Before - 1);
    EXPECT_EQ(Q.FieldByName("LastName"), LastName);
    EXPECT_EQ(Q.FieldCount(), 7);
}
