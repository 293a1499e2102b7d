// Posts through TTable (read whole and paged) while the primary is stopped hard and a standby
// is promoted: the next use connects to the new primary, a post cut off stays in edit mode
// with what was typed and says whether it is known to have been applied, a retry of a post that
// reached the database is taken as posted, and the database ends holding exactly the
// acknowledged posts.
#include "../engine/engine_test_messages.h"
#include "cluster_table_fixture.h"
#include "field.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;

class FailoverTest : public TClusterTableTest {
  protected:
    void TearDown() override {
        if (Failover.joinable()) {
            Failover.join();
        }
        TClusterTableTest::TearDown();
    }
    // The database's employees' last names as it holds them now, by number.
    std::map<std::string, std::string> Stored() {
        std::map<std::string, std::string> Names;
        for (const auto& Row :
             SqlRowsAt(Db->Location(), "SELECT EmpNo, LastName FROM \"employee.db\"")) {
            Names[Row[0]] = Row[1];
        }
        return Names;
    }
    // Stops the primary hard and promotes a standby, on a thread of its own, once Ready says so.
    void FailOverWhen(std::function<bool()> Ready) {
        Failover = std::thread([this, Ready] {
            const int Primary = PrimaryNode();
            while (!Ready()) {
                std::this_thread::sleep_for(5ms);
            }
            ClusterCommand("stop " + std::to_string(Primary));
            ClusterCommand("promote");
            Done = true;
        });
    }
    // Makes every commit wait for a standby that never comes, while the standbys still stream
    // what the primary writes, and fails over once a standby's answer to Sql is Value: a
    // commit then reaches the standbys, and its answer never reaches the program.
    void CutOffTheCommitOnce(const std::string& Sql, const std::string& Value) {
        const int Standby = StandbyNode();
        const int Primary = PrimaryNode();
        NodeValue(Primary, "ALTER SYSTEM SET synchronous_standby_names = 'nobody'");
        NodeValue(Primary, "SELECT pg_reload_conf()");
        // Each sender reads the setting again in its own time; until it has, it would still
        // let a commit go on its standby's word.
        for (int Wait = 0; NodeValue(Primary, "SELECT count(*) FROM pg_stat_replication WHERE "
                                              "sync_priority <> 0") != "0";
             ++Wait) {
            ASSERT_LT(Wait, 500) << "the standbys still count for commits";
            std::this_thread::sleep_for(10ms);
        }
        FailOverWhen(
            [this, Standby, Sql, Value] { return NodeValue(Standby, Sql, Name) == Value; });
    }
    // Repeats Action while the connection comes back (a read cut off by the failover).
    template <class TAction> void UntilConnected(TAction&& Action) {
        for (int Attempt = 0;; ++Attempt) {
            try {
                Action();
                return;
            } catch (const EDatabaseError& E) {
                const std::string Msg = E.what();
                ASSERT_LT(Attempt, 400) << Msg;
                ASSERT_TRUE(Contains(Msg, "connection") || Contains(Msg, "Cannot open") ||
                            Contains(Msg, "server"))
                    << Msg;
                ++CutOff;
                std::this_thread::sleep_for(25ms);
            }
        }
    }

    std::thread Failover;
    std::atomic<bool> Done{false};
    int CutOff = 0; // reads that met the failover
};

