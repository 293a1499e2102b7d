// A table read a page at a time whose key may hold NULL (SQLite allows it outside an INTEGER
// PRIMARY KEY) while another user gives a record a NULL key: until Refresh no record is blank,
// walked twice or counted without being walked; after Refresh the table shows what the same
// table read whole shows after its Refresh.
#include "dataset_rows.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct TNullingCase {
    const char* Name;
    std::string Make;   // table "t", its key "k" (with "g" first when composite)
    std::string Change; // the other user's statement giving a record a NULL key
};

void PrintTo(const TNullingCase& Case, std::ostream* Os) {
    *Os << Case.Name;
}

const std::string TwentyRows = "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s "
                               "WHERE i < 20) ";

class PagedNullKey : public ::testing::TestWithParam<TNullingCase> {
  protected:
    TTestDatabase PagedDb{"NULLP", TTestDatabase::tcEmpty};
    TTestDatabase WholeDb{"NULLW", TTestDatabase::tcEmpty};

    void SetUp() override {
        if (TestsOnServer()) {
            GTEST_SKIP() << "a server's primary key never holds NULL";
        }
        for (const TTestDatabase* Db : {&PagedDb, &WholeDb}) {
            SqlExecAt(Db->Location(), GetParam().Make);
        }
    }

    std::unique_ptr<TTable> Open(const char* Alias, TRowReading Reading) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName(Alias);
        T->SetTableName("t");
        T->SetRowReading(Reading);
        T->SetPageSize(3);
        T->SetCachedPages(2);
        T->Open();
        return T;
    }
};

TEST_P(PagedNullKey, ARecordGivenANullKeyMeanwhileShowsAsReadWholeAfterRefresh) {
    auto Paged = Open("NULLP", rrPaged);
    auto Whole = Open("NULLW", rrWhole);
    ASSERT_TRUE(Paged->Paging());
    // The paged table holds a page in the middle and one at the end when the other user writes.
    Paged->SetRecNo(10);
    Paged->Last();
    for (const TTestDatabase* Db : {&PagedDb, &WholeDb}) {
        SqlExecAt(Db->Location(), GetParam().Change);
    }
    // Until Refresh: every record walked is a real one, once, and the count is the walk's.
    std::set<std::string> Seen;
    int Walked = 0;
    for (Paged->First(); !Paged->Eof() && Walked <= 100; Paged->Next()) {
        ++Walked;
        EXPECT_FALSE(Paged->FieldByName("n")->IsNull()) << "a blank record at " << Walked;
        EXPECT_TRUE(Seen.insert(RecordText(*Paged)).second)
            << RecordText(*Paged) << " walked twice";
    }
    EXPECT_EQ(Paged->RecordCount(), Walked);
    Paged->Refresh();
    Whole->Refresh();
    const std::vector<std::string> Expected = WalkedRecords(*Whole);
    EXPECT_EQ(WalkedRecords(*Paged), Expected);
    EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount());
    // The record with the NULL key can be changed and deleted there, by the key it has.
    ASSERT_TRUE(Paged->Locate("n", {int64_t(1000)}));
    Paged->Edit();
    Paged->FieldByName("v")->SetAsString("changed");
    Paged->Post();
    EXPECT_EQ(SqlRowsAt(PagedDb.Location(), "SELECT v FROM t WHERE n = 1000"),
              (std::vector<std::vector<std::string>>{{"changed"}}));
    EXPECT_EQ(Paged->FieldByName("n")->AsInteger(), 1000);
    Paged->Delete();
    EXPECT_EQ(SqlRowsAt(PagedDb.Location(), "SELECT count(*) FROM t WHERE n = 1000"),
              (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(SqlRowsAt(PagedDb.Location(), "SELECT count(*) FROM t"),
              (std::vector<std::vector<std::string>>{{std::to_string(Expected.size() - 1)}}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PagedNullKey,
    ::testing::Values(
        TNullingCase{"InsertedText",
                     "CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT, n INT);" + TwentyRows +
                         "INSERT INTO t SELECT printf('k%02d', i), 'v', i FROM s",
                     "INSERT INTO t VALUES (NULL, 'null key', 1000)"},
        TNullingCase{"UpdatedInteger",
                     "CREATE TABLE t (k INT PRIMARY KEY, v TEXT, n INT);" + TwentyRows +
                         "INSERT INTO t SELECT i * 10, 'v', i FROM s",
                     "UPDATE t SET k = NULL, n = 1000 WHERE k = 150"},
        TNullingCase{"CompositePart",
                     "CREATE TABLE t (g TEXT, k INT, v TEXT, n INT, PRIMARY KEY (g, k));" +
                         TwentyRows + "INSERT INTO t SELECT 'g' || (i % 3), i, 'v', i FROM s",
                     "INSERT INTO t VALUES ('g1', NULL, 'null part', 1000)"}),
    [](const ::testing::TestParamInfo<TNullingCase>& Info) {
        return std::string(Info.param.Name);
    });

} // namespace
