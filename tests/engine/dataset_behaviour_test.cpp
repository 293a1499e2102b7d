// The dataset behaviour suite run over the engine: a TTable and a TQuery on a fresh SQLite
// file holding the suite's rows.
#include "dataset_behaviour_suite.h"

#include "database_aliases.h"
#include "db_query.h"
#include "db_table.h"
#include "engine_test_db.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// A temporary directory for the files of the whole program run, removed at exit.
struct TBehaviourDir {
    std::string Path;
    TBehaviourDir() {
        std::string Templ =
            (std::filesystem::temp_directory_path() / "sievora_behaviour_XXXXXX").string();
        if (mkdtemp(Templ.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary directory");
        }
        Path = Templ;
    }
    ~TBehaviourDir() {
        std::error_code Ec;
        std::filesystem::remove_all(Path, Ec);
    }
};

const std::string& BehaviourDir() {
    static const TBehaviourDir Dir;
    return Dir.Path;
}

// A new file with the suite's rows behind the alias BEHAVIOUR; rows go in through SQLite
// itself, so that the engine only has to read them.
void MakeOrdersLikeFile() {
    static int Counter = 0;
    const std::string Path = BehaviourDir() + "/orders_" + std::to_string(++Counter) + ".sqlite";
    { std::ofstream Create(Path); }
    SqlExec(Path, "CREATE TABLE \"orders.db\" (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER, "
                  "SaleDate DATETIME, "
                  "EmpNo INTEGER, PO VARCHAR(15), ItemsTotal MONEY, Freight MONEY)");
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
    SqlExec(Path, Sql);
    DefineSQLiteAlias("BEHAVIOUR", Path);
}

std::unique_ptr<TDataSet> MakeEngineTable() {
    MakeOrdersLikeFile();
    auto T = std::make_unique<TTable>();
    T->SetName("Orders");
    T->SetDatabaseName("BEHAVIOUR");
    T->SetTableName("orders.db");
    T->Open();
    return T;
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
                                           TDataSetKind{"Query", MakeEngineQuery, false, true}),
                         DataSetKindName);
