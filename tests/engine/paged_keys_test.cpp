// Paged reading over primary keys that a record keeps only in part (a date-time's fractions of
// a second, a number's digits past a double's), on the engine under test: the pages give the
// records of the table read whole, each once and in order, and a post or a delete touches
// exactly the record it was made on (read whole, it is refused rather than made on several).
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TKeyCase {
    const char* Name;
    std::string KeyType;   // the column's type on this engine
    std::string KeyOfRow;  // SQL giving row i's key (i from 1), several to one second or double
    std::string NewKey;    // a key below every row's, as a field takes it
    std::string OtherKey;  // one between NewKey and the rows'
    std::string Row24Key;  // row 24's key as a field takes it: the neighbours' as read
};

std::vector<TKeyCase> KeyCases() {
    return {
        {"DateTimeFractions", PerEngine("DATETIME", "timestamp(3)"),
         PerEngine("strftime('%Y-%m-%d %H:%M:%f', '2024-01-01 10:00:00', '+' || (i * 0.25) || "
                   "' seconds')",
                   "timestamp '2024-01-01 10:00:00' + i * interval '250 milliseconds'"),
         "2023-12-31 23:00:00", "2023-12-31 23:30:00", "2024-01-01 10:00:06"},
        {"NumericPastDouble", PerEngine("NUMERIC", "numeric(30,0)"),
         "9007199254740992 + i", "1", "2", "9007199254741016"},
    };
}

constexpr int Rows = 40;

class PagedKeys : public ::testing::TestWithParam<size_t> {
  protected:
    TTestDatabase Db{"KEYS", TTestDatabase::tcEmpty};
    TKeyCase Case = KeyCases()[GetParam()];

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"keyed\" (\"K\" " + Case.KeyType +
                                     " PRIMARY KEY, \"N\" INTEGER)");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                      std::to_string(Rows) + ") INSERT INTO \"keyed\" SELECT " + Case.KeyOfRow +
                      ", i FROM s");
    }

    std::unique_ptr<TTable> Open(TRowReading Reading) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("KEYS");
        T->SetTableName("keyed");
        T->SetRowReading(Reading);
        T->SetPageSize(6);
        T->SetCachedPages(2);
        T->Open();
        return T;
    }

    // The records' N, walked forwards or backwards (backwards, pages come by the lower key).
    static std::vector<std::string> Walk(TTable& T, bool Backwards) {
        std::vector<std::string> Seen;
        if (Backwards) {
            for (T.Last(); !T.Bof(); T.Prior()) {
                Seen.insert(Seen.begin(), T.FieldByName("N")->AsString());
            }
        } else {
            for (T.First(); !T.Eof(); T.Next()) {
                Seen.push_back(T.FieldByName("N")->AsString());
            }
        }
        return Seen;
    }

    std::vector<std::string> StoredN() const {
        return SqlColumnAt(Db.Location(), "SELECT \"N\" FROM \"keyed\" ORDER BY \"K\"");
    }

    bool Locate(TTable& T, int N) {
        for (T.First(); !T.Eof(); T.Next()) {
            if (T.FieldByName("N")->AsInteger() == N) {
                return true;
            }
        }
        return false;
    }
};

TEST_P(PagedKeys, PagesGiveTheRecordsOfTheWholeTableOnceInOrder) {
    auto Whole = Open(rrWhole);
    const std::vector<std::string> Expected = Walk(*Whole, false);
    ASSERT_EQ(Expected.size(), size_t(Rows));
    for (bool Backwards : {false, true}) {
        auto Paged = Open(rrPaged);
        ASSERT_TRUE(Paged->Paging());
        EXPECT_EQ(Walk(*Paged, Backwards), Expected) << (Backwards ? "backwards" : "forwards");
        EXPECT_EQ(Paged->RecordCount(), Rows);
    }
}

