// A paged table's statements in the background (far jumps, its count) share one connection of
// the table's, kept while it is open: several jumps in a row open it once; a jump cancelled
// while the database holds it leaves that connection usable for the next one; a connection
// that the server closed is opened again. On SQLite the connection is a handle on the file.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "long_operation.h"
#include "table_lock.h"
#include "test_database.h"

#include <QSqlQuery>
#include <QVariant>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Rows = 100000; // jumps 20,000 records or more from both ends walk far

// Cancels a long operation's wait once Cancel says so.
struct TCancellingObserver final : TLongOperationObserver {
    TCancellingObserver() : Before(SetLongOperationObserver(this)) {}
    ~TCancellingObserver() override { SetLongOperationObserver(Before); }
    TLongOperationObserver* Before;
    int Waits = 0;
    std::function<bool()> Cancel = [] { return false; };
    void Begin(const std::string&, size_t) override {}
    bool Progress(size_t) override { return true; }
    void End() override {}
    bool Waiting() override {
        ++Waits;
        return !Cancel();
    }
};

class BackgroundConnections : public ::testing::Test {
  protected:
    TTestDatabase Db{"KEPT", TTestDatabase::tcEmpty};

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" "
                                 "VARCHAR(20))");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"big\" SELECT i * 3, 'name ' || i FROM n");
        CloseDirectConnection(Db.Location()); // the file's handles are the tables' alone
    }

    std::unique_ptr<TTable> Open() {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("KEPT");
        T->SetTableName("big");
        T->SetRowReading(rrPaged);
        T->SetPageSize(100);
        T->SetCachedPages(4);
        T->Open();
        EXPECT_TRUE(T->Paging());
        return T;
    }

    // Jumps far to Record and checks it landed there (the key of record n is 3n).
    static void JumpTo(TTable& T, int Record) {
        T.SetRecNo(Record);
        EXPECT_EQ(T.FieldByName("Id")->AsString(), std::to_string(3 * Record)) << Record;
        EXPECT_EQ(T.FieldByName("Name")->AsString(), "name " + std::to_string(Record));
    }

    // Waits until the table's background statements have ended (a cancelled one included).
    static void WaitUntilIdle(const TTable& T) {
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (T.BackgroundStatementsRunning() > 0 && std::chrono::steady_clock::now() < Until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(T.BackgroundStatementsRunning(), 0u);
    }

    // The server sessions of this database other than the table's own and the test's: the
    // background connections that are open now.
    std::vector<std::string> BackgroundSessions() {
        QSqlQuery Q(AliasReadConnection("KEPT"));
        EXPECT_TRUE(Q.exec("SELECT pg_backend_pid()") && Q.next());
        const std::string Table = Q.value(0).toString().toStdString();
        std::vector<std::string> Pids;
        for (const auto& Row :
             SqlRowsAt(Db.Location(), "SELECT pid FROM pg_stat_activity WHERE datname = "
                                      "current_database() AND backend_type = 'client backend' "
                                      "AND pid <> pg_backend_pid() AND pid <> " +
                                          Table + " ORDER BY pid")) {
            Pids.push_back(Row.at(0));
        }
        return Pids;
    }

    // Handles of this process open on the SQLite file (the table's and the kept one).
    size_t FileHandles() const {
        const std::filesystem::path File = std::filesystem::canonical(Db.Location());
        size_t N = 0;
        for (const auto& Fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code Ec;
            N += std::filesystem::read_symlink(Fd.path(), Ec) == File;
        }
        return N;
    }
};

TEST_F(BackgroundConnections, SeveralJumpsAndTheCountOpenOneConnectionKeptWhileTheTableIsOpen) {
    auto T = Open();
    JumpTo(*T, 30001);
    const std::vector<std::string> First =
        TestsOnServer() ? BackgroundSessions() : std::vector<std::string>{};
    for (int Record : {25001, 60001, 45001, 22001}) {
        JumpTo(*T, Record);
    }
    T->RecordCountEstimate(); // starts the count in the background
    EXPECT_EQ(T->RecordCount(), Rows);
    WaitUntilIdle(*T);
    JumpTo(*T, 70001);
    EXPECT_EQ(T->BackgroundConnectionsOpened(), 1u);
    if (TestsOnServer()) {
        ASSERT_EQ(First.size(), 1u); // kept open after the first jump
        EXPECT_EQ(BackgroundSessions(), First);
        T->Close();
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!BackgroundSessions().empty() && std::chrono::steady_clock::now() < Until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(BackgroundSessions().empty()) << "closed with the table";
    } else {
        EXPECT_EQ(FileHandles(), 2u);
        T->Close();
        EXPECT_EQ(FileHandles(), 1u) << "closed with the table";
    }
}

TEST_F(BackgroundConnections, AJumpCancelledAtTheDatabaseLeavesItsConnectionUsable) {
    auto T = Open();
    JumpTo(*T, 30001);
    const std::vector<std::string> Kept =
        TestsOnServer() ? BackgroundSessions() : std::vector<std::string>{};
    {
        TCancellingObserver Observer;
        TTableLock Lock(Db.Location(), "\"big\"");
        Observer.Cancel = [&] {
            return TestsOnServer() ? ServerStatementsWaitingForLocks(Db.Location()) > 0
                                   : Observer.Waits >= 20;
        };
        EXPECT_THROW(T->SetRecNo(50001), EOperationCancelled);
        EXPECT_EQ(T->FieldByName("Id")->AsString(), std::to_string(3 * 30001));
        if (!TestsOnServer()) {
            Lock.Release(); // SQLite's walk waits in its client, for the lock to go
        }
        WaitUntilIdle(*T);
    }
    JumpTo(*T, 50001);
    JumpTo(*T, 25001);
    EXPECT_EQ(T->BackgroundConnectionsOpened(), 1u);
    if (TestsOnServer()) {
        EXPECT_EQ(BackgroundSessions(), Kept);
    }
}

TEST_F(BackgroundConnections, AConnectionTheServerClosedIsOpenedAgain) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "a server's session ended by the server";
    }
    auto T = Open();
    JumpTo(*T, 30001);
    const std::vector<std::string> Was = BackgroundSessions();
    ASSERT_EQ(Was.size(), 1u);
    SqlExecAt(Db.Location(), "SELECT pg_terminate_backend(" + Was[0] + ")");
    const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!BackgroundSessions().empty() && std::chrono::steady_clock::now() < Until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    JumpTo(*T, 50001);
    EXPECT_EQ(T->BackgroundConnectionsOpened(), 2u);
    const std::vector<std::string> Now = BackgroundSessions();
    ASSERT_EQ(Now.size(), 1u);
    EXPECT_NE(Now, Was);
}

} // namespace
