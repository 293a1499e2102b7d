// Statements as the server receives them and what they return there: only the catalog's
// mixed-case names are quoted, so names the statement defines, literals of every form and
// keywords reach the server as written, and each statement reads what it says.
#include "database_aliases.h"
#include "db_query.h"
#include "engine.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

namespace {

class ServerStatementNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TestsOnServer()) {
            GTEST_SKIP() << "needs the PostgreSQL test server (scripts/test runs this there)";
        }
        Db = std::make_unique<TTestDatabase>("NAMES", TTestDatabase::tcEmpty);
        // "Orders" is a table a statement can shadow by a CTE or an alias; "X" a column
        // named like the prefix of a bit string.
        SqlExec(Db->Location(),
                "CREATE TABLE \"Orders\" (\"OrderNo\" integer, \"X\" varbit, \"Note\" text);"
                "INSERT INTO \"Orders\" VALUES (7, X'1F', 'orderno')");
    }
    // The first value of the statement's result, read through a query on the alias.
    std::string FirstValue(const std::string& Sql) {
        TQuery Q;
        Q.SetDatabaseName("NAMES");
        Q.SetSQL({Sql});
        Q.Open();
        Q.First();
        return Q.Fields(0)->AsString();
    }
    std::unique_ptr<TTestDatabase> Db;
};

TEST_F(ServerStatementNamesTest, TheServerReceivesTheTextAndReadsWhatItSays) {
    struct TCase {
        const char* Sql;
        const char* Sent;
        const char* Value;
    };
    const TCase Cases[] = {
        {"WITH orders(n) AS (SELECT 42) SELECT * FROM orders",
         "WITH orders(n) AS (SELECT 42) SELECT * FROM orders", "42"},
        {"SELECT Orders.n FROM (SELECT 5 AS n) AS Orders",
         "SELECT Orders.n FROM (SELECT 5 AS n) AS Orders", "5"},
        {"SELECT Note FROM Orders WHERE Note LIKE 'order%' ESCAPE'\\' AND Note = 'orderno'",
         "SELECT \"Note\" FROM \"Orders\" WHERE \"Note\" LIKE 'order%' ESCAPE'\\' AND \"Note\" = "
         "'orderno'",
         "orderno"},
        {"SELECT Note FROM Orders WHERE Note like'order\\%' OR Note = 'orderno'",
         "SELECT \"Note\" FROM \"Orders\" WHERE \"Note\" like'order\\%' OR \"Note\" = 'orderno'",
         "orderno"},
        {"SELECT count(*) FROM Orders WHERE X = X'1F' AND X <> B'101'",
         "SELECT count(*) FROM \"Orders\" WHERE \"X\" = X'1F' AND \"X\" <> B'101'", "1"},
        {"SELECT N'x' || Note FROM Orders", "SELECT N'x' || \"Note\" FROM \"Orders\"", "xorderno"},
        {"SELECT s.Total FROM (SELECT OrderNo + 1 AS Total FROM Orders) s ORDER BY Total",
         "SELECT s.Total FROM (SELECT \"OrderNo\" + 1 AS Total FROM \"Orders\") s ORDER BY Total",
         "8"},
        {"SELECT OrderNo FROM Orders a JOIN Orders b USING (OrderNo)",
         "SELECT \"OrderNo\" FROM \"Orders\" a JOIN \"Orders\" b USING (\"OrderNo\")", "7"},
        // A function's alias names its column.
        {"SELECT Note FROM unnest(ARRAY['x']) AS Note",
         "SELECT Note FROM unnest(ARRAY['x']) AS Note", "x"},
        {"SELECT Note || OrderNo FROM Orders, generate_series(3, 3) AS OrderNo",
         "SELECT \"Note\" || OrderNo FROM \"Orders\", generate_series(3, 3) AS OrderNo",
         "orderno3"},
    };
    QSqlDatabase Connection = AliasConnection("NAMES");
    for (const TCase& C : Cases) {
        EXPECT_EQ(AliasEngine("NAMES").QueryText(Connection, C.Sql), C.Sent);
        EXPECT_EQ(FirstValue(C.Sql), C.Value) << C.Sql;
    }
}

TEST_F(ServerStatementNamesTest, ASchemaChangeOfOursIsSeenByTheNextQuery) {
    // The names are read once and kept; a statement that changes the schema, sent through
    // the engine on any connection, has them read again.
    EXPECT_EQ(FirstValue("SELECT OrderNo FROM Orders"), "7");
    SqlExec(Db->Location(), "CREATE TABLE \"Later\" (\"Value\" integer); "
                            "INSERT INTO \"Later\" VALUES (3)");
    EXPECT_EQ(FirstValue("SELECT Value FROM Later"), "3");
}

} // namespace
