// Far jumps on a table read a page at a time: the database's walk to a far page runs on a
// connection of its own while the user may cancel (the cursor and the pages then stay exactly
// as they were, and the walk stops at the database); a jump not cancelled lands on the same
// record as the table read whole.
#include "db_table.h"
#include "field.h"
#include "long_operation.h"
#include "statement_trace.h"
#include "table_lock.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <thread>

namespace {

constexpr int Rows = 50000;

// Watches the long operations while it lives; cancels a wait once Cancel says so.
struct TWatchingObserver final : TLongOperationObserver {
    TWatchingObserver() : Before(SetLongOperationObserver(this)) {}
    ~TWatchingObserver() override { SetLongOperationObserver(Before); }
    TLongOperationObserver* Before;
    std::vector<std::string> Begun;
    int Waits = 0;
    std::function<bool()> Cancel = [] { return false; };
    void Begin(const std::string& What, size_t) override { Begun.push_back(What); }
    bool Progress(size_t) override { return true; }
    void End() override {}
    bool Waiting() override {
        ++Waits;
        return !Cancel();
    }
};

// Every statement sent, with whether it came from this thread.
class TStatements {
  public:
    TStatements() {
        ObserveStatements([this](std::string_view Sql) {
            const std::lock_guard<std::mutex> Guard(FLock);
            FSent.push_back({std::string(Sql), std::this_thread::get_id() == FMain});
        });
    }
    ~TStatements() { ObserveStatements({}); }
    // The largest OFFSET sent from this thread, and from others.
    std::pair<long, long> LargestOffsets() {
        const std::lock_guard<std::mutex> Guard(FLock);
        std::pair<long, long> Largest{0, 0};
        static const std::regex Offset("OFFSET ([0-9]+)");
        for (const auto& [Sql, Main] : FSent) {
            for (auto It = std::sregex_iterator(Sql.begin(), Sql.end(), Offset);
                 It != std::sregex_iterator(); ++It) {
                long& L = Main ? Largest.first : Largest.second;
                L = std::max(L, std::stol((*It)[1]));
            }
        }
        return Largest;
    }

  private:
    struct TSent {
        std::string Sql;
        bool Main;
    };
    std::mutex FLock;
    const std::thread::id FMain = std::this_thread::get_id();
    std::vector<TSent> FSent;
};

struct TKeyCase {
    const char* Name;
    std::string KeyType;
    std::string KeyOf; // the key made of i
};

std::vector<TKeyCase> KeyCases() {
    return {
        {"integer with gaps", "INTEGER", "i * 3"},
        {"text", "VARCHAR(12)", PerEngine("printf('k%06d', i)", "'k' || lpad(i::text, 6, '0')")}};
}

class PagedJump : public ::testing::TestWithParam<size_t> {
  protected:
    TTestDatabase Db{"JUMPS", TTestDatabase::tcEmpty};
    TKeyCase Case = KeyCases()[GetParam()];

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" " + Case.KeyType +
                                     " PRIMARY KEY, \"Name\" VARCHAR(20), \"N\" INTEGER)");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) + ") INSERT INTO \"big\" SELECT " + Case.KeyOf +
                      ", 'name ' || i, i FROM n");
    }

    std::unique_ptr<TTable> Open(TRowReading Reading) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("JUMPS");
        T->SetTableName("big");
        T->SetRowReading(Reading);
        T->SetPageSize(100);
        T->SetCachedPages(4);
        T->Open();
        return T;
    }

    static std::vector<std::string> Current(TDataSet& D) {
        std::vector<std::string> R{std::to_string(D.RecNo())};
        for (int F = 0; F < D.FieldCount(); ++F) {
            R.push_back(D.Fields(F)->AsString());
        }
        return R;
    }
};

