// Work a paged table does on connections of its own or on its own (the background count, a far
// jump, the whole read, a page read, Locate) while the server it runs on is lost (the primary
// stopped or killed and a standby promoted, or the session ended by the server): the work ends,
// with the right answer or in plain words, never with a wrong one; the table then goes on
// working on the new primary.
#include "../engine/engine_test_messages.h"
#include "cluster_control.h"
#include "database_location.h"
#include "db_table.h"
#include "field.h"
#include "long_operation.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int Rows = 50000;

QCoreApplication* EventLoop() {
    if (QCoreApplication::instance() == nullptr) {
        static int Argc = 1;
        static char Name[] = "background_failover_test";
        static char* Argv[] = {Name, nullptr};
        new QCoreApplication(Argc, Argv);
    }
    return QCoreApplication::instance();
}

// Ends the run, naming what it was doing, when a step takes far longer than any should: a
// wait that never ends is the fault looked for, and a run that hangs would say nothing.
class TWatchdog {
  public:
    // OnHang runs first (a frozen server thawed, so that the cluster can be torn down).
    TWatchdog(std::string What, std::chrono::seconds Bound, std::function<void()> OnHang = {})
        : FWhat(std::move(What)) {
        FThread = std::thread([this, Bound, OnHang] {
            std::unique_lock<std::mutex> Guard(FLock);
            if (!FDone.wait_for(Guard, Bound, [this] { return FOver; })) {
                std::fprintf(stderr, "hangs: %s\n", FWhat.c_str());
                if (OnHang) {
                    OnHang();
                }
                std::abort();
            }
        });
    }
    ~TWatchdog() {
        {
            const std::lock_guard<std::mutex> Guard(FLock);
            FOver = true;
        }
        FDone.notify_one();
        FThread.join();
    }

  private:
    std::string FWhat;
    std::mutex FLock;
    std::condition_variable FDone;
    bool FOver = false;
    std::thread FThread;
};

enum TLoss : uint8_t {
    lsStopped,        // the primary stopped at once (as a crash would) and a standby promoted
    lsKilled,         // every process of the primary killed (SIGKILL) and a standby promoted
    lsSessionEnded,   // the session running the work ended by the server (pg_terminate_backend)
    lsStandbyStopped, // reading from a standby: the standby running the work stopped at once
    lsWhileIdle       // the primary stopped and a standby promoted before the work starts
};
enum TWork : uint8_t { wkCount, wkJump, wkWholeRead, wkPage, wkLocate };

struct TCase {
    TWork Work;
    TLoss Loss;
};

std::string NameOf(const ::testing::TestParamInfo<TCase>& Info) {
    static const char* const Works[] = {"Count", "FarJump", "WholeRead", "PageRead", "Locate"};
    static const char* const Losses[] = {"PrimaryStopped", "PrimaryKilled", "SessionEnded",
                                         "StandbyStopped", "WhileIdle"};
    return std::string(Works[Info.param.Work]) + "_" + Losses[Info.param.Loss];
}

// A message that tells a user the database could not be reached, rather than a driver's or
// the program's inner words.
bool SaysTheServerWasLost(const std::string& Msg) {
    return (Contains(Msg, "connection") || Contains(Msg, "server") ||
            Contains(Msg, "Cannot open")) &&
           !Contains(Msg, "Driver not loaded") && !Contains(Msg, "atabase not open") &&
           !Contains(Msg, "Invalid SQL statement");
}

