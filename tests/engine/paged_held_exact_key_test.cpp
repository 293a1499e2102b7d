// A record held apart on a paged table (its sorted value edited) whose key the store keeps only
// in part (a date-time another program stored as a Julian day number on SQLite, with fractions
// of a second on the server): it is left out of the database's sequence by the key the
// database holds, so it shows once, where the table read whole shows it, also after the pages
// are dropped for another order.
#include "dataset_rows.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class PagedHeldExactKey : public ::testing::Test {
  protected:
    TTestDatabase PagedDb{"HELDP", TTestDatabase::tcEmpty};
    TTestDatabase WholeDb{"HELDW", TTestDatabase::tcEmpty};

    void SetUp() override {
        // Twelve moments an hour and a quarter apart, stored as another program stores them.
        const std::string Key =
            PerEngine("julianday('2024-01-01 10:00:00', '+' || (i * 75) || ' minutes')",
                      "timestamptz '2024-01-01 10:00:00.250+00' + i * interval '75 minutes'");
        for (const TTestDatabase* Db : {&PagedDb, &WholeDb}) {
            SqlExecAt(Db->Location(),
                      "CREATE TABLE t (k " + PerEngine("DATETIME", "timestamptz") +
                          " NOT NULL PRIMARY KEY, v VARCHAR(10), n INTEGER);"
                          "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE "
                          "i < 12) INSERT INTO t SELECT " +
                          Key + ", CASE WHEN i % 3 = 0 THEN 'a' ELSE 'b' END, i FROM s");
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

TEST_F(PagedHeldExactKey, ARecordWhoseSortedValueChangedShowsOnce) {
    for (int Edited : {12, 1, 7}) {
        auto Paged = Open("HELDP", rrPaged);
        auto Whole = Open("HELDW", rrWhole);
        ASSERT_TRUE(Paged->Paging());
        for (TTable* T : {Paged.get(), Whole.get()}) {
            T->SetSortOrder("v", false);
            T->SetRecNo(Edited);
            T->Edit();
            T->FieldByName("v")->SetAsString(Edited % 2 ? "c" : "0"); // to the other end
            T->Post();
        }
        SCOPED_TRACE("record " + std::to_string(Edited));
        EXPECT_EQ(RecordText(*Paged), RecordText(*Whole));
        Paged->MoveBy(20);
        Whole->MoveBy(20);
        EXPECT_EQ(RecordText(*Paged), RecordText(*Whole)) << "at the end";
        EXPECT_EQ(Paged->RecNo(), Whole->RecNo());
        EXPECT_EQ(WalkedRecords(*Paged), WalkedRecords(*Whole));
        EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount());
        // Another order drops the pages; the held record keeps the key it was read with.
        Paged->SetSortOrder("n", true);
        Whole->SetSortOrder("n", true);
        EXPECT_EQ(WalkedRecords(*Paged), WalkedRecords(*Whole)) << "by n";
        EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount()) << "by n";
    }
}

} // namespace
