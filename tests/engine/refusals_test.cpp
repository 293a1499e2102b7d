// Refusals in plain words that name the table and the database: a file opened read-only, a
// file deleted under the program, a lock held past the alias's busy timeout; and on the server
// a connection that the server ended while idle, which the next use opens again unnoticed.
#include "database_aliases.h"
#include "database_location.h"
#include "db_query.h"
#include "db_table.h"
#include "engine_test_db.h"
#include "engine_test_messages.h"
#include "field.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Opens orders.db of DBDEMOS and starts changing the first order's Terms.
void EditFirstOrder(TTable& T, const std::string& Terms) {
    T.SetDatabaseName("DBDEMOS");
    T.SetTableName("orders.db");
    T.Open();
    T.First();
    T.Edit();
    T.FieldByName("Terms")->SetAsString(Terms);
}

struct TFileCase {
    const char* Name;
    const char* Words;
};

class FileRefusalTest : public ::testing::TestWithParam<TFileCase> {
  protected:
    TSampleFileCopy Db;
};

TEST_P(FileRefusalTest, NamesTableFileAndWhatHappened) {
    const std::string Case = GetParam().Name;
    TAliasDef Def = AliasDefinition("DBDEMOS");
    if (Case == "read-only") {
        Def.ConnectOptions = "QSQLITE_OPEN_READONLY";
    }
    if (Case == "locked") {
        Def.BusyTimeout = 100;
    }
    DefineAlias("DBDEMOS", Def);
    TTable T;
    EditFirstOrder(T, "COD");
    sqlite3* Other = nullptr;
    if (Case == "deleted") {
        std::filesystem::remove(Db.Path());
    }
    if (Case == "locked") {
        ASSERT_EQ(sqlite3_open(Db.Path().c_str(), &Other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "Cannot write to table 'orders.db' of database 'DBDEMOS' (file " +
                                  Db.Path() + ")"))
        << Msg;
    EXPECT_TRUE(Contains(Msg, GetParam().Words)) << Msg;
    EXPECT_EQ(T.State(), dsEdit);
    EXPECT_EQ(T.FieldByName("Terms")->AsString(), "COD");
    if (Other != nullptr) {
        // Once the lock is gone the same post goes through.
        sqlite3_exec(Other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(Other);
        T.Post();
        EXPECT_EQ(T.State(), dsBrowse);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileRefusalTest,
    ::testing::Values(TFileCase{"read-only", "the database was opened read-only"},
                      TFileCase{"deleted", "the database file was deleted or moved"},
                      TFileCase{"locked", "another program holds a lock on the database file "
                                          "(waited 100 ms)"}),
    [](const auto& Info) {
        std::string N = Info.param.Name;
        N.erase(std::remove(N.begin(), N.end(), '-'), N.end());
        return N;
    });

class ServerRefusalTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!TestsOnServer()) {
            GTEST_SKIP() << "needs the PostgreSQL test server (scripts/test runs this there)";
        }
    }
    // Ends every other connection to the test's database, as a server restart would.
    void DropOtherConnections() {
        SqlExec(Db.Path(), "SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                           "WHERE datname = current_database() AND pid <> pg_backend_pid()");
    }
    TSampleDbCopy Db;
};

TEST_F(ServerRefusalTest, ConnectionEndedWhileIdleIsOpenedAgainByTheNextUse) {
    // The server's end of the socket closed between two uses: the next one sees it without a
    // round trip and connects again, so neither a post nor a read is refused for it. (A
    // connection lost during a write is reported: the cluster's failover tests cut one off.)
    TTable T;
    EditFirstOrder(T, "COD");
    const std::string Key = T.FieldByName("OrderNo")->AsString();
    DropOtherConnections();
    T.Post();
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(SqlValue(Db.Path(), "SELECT Terms FROM \"orders.db\" WHERE OrderNo = " + Key), "COD");

    SqlExec(Db.Path(), "UPDATE \"orders.db\" SET Terms = 'Net 30' WHERE OrderNo = " + Key);
    DropOtherConnections();
    T.Refresh();
    EXPECT_EQ(T.FieldByName("Terms")->AsString(), "Net 30");
}

TEST_F(ServerRefusalTest, LockHeldPastTheBusyTimeoutIsReported) {
    TAliasDef Def = AliasDefinition("DBDEMOS");
    Def.BusyTimeout = 100;
    DefineAlias("DBDEMOS", Def);
    TTable T;
    EditFirstOrder(T, "COD");
    const std::string Key = T.FieldByName("OrderNo")->AsString();
    // The direct connection keeps a transaction open that holds the record's lock.
    SqlExec(Db.Path(), "BEGIN; UPDATE \"orders.db\" SET Terms = Terms WHERE OrderNo = " + Key);
    const std::string Msg = MessageOf([&] { T.Post(); });
    SqlExec(Db.Path(), "ROLLBACK");
    EXPECT_TRUE(Contains(Msg, "table 'orders.db' of database 'DBDEMOS'")) << Msg;
    EXPECT_TRUE(Contains(Msg, "another user holds a lock on the record")) << Msg;
    EXPECT_EQ(T.State(), dsEdit);
    T.Post();
    EXPECT_EQ(T.State(), dsBrowse);
}

} // namespace

