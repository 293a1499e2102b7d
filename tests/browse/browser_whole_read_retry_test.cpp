// The browser's whole read of a server table behind its first page, ended by the server
// while it runs (a session ended, as a failover ends every one): the table stays paged and
// working, the read is tried again, and the table then takes every row.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_table.h"
#include "field.h"

#include <QTest>

#include <libpq-fe.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int Rows = 3000;

class BrowserWholeReadRetry : public TBrowserWindowTest {
  protected:
    void TearDown() override {
        if (Other.joinable()) {
            Other.join();
        }
        TBrowserWindowTest::TearDown();
        RemoveAlias("BROWSE");
    }
    std::thread Other;
};

// A statement of Conn's; its first value ("" for none).
std::string ValueOf(PGconn* Conn, const std::string& Sql) {
    PGresult* R = PQexec(Conn, Sql.c_str());
    std::string V =
        PQresultStatus(R) == PGRES_TUPLES_OK && PQntuples(R) > 0 ? PQgetvalue(R, 0, 0) : "";
    PQclear(R);
    return V;
}

TEST_F(BrowserWholeReadRetry, AReadEndedByTheServerIsReadAgainAndTheTableTakesEveryRow) {
    if (!TestsOnServer()) {
        GTEST_SKIP() << "the server ends a session of the read";
    }
    TBrowseEngineDb Db("retry");
    Db.Exec("CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT); INSERT INTO big SELECT i, "
            "'name ' || i FROM " +
            NumbersUpTo(Rows));
    DefineBrowseAlias("BROWSE", Db.Location());
    Form = new TBrowserForm(nullptr, "BROWSE");
    ASSERT_TRUE(Form->OpenTable("big"));
    TTable* T = Form->Current().Table;
    ASSERT_TRUE(T->Paging());
    // Another user locks the table once its first page is in, so that the read behind it
    // waits at the server; the server then ends every session waiting there, and the lock goes.
    std::atomic<bool> Locked{false}, Ended{false};
    Other = std::thread([&] {
        PGconn* Holder = PQconnectdb(Db.Location().c_str());
        PGconn* Admin = PQconnectdb(Db.Location().c_str());
        ValueOf(Holder, "BEGIN");
        ValueOf(Holder, "LOCK TABLE big IN ACCESS EXCLUSIVE MODE");
        Locked = true;
        const std::string Waiting = "FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND "
                                    "datname = current_database()";
        for (int Wait = 0; Wait < 3000 && ValueOf(Admin, "SELECT count(*) " + Waiting) == "0";
             ++Wait) {
            std::this_thread::sleep_for(10ms);
        }
        Ended = ValueOf(Admin, "SELECT count(*) FROM (SELECT pg_terminate_backend(pid) " + Waiting +
                                   ") AS ended") != "0";
        ValueOf(Holder, "ROLLBACK");
        PQfinish(Holder);
        PQfinish(Admin);
    });
    while (!Locked) {
        std::this_thread::sleep_for(1ms);
    }
    Form->Show();
    // Paged meanwhile, its first rows shown; once read again, whole with every row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ended.load(); }, 40000)) << "no read was ended";
    EXPECT_TRUE(T->Paging() || T->RecordCount() == Rows);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !T->Paging(); }, 30000))
        << "the read ended by the server was never read again: " << T->BackgroundReadError();
    EXPECT_EQ(T->RecordCount(), Rows);
    T->Last();
    EXPECT_EQ(T->FieldByName("id")->AsInteger(), Rows);
}

} // namespace
