// A table read whole from the server comes a slice at a time (a cursor fetched in slices, so
// the client never holds the whole result beside the store): every row arrives, in key
// order, and the connection is free for writes afterwards. SQLite steps its rows already.
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

TEST(ServerStream, ATableReadWholeArrivesASliceAtATime) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "the server's reading; SQLite steps its rows one by one already";
    }
    constexpr int Rows = 25001;
    TTestDatabase Db("STREAM", TTestDatabase::tcEmpty);
    SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" integer PRIMARY KEY, \"Name\" text, "
                             "\"Amount\" numeric(10,2))");
    SqlExecAt(Db.Location(), "INSERT INTO \"big\" SELECT i, 'name ' || i, i / 4.0 FROM "
                             "generate_series(" +
                                 std::to_string(Rows) + ", 1, -1) i");
    std::mutex Lock;
    std::vector<std::string> Sent;
    ObserveStatements([&](std::string_view Sql) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Sent.emplace_back(Sql);
    });
    TTable T;
    T.SetDatabaseName("STREAM");
    T.SetTableName("big");
    T.Open();
    ObserveStatements({});
    size_t Fetches = 0;
    for (const std::string& S : Sent) {
        Fetches += S.find("FETCH FORWARD") != std::string::npos;
    }
    EXPECT_EQ(Fetches, size_t(Rows / 10000 + 1));
    ASSERT_EQ(T.RecordCount(), Rows);
    const TField* Id = T.FieldByName("Id");
    const TField* Name = T.FieldByName("Name");
    for (int R : {1, 9999, 10000, 10001, 20000, 20001, Rows}) {
        SCOPED_TRACE(R);
        EXPECT_EQ(T.TextAt(R, Id), std::to_string(R));
        EXPECT_EQ(T.TextAt(R, Name), "name " + std::to_string(R));
    }
    // The read's transaction ended: a write on the same connection goes through.
    T.SetRecNo(Rows);
    T.Edit();
    T.FieldByName("Name")->SetAsString("written");
    T.Post();
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT \"Name\" FROM \"big\" WHERE \"Id\" = " +
                                             std::to_string(Rows)),
              std::vector<std::string>{"written"});
}

} // namespace