TEST_P(PagedJump, AJumpLandsOnTheRecordOfTheTableReadWholeWithTheFarWalkOffThisThread) {
    TStatements Sent;
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    TWatchingObserver Observer;
    ASSERT_TRUE(Paged->Paging());
    // Far from the start before anything is counted, then both ways once counted, then seeded.
    std::vector<int> Targets{30001, 29950, 2};
    std::mt19937 Random(1234);
    for (int I = 0; I < 12; ++I) {
        Targets.push_back(std::uniform_int_distribution<int>(1, Rows)(Random));
    }
    for (size_t I = 0; I < Targets.size(); ++I) {
        if (I == 3) {
            EXPECT_EQ(Paged->RecordCount(), Rows);
            Targets.insert(Targets.begin() + 3, {25001, 45000, Rows});
        }
        const int Target = Targets[I];
        Paged->SetRecNo(Target);
        Whole->SetRecNo(Target);
        ASSERT_EQ(Current(*Paged), Current(*Whole)) << "jump to " << Target;
        Paged->MoveBy(1);
        Whole->MoveBy(1);
        ASSERT_EQ(Current(*Paged), Current(*Whole)) << "after the jump to " << Target;
        Paged->MoveBy(-2);
        Whole->MoveBy(-2);
        ASSERT_EQ(Current(*Paged), Current(*Whole)) << "before the jump to " << Target;
    }
    EXPECT_LE(Paged->PagesHeld(), 4u);
    // The long walks ran elsewhere, where they could be cancelled; this thread read pages.
    const auto [Here, Elsewhere] = Sent.LargestOffsets();
    EXPECT_LT(Here, 20000) << "a far walk made this thread wait";
    EXPECT_GE(Elsewhere, 20000) << "no far jump was tried";
    ASSERT_FALSE(Observer.Begun.empty());
    EXPECT_EQ(Observer.Begun.front(), "Moving to record 30001");
}

TEST_P(PagedJump, ASortedTableJumpsToTheRecordOfTheTableReadWholeSorted) {
    // Blank names and numbers with many ties: the far walk finds its page by the sort column
    // and the key together.
    SqlExecAt(Db.Location(), "UPDATE \"big\" SET \"Name\" = NULL WHERE \"N\" % 7 = 0");
    SqlExecAt(Db.Location(), "UPDATE \"big\" SET \"N\" = \"N\" % 100");
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    ASSERT_TRUE(Paged->Paging());
    const std::pair<const char*, bool> Sorts[] = {{"Name", false}, {"Name", true}, {"N", true}};
    for (const auto& [Field, Descending] : Sorts) {
        Whole->SetSortOrder(Field, Descending);
        Paged->SetSortOrder(Field, Descending);
        // Far from the start before the count, then from the end, then near the start.
        for (const int Target : {30001, 2, 45000, Rows, 25001, 20500}) {
            Paged->SetRecNo(Target);
            Whole->SetRecNo(Target);
            ASSERT_EQ(Current(*Paged), Current(*Whole))
                << "jump to " << Target << " sorted by " << Field << (Descending ? " desc" : "");
            Paged->MoveBy(-1);
            Whole->MoveBy(-1);
            ASSERT_EQ(Current(*Paged), Current(*Whole)) << "before the jump to " << Target;
        }
    }
}

TEST_P(PagedJump, ACancelledJumpLeavesTheCursorAndThePagesAsTheyWereAndStopsAtTheDatabase) {
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    Paged->SetRecNo(150);
    Paged->SetRecNo(20);
    const std::vector<std::string> Was = Current(*Paged);
    const size_t PagesWere = Paged->PagesHeld();
    std::vector<std::string> Shown;
    for (int R = 1; R <= 200; ++R) {
        Shown.push_back(Paged->TextAt(R, Paged->FieldByName("Name")));
    }

    TWatchingObserver Observer;
    {
        // Held at the database by another connection's lock until the user gives up.
        TTableLock Lock(Db.Location(), "\"big\"");
        Observer.Cancel = [&] {
            // On the server the walk is seen waiting there first; SQLite's waits in its client.
            return TestsOnServer() ? ServerStatementsWaitingForLocks(Db.Location()) > 0
                                   : Observer.Waits >= 20;
        };
        EXPECT_THROW(Paged->SetRecNo(40001), EOperationCancelled);
        EXPECT_EQ(Current(*Paged), Was);
        EXPECT_EQ(Paged->PagesHeld(), PagesWere);
        for (int R = 1; R <= 200; ++R) {
            ASSERT_EQ(Paged->TextAt(R, Paged->FieldByName("Name")), Shown[size_t(R - 1)]);
        }
        // The cancel reached the database: nothing of ours waits for the lock any longer.
        if (TestsOnServer()) {
            const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (ServerStatementsWaitingForLocks(Db.Location()) > 0 &&
                   std::chrono::steady_clock::now() < Until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_EQ(ServerStatementsWaitingForLocks(Db.Location()), 0);
        }
    }
    // The same jump, not cancelled, lands where the table read whole does.
    Observer.Cancel = [] { return false; };
    Paged->SetRecNo(40001);
    Whole->SetRecNo(40001);
    EXPECT_EQ(Current(*Paged), Current(*Whole));
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedJump, ::testing::Range<size_t>(0, 2), [](const auto& Info) {
    return Info.param == 0 ? std::string("IntegerKeys") : std::string("TextKeys");
});

} // namespace
