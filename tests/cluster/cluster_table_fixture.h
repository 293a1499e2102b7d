// The fixture of the cluster tests: a copy of the sample data on the cluster behind DBDEMOS
// (read from a standby when asked) and the employees table open on it, read whole or paged by
// the test's parameter; the cluster made whole again afterwards.
#pragma once

#include "cluster_control.h"
#include "database_location.h"
#include "db_table.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TClusterTableTest : public ::testing::TestWithParam<TRowReading> {
  protected:
    // Location options added to the copy's location ("&read_from=standby").
    explicit TClusterTableTest(std::string Options = {}) : FOptions(std::move(Options)) {}
    void SetUp() override {
        if (!TestsOnCluster()) {
            GTEST_SKIP() << "needs a primary with standbys (scripts/with-postgres --standbys N)";
        }
        Db = std::make_unique<TTestDatabase>("DBDEMOS");
        Name = AliasDefOfLocation(Db->Location()).DatabaseName;
        if (!FOptions.empty()) {
            DefineAliasFromLocation("DBDEMOS", Db->Location() + FOptions);
        }
        T.SetDatabaseName("DBDEMOS");
        T.SetTableName("employee.db");
        T.SetRowReading(GetParam());
        T.SetPageSize(5);
        T.SetCachedPages(2);
        T.Open();
        ASSERT_EQ(T.Paging(), GetParam() == rrPaged);
    }
    void TearDown() override {
        if (!TestsOnCluster()) {
            return;
        }
        T.Close();
        RestoreCluster();
        Db.reset();
    }

    std::unique_ptr<TTestDatabase> Db;
    std::string Name; // the copy's database name, for direct statements on one node
    TTable T;

  private:
    std::string FOptions;
};

// The parameter's name in test names.
inline std::string ReadingName(const ::testing::TestParamInfo<TRowReading>& Info) {
    return Info.param == rrPaged ? "Paged" : "Whole";
}