TEST_P(FailoverTest, PostsDuringAFailoverLeaveExactlyTheAcknowledgedOnes) {
    std::map<std::string, std::string> Expected = Stored();
    std::vector<std::string> Numbers;
    for (const auto& [No, Last] : Expected) {
        Numbers.push_back(No);
    }
    std::mt19937 Random(20261225);
    std::atomic<int> Posted{0};
    FailOverWhen([&] { return Posted >= 10; });
    int Refused = 0, Unknown = 0, AfterwardsPosted = 0;
    for (int I = 0; AfterwardsPosted < 15; ++I) {
        const bool FailedOver = Done;
        const int Distance = int(Random() % Numbers.size());
        // Paged, any of these may read a page, and so meet the failover.
        std::string No;
        UntilConnected([&] {
            T.First();
            T.MoveBy(Distance);
            No = T.FieldByName("EmpNo")->AsString();
        });
        const std::string Value = "Post " + std::to_string(I);
        UntilConnected([&] { T.Edit(); });
        UntilConnected([&] { T.FieldByName("LastName")->SetAsString(Value); });
        for (int Attempt = 0;; ++Attempt) {
            const std::string Msg = MessageOf([&] { T.Post(); });
            if (Msg == "(no error)") {
                Expected[No] = Value; // acknowledged
                ++Posted;
                AfterwardsPosted += FailedOver ? 1 : 0;
                break;
            }
            ASSERT_LT(Attempt, 400) << Msg;
            EXPECT_FALSE(Contains(Msg, "changed by another user")) << Msg;
            // The edit stays, with what was typed.
            ASSERT_EQ(T.State(), dsEdit) << Msg;
            ASSERT_EQ(T.FieldByName("LastName")->AsString(), Value);
            if (Contains(Msg, "is not known")) {
                ++Unknown;
            } else {
                // Known not to be applied (or no server took it): dropped now and then, so
                // that the database must not hold it.
                ASSERT_TRUE(Contains(Msg, "The change was not applied") ||
                            Contains(Msg, "Cannot open"))
                    << Msg;
                ++Refused;
                if (Attempt == 0 && I % 2 == 0) {
                    UntilConnected([&] { T.Cancel(); }); // a paged table reads its page again
                    break;
                }
            }
            std::this_thread::sleep_for(25ms);
        }
    }
    Failover.join();
    EXPECT_GT(Refused + Unknown + CutOff, 0) << "nothing met the failover";
    EXPECT_EQ(Stored(), Expected);
    // The standby that is left follows the new primary and holds the same.
    const char* const All =
        "SELECT string_agg(\"LastName\", ',' ORDER BY \"EmpNo\") FROM \"employee.db\"";
    const std::string OnPrimary = NodeValue(PrimaryNode(), All, Name);
    const int Standby = StandbyNode();
    std::string OnStandby;
    for (int Wait = 0; Wait < 500 && OnStandby != OnPrimary; ++Wait) {
        std::this_thread::sleep_for(10ms);
        OnStandby = NodeValue(Standby, All, Name);
    }
    EXPECT_EQ(OnStandby, OnPrimary);
}

TEST_P(FailoverTest, AWriteCutOffBeforeItsCommitIsNotAppliedAndPostsAgain) {
    const std::string No = T.FieldByName("EmpNo")->AsString();
    const std::string Before = T.FieldByName("LastName")->AsString();
    // Another session holds the record, so that the post's UPDATE waits for it until the
    // primary goes.
    TNodeSession Holder(PrimaryNode(), Name);
    Holder.Value("BEGIN");
    Holder.Value("SELECT 1 FROM \"employee.db\" WHERE \"EmpNo\" = " + No + " FOR UPDATE");
    TNodeSession Watch(PrimaryNode(), Name);
    FailOverWhen([&] {
        return Watch.Value(
                   "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'") == "1";
    });
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Cut off");
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "connection to the server was lost")) << Msg;
    EXPECT_TRUE(Contains(Msg, "The change was not applied")) << Msg;
    EXPECT_EQ(T.State(), dsEdit);
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "Cut off");
    Failover.join();
    EXPECT_EQ(Stored()[No], Before);
    UntilConnected([&] { T.Post(); });
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Stored()[No], "Cut off");
}

TEST_P(FailoverTest, ACommitCutOffIsOfUnknownOutcomeAndItsRetryKnowsItsOwnValues) {
    const std::string No = T.FieldByName("EmpNo")->AsString();
    CutOffTheCommitOnce("SELECT \"LastName\" FROM \"employee.db\" WHERE \"EmpNo\" = " + No,
                        "Committed");
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Committed");
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "connection to the server was lost")) << Msg;
    EXPECT_TRUE(Contains(Msg, "whether it was applied is not known")) << Msg;
    EXPECT_EQ(T.State(), dsEdit);
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "Committed");
    Failover.join();
    EXPECT_EQ(Stored()[No], "Committed"); // it was applied after all
    // The retry finds the record holding what it posts: its own change, not another user's.
    UntilConnected([&] { T.Post(); });
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "Committed");
    // A later change of the same record is checked against the posted value as usual.
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Later");
    T.Post();
    EXPECT_EQ(Stored()[No], "Later");
}

