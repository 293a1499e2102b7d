// The filter's SQL translation against the in-memory evaluator: seeded random filters over
// seeded random rows with blanks in every field type must select the same records in the
// database as in memory, and every record must fall in exactly one of F and NOT (F).
#include "filter_sql_differential.h"

#include "database_aliases.h"
#include "engine_test_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// A fresh SQLite file with the differential table, behind the alias DIFFSQLITE.
class SqliteFilterDifferential : public ::testing::Test {
  protected:
    TSampleDbCopy Dir; // a private temporary directory
    void SetUp() override {
        const std::string Path = Dir.Dir() + "/differential.sqlite";
        { std::ofstream Create(Path); }
        SqlExec(Path, DifferentialTableSql(ddSqlite));
        DefineSQLiteAlias("DIFFSQLITE", Path);
    }
    void TearDown() override { RemoveAlias("DIFFSQLITE"); }
};

TEST_F(SqliteFilterDifferential, RandomFiltersSelectTheSameRecordsAsInMemory) {
    RunFilterDifferential("DIFFSQLITE", ddSqlite, 20260101, 300, 2000);
}

// Empty text written by another program reads as blank, so it must satisfy no comparison in
// the database either.
TEST_F(SqliteFilterDifferential, EmptyTextStoredByAnotherProgramCountsAsBlank) {
    RunFilterDifferential("DIFFSQLITE", ddSqlite, 7, 60, 400, /*EmptyTextRows=*/true);
}

} // namespace
