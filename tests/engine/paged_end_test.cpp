// A paged table numbered from an estimated place before its count is known: Last places its
// record from the end and Locate around the record it found, without counting the table; the
// moves from there read by keyset, the count or the place (the background one, asked once)
// renumbers them when it is known, and a walk back to the first record of a table another user
// shortened meets each record once.
#include "count_gate.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 1000; // ids 3, 6, ..., 3000

// The event loop that the background counts answer through.
QCoreApplication* EventLoop() {
    if (!QCoreApplication::instance()) {
        static int Argc = 1;
        static char Name[] = "paged_end_test";
        static char* Argv[] = {Name, nullptr};
        static QCoreApplication App(Argc, Argv);
    }
    return QCoreApplication::instance();
}

class PagedEnd : public ::testing::Test {
  protected:
    TTestDatabase Db{"PAGEDEND", TTestDatabase::tcEmpty};

    void SetUp() override {
        SqlExecAt(Db.Location(), "DROP TABLE IF EXISTS \"big\"");
        SqlExecAt(Db.Location(),
                  "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"big\" SELECT i * 3, 'name ' || i FROM n");
    }

    std::unique_ptr<TTable> Open(int PageSize, int Pages) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("PAGEDEND");
        T->SetTableName("big");
        T->SetRowReading(rrPaged);
        T->SetPageSize(PageSize);
        T->SetCachedPages(Pages);
        T->Open();
        return T;
    }

    static int Id(TTable& T) { return T.FieldByName("Id")->AsInteger(); }

    // The distance from the last record, numbered from the end.
    static long long FromEnd(TTable& T) {
        return static_cast<long long>(T.RecordCountEstimate().Records) - T.ShownRecNo();
    }
};

TEST_F(PagedEnd, LastAndTheMovesFromItNeverCountTheTableAndTheCountRenumbersThem) {
    TCountGate Gate;
    auto T = Open(50, 4);
    T->Last();
    EXPECT_TRUE(T->Eof());
    EXPECT_EQ(Id(*T), 3 * Rows);
    ASSERT_TRUE(T->NumberedFromEnd());
    EXPECT_EQ(FromEnd(*T), 0);
    // Back over three pages, record by record, then forward past the end.
    for (int K = 1; K <= 120; ++K) {
        T->Prior();
        ASSERT_EQ(Id(*T), 3 * (Rows - K)) << "after " << K << " Prior";
        ASSERT_EQ(FromEnd(*T), K);
    }
    EXPECT_EQ(T->MoveBy(-80), -80);
    EXPECT_EQ(Id(*T), 3 * (Rows - 200));
    EXPECT_EQ(T->MoveBy(500), 200);
    EXPECT_TRUE(T->Eof());
    EXPECT_EQ(Id(*T), 3 * Rows);
    T->MoveBy(-200);
    EXPECT_FALSE(T->IsEmpty());
    EXPECT_TRUE(T->NumberedFromEnd());
    EXPECT_EQ(Gate.MainThreadCounts, 0) << "a move counted the table";
    // A jump back over pages no longer held walks from the end, never from the start.
    EXPECT_LE(Gate.LargestMainThreadOffset, 200) << "a move walked from the start";
    // The exact number waits for the count on its way, which places the records.
    Gate.Release();
    EXPECT_EQ(T->RecNo(), Rows - 200);
    EXPECT_FALSE(T->NumberedFromEnd());
    EXPECT_EQ(Id(*T), 3 * (Rows - 200));
    EXPECT_EQ(T->RecordCount(), Rows);
    T->Next();
    EXPECT_EQ(T->RecNo(), Rows - 199);
    EXPECT_EQ(Id(*T), 3 * (Rows - 199));
    EXPECT_EQ(Gate.MainThreadCounts, 0) << "the count was asked a second time";
    EXPECT_EQ(T->CountStatements(), 1u);
}