class TLostServerTest : public ::testing::Test {
  protected:
    // Options: added to the database's location ("&read_from=standby").
    void Open(const std::string& Options) {
        EventLoop();
        Db = std::make_unique<TTestDatabase>("LOSS", TTestDatabase::tcEmpty);
        Name = AliasDefOfLocation(Db->Location()).DatabaseName;
        SqlExecAt(Db->Location(), "CREATE TABLE \"big\" (\"Id\" integer PRIMARY KEY, \"Name\" "
                                  "varchar(20), \"N\" integer); INSERT INTO \"big\" SELECT i, "
                                  "'name ' || i, i FROM generate_series(1, " +
                                      std::to_string(Rows) + ") i; ANALYZE \"big\"");
        if (!Options.empty()) {
            // Read from a standby: it must hold the table first.
            WaitForStandbys("SELECT count(*) FROM pg_class WHERE relname = 'big'", Name);
            WaitForStandbys("SELECT (count(*) = " + std::to_string(Rows) + ")::int FROM \"big\"",
                            Name);
            DefineAliasFromLocation("LOSS", Db->Location() + Options);
        }
        T = std::make_unique<TTable>();
        T->SetDatabaseName("LOSS");
        T->SetTableName("big");
        T->SetRowReading(rrPaged);
        T->SetPageSize(100);
        T->SetCachedPages(4);
        T->Open();
        ASSERT_TRUE(T->Paging());
    }
    void TearDown() override {
        if (!TestsOnCluster()) {
            return;
        }
        if (Loser.joinable()) {
            Loser.join();
        }
        if (Frozen >= 0) {
            SignalNode(Frozen, SIGCONT);
        }
        T.reset();
        Holder.reset();
        RestoreCluster();
        Db.reset();
    }

    // Holds the table locked from another session of the primary, so that work on it waits at
    // the database (on the primary, and on the standbys, which replay the lock).
    void HoldTheTable() {
        Holder = std::make_unique<TNodeSession>(PrimaryNode(), Name);
        Holder->Value("BEGIN");
        Holder->Value("LOCK TABLE \"big\" IN ACCESS EXCLUSIVE MODE");
        // The lock's record of the log reaches the standbys with the next flush: a commit of
        // another session makes one, and the standbys hold the lock once they replayed it.
        NodeValue(PrimaryNode(), "SELECT txid_current()", Name);
        WaitForStandbys("SELECT count(*) FROM pg_locks WHERE mode = 'AccessExclusiveLock' AND "
                        "relation = '\"big\"'::regclass",
                        Name);
    }
    // Waits (at most 30 s) until a statement waits for the table's lock on one of Nodes: that
    // node, or -1 (NothingWaited) when none did.
    int NodeWaitingForTheLock(const std::vector<int>& Nodes) {
        std::vector<std::unique_ptr<TNodeSession>> Sessions;
        for (int N : Nodes) {
            Sessions.push_back(std::make_unique<TNodeSession>(N, Name));
        }
        for (int Wait = 0; Wait < 3000; ++Wait) {
            for (size_t I = 0; I < Nodes.size(); ++I) {
                if (Sessions[I]->Value(std::string("SELECT count(*) ") + WaitingForTheLock) !=
                    "0") {
                    return Nodes[I];
                }
            }
            std::this_thread::sleep_for(10ms);
        }
        NothingWaited = true;
        return -1;
    }
    static constexpr const char* WaitingForTheLock =
        "FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()";

    std::unique_ptr<TTestDatabase> Db;
    std::string Name;
    std::unique_ptr<TTable> T;
    std::unique_ptr<TNodeSession> Holder;
    std::thread Loser;
    std::atomic<bool> Lost{false};
    std::atomic<bool> NothingWaited{false};
    int Frozen = -1; // a node stopped by SIGSTOP, thawed at the end whatever happens
    std::vector<std::string> Refusals;
    int Ended = 0;

    // Runs Work until it gives an answer, while the connection comes back; each refusal on
    // the way must say in plain words that the server was lost.
    template <class TWorkFunction> void UntilConnected(TWorkFunction&& Work) {
        for (int Attempt = 0;; ++Attempt) {
            const std::string Msg = MessageOf(Work);
            if (Msg == "(no error)") {
                return;
            }
            Refusals.push_back(Msg);
            ASSERT_TRUE(SaysTheServerWasLost(Msg)) << Msg;
            ASSERT_LT(Attempt, 400) << Msg;
            std::this_thread::sleep_for(25ms);
        }
    }
};

class BackgroundFailover : public TLostServerTest, public ::testing::WithParamInterface<TCase> {
  protected:
    void SetUp() override {
        if (!TestsOnCluster()) {
            GTEST_SKIP() << "needs a primary with standbys (scripts/with-postgres --standbys N)";
        }
        Open(GetParam().Loss == lsStandbyStopped ? "&read_from=standby" : "");
    }