namespace {

// A stored value that does not read as its column's type (text in an SQLite date column, the
// server's 'infinity') refuses the open, naming the column, the record and the value: shown as
// a blank it would hide what the database holds.
TEST(UnreadableValueTest, RefusesTheOpenNamingColumnRecordAndValue) {
    TSampleDbCopy Db;
    const std::string Bad = PerEngine("someday", "infinity");
    SqlExec(Db.Path(), "UPDATE \"orders.db\" SET SaleDate = '" + Bad + "' WHERE OrderNo = 1005");
    const std::string Record =
        SqlValue(Db.Path(), "SELECT count(*) FROM \"orders.db\" WHERE OrderNo <= 1005");
    for (const bool Query : {false, true}) {
        std::unique_ptr<TDBDataSet> D;
        if (Query) {
            auto Q = std::make_unique<TQuery>();
            Q->SetName("Dates");
            Q->SetSQL({"SELECT OrderNo, SaleDate FROM \"orders.db\" ORDER BY OrderNo"});
            D = std::move(Q);
        } else {
            auto T = std::make_unique<TTable>();
            T->SetTableName("orders.db");
            D = std::move(T);
        }
        D->SetDatabaseName("DBDEMOS");
        const std::string Msg = MessageOf([&] { D->Open(); });
        EXPECT_TRUE(Contains(Msg, Query ? "Cannot read the result of 'Dates'"
                                        : "Cannot read table 'orders.db' of database 'DBDEMOS'"))
            << Msg;
        EXPECT_TRUE(Contains(Msg, "column 'SaleDate' of record " + Record + " holds '" + Bad +
                                      "', which is not a valid date and time value"))
            << Msg;
        EXPECT_FALSE(D->Active());
    }
}

} // namespace

namespace {

// A page that cannot be read (the table renamed by another user since it was opened) is refused
// naming the table and the database once each.
TEST(PagedRefusalTest, NamesTheTableOnce) {
    TSampleDbCopy Db;
    TTable T;
    T.SetTableName("orders.db");
    T.SetDatabaseName("DBDEMOS");
    T.SetRowReading(rrPaged);
    T.SetPageSize(5);
    T.SetCachedPages(2);
    T.Open();
    ASSERT_TRUE(T.Paging());
    SqlExec(Db.Path(), "ALTER TABLE \"orders.db\" RENAME TO gone");
    const std::string Msg = MessageOf([&] { T.MoveBy(40); });
    EXPECT_TRUE(Contains(Msg, "Cannot read table 'orders.db' of database 'DBDEMOS'")) << Msg;
    EXPECT_FALSE(Contains(Msg, "table 'table")) << Msg;
}

} // namespace

namespace {

// A server that does not answer: the alias, where it leads (without the password) and why.
TEST(UnreachableServerTest, OpenNamesTheAliasAndTheServer) {
    TTestDatabase Folder("", TTestDatabase::tcEmpty, TTestDatabase::teSqliteFile);
    DefineAliasFromLocation("NOSERVER", "postgresql://ann:hunter2@/sales?host=" + Folder.Dir() +
                                            "&connect_timeout=2");
    TTable T;
    T.SetDatabaseName("NOSERVER");
    T.SetTableName("orders.db");
    const std::string Msg = MessageOf([&] { T.Open(); });
    RemoveAlias("NOSERVER");
    EXPECT_TRUE(Contains(Msg, "Cannot open database of alias 'NOSERVER' (postgresql://ann@/sales"))
        << Msg;
    EXPECT_TRUE(Contains(Msg, Folder.Dir())) << Msg;
    EXPECT_FALSE(Contains(Msg, "hunter2")) << Msg;
}

} // namespace
