// The sample data read from the generated SQLite file and from the engine under test (the
// server copy in the PostgreSQL run) give the same datasets: the demonstration's tables (also
// through Qt SQL alone) and its stored four-line query, with the same field names, types,
// sizes, Required flags and values.
#include "database_location.h"
#include "db_query.h"
#include "db_table.h"
#include "engine_test_db.h"
#include "field.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct TSource {
    const char* Name;
    const char* Table; // empty: the demonstration's query
};

class EnginesAgreeTest : public ::testing::TestWithParam<TSource> {
  protected:
    std::unique_ptr<TDBDataSet> Open(const std::string& Alias) {
        std::unique_ptr<TDBDataSet> D;
        if (*GetParam().Table) {
            auto T = std::make_unique<TTable>();
            T->SetTableName(GetParam().Table);
            D = std::move(T);
        } else {
            auto Q = std::make_unique<TQuery>();
            Q->SetSQL({"SELECT Orders.OrderNo, Orders.CustNo, Orders.SaleDate, Orders.EmpNo, "
                       "Employee.EmpNo, Employee.LastName, Employee.FirstName",
                       "FROM \"orders.db\" Orders", "   INNER JOIN \"employee.db\" Employee",
                       "   ON  (Orders.EmpNo = Employee.EmpNo)  "});
            D = std::move(Q);
        }
        D->SetDatabaseName(Alias);
        D->Open();
        return D;
    }
    TSampleDbCopy UnderTest; // DBDEMOS
    TTestDatabase File{"FILE", TTestDatabase::tcSampleData, TTestDatabase::teSqliteFile};
};

// Every record as the text of its fields, ordered (a query's rows come in the engine's order).
std::vector<std::string> Records(TDataSet& D) {
    std::vector<std::string> Rows;
    for (D.First(); !D.Eof(); D.Next()) {
        std::string Row;
        for (int I = 0; I < D.FieldCount(); ++I) {
            Row += D.Fields(I)->AsString() + "|";
        }
        Rows.push_back(Row);
    }
    std::sort(Rows.begin(), Rows.end());
    return Rows;
}

// The same field names, types, sizes, Required flags and values as the reference.
void ExpectSame(TDataSet& Ours, TDataSet& Reference) {
    ASSERT_EQ(Ours.FieldCount(), Reference.FieldCount());
    for (int I = 0; I < Ours.FieldCount(); ++I) {
        const TField* A = Ours.Fields(I);
        const TField* B = Reference.Fields(I);
        EXPECT_EQ(A->FieldName(), B->FieldName());
        EXPECT_EQ(FieldTypeName(A->DataType()), std::string(FieldTypeName(B->DataType())))
            << B->FieldName();
        EXPECT_EQ(A->Size(), B->Size()) << B->FieldName();
        EXPECT_EQ(A->Required(), B->Required()) << B->FieldName();
    }
    ASSERT_GT(Reference.RecordCount(), 0);
    EXPECT_EQ(Records(Ours), Records(Reference));
}

TEST_P(EnginesAgreeTest, SameFieldsAndValues) {
    // The engine under test read through its native handle; a table also through Qt SQL
    // alone (its types come from the catalog either way, a query's only natively).
    TAliasDef QtOnly = AliasDefOfLocation(UnderTest.Path());
    QtOnly.DirectReads = false;
    DefineAlias("QTONLY", QtOnly);
    const auto Reference = Open("FILE");
    std::vector<const char*> Aliases = {"DBDEMOS"};
    if (*GetParam().Table) {
        Aliases.push_back("QTONLY");
    }
    for (const char* Alias : Aliases) {
        SCOPED_TRACE(Alias);
        ExpectSame(*Open(Alias), *Reference);
    }
    RemoveAlias("QTONLY");
}

INSTANTIATE_TEST_SUITE_P(Sources, EnginesAgreeTest,
                         ::testing::Values(TSource{"Customers", "customer.db"},
                                           TSource{"Employees", "employee.db"},
                                           TSource{"Orders", "orders.db"},
                                           TSource{"DemonstrationQuery", ""}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
