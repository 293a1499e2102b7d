// A long read of a table read whole reports its progress and can be cancelled: the cancelled
// open leaves the table closed and usable, and the next open reads every row.
#include "db_table.h"
#include "field.h"
#include "long_operation.h"
#include "test_database.h"

#include <gtest/gtest.h>

namespace {

// Records what a long operation reports, and cancels at the report CancelAt (0: never).
struct TRecordingObserver final : TLongOperationObserver {
    int Begun = 0, Ended = 0, Reports = 0, CancelAt = 0;
    size_t Total = 0, Last = 0;
    void Begin(const std::string&, size_t T) override {
        ++Begun;
        Total = T;
    }
    bool Progress(size_t Done) override {
        Last = Done;
        return ++Reports != CancelAt;
    }
    void End() override { ++Ended; }
};

TEST(LongRead, CancelledOpenLeavesTheTableClosedAndUsable) {
    TTestDatabase Db("LONGREAD", TTestDatabase::tcEmpty);
    SqlExecAt(Db.Location(), "CREATE TABLE \"rows\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" "
                             "VARCHAR(10))");
    SqlExecAt(Db.Location(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 20000) INSERT INTO \"rows\" SELECT i, 'r' || i FROM n");
    TRecordingObserver Observer;
    Observer.CancelAt = 2;
    TLongOperationObserver* Before = SetLongOperationObserver(&Observer);
    TTable T;
    T.SetDatabaseName("LONGREAD");
    T.SetTableName("rows");
    EXPECT_THROW(T.Open(), EOperationCancelled);
    EXPECT_FALSE(T.Active());
    EXPECT_EQ(T.FieldCount(), 0); // the fields made for the open went with it
    EXPECT_EQ(T.Store().RowCount(), 0u);
    EXPECT_EQ(Observer.Begun, 1);
    EXPECT_EQ(Observer.Ended, 1);
    EXPECT_EQ(Observer.Reports, 2);

    Observer = TRecordingObserver{};
    T.Open();
    EXPECT_TRUE(T.Active());
    EXPECT_EQ(T.RecordCount(), 20000);
    T.Last();
    EXPECT_EQ(T.FieldByName("Name")->AsString(), "r20000");
    EXPECT_EQ(Observer.Begun, 1);
    EXPECT_EQ(Observer.Ended, 1);
    EXPECT_GE(Observer.Reports, 4);                           // every 4096 rows
    EXPECT_EQ(Observer.Total, TestsOnServer() ? 0u : 20000u); // SQLite knows the count first
    // A paged open reads one page: no long operation.
    T.Close();
    T.SetRowReading(rrPaged);
    Observer = TRecordingObserver{};
    T.Open();
    EXPECT_EQ(Observer.Begun, 0);
    EXPECT_EQ(T.RecordCount(), 20000);
    SetLongOperationObserver(Before);
}

} // namespace
