// Demo 1 across a failover of the primary, through its own edits and navigator: a post while
// no server takes writes is refused and keeps what was typed, the same post after a standby
// was promoted is accepted there, and the next edit posts without a refusal.
#include "demo_fixture.h"

#include "cluster_control.h"
#include "db_controls.h"
#include "db_table.h"
#include "std_controls.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

namespace {

class Demo1Failover : public TDemoFixture {
  protected:
    void TearDown() override {
        TDemoFixture::TearDown();
        if (TestsOnCluster()) {
            RestoreCluster();
        }
    }
    std::string Terms(const std::string& OrderNo) {
        return SqlColumn("SELECT Terms FROM \"orders.db\" WHERE OrderNo = " + OrderNo)[0];
    }
};

TEST_F(Demo1Failover, AnEditPostedAcrossAFailoverIsKeptAndThenPosted) {
    if (!TestsOnCluster()) {
        GTEST_SKIP() << "needs a primary with standbys (scripts/with-postgres --standbys N)";
    }
    RunDemo<TForm1>(Launcher->Button1, [&](TForm1* F) {
        const std::string First = F->DBEdit1->Text();
        const std::string Before = Terms(First);
        Retype(F->DBEdit6, "COD");
        // The primary goes; no standby has been promoted yet.
        ClusterCommand("stop " + std::to_string(PrimaryNode()));
        Dialogs->QueueMessageAnswer(mrOk);
        Press(F->DBNavigator1, nbPost);
        ASSERT_EQ(Dialogs->Messages.size(), 1u);
        const std::string Refusal = Dialogs->Messages[0].Msg;
        EXPECT_NE(Refusal.find("Cannot open database of alias 'DBDEMOS'"), std::string::npos)
            << Refusal;
        EXPECT_EQ(Module->OrderTable->State(), dsEdit);
        EXPECT_EQ(F->DBEdit6->Text(), "COD");

        ClusterCommand("promote");
        EXPECT_EQ(Terms(First), Before);
        Press(F->DBNavigator1, nbPost);
        ASSERT_EQ(Dialogs->Messages.size(), 1u);
        EXPECT_EQ(Module->OrderTable->State(), dsBrowse);
        EXPECT_EQ(Terms(First), "COD");

        // The next record's edit goes to the new primary without a word.
        Press(F->DBNavigator1, nbNext);
        const std::string Second = F->DBEdit1->Text();
        Retype(F->DBEdit6, "Net 60");
        Press(F->DBNavigator1, nbPost);
        EXPECT_EQ(Dialogs->Messages.size(), 1u);
        EXPECT_EQ(Terms(Second), "Net 60");
        EXPECT_EQ(F->DBEdit6->Text(), "Net 60");
    });
}

} // namespace