// Locate numbers the records around the one it found (in no page held) without counting: its
// number is an estimate (the key between the least and greatest ones, once the event loop ran)
// until its place arrives; the moves from it read by keyset both ways; a Lookup neither moves
// nor renumbers.
TEST_F(PagedEnd, ALocateIsNumberedAroundItsRecordWithoutCountingAndALookupChangesNothing) {
    TCountGate Gate;
    auto T = Open(50, 4);
    T->RecordCountEstimate(); // as a grid asks it: the count started, held at the gate
    ASSERT_TRUE(T->Locate("Id", {int64_t(3 * (Rows - 300))}));
    EXPECT_EQ(Id(*T), 3 * (Rows - 300));
    ASSERT_TRUE(T->NumberedFromFound());
    EXPECT_TRUE(T->NumberedFromEnd());
    EventLoop()->processEvents(); // the better guess, and the place's count started
    const double Estimated = double(T->ShownRecNo()) / double(T->RecordCountEstimate().Records);
    EXPECT_NEAR(Estimated, double(Rows - 300) / Rows, 0.06) << T->ShownRecNo();
    const long long Origin = T->ShownRecNo() - T->RenumberedBy() - (Rows - 300);
    // A lookup of a far record neither moves nor renumbers.
    EXPECT_EQ(T->Lookup("Id", {int64_t(3 * 5)}, "Name").at(0), TValue(std::string("name 5")));
    EXPECT_EQ(Id(*T), 3 * (Rows - 300));
    EXPECT_TRUE(T->NumberedFromFound());
    EXPECT_EQ(T->ShownRecNo() - T->RenumberedBy() - (Rows - 300), Origin);
    for (int K = 1; K <= 120; ++K) {
        T->Prior();
        ASSERT_EQ(Id(*T), 3 * (Rows - 300 - K)) << "after " << K << " Prior";
    }
    EXPECT_EQ(T->MoveBy(200), 200);
    EXPECT_EQ(Id(*T), 3 * (Rows - 220));
    EXPECT_TRUE(T->NumberedFromFound());
    EXPECT_EQ(T->ShownRecNo() - T->RenumberedBy() - (Rows - 220), Origin);
    EXPECT_EQ(Gate.MainThreadCounts, 0) << "a Locate or a move counted";
    EXPECT_EQ(Gate.LargestMainThreadOffset, 0) << "a move walked by offset";
    // The exact number waits for the place on its way, which renumbers every record.
    Gate.Release();
    EXPECT_EQ(T->RecNo(), Rows - 220);
    EXPECT_FALSE(T->NumberedFromEnd());
    EXPECT_EQ(Id(*T), 3 * (Rows - 220));
    T->Next();
    EXPECT_EQ(T->RecNo(), Rows - 219);
    EXPECT_EQ(Id(*T), 3 * (Rows - 219));
    T->Last();
    EXPECT_EQ(T->RecNo(), Rows);
    EXPECT_TRUE(T->Eof());
}