TEST_P(PagedKeys, PostAndDeleteTouchOnlyTheirRecord) {
    auto Paged = Open(rrPaged);
    // Record 22 shares its second (or its double) with its neighbours, and lies on a page
    // read by keyset from the one before.
    ASSERT_TRUE(Locate(*Paged, 22));
    Paged->Edit();
    Paged->FieldByName("N")->SetAsInteger(1022);
    Paged->Post();
    ASSERT_TRUE(Locate(*Paged, 23));
    Paged->Delete();
    std::vector<std::string> Expected;
    for (int I = 1; I <= Rows; ++I) {
        if (I != 23) {
            Expected.push_back(std::to_string(I == 22 ? 1022 : I));
        }
    }
    EXPECT_EQ(StoredN(), Expected);
    EXPECT_EQ(Walk(*Paged, false), Expected);
    EXPECT_EQ(Paged->RecordCount(), Rows - 1);
}

TEST_P(PagedKeys, ARecordWrittenHereIsFoundByTheKeyItWasGiven) {
    // Row 24's key written again by this dataset is exact in the store, while its neighbours
    // read as the same second or double: its post and delete must touch it alone.
    auto Paged = Open(rrPaged);
    ASSERT_TRUE(Locate(*Paged, 24));
    Paged->Delete();
    ASSERT_TRUE(Locate(*Paged, 25));
    Paged->Insert();
    Paged->FieldByName("K")->SetAsString(Case.Row24Key);
    Paged->FieldByName("N")->SetAsInteger(600);
    Paged->Post();
    ASSERT_TRUE(Locate(*Paged, 600));
    Paged->Edit();
    Paged->FieldByName("N")->SetAsInteger(601);
    Paged->Post();
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT count(*) FROM \"keyed\" WHERE \"N\" = 601"),
              std::vector<std::string>{"1"});
    ASSERT_TRUE(Locate(*Paged, 601));
    Paged->Delete();
    EXPECT_EQ(StoredN().size(), size_t(Rows - 1));
    EXPECT_EQ(Paged->RecordCount(), Rows - 1);
}

TEST_P(PagedKeys, InsertedAndRekeyedRecordsKeepTheirPlaceAndTheRestStaysOnce) {
    // An inserted or re-keyed record is held apart at its place, found by the key of its
    // neighbour, and left out of the database's pages by its own: the records next to it,
    // which share their second or double as read, must stay, each once.
    auto Paged = Open(rrPaged);
    ASSERT_TRUE(Locate(*Paged, 10));
    Paged->Insert();
    Paged->FieldByName("K")->SetAsString(Case.NewKey);
    Paged->FieldByName("N")->SetAsInteger(500);
    Paged->Post();
    ASSERT_TRUE(Locate(*Paged, 27));
    Paged->Edit();
    Paged->FieldByName("K")->SetAsString(Case.OtherKey);
    Paged->Post();
    std::vector<std::string> Expected;
    for (int I = 1; I <= Rows; ++I) {
        if (I == 10) {
            Expected.push_back("500");
        }
        Expected.push_back(std::to_string(I));
    }
    EXPECT_EQ(Walk(*Paged, false), Expected);
    EXPECT_EQ(Paged->RecordCount(), Rows + 1);
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT \"N\" FROM \"keyed\" ORDER BY \"K\" LIMIT 2"),
              (std::vector<std::string>{"500", "27"}));
}

TEST_P(PagedKeys, ReadWholeADeleteThatWouldTouchTheNeighboursIsRefused) {
    // Read whole, the record holds the key in part, and the engine's test of the key as read
    // matches the records next to it too: the delete is refused and rolled back rather than
    // made on all of them. (SQLite compares a whole number with a double exactly, so there
    // the numeric key matches one record, not several.)
    if (!TestsOnServer() && std::string(Case.Name) == "NumericPastDouble") {
        GTEST_SKIP() << "the key as read matches a single record on SQLite";
    }
    auto Whole = Open(rrWhole);
    ASSERT_TRUE(Locate(*Whole, 24));
    EXPECT_THROW(Whole->Delete(), EDatabaseError);
    EXPECT_EQ(StoredN().size(), size_t(Rows));
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT count(*) FROM \"keyed\" WHERE \"N\" = 24"),
              std::vector<std::string>{"1"});
}

INSTANTIATE_TEST_SUITE_P(Keys, PagedKeys, ::testing::Range<size_t>(0, KeyCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& I) {
                             return std::string(KeyCases()[I.param].Name);
                         });

} // namespace
