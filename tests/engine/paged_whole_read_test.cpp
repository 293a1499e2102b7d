// A paged table read whole in the background once it showed its first page: the rows come on
// a connection of their own while the table stays usable, and when the table takes them its
// records, filter, current record and the edits made meanwhile are as before; on SQLite and
// on the server.
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 1000;

QCoreApplication* EventLoop() {
    if (!QCoreApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "paged_whole_read_test";
        static char* Argv[] = {Name, nullptr};
        static QCoreApplication App(Argc, Argv);
    }
    return QCoreApplication::instance();
}

// Holds the table "big" locked against every reader (another user's transaction) while it
// lives or until Release.
class TReadersLocked {
  public:
    explicit TReadersLocked(const std::string& Location) : FLocation(Location) {
        if (TestsOnServer()) {
            SqlExecAt(FLocation, "BEGIN; LOCK TABLE \"big\" IN ACCESS EXCLUSIVE MODE");
            return;
        }
        sqlite3_open_v2(FLocation.c_str(), &FFile, SQLITE_OPEN_READWRITE, nullptr);
        char* Error = nullptr;
        if (sqlite3_exec(FFile, "BEGIN EXCLUSIVE", nullptr, nullptr, &Error) != SQLITE_OK) {
            ADD_FAILURE() << (Error ? Error : "no lock");
        }
    }
    ~TReadersLocked() { Release(); }
    void Release() {
        if (FReleased) {
            return;
        }
        FReleased = true;
        if (TestsOnServer()) {
            SqlExecAt(FLocation, "COMMIT");
            return;
        }
        sqlite3_exec(FFile, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(FFile);
    }

  private:
    std::string FLocation;
    sqlite3* FFile = nullptr;
    bool FReleased = false;
};

class PagedWholeRead : public ::testing::Test {
  protected:
    TTestDatabase Db{"WHOLEREAD", TTestDatabase::tcEmpty};
    int Ended = 0;

    void SetUp() override {
        EventLoop();
        SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" "
                                 "TEXT, \"Amount\" INTEGER)");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"big\" SELECT i * 3, CASE WHEN i % 5 = 0 THEN NULL ELSE "
                      "'n' || (i % 7) END, i % 13 FROM n");
    }

    std::unique_ptr<TTable> Open(TRowReading Reading = rrPaged) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("WHOLEREAD");
        T->SetTableName("big");
        T->SetRowReading(Reading);
        T->SetPageSize(50);
        T->Open();
        return T;
    }

    // Runs the event loop until the background read told its end (a generous bound: a
    // failure, not a pause, when it is reached).
    void WaitForEnd(int Before) {
        const QDeadlineTimer Deadline(30000);
        while (Ended == Before && !Deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        ASSERT_GT(Ended, Before) << "the background read never ended";
    }

    // Every visible record's fields as text, in order.
    static std::vector<std::string> Records(TTable& T) {
        std::vector<std::string> R;
        for (int N = 1; N <= T.RecordCount(); ++N) {
            std::string Line;
            for (int F = 0; F < T.FieldCount(); ++F) {
                Line += T.TextAt(N, T.Fields(F)) + "|";
            }
            R.push_back(Line);
        }
        return R;
    }
};

TEST_F(PagedWholeRead, TheTableTakesTheRowsWithItsFilterAndCurrentRecordKept) {
    auto Whole = Open(rrWhole);
    Whole->SetFilter("[Amount] > 5 and [Name] <> 'n3'");
    Whole->SetFiltered(true);
    auto T = Open();
    ASSERT_TRUE(T->Paging());
    T->SetFilter("[Amount] > 5 and [Name] <> 'n3'");
    T->SetFiltered(true);
    T->SetRecNo(123);
    const std::string Current = T->FieldByName("Id")->AsString();
    {
        TReadersLocked Lock(Db.Location());
        T->ReadWholeInBackground(0, [this] { ++Ended; });
        // Held back by the lock: the table shows its records paged meanwhile.
        EXPECT_EQ(T->BackgroundReadOutcome(), boReading);
        EXPECT_FALSE(T->AdoptWholeRead());
        EXPECT_TRUE(T->Paging());
        EXPECT_EQ(T->FieldByName("Id")->AsString(), Current);
    }
    WaitForEnd(0);
    ASSERT_EQ(T->BackgroundReadOutcome(), boRead);
    ASSERT_TRUE(T->AdoptWholeRead());
    EXPECT_FALSE(T->Paging());
    EXPECT_EQ(T->RecNo(), 123);
    EXPECT_EQ(T->FieldByName("Id")->AsString(), Current);
    EXPECT_EQ(T->RecordCountEstimate().Kind, TCountEstimate::ceExact);
    EXPECT_EQ(T->FilterPlacement(), fpInMemory);
    EXPECT_EQ(Records(*T), Records(*Whole));
    T->SetFiltered(false);
    EXPECT_EQ(T->RecordCount(), Rows);
}

