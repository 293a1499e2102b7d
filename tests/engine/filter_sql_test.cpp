// The filter's SQL translation against the in-memory evaluator, on the engine under test:
// seeded random filters over seeded random rows with blanks in every field type must select
// the same records in the database as in memory, and every record must fall in exactly one of
// F and NOT (F).
#include "filter_sql_differential.h"

#include "database_aliases.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace {

// An empty database of the test's own with the differential table, behind the alias DIFF.
class FilterDifferential : public ::testing::Test {
  protected:
    TTestDatabase Db{"DIFF", TTestDatabase::tcEmpty};
    TDifferentialDialect Engine = TestsOnServer() ? ddPostgres : ddSqlite;
    void SetUp() override { SqlExecAt(Db.Location(), DifferentialTableSql(Engine)); }
};

TEST_F(FilterDifferential, RandomFiltersSelectTheSameRecordsAsInMemory) {
    RunFilterDifferential("DIFF", Engine, 20260101, 300, 2000);
}

// Empty text written by another program reads as blank, so it must satisfy no comparison in
// the database either.
TEST_F(FilterDifferential, EmptyTextStoredByAnotherProgramCountsAsBlank) {
    RunFilterDifferential("DIFF", Engine, 7, 60, 400, /*EmptyTextRows=*/true);
}

// Numbers that another program stored in date and date-time columns (Julian days and Unix
// seconds) are read alike by the database's translation and by the records.
TEST_F(FilterDifferential, NumbersInDateColumnsAreReadAlikeInTheDatabase) {
    if (TestsOnServer()) {
        GTEST_SKIP() << "a server's date column holds no numbers";
    }
    RunFilterDifferential("DIFF", Engine, 31, 80, 1500, /*EmptyTextRows=*/false,
                          /*NumericDateRows=*/true);
}

} // namespace