TEST_P(FailoverTest, AnEditChangedAfterItsCommitWasCutOffIsNotTakenForAnotherUsersChange) {
    const std::string No = T.FieldByName("EmpNo")->AsString();
    CutOffTheCommitOnce("SELECT \"LastName\" FROM \"employee.db\" WHERE \"EmpNo\" = " + No,
                        "Applied");
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Applied");
    EXPECT_TRUE(Contains(MessageOf([&] { T.Post(); }), "is not known"));
    Failover.join();
    ASSERT_EQ(Stored()[No], "Applied");
    // Typed on before posting again: the change is made over the user's own applied one.
    T.FieldByName("FirstName")->SetAsString("Typed on");
    T.FieldByName("LastName")->SetAsString("Applied, then more");
    UntilConnected([&] { T.Post(); });
    EXPECT_EQ(T.State(), dsBrowse);
    EXPECT_EQ(Stored()[No], "Applied, then more");
    EXPECT_EQ(SqlRowsAt(Db->Location(),
                        "SELECT \"FirstName\" FROM \"employee.db\" WHERE \"EmpNo\" = " + No)[0][0],
              "Typed on");
}

// A table whose key the server gives (an identity column), open on DBDEMOS as the test's
// parameter reads it; a dozen notes in it, so that a paged reading holds several pages.
class TNotes {
  public:
    TNotes(const std::string& Location, TRowReading Reading) : FLocation(Location) {
        SqlExecAt(Location, "CREATE TABLE \"note\" (\"Id\" integer GENERATED BY DEFAULT AS "
                            "IDENTITY PRIMARY KEY, \"Text\" varchar(30)); INSERT INTO \"note\" "
                            "(\"Text\") SELECT 'Note ' || i FROM generate_series(1, 12) i");
        Table.SetDatabaseName("DBDEMOS");
        Table.SetTableName("note");
        Table.SetRowReading(Reading);
        Table.SetPageSize(5);
        Table.SetCachedPages(2);
        Table.Open();
    }
    // How many notes the database holds with Text.
    int Holding(const std::string& Text) const {
        return std::stoi(SqlRowsAt(FLocation, "SELECT count(*) FROM \"note\" WHERE \"Text\" = '" +
                                                  Text + "'")[0][0]);
    }
    TTable Table;

  private:
    std::string FLocation;
};

TEST_P(FailoverTest, AnInsertWithAServerKeyWhoseCommitWasCutOffIsNotInsertedTwice) {
    TNotes Notes(Db->Location(), GetParam());
    TTable& N = Notes.Table;
    CutOffTheCommitOnce("SELECT count(*) FROM \"note\" WHERE \"Text\" = 'Added'", "1");
    N.Append();
    N.FieldByName("Text")->SetAsString("Added");
    const std::string Msg = MessageOf([&] { N.Post(); });
    EXPECT_TRUE(Contains(Msg, "connection to the server was lost")) << Msg;
    EXPECT_TRUE(Contains(Msg, "whether it was applied is not known")) << Msg;
    EXPECT_EQ(N.State(), dsInsert);
    EXPECT_TRUE(N.FieldByName("Id")->IsNull());
    Failover.join();
    ASSERT_EQ(Notes.Holding("Added"), 1); // the commit was made before the primary went
    UntilConnected([&] { N.Post(); });
    EXPECT_EQ(N.State(), dsBrowse);
    EXPECT_EQ(Notes.Holding("Added"), 1) << "the retry inserted the record a second time";
    // The posted record carries the key the server gave it then.
    const std::string Given =
        SqlRowsAt(Db->Location(), "SELECT \"Id\" FROM \"note\" WHERE \"Text\" = 'Added'")[0][0];
    EXPECT_EQ(N.FieldByName("Id")->AsString(), Given);
    EXPECT_EQ(N.FieldByName("Text")->AsString(), "Added");
    // Read again, the table shows it once, and it takes a later change as any record.
    N.Refresh();
    EXPECT_EQ(N.RecordCount(), 13);
    ASSERT_TRUE(N.Locate("Id", {std::string(Given)}));
    N.Edit();
    N.FieldByName("Text")->SetAsString("Added, then changed");
    N.Post();
    EXPECT_EQ(Notes.Holding("Added, then changed"), 1);
    EXPECT_EQ(Notes.Holding("Added"), 0);
}