TEST_F(PagedWholeRead, AnEditMadeDuringTheReadIsKeptAndTheRowsReadBeforeItsPostAreReadAgain) {
    auto T = Open();
    T->SetRecNo(40);
    const std::string Id = T->FieldByName("Id")->AsString();
    T->RecordCount(); // as the window's status line asks it, before the lock
    {
        TReadersLocked Lock(Db.Location());
        T->ReadWholeInBackground(0, [this] { ++Ended; });
        T->Edit();
        T->FieldByName("Name")->SetAsString("typed meanwhile");
    }
    WaitForEnd(0);
    // The rows are in, but an edit is on its way: nothing is taken.
    EXPECT_FALSE(T->AdoptWholeRead());
    EXPECT_EQ(T->State(), dsEdit);
    EXPECT_EQ(T->FieldByName("Name")->AsString(), "typed meanwhile");
    T->Post();
    // Read before the post: read again, then taken.
    EXPECT_FALSE(T->AdoptWholeRead());
    EXPECT_TRUE(T->Paging());
    WaitForEnd(1);
    ASSERT_TRUE(T->AdoptWholeRead());
    EXPECT_FALSE(T->Paging());
    EXPECT_EQ(T->RecNo(), 40);
    EXPECT_EQ(T->FieldByName("Id")->AsString(), Id);
    EXPECT_EQ(T->FieldByName("Name")->AsString(), "typed meanwhile");
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT \"Name\" FROM \"big\" WHERE \"Id\" = " + Id),
              std::vector<std::string>{"typed meanwhile"});
}

TEST_F(PagedWholeRead, ATableOfTheLimitOrMoreStaysPaged) {
    struct TCase {
        size_t Limit;
        TBackgroundReadOutcome Outcome;
    };
    for (const TCase& C : {TCase{Rows, boTooMany}, TCase{Rows + 1, boRead}}) {
        SCOPED_TRACE(C.Limit);
        auto T = Open();
        Ended = 0;
        T->ReadWholeInBackground(C.Limit, [this] { ++Ended; });
        WaitForEnd(0);
        EXPECT_EQ(T->BackgroundReadOutcome(), C.Outcome);
        EXPECT_EQ(T->AdoptWholeRead(), C.Outcome == boRead);
        EXPECT_EQ(T->Paging(), C.Outcome != boRead);
        EXPECT_EQ(T->RecordCount(), Rows);
    }
}

TEST_F(PagedWholeRead, FinishingWaitsForTheReadAndPostsAPendingEditFirst) {
    auto T = Open();
    T->ReadWholeInBackground(0, [this] { ++Ended; });
    T->SetRecNo(7);
    T->Edit();
    T->FieldByName("Amount")->SetAsInteger(4242);
    ASSERT_TRUE(T->FinishWholeRead());
    EXPECT_FALSE(T->Paging());
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(T->RecNo(), 7);
    EXPECT_EQ(T->FieldByName("Amount")->AsString(), "4242");
    // A table closed with a read on its way stops it, and opens again paged.
    T->Close();
    T->Open();
    T->ReadWholeInBackground(0, [this] { ++Ended; });
    T->Close();
    EXPECT_EQ(T->BackgroundReadOutcome(), boStopped);
}

} // namespace
