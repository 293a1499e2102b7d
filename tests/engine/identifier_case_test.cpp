// Quoting a query's mixed-case names for a server that folds unquoted names to lower case:
// only what the server's parser reads as a table, column or schema of the catalog gets the
// catalog's spelling; names the statement defines, keywords, functions, types, literals of
// every form, quoted names and comments reach the server byte for byte.
#include "identifier_case.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* Sql;
    const char* Expected;
};

class QuoteCatalogNamesTest : public ::testing::TestWithParam<TCase> {};

TEST_P(QuoteCatalogNamesTest, QuotesOnlyWhatTheServerWouldMiss) {
    // "Count" is a column and a function; "Name" a column and a keyword; "lower" a column
    // already in lower case; "Orders" and "X" tables or columns that a statement may shadow.
    const TFoldedNames Names = {
        {"orderno", "OrderNo"}, {"empno", "EmpNo"}, {"employee", "Employee"},
        {"orders", "Orders"},   {"count", "Count"}, {"lower", "lower"},
        {"date", "Date"},       {"x", "X"},         {"n", "N"},
        {"total", "Total"},     {"name", "Name"},   {"note", "Note"}};
    EXPECT_EQ(QuoteCatalogNames(GetParam().Sql, Names).Sql, GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteCatalogNamesTest,
    ::testing::Values(
        TCase{"SELECT Orders.OrderNo, Employee.EmpNo FROM \"orders.db\" Orders",
              "SELECT Orders.\"OrderNo\", \"Employee\".\"EmpNo\" FROM \"orders.db\" Orders"},
        TCase{"SELECT ORDERNO, orderno, OrderNo, Name FROM t",
              "SELECT \"OrderNo\", \"OrderNo\", \"OrderNo\", \"Name\" FROM t"},
        // Literals, quoted names and comments are left alone, whatever they hold.
        TCase{"SELECT 'OrderNo', \"OrderNo\", E'it\\'s EmpNo' -- EmpNo\n, EmpNo",
              "SELECT 'OrderNo', \"OrderNo\", E'it\\'s EmpNo' -- EmpNo\n, \"EmpNo\""},
        TCase{"SELECT /* EmpNo /* nested */ EmpNo */ EmpNo",
              "SELECT /* EmpNo /* nested */ EmpNo */ \"EmpNo\""},
        TCase{"SELECT $$EmpNo$$, $t$ OrderNo $t$, EmpNo",
              "SELECT $$EmpNo$$, $t$ OrderNo $t$, \"EmpNo\""},
        TCase{"SELECT 'it''s EmpNo', EmpNo", "SELECT 'it''s EmpNo', \"EmpNo\""},
        // A word glued to a quote is no E'' string: the later literal keeps its text.
        TCase{"SELECT Note FROM t WHERE Note LIKE 'x' ESCAPE'\\' AND Note = 'orderno'",
              "SELECT \"Note\" FROM t WHERE \"Note\" LIKE 'x' ESCAPE'\\' AND \"Note\" = 'orderno'"},
        TCase{"SELECT 1 FROM t WHERE Note like'a\\' OR Note = 'orderno'",
              "SELECT 1 FROM t WHERE \"Note\" like'a\\' OR \"Note\" = 'orderno'"},
        // Every string form stays as written, though a column named X exists.
        TCase{"SELECT X'1F', B'101', N'x', U&'d\\0061t', E'\\x', X FROM t",
              "SELECT X'1F', B'101', N'x', U&'d\\0061t', E'\\x', \"X\" FROM t"},
        // A function call, a type after :: and a lower-case name stay as written.
        TCase{"SELECT Count(*), Count (EmpNo), OrderNo::Date, lower FROM t",
              "SELECT Count(*), Count (\"EmpNo\"), \"OrderNo\"::Date, lower FROM t"},
        // Parts of longer words and numbers are not names of their own.
        TCase{"SELECT EmpNo2, x_EmpNo, 1e5, $1", "SELECT EmpNo2, x_EmpNo, 1e5, $1"},
        // Names the statement defines, at their definition and wherever they are used.
        TCase{"WITH orders(n) AS (SELECT 42) SELECT * FROM orders",
              "WITH orders(n) AS (SELECT 42) SELECT * FROM orders"},
        TCase{"WITH Orders(N) AS (SELECT 42) SELECT Orders.N, N FROM ORDERS",
              "WITH Orders(N) AS (SELECT 42) SELECT Orders.N, N FROM ORDERS"},
        TCase{"WITH c(Total) AS (SELECT OrderNo FROM t) SELECT c.Total, Total FROM c",
              "WITH c(Total) AS (SELECT \"OrderNo\" FROM t) SELECT c.Total, Total FROM c"},
        TCase{"SELECT s.Total, s.OrderNo FROM (SELECT sum(n) AS Total, OrderNo FROM t GROUP BY "
              "OrderNo) s ORDER BY Total",
              "SELECT s.Total, s.\"OrderNo\" FROM (SELECT sum(\"N\") AS Total, \"OrderNo\" FROM t "
              "GROUP BY \"OrderNo\") s ORDER BY Total"},
        // An output alias is seen by ORDER BY, not by the select list, where Total is the
        // table's column.
        TCase{"SELECT o.OrderNo AS Total, Total FROM \"orders.db\" o ORDER BY Total",
              "SELECT o.\"OrderNo\" AS Total, \"Total\" FROM \"orders.db\" o ORDER BY Total"},
        TCase{"SELECT x.N FROM Orders AS x(N) WHERE x.N > 0",
              "SELECT x.N FROM \"Orders\" AS x(N) WHERE x.N > 0"},
        TCase{"SELECT EmpNo FROM \"orders.db\" JOIN \"employee.db\" USING (EmpNo)",
              "SELECT \"EmpNo\" FROM \"orders.db\" JOIN \"employee.db\" USING (\"EmpNo\")"},
        TCase{"SELECT * FROM t WHERE EmpNo IN (SELECT e.EmpNo FROM Employee e WHERE e.N = t.N)",
              "SELECT * FROM t WHERE \"EmpNo\" IN (SELECT e.\"EmpNo\" FROM \"Employee\" e WHERE "
              "e.\"N\" = t.\"N\")"},
        TCase{"UPDATE Employee SET EmpNo = EmpNo + 1 WHERE Note = 'orderno' RETURNING EmpNo",
              "UPDATE \"Employee\" SET \"EmpNo\" = \"EmpNo\" + 1 WHERE \"Note\" = 'orderno' "
              "RETURNING \"EmpNo\""},
        TCase{"INSERT INTO Orders (OrderNo, Note) VALUES (1, 'Note')",
              "INSERT INTO \"Orders\" (\"OrderNo\", \"Note\") VALUES (1, 'Note')"},
        // Other statements: every bare name that is no keyword, function or type.
        TCase{"CREATE VIEW v AS SELECT OrderNo FROM Orders; SELECT Count(OrderNo) FROM v",
              "CREATE VIEW v AS SELECT \"OrderNo\" FROM \"Orders\"; SELECT Count(\"OrderNo\") FROM "
              "v"},
        // A text the server cannot read goes as it is, for the server to refuse.
        TCase{"SELEC EmpNo FROM t", "SELEC EmpNo FROM t"}, TCase{"SELECT 'EmpNo", "SELECT 'EmpNo"},
        TCase{"SELECT /* EmpNo", "SELECT /* EmpNo"}));

TEST(QuoteCatalogNames, ToldWhenAStatementChangesTheSchema) {
    const TFoldedNames Names = {{"orderno", "OrderNo"}};
    EXPECT_FALSE(
        QuoteCatalogNames("SELECT OrderNo FROM t; UPDATE t SET OrderNo = 1", Names).ChangesSchema);
    EXPECT_TRUE(QuoteCatalogNames("SELECT 1; ALTER TABLE t ADD OrderNo int", Names).ChangesSchema);
    EXPECT_TRUE(QuoteCatalogNames("SELECT OrderNo INTO u FROM t", Names).ChangesSchema);
}

} // namespace