    // Loses the server as Loss says, on a thread of its own: once a statement of ours waits
    // at the database for the table held locked, or at once for a loss while idle.
    void LoseTheServer(TLoss Loss) {
        const int Primary = PrimaryNode();
        std::vector<int> Standbys;
        for (const TClusterNode& N : ClusterNodes()) {
            if (N.Role == "standby") {
                Standbys.push_back(N.Number);
            }
        }
        if (Loss != lsWhileIdle) {
            HoldTheTable();
        }
        Loser = std::thread([this, Loss, Primary, Standbys] {
            switch (Loss) {
            case lsStopped:
                NodeWaitingForTheLock({Primary});
                ClusterCommand("stop " + std::to_string(Primary));
                ClusterCommand("promote");
                break;
            case lsKilled:
                NodeWaitingForTheLock({Primary});
                SignalNode(Primary, SIGKILL);
                for (int Wait = 0; Wait < 500 && PrimaryRunning(Primary); ++Wait) {
                    std::this_thread::sleep_for(10ms);
                }
                ClusterCommand("promote");
                break;
            case lsSessionEnded: {
                NodeWaitingForTheLock({Primary});
                TNodeSession(Primary, Name)
                    .Value(std::string("SELECT pg_terminate_backend(pid) ") + WaitingForTheLock);
                Holder->Value("ROLLBACK");
                break;
            }
            case lsStandbyStopped:
                if (const int Reading = NodeWaitingForTheLock(Standbys); Reading >= 0) {
                    ClusterCommand("stop " + std::to_string(Reading));
                }
                Holder->Value("ROLLBACK");
                break;
            case lsWhileIdle:
                ClusterCommand("stop " + std::to_string(Primary));
                ClusterCommand("promote");
                break;
            }
            Lost = true;
        });
        if (Loss == lsWhileIdle) {
            Loser.join();
        }
    }
    static bool PrimaryRunning(int Node) {
        for (const TClusterNode& N : ClusterNodes()) {
            if (N.Number == Node) {
                return N.Role != "stopped";
            }
        }
        return false;
    }

    // The background whole read started now and waited for: its outcome.
    TBackgroundReadOutcome ReadWhole() {
        const int Before = Ended;
        T->ReadWholeInBackground(0, [this] { ++Ended; });
        const QDeadlineTimer Deadline(60000);
        while (Ended == Before && !Deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        EXPECT_GT(Ended, Before) << "the background read never told its end";
        return T->BackgroundReadOutcome();
    }

    // The work of the case, once: throws what the table throws; its answer checked.
    void DoWork(TWork Work) {
        switch (Work) {
        case wkCount:
            T->RecordCountEstimate(); // starts the count in the background
            EXPECT_EQ(T->RecordCount(), Rows);
            break;
        case wkJump:
            T->SetRecNo(30001);
            EXPECT_EQ(T->FieldByName("N")->AsInteger(), 30001);
            break;
        case wkWholeRead: {
            const TBackgroundReadOutcome Outcome = ReadWhole();
            if (Outcome != boRead) {
                throw EDatabaseError("the whole read ended " + std::to_string(int(Outcome)) + ": " +
                                     T->BackgroundReadError());
            }
            ASSERT_TRUE(T->AdoptWholeRead());
            EXPECT_FALSE(T->Paging());
            EXPECT_EQ(T->RecordCount(), Rows) << "a whole read taken with rows missing";
            break;
        }
        case wkPage:
            T->MoveBy(1500);
            EXPECT_EQ(T->FieldByName("N")->AsInteger(), 1501);
            T->First();
            break;
        case wkLocate:
            ASSERT_TRUE(T->Locate("N", {int64_t(33333)}));
            EXPECT_EQ(T->FieldByName("Id")->AsInteger(), 33333);
            break;
        }
    }
};

TEST_P(BackgroundFailover, TheWorkEndsRightOrInPlainWordsAndTheTableWorksAfterwards) {
    const TCase Case = GetParam();
    LoseTheServer(Case.Loss);
    {
        const TWatchdog Watch("the work met by the server's loss", 90s);
        const std::string Msg = MessageOf([&] { DoWork(Case.Work); });
        EXPECT_TRUE(Msg == "(no error)" || SaysTheServerWasLost(Msg)) << Msg;
        std::printf("met the loss: %s\n", Msg.c_str());
        if (Loser.joinable()) {
            Loser.join();
        }
        ASSERT_FALSE(NothingWaited) << "no statement of the table waited at the database";
        ASSERT_TRUE(Lost);
        if (Msg != "(no error)") {
            UntilConnected([&] { DoWork(Case.Work); });
        }
    }
    // The rest of the table's work on the new primary (or the new session).
    const TWatchdog Watch("the table's work after the loss", 90s);
    UntilConnected([&] { EXPECT_EQ(T->RecordCount(), Rows); });
    T->SetRecNo(40001);
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 40001);
    T->Last();
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), Rows);
    ASSERT_TRUE(T->Locate("N", {int64_t(777)}));
    EXPECT_EQ(T->FieldByName("Id")->AsInteger(), 777);
    T->First();
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 1);
    for (const std::string& Msg : Refusals) {
        std::printf("refused on the way: %s\n", Msg.c_str());
    }
}

