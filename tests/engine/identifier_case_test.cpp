// Quoting a query's mixed-case names for a server that folds unquoted names to lower case:
// names outside literals, quoted names and comments get the catalog's spelling; keywords,
// functions, types and already lower-case names stay as written.
#include "identifier_case.h"

#include <gtest/gtest.h>

namespace {

struct TCase {
    const char* Sql;
    const char* Expected;
};

class QuoteCatalogNamesTest : public ::testing::TestWithParam<TCase> {};

TEST_P(QuoteCatalogNamesTest, QuotesOnlyWhatTheServerWouldMiss) {
    // "Values" is a column here and a keyword too; "Count" a column and a function; "lower" a
    // column already in lower case.
    const TFoldedNames Names = {
        {"orderno", "OrderNo"}, {"empno", "EmpNo"}, {"employee", "Employee"}, {"values", "Values"},
        {"count", "Count"},     {"lower", "lower"}, {"date", "Date"}};
    const std::unordered_set<std::string> Keywords = {"select", "from", "values", "as", "on"};
    EXPECT_EQ(QuoteCatalogNames(GetParam().Sql, Names, Keywords), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuoteCatalogNamesTest,
    ::testing::Values(
        TCase{"SELECT Orders.OrderNo, Employee.EmpNo FROM \"orders.db\" Orders",
              "SELECT Orders.\"OrderNo\", \"Employee\".\"EmpNo\" FROM \"orders.db\" Orders"},
        TCase{"SELECT ORDERNO, orderno, OrderNo", "SELECT \"OrderNo\", \"OrderNo\", \"OrderNo\""},
        // Literals, quoted names and comments are left alone, whatever they hold.
        TCase{"SELECT 'OrderNo', \"OrderNo\", E'it\\'s EmpNo' -- EmpNo\n, EmpNo",
              "SELECT 'OrderNo', \"OrderNo\", E'it\\'s EmpNo' -- EmpNo\n, \"EmpNo\""},
        TCase{"SELECT /* EmpNo /* nested */ EmpNo */ EmpNo",
              "SELECT /* EmpNo /* nested */ EmpNo */ \"EmpNo\""},
        TCase{"SELECT $$EmpNo$$, $t$ OrderNo $t$, EmpNo",
              "SELECT $$EmpNo$$, $t$ OrderNo $t$, \"EmpNo\""},
        TCase{"SELECT 'it''s EmpNo', EmpNo", "SELECT 'it''s EmpNo', \"EmpNo\""},
        // A keyword, a function call, a type after :: and a lower-case name stay as written.
        TCase{"SELECT Values, Count(*), Count (EmpNo), x::Date, lower FROM t",
              "SELECT Values, Count(*), Count (\"EmpNo\"), x::Date, lower FROM t"},
        // Parts of longer words and numbers are not names of their own.
        TCase{"SELECT EmpNo2, x_EmpNo, 1e5, $1", "SELECT EmpNo2, x_EmpNo, 1e5, $1"},
        // Unclosed literals and comments run to the end, as the server reads them.
        TCase{"SELECT 'EmpNo", "SELECT 'EmpNo"}, TCase{"SELECT /* EmpNo", "SELECT /* EmpNo"}));

} // namespace
