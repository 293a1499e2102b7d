// A paged table whose estimated count is exactly its count (an SQLite rowid table without
// gaps, whole pages): a Locate or Lookup near the start that is first numbered from the end
// lands on its own record when the count, which moves nothing, places it.
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PagedExactEstimate : public ::testing::TestWithParam<int> {
  protected:
    TTestDatabase Db{"ESTIMATED", TTestDatabase::tcEmpty};
    TTable T;

    // Rows records keyed 1..Rows, read three a page.
    void SetUp() override {
        SqlExecAt(Db.Location(),
                  "CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT);"
                  "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                      std::to_string(GetParam()) + ") INSERT INTO t SELECT i, 'v' || i FROM s");
        T.SetDatabaseName("ESTIMATED");
        T.SetTableName("t");
        T.SetRowReading(rrPaged);
        T.SetPageSize(3);
        T.SetCachedPages(2);
    }
};

TEST_P(PagedExactEstimate, LocateNearTheStartLandsOnItsRecord) {
    const int Rows = GetParam();
    for (int Key = 1; Key <= Rows; ++Key) {
        T.Open();
        ASSERT_TRUE(T.Paging());
        if (Key % 2 == 0) {
            // A Lookup first (it does not move), as a lookup field would.
            EXPECT_EQ(T.Lookup("k", {int64_t(Key)}, "v"),
                      std::vector<TValue>{"v" + std::to_string(Key)});
        }
        ASSERT_TRUE(T.Locate("k", {int64_t(Key)})) << Key;
        EXPECT_EQ(T.FieldByName("k")->AsInteger(), Key);
        EXPECT_EQ(T.RecNo(), Key);
        EXPECT_EQ(T.FieldByName("k")->AsInteger(), Key) << "after its number was asked";
        T.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(WholePages, PagedExactEstimate, ::testing::Values(6, 9, 12));

} // namespace