// Walked from a located record to either end before its place is known: the last record
// numbers the records from the end (exact from there), the first one from the start.
TEST_F(PagedEnd, AWalkFromALocatedRecordToAnEndNumbersTheRecordsFromIt) {
    for (const bool Forward : {true, false}) {
        SCOPED_TRACE(Forward ? "to the end" : "to the start");
        TCountGate Gate;
        auto T = Open(7, 3);
        T->RecordCountEstimate();
        const int Found = Forward ? Rows - 40 : 40;
        ASSERT_TRUE(T->Locate("Id", {int64_t(3 * Found)}));
        ASSERT_TRUE(T->NumberedFromFound());
        int Walked = 0;
        while (Forward ? !T->Eof() : !T->Bof()) {
            ASSERT_EQ(Id(*T), 3 * (Found + (Forward ? Walked : -Walked)));
            if (Forward) {
                T->Next();
            } else {
                T->Prior();
            }
            ASSERT_LT(++Walked, Rows) << "the walk does not end";
        }
        EXPECT_EQ(Id(*T), Forward ? 3 * Rows : 3);
        EXPECT_FALSE(T->NumberedFromFound());
        if (Forward) {
            // Numbered from the end, exactly: its distance from the last record.
            EXPECT_TRUE(T->NumberedFromEnd());
            EXPECT_EQ(FromEnd(*T), 0);
            T->MoveBy(-25);
            EXPECT_EQ(FromEnd(*T), 25);
            EXPECT_EQ(Id(*T), 3 * (Rows - 25));
        } else {
            EXPECT_FALSE(T->NumberedFromEnd());
            EXPECT_EQ(T->ShownRecNo(), 1);
            T->MoveBy(25);
            EXPECT_EQ(T->ShownRecNo(), 26);
            EXPECT_EQ(Id(*T), 3 * 26);
        }
        EXPECT_EQ(Gate.MainThreadCounts, 0) << "the walk counted";
        Gate.Release();
        EXPECT_EQ(T->RecNo(), Forward ? Rows - 25 : 26);
        EXPECT_EQ(T->RecordCount(), Rows);
    }
}

// Another user deletes records, before Last and while the walk goes back: the walk meets every
// record still there and those its pages read before they went, each once, in order, and at
// the first record its number is 1 and its count the walk's.
TEST_F(PagedEnd, LastThenPriorToTheFirstRecordOfATableAnotherUserShortened) {
    for (const bool During : {false, true}) {
        SCOPED_TRACE(During ? "deleted during the walk" : "deleted before Last");
        SetUp(); // the table made again
        SqlExecAt(Db.Location(), "DELETE FROM \"big\" WHERE \"Id\" <= 90");
        auto T = Open(7, 3);
        std::set<int> Before;
        for (const std::string& V : SqlColumnAt(Db.Location(), "SELECT \"Id\" FROM \"big\"")) {
            Before.insert(std::stoi(V));
        }
        SqlExecAt(Db.Location(), "DELETE FROM \"big\" WHERE \"Id\" % 12 = 0 OR \"Id\" > 2950");
        T->Last();
        std::vector<int> Walked{Id(*T)};
        while (!T->Bof()) {
            if (During && Walked.size() == 100) {
                SqlExecAt(Db.Location(), "DELETE FROM \"big\" WHERE \"Id\" % 7 = 0");
            }
            T->Prior();
            if (!T->Bof()) {
                ASSERT_FALSE(T->FieldByName("Id")->IsNull()) << "a blank record";
                Walked.push_back(Id(*T));
            }
            ASSERT_LT(Walked.size(), size_t(Rows)) << "the walk does not end";
        }
        std::set<int> Now;
        for (const std::string& V : SqlColumnAt(Db.Location(), "SELECT \"Id\" FROM \"big\"")) {
            Now.insert(std::stoi(V));
        }
        for (size_t I = 1; I < Walked.size(); ++I) {
            ASSERT_LT(Walked[I], Walked[I - 1]) << "out of order or twice";
        }
        EXPECT_EQ(Walked.front(), 2949); // the last record left
        EXPECT_EQ(Walked.back(), 93);    // the first
        for (int Id : Walked) {
            EXPECT_TRUE(Before.count(Id)) << Id << " was never there";
        }
        const std::set<int> Seen(Walked.begin(), Walked.end());
        for (int Id : Now) {
            EXPECT_TRUE(Seen.count(Id)) << Id << " is there and was not walked";
        }
        EXPECT_EQ(T->RecNo(), 1);
        if (!During) {
            EXPECT_EQ(T->RecordCount(), int(Walked.size()));
        }
        EXPECT_EQ(Id(*T), 93);
        T->MoveBy(int(Walked.size()));
        EXPECT_TRUE(T->Eof());
        EXPECT_EQ(Id(*T), 2949);
    }
}

} // namespace
