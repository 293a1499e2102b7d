// Records appended to a paged table are held apart after the last one; when another user
// deletes records before them, the page that finds the table's new end places them there, and
// a walk reaches them: as many records walked as counted, as the table read whole shows.
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TEndCase {
    const char* Name;
    std::string KeyType;  // on the engine under test
    std::string KeyOfRow; // SQL giving row i's key (i from 1 to 15)
    std::string Appended; // a key the field takes, below every row's (held at the end all the same)
};

void PrintTo(const TEndCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

class PagedHeldAtEnd : public ::testing::TestWithParam<TEndCase> {
  protected:
    TTestDatabase Db{"HELDEND", TTestDatabase::tcEmpty};
};

TEST_P(PagedHeldAtEnd, AWalkReachesTheRecordsAppendedAfterOthersDeleted) {
    const TEndCase& Case = GetParam();
    // Fifteen rows: two full pages of seven and one of one; the other user deletes a record
    // of each page in turn.
    for (int Deleted : {0, 8, 12, 14}) {
        SqlExecAt(Db.Location(), "DROP TABLE IF EXISTS t; CREATE TABLE t (k " + Case.KeyType +
                                     " NOT NULL PRIMARY KEY, v VARCHAR(10));"
                                     "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                     "FROM s WHERE i < 15) INSERT INTO t SELECT " +
                                     Case.KeyOfRow + ", 'v' || i FROM s");
        TTable T;
        T.SetDatabaseName("HELDEND");
        T.SetTableName("t");
        T.SetRowReading(rrPaged);
        T.SetPageSize(7);
        T.SetCachedPages(3);
        T.Open();
        ASSERT_TRUE(T.Paging());
        T.Append();
        T.FieldByName("k")->SetAsString(Case.Appended);
        T.FieldByName("v")->SetAsString("appended");
        T.Post();
        SqlExecAt(Db.Location(), "DELETE FROM t WHERE k IN (SELECT k FROM t ORDER BY k LIMIT 1 "
                                 "OFFSET " +
                                     std::to_string(Deleted) + ")");
        std::vector<std::string> Walked;
        for (T.First(); !T.Eof() && Walked.size() <= 20; T.Next()) {
            Walked.push_back(T.FieldByName("v")->AsString());
        }
        SCOPED_TRACE("the record at " + std::to_string(Deleted) + " deleted");
        EXPECT_EQ(int(Walked.size()), T.RecordCount());
        ASSERT_FALSE(Walked.empty());
        EXPECT_EQ(Walked.back(), "appended");
        T.Close();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PagedHeldAtEnd,
    ::testing::Values(TEndCase{"Integer", "INTEGER", "i", "0"},
                      TEndCase{"DateTime", PerEngine("DATETIME", "timestamp"),
                               PerEngine("datetime('2024-01-01 10:00:00', '+' || i || ' hours')",
                                         "timestamp '2024-01-01 10:00:00' + i * interval '1 hour'"),
                               "2024-01-01 05:00:00"}),
    [](const ::testing::TestParamInfo<TEndCase>& Info) { return std::string(Info.param.Name); });

} // namespace
