// The generated sample database: sizes, valid references, the variety the demonstrations
// need (payment and shipping methods, blank ship dates, names with quotes), repeatability,
// and the engine's view of it.
#include "db_table.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Queries the generated sample database with plain SQL and, in the last test, through TTable. The
// helpers build on one another: Count converts the single text that Value fetches, and Distinct
// gathers the first column of a result. Broken references and overlong texts are checked by
// counting the offending rows and expecting 0, variety by counting the rows that show it. The
// other tests compare a second run of the generator with the sample database and the opened orders
// table's fields with a list of types and sizes.
class SampleDataTest : public ::testing::Test {
  protected:
    TSampleDbCopy Db;
    std::string Value(const std::string& Sql) { return SqlValue(Db.Path(), Sql); }
    // std::stoi throws on text that does not start with a number, so Sql must yield one integer.
    int Count(const std::string& Sql) { return std::stoi(Value(Sql)); }
    // Column goes in unquoted, so an expression works too; Table is quoted because the names
    // contain a dot.
    std::set<std::string> Distinct(const std::string& Column, const std::string& Table) {
        std::set<std::string> R;
        for (const auto& Row :
             SqlRows(Db.Path(), "SELECT DISTINCT " + Column + " FROM \"" + Table + "\"")) {
            R.insert(Row[0]);
        }
        return R;
    }
};

} // namespace

TEST_F(SampleDataTest, TablesHoldAboutTheIntendedNumberOfRows) {
    const int Customers = Count("SELECT count(*) FROM \"customer.db\"");
    const int Employees = Count("SELECT count(*) FROM \"employee.db\"");
    const int Orders = Count("SELECT count(*) FROM \"orders.db\"");
    EXPECT_GE(Customers, 40);
    EXPECT_LE(Customers, 60);
    EXPECT_GE(Employees, 30);
    EXPECT_LE(Employees, 50);
    EXPECT_GE(Orders, 180);
    EXPECT_LE(Orders, 250);
}

TEST_F(SampleDataTest, EveryOrderReferencesAnExistingCustomerAndEmployee) {
    // An order whose CustNo matches no customer is counted; so is one with a NULL CustNo, since
    // NULL equals nothing.
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" o WHERE NOT EXISTS "
                    "(SELECT 1 FROM \"customer.db\" c WHERE c.CustNo = o.CustNo)"),
              0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" o WHERE NOT EXISTS "
                    "(SELECT 1 FROM \"employee.db\" e WHERE e.EmpNo = o.EmpNo)"),
              0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" WHERE CustNo IS NULL OR EmpNo IS NULL"), 0);
    // The orders spread over many customers and employees, not a few.
    EXPECT_GE(Count("SELECT count(DISTINCT CustNo) FROM \"orders.db\""), 30);
    EXPECT_GE(Count("SELECT count(DISTINCT EmpNo) FROM \"orders.db\""), 25);
}

TEST_F(SampleDataTest, ValuesVaryAsTheDemonstrationsNeed) {
    EXPECT_EQ(Distinct("PaymentMethod", "orders.db"),
              (std::set<std::string>{"Credit", "Cash", "Check", "Visa", "AmEx", "MC", "COD"}));
    EXPECT_EQ(Distinct("ShipVIA", "orders.db"),
              (std::set<std::string>{"UPS", "US Mail", "Fed Ex", "DHL", "Emery"}));
    EXPECT_GT(Count("SELECT count(*) FROM \"orders.db\" WHERE ShipDate IS NULL"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM \"orders.db\" WHERE ShipDate IS NOT NULL"), 0);
    // Orders without a ship date are not counted here, as a comparison with NULL is not true.
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" WHERE ShipDate < SaleDate"), 0);
    // Each date is cut to its year and month, 2024-03-01 to 2024-03, so the sales must fall in at
    // least 24 different months.
    EXPECT_GE(Count("SELECT count(DISTINCT " +
                    PerEngine("substr(SaleDate, 1, 7)", "to_char(SaleDate, 'YYYY-MM')") +
                    ") FROM \"orders.db\""), 24);
    EXPECT_GT(Count("SELECT count(*) FROM \"orders.db\" WHERE PO IS NULL"), 0);
    // The doubled quote inside the SQL literal stands for one, so the pattern is %'% and finds
    // names that contain an apostrophe.
    EXPECT_GT(Count("SELECT count(*) FROM \"customer.db\" WHERE Company LIKE '%''%'"), 0);
    EXPECT_GT(Count("SELECT count(*) FROM \"employee.db\" WHERE LastName LIKE '%''%'"), 0);
    // Every text fits the size its column declares.
    EXPECT_EQ(Count("SELECT count(*) FROM \"orders.db\" WHERE length(PO) > 15 OR length(Terms) > 6 "
                    "OR length(PaymentMethod) > 7 OR length(ShipVIA) > 7"),
              0);
    EXPECT_EQ(
        Count(
            "SELECT count(*) FROM \"customer.db\" WHERE length(Company) > 30 OR length(City) > 15"),
        0);
    EXPECT_EQ(Count("SELECT count(*) FROM \"employee.db\" WHERE length(LastName) > 20 OR "
                    "length(FirstName) > 15"),
              0);
}

TEST_F(SampleDataTest, GeneratorWritesTheSameDataEveryTime) {
    const std::string Again = Db.Dir() + "/again.sqlite";
    const std::string Command = std::string("'") + SIEVORA_MAKE_DBDEMOS + "' '" + Again + "'";
    // Without a second database there is nothing to compare, so a failed run ends the test here.
    ASSERT_EQ(std::system(Command.c_str()), 0);
    for (const char* Table : {"customer.db", "employee.db", "orders.db"}) {
        // The dumps are sorted by their first column, so the order in which rows were stored does
        // not matter.
        EXPECT_EQ(TableDump(Again, Table), TableDump(SIEVORA_SAMPLE_DB, Table)) << Table;
    }
}

TEST_F(SampleDataTest, EngineSeesTheOrdersColumnsAsTheOrderFormsFieldsNeed) {
    TTable T;
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("orders.db");
    T.Open();
    struct TCase {
        const char* Name;
        TFieldType Type;
        // The declared length of a text column; the numeric and date fields are expected to report
        // 0.
        uint16_t Size;
    };
    for (const TCase& C :
         {TCase{"OrderNo", ftFloat, 0}, TCase{"CustNo", ftFloat, 0},
          TCase{"SaleDate", ftDateTime, 0}, TCase{"ShipDate", ftDateTime, 0},
          TCase{"EmpNo", ftInteger, 0}, TCase{"PO", ftString, 15}, TCase{"Terms", ftString, 6},
          TCase{"PaymentMethod", ftString, 7}, TCase{"ItemsTotal", ftCurrency, 0},
          TCase{"TaxRate", ftFloat, 0}, TCase{"ShipVIA", ftString, 7}}) {
        const TField* F = T.FieldByName(C.Name);
        // Comparing names makes a failure readable, and the std::string makes it a comparison of
        // characters, not of pointers.
        EXPECT_EQ(FieldTypeName(F->DataType()), std::string(FieldTypeName(C.Type))) << C.Name;
        EXPECT_EQ(F->Size(), C.Size) << C.Name;
    }
    // More columns than the order forms show, so that their persistent fields hide some.
    EXPECT_GE(T.FieldCount(), 13);
    EXPECT_EQ(T.KeyColumns(), std::vector<std::string>{"OrderNo"});
}
