// The dataset behaviour suite run over the engine: a TTable and a TQuery on a fresh table
// holding the suite's rows, on the engine under test.
#include "dataset_behaviour_suite.h"

#include "database_aliases.h"
#include "db_query.h"
#include "db_table.h"
#include "engine_test_db.h"

#include <memory>

namespace {

// One database for the whole program run, on the engine under test, behind the alias
// BEHAVIOUR; removed when the tests end.
class TBehaviourDatabase : public ::testing::Environment {
  public:
    void SetUp() override {
        Db = std::make_unique<TTestDatabase>("BEHAVIOUR", TTestDatabase::tcEmpty);
    }
    void TearDown() override { Db.reset(); }
    static inline std::unique_ptr<TTestDatabase> Db;
};

[[maybe_unused]] ::testing::Environment* const BehaviourDatabase =
    ::testing::AddGlobalTestEnvironment(new TBehaviourDatabase);

// The suite's rows in a new orders table; rows go in through the engine itself, so that the
// datasets only have to read them. Names are quoted, so that the server keeps their case.
void MakeOrdersLikeFile() {
    const std::string& Location = TBehaviourDatabase::Db->Location();
    SqlExec(Location, "DROP TABLE IF EXISTS \"orders.db\"");
    SqlExec(Location, "CREATE TABLE \"orders.db\" (\"OrderNo\" INTEGER PRIMARY KEY, "
                      "\"CustNo\" INTEGER, \"SaleDate\" " +
                          PerEngine("DATETIME", "TIMESTAMP") +
                          ", \"EmpNo\" INTEGER, \"PO\" VARCHAR(15), \"ItemsTotal\" " +
                          PerEngine("MONEY", "NUMERIC(18,4)") + ", \"Freight\" " +
                          PerEngine("MONEY", "NUMERIC(18,4)") + ")");
    std::string Sql;
    for (const auto& Row : OrdersLikeRows()) {
        auto Q = [](const std::string& V) {
            return V.empty() ? std::string("NULL") : "'" + V + "'";
        };
        std::string Sale = Row[2];
        if (Sale.size() == 10) {
            Sale += " 00:00:00";
        }
        std::string Po;
        for (char C : Row[4]) {
            Po += C;
            if (C == '\'') {
                Po += C;
            }
        }
        Sql += "INSERT INTO \"orders.db\" VALUES (" + Row[0] + ", " + Row[1] + ", " + Q(Sale) +
               ", " + Row[3] + ", " + Q(Po) + ", " + Row[5] + ", 1.5);";
    }
    Sql.pop_back();
    SqlExec(Location, Sql);
}

std::unique_ptr<TDataSet> MakeTable(TRowReading Reading) {
    MakeOrdersLikeFile();
    auto T = std::make_unique<TTable>();
    T->SetName("Orders");
    T->SetDatabaseName("BEHAVIOUR");
    T->SetTableName("orders.db");
    T->SetRowReading(Reading);
    // Pages of two records, at most two held: five records take three pages, so moving,
    // editing and filtering read pages in and drop others.
    T->SetPageSize(2);
    T->SetCachedPages(2);
    T->Open();
    if (T->Paging() != (Reading == rrPaged)) {
        throw std::runtime_error("the table does not read as it was told");
    }
    return T;
}

std::unique_ptr<TDataSet> MakeEngineTable() {
    return MakeTable(rrWhole);
}

std::unique_ptr<TDataSet> MakePagedTable() {
    return MakeTable(rrPaged);
}

std::unique_ptr<TDataSet> MakeEngineQuery() {
    MakeOrdersLikeFile();
    auto Q = std::make_unique<TQuery>();
    Q->SetName("OrdersQuery");
    Q->SetDatabaseName("BEHAVIOUR");
    Q->SetSQL({"SELECT OrderNo, CustNo, SaleDate, EmpNo, PO, ItemsTotal", "FROM \"orders.db\"",
               "ORDER BY OrderNo"});
    Q->Open();
    return Q;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Engine, DataSetBehaviour,
                         ::testing::Values(TDataSetKind{"Table", MakeEngineTable, true, true},
                                           TDataSetKind{"PagedTable", MakePagedTable, true, true},
                                           TDataSetKind{"Query", MakeEngineQuery, false, true}),
                         DataSetKindName);