TEST_P(FailoverTest, AnInsertChangedAfterItsCommitWasCutOffWritesTheChangeToTheSameRecord) {
    TNotes Notes(Db->Location(), GetParam());
    TTable& N = Notes.Table;
    CutOffTheCommitOnce("SELECT count(*) FROM \"note\" WHERE \"Text\" = 'First'", "1");
    N.Append();
    N.FieldByName("Text")->SetAsString("First");
    EXPECT_TRUE(Contains(MessageOf([&] { N.Post(); }), "is not known"));
    Failover.join();
    // The user types more before posting again: the record already added is changed, not a
    // second one added, and the user's own record is not taken for another user's.
    N.FieldByName("Text")->SetAsString("Second");
    UntilConnected([&] { N.Post(); });
    EXPECT_EQ(N.State(), dsBrowse);
    EXPECT_EQ(Notes.Holding("First"), 0);
    EXPECT_EQ(Notes.Holding("Second"), 1);
    EXPECT_EQ(SqlRowsAt(Db->Location(), "SELECT count(*) FROM \"note\"")[0][0], "13");
}

TEST_P(FailoverTest, AnInsertWhoseCommitNeverReachedAStandbyIsMadeOnceWhenPostedAgain) {
    TNotes Notes(Db->Location(), GetParam());
    TTable& N = Notes.Table;
    // The standbys stop streaming: the commit waits for them, and none of it reaches them.
    const int Primary = PrimaryNode();
    for (const TClusterNode& Node : ClusterNodes()) {
        if (Node.Role == "standby") {
            NodeValue(Node.Number, "ALTER SYSTEM SET primary_conninfo = ''");
            NodeValue(Node.Number, "SELECT pg_reload_conf()");
        }
    }
    for (int Wait = 0; NodeValue(Primary, "SELECT count(*) FROM pg_stat_replication") != "0";
         ++Wait) {
        ASSERT_LT(Wait, 500) << "the standbys go on streaming";
        std::this_thread::sleep_for(10ms);
    }
    FailOverWhen([&] {
        return NodeValue(Primary, "SELECT count(*) FROM pg_stat_activity WHERE wait_event = "
                                  "'SyncRep'") == "1";
    });
    N.Append();
    N.FieldByName("Text")->SetAsString("Lost");
    EXPECT_TRUE(Contains(MessageOf([&] { N.Post(); }), "whether it was applied is not known"));
    Failover.join();
    ASSERT_EQ(Notes.Holding("Lost"), 0); // the new primary never had it
    UntilConnected([&] { N.Post(); });
    EXPECT_EQ(N.State(), dsBrowse);
    EXPECT_EQ(Notes.Holding("Lost"), 1);
    EXPECT_EQ(
        N.FieldByName("Id")->AsString(),
        SqlRowsAt(Db->Location(), "SELECT \"Id\" FROM \"note\" WHERE \"Text\" = 'Lost'")[0][0]);
}

TEST_P(FailoverTest, ADeleteWhoseCommitWasCutOffIsRecognisedWhenDeletedAgain) {
    TNotes Notes(Db->Location(), GetParam());
    TTable& N = Notes.Table;
    N.MoveBy(6);
    const std::string Id = N.FieldByName("Id")->AsString();
    const std::string Text = N.FieldByName("Text")->AsString();
    CutOffTheCommitOnce("SELECT count(*) FROM \"note\" WHERE \"Id\" = " + Id, "0");
    const std::string Msg = MessageOf([&] { N.Delete(); });
    EXPECT_TRUE(Contains(Msg, "connection to the server was lost")) << Msg;
    EXPECT_TRUE(Contains(Msg, "whether it was applied is not known")) << Msg;
    EXPECT_EQ(N.FieldByName("Id")->AsString(), Id); // still shown, as the delete is not known
    Failover.join();
    ASSERT_EQ(Notes.Holding(Text), 0); // the delete was committed before the primary went
    // Deleting again finds the delete made: no "not found", no "another user".
    UntilConnected([&] { N.Delete(); });
    EXPECT_NE(N.FieldByName("Id")->AsString(), Id);
    EXPECT_EQ(N.RecordCount(), 11);
    N.Refresh();
    EXPECT_EQ(N.RecordCount(), 11);
    EXPECT_FALSE(N.Locate("Id", {std::string(Id)}));
}

INSTANTIATE_TEST_SUITE_P(Readings, FailoverTest, ::testing::Values(rrWhole, rrPaged), ReadingName);

} // namespace
