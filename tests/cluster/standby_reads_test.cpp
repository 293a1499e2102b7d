// A location with read_from=standby: datasets read on a standby and write on the primary; a
// post over a record that the standby shows in an older state is still refused by the
// primary, and a Refresh after a post shows the posted values even while the standby lags.
#include "../engine/engine_test_messages.h"
#include "cluster_table_fixture.h"
#include "db_query.h"
#include "field.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

class StandbyReadsTest : public TClusterTableTest {
  protected:
    StandbyReadsTest() : TClusterTableTest("&read_from=standby") {}
    // Whether the server that the alias reads from is a standby, asked through a query.
    bool ReadsOnStandby() {
        TQuery Q;
        Q.SetDatabaseName("DBDEMOS");
        Q.SetSQL({"SELECT pg_is_in_recovery() AS standby"});
        Q.Open();
        return Q.FieldByName("standby")->AsBoolean();
    }
    void PauseReplay(bool Pause) {
        for (const TClusterNode& N : ClusterNodes()) {
            if (N.Role == "standby") {
                NodeValue(N.Number,
                          Pause ? "SELECT pg_wal_replay_pause()" : "SELECT pg_wal_replay_resume()");
            }
        }
    }
    std::string StoredOnPrimary(const std::string& No) {
        return NodeValue(PrimaryNode(),
                         "SELECT \"LastName\" FROM \"employee.db\" WHERE \"EmpNo\" = " + No, Name);
    }
};

TEST_P(StandbyReadsTest, ReadsOnAStandbyAndPostsOnThePrimary) {
    EXPECT_TRUE(ReadsOnStandby());
    const std::string No = T.FieldByName("EmpNo")->AsString();
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Posted");
    T.Post();
    EXPECT_EQ(StoredOnPrimary(No), "Posted");
    // A search and a count are the standby's too, and see the post once it is replayed.
    T.SetFilter("[LastName] = 'Posted'");
    T.SetFiltered(true);
    EXPECT_EQ(T.RecordCount(), 1);
    EXPECT_EQ(T.FieldByName("EmpNo")->AsString(), No);
    EXPECT_TRUE(ReadsOnStandby());
}

TEST_P(StandbyReadsTest, RefreshAfterAPostShowsItWhileTheStandbyLags) {
    PauseReplay(true);
    const std::string No = T.FieldByName("EmpNo")->AsString();
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Mine");
    T.Post();
    // The standby has not replayed the post: the reading waits for it briefly, then goes to
    // the primary, which has it.
    T.Refresh();
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "Mine");
    EXPECT_FALSE(ReadsOnStandby());
    PauseReplay(false);
    bool Back = false;
    for (int Wait = 0; Wait < 300 && !Back; ++Wait) {
        std::this_thread::sleep_for(10ms);
        Back = ReadsOnStandby();
    }
    EXPECT_TRUE(Back) << "the reading stays on the primary after the standby caught up";
    T.Refresh();
    EXPECT_EQ(T.FieldByName("LastName")->AsString(), "Mine");
}

TEST_P(StandbyReadsTest, APostOverARecordTheStandbyShowsOutOfDateIsRefused) {
    PauseReplay(true);
    const std::string No = T.FieldByName("EmpNo")->AsString();
    const std::string Before = T.FieldByName("LastName")->AsString();
    // Another user changes the record on the primary; the standby does not show it yet.
    NodeValue(PrimaryNode(),
              "UPDATE \"employee.db\" SET \"LastName\" = 'Theirs' WHERE \"EmpNo\" = " + No, Name);
    T.Refresh();
    ASSERT_EQ(T.FieldByName("LastName")->AsString(), Before);
    T.Edit();
    T.FieldByName("LastName")->SetAsString("Mine");
    const std::string Msg = MessageOf([&] { T.Post(); });
    EXPECT_TRUE(Contains(Msg, "The record was changed by another user")) << Msg;
    EXPECT_EQ(T.State(), dsEdit);
    EXPECT_EQ(StoredOnPrimary(No), "Theirs");
    T.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Readings, StandbyReadsTest, ::testing::Values(rrWhole, rrPaged),
                         ReadingName);

} // namespace