std::vector<TCase> Cases() {
    std::vector<TCase> All;
    for (TWork W : {wkCount, wkJump, wkWholeRead, wkPage, wkLocate}) {
        for (TLoss L : {lsStopped, lsKilled, lsSessionEnded, lsStandbyStopped, lsWhileIdle}) {
            // A killed server and an idle table meet the table's own connection as a stopped
            // one does (the other failover tests): only the connections of their own are run.
            const bool OwnConnection = W == wkCount || W == wkJump || W == wkWholeRead;
            if (OwnConnection || (L != lsKilled && L != lsWhileIdle)) {
                All.push_back({W, L});
            }
        }
    }
    return All;
}

INSTANTIATE_TEST_SUITE_P(Losses, BackgroundFailover, ::testing::ValuesIn(Cases()), NameOf);

// Counts the waits of the data layer; asks to cancel once Cancel says so.
struct TCancellingObserver final : TLongOperationObserver {
    TCancellingObserver() : Before(SetLongOperationObserver(this)) {}
    ~TCancellingObserver() override { SetLongOperationObserver(Before); }
    TLongOperationObserver* Before;
    std::function<bool()> Cancel = [] { return false; };
    void Begin(const std::string&, size_t) override {}
    bool Progress(size_t) override { return true; }
    void End() override {}
    bool Waiting() override { return !Cancel(); }
};

class FrozenServer : public TLostServerTest {
  protected:
    void SetUp() override {
        if (!TestsOnCluster()) {
            GTEST_SKIP() << "needs a primary with standbys (scripts/with-postgres --standbys N)";
        }
        Open("");
    }
};

// A server that stops answering (frozen, or its host gone from the network) closes no
// connection: the far jump's walk waits on, and only the user's Cancel ends the wait, which
// must not wait for that server in turn.
TEST_F(FrozenServer, ACancelOfAFarJumpReturnsAtOnceAndTheTableGoesOnOnceTheServerAnswers) {
    const int Primary = PrimaryNode();
    T->SetRecNo(150);
    HoldTheTable();
    std::atomic<bool> Stopped{false};
    Loser = std::thread([this, Primary, &Stopped] {
        if (NodeWaitingForTheLock({Primary}) >= 0) {
            SignalNode(Primary, SIGSTOP);
        }
        Stopped = true;
    });
    TCancellingObserver Observer;
    Observer.Cancel = [&] { return Stopped.load(); };
    {
        const TWatchdog Watch("a Cancel while the server does not answer", 30s,
                              [Primary] { SignalNode(Primary, SIGCONT); });
        EXPECT_THROW(T->SetRecNo(30001), EOperationCancelled);
        Loser.join();
        Frozen = Primary;
    }
    ASSERT_FALSE(NothingWaited) << "the far jump did not wait at the database";
    // The cursor stayed where it was, and nothing of it needs the server.
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 150);
    SignalNode(Primary, SIGCONT);
    Frozen = -1;
    Holder->Value("ROLLBACK");
    Observer.Cancel = [] { return false; };
    const TWatchdog Watch("the table's work once the server answers", 60s);
    T->SetRecNo(30001);
    EXPECT_EQ(T->FieldByName("N")->AsInteger(), 30001);
    EXPECT_EQ(T->RecordCount(), Rows);
}

} // namespace
