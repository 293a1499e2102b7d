// Tables made the ways other programs make them (keys of unusual types, storage classes and
// collations, WITHOUT ROWID and STRICT tables, schemas, partitions, domains), read a page at a
// time against the same table read whole: walks both ways, jumps, Last and moves from there,
// Locate and Lookup of every record, sorts and filters give the same records in the same places.
#include "dataset_rows.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Makes one small table per case twice, on two databases, and compares the dataset reading it a
// page at a time with the dataset reading it whole. ForeignTables supplies the cases, SetUp runs
// the case's statements on both databases or skips it, and Open gives each test its datasets. The
// table read whole is the reference throughout: a test puts both through the same moves, settings
// or edits and compares record texts, numbers and counts. The two must therefore be moved and
// changed in step, since one call made on only one of them makes later comparisons meaningless.
struct TForeignTable {
    const char* Name;
    // Compared with TestsOnServer() in SetUp, so a case runs on one engine and is skipped on the
    // other.
    bool OnServer;      // the engine it is made on
    // Run once on each of the two databases. A key of two columns puts "select" or "g" before "k",
    // the names KeyFields and KeyValues look for.
    std::string Make;   // statements making table "t" (key "k", other columns "v" and "n")
    // Given to SetTableName without SQL quotes, even where the name holds a space (Order Lines) or
    // a schema (Sales.t).
    std::string Table;  // the name the dataset is given
    // Also used with every sort order in the sort and filter test, so it must be valid whichever
    // column sorts.
    std::string Filter; // a filter on "v" or "n" that leaves some records out
    // A string column holding values of several SQLite storage classes (numbers, text, blobs):
    // memory compares their text, the database their classes first, so a paged table's sort
    // by it, and its Locate by it, differ from the table read whole (a known limit); and a
    // table read whole cannot find its record by such a key to post or delete it.
    const char* MixedText = "";
    // Why a paged Locate by the key differs from the table read whole (a known limit), if it
    // does.
    const char* LocateDiffers = "";
};

// "k" is the key; "v" a text and "n" a number, so that every table sorts and filters alike.
std::vector<TForeignTable> ForeignTables() {
    // Each case needs at least five rows, or the walk test stops at its size check; EnumKey has
    // exactly five. Rows are inserted out of key order, so a table shown in the order of insertion
    // does not pass for one in key order. Values are chosen to collide when handled loosely:
    // BigintBeyondDoubles holds both 9007199254740992 and 9007199254740993, which become one
    // number if a key passes through a double.
    return {
        {"WithoutRowid", false,
         "CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT, n INT) WITHOUT ROWID;"
         "INSERT INTO t VALUES ('b', 'x', 1), ('a', 'y', 2), ('', 'x', 3), (' ', 'z', 4),"
         "('a ', 'y', 5), ('A', 'x', 6), ('\xc3\xa9', 'q', 7), ('e\xcc\x81', 'q', 8),"
         "('z', NULL, 9), ('\xe2\x82\xac', 'x', 10), ('aa', '', NULL)",
         "t", "[n] > 3"},
        {"BigintPrimaryKeyNotRowid", false,
         "CREATE TABLE t (k BIGINT PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES (5, 'a', 1), (-3, 'b', 2), ('7', 'c', 3), (0, 'd', 4),"
         "(9007199254740993, 'e', 5), (-9007199254740993, 'f', 6), (12, 'g', 7), (2, 'h', 8),"
         "(3, 'i', 9), (4, 'j', 10)",
         "t", "[n] < 6"},
        {"StorageClassesMixed", false,
         "CREATE TABLE t (k PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES (1, 'a', 1), ('1', 'b', 2), (2.5, 'c', 3), (x'01', 'd', 4),"
         "('b', 'e', 5), (x'ff00', 'f', 6), (-7, 'g', 7), ('', 'h', 8), (1e300, 'i', 9),"
         "('10', 'j', 10), (x'', 'k', 11)",
         "t", "[n] > 4", "k"},
        {"RealKeys", false,
         "CREATE TABLE t (k REAL PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES (-1e300, 'a', 1), (-1.5, 'b', 2), (-0.0, 'c', 3), (1e-300, 'd', 4),"
         "(0.1, 'e', 5), (0.30000000000000004, 'f', 6), (0.3, 'g', 7), (1e300, 'h', 8),"
         "(3, 'i', 9), (123456789.125, 'j', 10)",
         "t", "[n] > 2"},
        {"NumericKeys", false,
         "CREATE TABLE t (k NUMERIC PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('1.0', 'a', 1), ('1.50', 'b', 2), (2, 'c', 3), ('10', 'd', 4),"
         "('0.25', 'e', 5), (3.25, 'f', 6), ('-4', 'g', 7), ('9007199254740992', 'h', 8),"
         "('1e-400', 'i', 9), (' 5', 'j', 10), ('0.5', 'k', 11)",
         "t", "[n] <> 5"},
        {"TrailingSpaces", false,
         "CREATE TABLE t (k VARCHAR(10) PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('a', 'a', 1), ('a ', 'b', 2), ('a  ', 'c', 3), (' a', 'd', 4),"
         "('', 'e', 5), (' ', 'f', 6), ('  ', 'g', 7), ('a\t', 'h', 8), ('b', 'i', 9),"
         "('a' || char(10), 'j', 10)",
         "t", "[n] > 1"},
        {"CaselessUnicode", false,
         "CREATE TABLE t (k TEXT COLLATE NOCASE PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('e', 'a', 1), ('\xc3\xa9', 'b', 2), ('\xc3\x89', 'c', 3),"
         "('Z', 'd', 4), ('\xc3\x9f', 'e', 5), ('SS', 'f', 6), ('_', 'g', 7), ('[', 'h', 8),"
         "('a', 'i', 9), ('\xc4\xb0', 'j', 10), ('i', 'k', 11)",
         "t", "[n] > 3"},
        {"RtrimCollation", false,
         "CREATE TABLE t (k TEXT COLLATE RTRIM PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('a', 'a', 1), ('b ', 'b', 2), ('c  ', 'c', 3), (' d', 'd', 4),"
         "('', 'e', 5), ('e', 'f', 6), ('f   ', 'g', 7), ('g', 'h', 8)",
         "t", "[n] > 2"},
        {"DateTimeKeysMixed", false,
         "CREATE TABLE t (k DATETIME PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('2024-01-01 10:00:00', 'a', 1), (2460000.5, 'b', 2),"
         "('2024-01-02', 'c', 3), (1700000000, 'd', 4), ('2024-01-03T08:30:00', 'e', 5),"
         "('1999-12-31 23:59:59', 'f', 6), (2460001.25, 'g', 7), ('2024-01-01 09:00:00.500', 'h', "
         "8),"
         "('2030-06-01 00:00:00', 'i', 9)",
         "t", "[n] > 2"},
        {"DateKeysMixed", false,
         "CREATE TABLE t (k DATE PRIMARY KEY, v TEXT, n INT);"
         "INSERT INTO t VALUES ('2024-01-01', 'a', 1), (2460000.5, 'b', 2), ('2023-06-30', 'c', 3),"
         "(1700000000, 'd', 4), ('2024-01-05 12:00:00', 'e', 5), ('1900-02-28', 'f', 6),"
         "('2024-02-29', 'g', 7), (2459000, 'h', 8)",
         "t", "[n] > 2"},
        {"CompositeTextFirst", false,
         "CREATE TABLE t (g TEXT COLLATE NOCASE NOT NULL, k INTEGER NOT NULL, v TEXT, n INT,"
         " PRIMARY KEY (g, k)) WITHOUT ROWID;"
         "INSERT INTO t VALUES ('a', 2, 'a', 1), ('B', 1, 'b', 2), ('b', 3, 'c', 3),"
         "('A', 1, 'd', 4), ('', 5, 'e', 5), ('c', -1, 'f', 6), ('a', 0, 'g', 7),"
         "('B', 2, 'h', 8), ('C', 9, 'i', 9)",
         "t", "[n] > 3"},
        {"StrictTable", false,
         "CREATE TABLE t (k TEXT PRIMARY KEY, v ANY, n INTEGER) STRICT;"
         "INSERT INTO t VALUES ('m', 1, 1), ('M', 'one', 2), ('0', 2.5, 3), ('zz', x'00', 4),"
         "('-1', NULL, 5), ('a', '', 6), ('B', 'b', 7), ('b', 'B', 8)",
         "t", "[n] > 2", "v"},
        {"DescendingKeyIndex", false,
         "CREATE TABLE t (k INTEGER NOT NULL, v TEXT, n INT, PRIMARY KEY (k DESC)) WITHOUT ROWID;"
         "INSERT INTO t VALUES (1, 'a', 1), (5, 'b', 2), (3, 'c', 3), (-2, 'd', 4), (8, 'e', 5),"
         "(13, 'f', 6), (21, 'g', 7), (34, 'h', 8)",
         "t", "[n] > 2"},
        {"QuotedNames", false,
         "CREATE TABLE \"Order Lines\" (\"select\" TEXT, \"k\" INTEGER, v TEXT, n INT,"
         " PRIMARY KEY (\"select\", \"k\"));"
         "INSERT INTO \"Order Lines\" VALUES ('x y', 1, 'a', 1), ('x''y', 2, 'b', 2),"
         "('\"', 3, 'c', 3), ('x y', 0, 'd', 4), ('?', 5, 'e', 5), ('$1', 6, 'f', 6),"
         "('--', 7, 'g', 7), ('x y', 2, 'h', 8)",
         "Order Lines", "[n] > 2"},
        {"Uuid", true,
         "CREATE TABLE t (k uuid PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('ffffffff-ffff-ffff-ffff-ffffffffffff', 'a', 1),"
         "('00000000-0000-0000-0000-000000000000', 'b', 2),"
         "('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', 'c', 3),"
         "('A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A12', 'd', 4),"
         "('7fffffff-0000-0000-0000-000000000000', 'e', 5),"
         "('80000000-0000-0000-0000-000000000000', 'f', 6),"
         "('0a0eebc9-9c0b-4ef8-bb6d-6bb9bd380a11', 'g', 7),"
         "('10000000-0000-0000-0000-000000000001', 'h', 8)",
         "t", "[n] > 2"},
        {"Bytea", true,
         "CREATE TABLE t (k bytea PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('\\x00', 'a', 1), ('\\x', 'b', 2), ('\\xff', 'c', 3),"
         "('\\x0000', 'd', 4), ('\\x7f80', 'e', 5), ('\\x5c', 'f', 6), ('\\x27', 'g', 7),"
         "('\\x61', 'h', 8), ('\\xc3a9', 'i', 9)",
         "t", "[n] > 2"},
        {"TimestampTz", true,
         // Read in a session time zone of its own, at +05:45.
         "DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET timezone = %L', current_database(),"
         " 'Asia/Kathmandu'); END $$;"
         "CREATE TABLE t (k timestamptz PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('2024-03-31 01:30:00+00', 'a', 1), ('2024-03-31 00:59:59.999+00', "
         "'b', 2),"
         "('2024-10-27 00:30:00+00', 'c', 3), ('2024-10-27 01:30:00+00', 'd', 4),"
         "('1970-01-01 00:00:00+00', 'e', 5), ('2024-01-01 00:00:00.000001+00', 'f', 6),"
         "('2024-01-01 00:00:00+14', 'g', 7), ('2023-12-31 23:00:00-12', 'h', 8)",
         "t", "[n] > 2"},
        {"NumericScales", true,
         "CREATE TABLE t (k numeric PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES (1.0, 'a', 1), (2.50, 'b', 2), (3.000, 'c', 3), (-0.5, 'd', 4),"
         "(1e20, 'e', 5), (0.000000000000000000001, 'f', 6), (12345678901234567890.12, 'g', 7),"
         "(-1e20, 'h', 8), (2.5000001, 'i', 9)",
         "t", "[n] > 2"},
        {"NondeterministicCollation", true,
         "CREATE COLLATION IF NOT EXISTS sv_ci (provider = icu, locale = 'und-u-ks-level2',"
         " deterministic = false);"
         "CREATE TABLE t (k text COLLATE sv_ci PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('a', 'a', 1), ('B', 'b', 2), ('c', 'c', 3), ('\xc3\xa9', 'd', 4),"
         "('E', 'e', 5), ('_', 'f', 6), ('Z', 'g', 7), ('ab', 'h', 8), ('AC', 'i', 9)",
         "t", "[n] > 2"},
        {"BigintBeyondDoubles", true,
         "CREATE TABLE t (k bigint PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES (9007199254740993, 'a', 1), (9007199254740992, 'b', 2),"
         "(-9223372036854775808, 'c', 3), (9223372036854775807, 'd', 4), (-1, 'e', 5),"
         "(0, 'f', 6), (9007199254740994, 'g', 7), (-9007199254740993, 'h', 8)",
         "t", "[n] > 2"},
        {"DomainKey", true,
         "CREATE DOMAIN sv_code AS varchar(12) CHECK (VALUE <> 'bad');"
         "CREATE TABLE t (k sv_code PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('b', 'a', 1), ('a', 'b', 2), ('A', 'c', 3), ('a b', 'd', 4),"
         "('', 'e', 5), (' ', 'f', 6), ('z', 'g', 7), ('Z', 'h', 8)",
         "t", "[n] > 2"},
        {"PaddedChar", true,
         "CREATE TABLE t (k char(4) PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('a', 'a', 1), (' a', 'b', 2), ('b  ', 'c', 3), ('', 'd', 4),"
         "('ab', 'e', 5), ('A', 'f', 6), ('zz', 'g', 7)",
         "t", "[n] > 2", "",
         "a char(n) key is compared without its padding, which the record reads"},
        {"FloatSpecials", true,
         "CREATE TABLE t (k float8 PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('NaN', 'a', 1), ('Infinity', 'b', 2), ('-Infinity', 'c', 3),"
         "(0, 'd', 4), (0.1, 'e', 5), (1e-300, 'f', 6), (-1.5, 'g', 7), (0.30000000000000004, 'h', "
         "8)",
         "t", "[n] > 2"},
        {"OtherSchema", true,
         "CREATE SCHEMA \"Sales\";"
         "CREATE TABLE \"Sales\".t (k int PRIMARY KEY, v text, n int);"
         "INSERT INTO \"Sales\".t VALUES (3, 'a', 1), (1, 'b', 2), (2, 'c', 3), (10, 'd', 4),"
         "(-5, 'e', 5), (7, 'f', 6), (8, 'g', 7), (4, 'h', 8)",
         "Sales.t", "[n] > 2"},
        {"Partitioned", true,
         "CREATE TABLE t (k int, v text, n int, PRIMARY KEY (k)) PARTITION BY RANGE (k);"
         "CREATE TABLE t_low PARTITION OF t FOR VALUES FROM (MINVALUE) TO (5);"
         "CREATE TABLE t_high PARTITION OF t FOR VALUES FROM (5) TO (MAXVALUE);"
         "INSERT INTO t VALUES (3, 'a', 1), (1, 'b', 2), (9, 'c', 3), (5, 'd', 4), (-5, 'e', 5),"
         "(7, 'f', 6), (4, 'g', 7), (12, 'h', 8), (6, 'i', 9)",
         "t", "[n] > 2"},
        {"EnumKey", true,
         "CREATE TYPE sv_size AS ENUM ('small', 'medium', 'large', 'Huge', 'a');"
         "CREATE TABLE t (k sv_size PRIMARY KEY, v text, n int);"
         "INSERT INTO t VALUES ('large', 'a', 1), ('small', 'b', 2), ('a', 'c', 3), ('Huge', 'd', "
         "4),"
         "('medium', 'e', 5)",
         "t", "[n] > 2"},
    };
}

// Serves the failure messages only. Each record starts on a new indented line, so the list stands
// below the message's own text; with no records the result is empty.
std::string Joined(const std::vector<std::string>& Rows) {
    std::string Text;
    for (const std::string& R : Rows) {
        Text += "\n    " + R;
    }
    return Text;
}

// GoogleTest finds this overload by the argument's type, so it has to stay in the namespace of
// TForeignTable. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const TForeignTable& Case, std::ostream* Os) {
    *Os << Case.Name;
}

// The databases are members and the tables are locals of the test bodies, so every table is
// destroyed before the database it was opened on. Both databases are constructed before SetUp
// runs, even for a case that is then skipped.
class PagedForeignTables : public ::testing::TestWithParam<TForeignTable> {
  protected:
    // The paged table and the one read whole each on a database of its own holding the same
    // rows, so that both can be changed alike.
    TTestDatabase PagedDb{"FOREIGNP", TTestDatabase::tcEmpty};
    TTestDatabase WholeDb{"FOREIGNW", TTestDatabase::tcEmpty};

    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so statements written for one engine are not sent
        // to the other, and GoogleTest then leaves out the test body as well.
        if (GetParam().OnServer != TestsOnServer()) {
            GTEST_SKIP() << "made on the other engine";
        }
        // The same script on both sides gives equal rows under equal keys, which lets a record
        // number or key taken from one table be used on the other.
        SqlExecAt(PagedDb.Location(), GetParam().Make);
        SqlExecAt(WholeDb.Location(), GetParam().Make);
    }

    // Read whole, the table of the whole database unless Alias says another.
    std::unique_ptr<TTable> Open(TRowReading Reading, const char* Alias = nullptr) {
        auto T = std::make_unique<TTable>();
        // An alias given wins over the reading mode. The edit test relies on this to read the
        // paged table's database whole: Open(rrWhole, "FOREIGNP").
        T->SetDatabaseName(Alias ? Alias : Reading == rrPaged ? "FOREIGNP" : "FOREIGNW");
        T->SetTableName(GetParam().Table);
        T->SetRowReading(Reading);
        // Two pages of three records make six, fewer than the rows of every case but EnumKey. A
        // table of eight rows takes three pages (3, 3 and 2), so a walk through it has to let a
        // page go and, on the way back, read it again.
        T->SetPageSize(3);
        T->SetCachedPages(2);
        T->Open();
        return T;
    }

    // The key fields' names ("g;k" or "k"), as Locate takes them.
    static std::string KeyFields(TDataSet& D) {
        // Tries the possible key columns in the order the composite keys declare them, giving
        // "select;k" for QuotedNames and "g;k" for CompositeTextFirst. A case with a key column of
        // another name needs it added here and in KeyValues.
        std::string Names;
        for (const char* N : {"select", "g", "k"}) {
            if (D.FindField(N)) {
                Names += Names.empty() ? N : std::string(";") + N;
            }
        }
        return Names;
    }

    // Reads the current record, so the caller positions the dataset first. The names are tried in
    // the same order as in KeyFields, which is what pairs each value with its field in Locate and
    // Lookup; change both lists together.
    static std::vector<TValue> KeyValues(TDataSet& D) {
        std::vector<TValue> Values;
        for (const char* N : {"select", "g", "k"}) {
            if (TField* F = D.FindField(N)) {
                Values.push_back(F->Value());
            }
        }
        return Values;
    }
};

TEST_P(PagedForeignTables, WalksBothWaysAsTheTableReadWhole) {
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    // Without this check a table that fell back to being read whole would pass every comparison
    // while testing nothing about pages.
    ASSERT_TRUE(Paged->Paging());
    const std::vector<std::string> Expected = WalkedRecords(*Whole, false);
    // Five records at three a page make at least two pages, so the walk is sure to cross a page
    // boundary.
    ASSERT_GT(Expected.size(), 4u);
    EXPECT_EQ(WalkedRecords(*Paged, false), Expected)
        << "forwards; read whole:" << Joined(Expected);
    // A second paged table, so that the backwards walk starts with none of the pages the forward
    // walk left in the first one. Its result is compared with the same list, so WalkedRecords has
    // to give the table's order in both directions.
    auto Backwards = Open(rrPaged);
    EXPECT_EQ(WalkedRecords(*Backwards, true), Expected)
        << "backwards; read whole:" << Joined(Expected);
    // Counted after the walks, when each paged table has already been to an end of its records.
    EXPECT_EQ(Backwards->RecordCount(), Whole->RecordCount());
    EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount());
}

TEST_P(PagedForeignTables, JumpsAndMovesFromTheEndLandOnTheRecordsReadWhole) {
    auto Whole = Open(rrWhole);
    const int Count = Whole->RecordCount();
    // The fixed seed gives the same steps on each run, so a failure reported by round and step can
    // be repeated. The generator is made outside the loop, so the three rounds take different
    // steps.
    std::mt19937 Random(7);
    for (int Round = 0; Round < 3; ++Round) {
        // A new paged table each round starts again without pages or a count, while the table read
        // whole stays open. Last on both then brings them to the same record.
        auto Paged = Open(rrPaged);
        // From the end first, before the count is known; then moves and jumps anywhere.
        Paged->Last();
        Whole->Last();
        EXPECT_EQ(RecordText(*Paged), RecordText(*Whole)) << "Last";
        for (int Step = 0; Step < 25; ++Step) {
            // All three numbers are drawn on every step, whichever is used, so the later steps do
            // not depend on the kind chosen.
            const int Kind = int(Random() % 3);
            // Remainders 0 to 8 become moves of -5 to 3. They lean backwards because a round
            // starts at the last record; a move of 0 is possible, and so are moves past either
            // end.
            const int By = int(Random() % 9) - 5;
            // Record numbers start at 1: with eight records the remainders 0 to 7 become 1 to 8.
            // Count must not be zero here, as it is the divisor.
            const int To = int(Random() % unsigned(Count)) + 1;
            std::string What;
            if (Kind == 0) {
                Paged->MoveBy(By);
                Whole->MoveBy(By);
                What = "MoveBy(" + std::to_string(By) + ")";
            } else if (Kind == 1) {
                Paged->SetRecNo(To);
                Whole->SetRecNo(To);
                What = "RecNo " + std::to_string(To);
            } else {
                Paged->Last();
                Whole->Last();
                What = "Last";
            }
            // Stops the test at the first difference, because once the two stand on different
            // records the relative moves that follow can no longer be compared.
            ASSERT_EQ(RecordText(*Paged), RecordText(*Whole))
                << "round " << Round << " step " << Step << " " << What;
            // A move that runs past an end can show the same record as one that stops on it, so
            // the flags are compared as well as the text.
            ASSERT_EQ(Paged->Eof(), Whole->Eof()) << What;
            ASSERT_EQ(Paged->Bof(), Whole->Bof()) << What;
        }
        // The number is asked for once a round, after the last step, so that the steps run without
        // such a question between them.
        EXPECT_EQ(Paged->RecNo(), Whole->RecNo());
    }
}

TEST_P(PagedForeignTables, LocateAndLookupFindEveryRecordWhereTheTableReadWholeDoes) {
    // The std::string makes this a comparison of text and not of pointers. StrictTable, whose
    // mixed column is "v", is not skipped, since its key is plain text.
    if (GetParam().MixedText == std::string("k")) {
        GTEST_SKIP() << "known limit: a key of several storage classes compared as text";
    }
    // Tests the first character: the default empty text means no known difference, and the case
    // goes on.
    if (*GetParam().LocateDiffers) {
        GTEST_SKIP() << "known limit: " << GetParam().LocateDiffers;
    }
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    const std::string Keys = KeyFields(*Whole);
    // Setting the number each time round puts the table read whole back in place after the partial
    // Locate below has moved it.
    for (int I = 1; I <= Whole->RecordCount(); ++I) {
        Whole->SetRecNo(I);
        // The values and the expected text are taken before any search, while the reference stands
        // on record I.
        const std::vector<TValue> Values = KeyValues(*Whole);
        const std::string Expected = RecordText(*Whole);
        // A key value the field refuses (an infinity) is refused alike.
        try {
            // The reference decides whether a key is usable. If it throws, both searches of the
            // paged table must throw too; if it does not, the paged calls further down run
            // unguarded, so an exception from the paged table alone fails the test.
            Whole->Lookup(Keys, Values, "v");
        } catch (const std::exception& E) {
            EXPECT_THROW(Paged->Lookup(Keys, Values, "v"), std::exception) << E.what();
            EXPECT_THROW(Paged->Locate(Keys, Values), std::exception) << E.what();
            continue;
        }
        // Lookup first (it does not move), from wherever the cursor is.
        const std::vector<TValue> Found = Paged->Lookup(Keys, Values, "v;n");
        // Two result fields are asked for, so the comparison also covers how several values are
        // returned and in what order.
        std::vector<TValue> WholeFound = Whole->Lookup(Keys, Values, "v;n");
        EXPECT_EQ(Found, WholeFound) << "Lookup of record " << I << " " << Expected;
        ASSERT_TRUE(Paged->Locate(Keys, Values)) << "record " << I << " " << Expected;
        EXPECT_EQ(RecordText(*Paged), Expected) << "record " << I;
        EXPECT_EQ(Paged->RecNo(), I) << Expected;
        // Options that ignore case and take the start of the key find what read whole finds.
        ASSERT_TRUE(Whole->Locate(Keys, Values, {loCaseInsensitive, loPartialKey}));
        ASSERT_TRUE(Paged->Locate(Keys, Values, {loCaseInsensitive, loPartialKey}))
            << "partial, caseless, record " << I << " " << Expected;
        // Compared with where the reference landed and not with Expected, because looser matching
        // can stop at another record. In WithoutRowid the key 'a' also matches 'A' when case is
        // ignored, and the empty key is the start of any key.
        EXPECT_EQ(RecordText(*Paged), RecordText(*Whole)) << "partial, caseless, record " << I;
        EXPECT_EQ(Paged->RecNo(), Whole->RecNo()) << Expected;
    }
}

TEST_P(PagedForeignTables, SortsAndFiltersGiveTheRecordsReadWhole) {
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    for (const char* Column : {"k", "v", "n"}) {
        // Only the mixed column is left out and the others are still sorted. An empty MixedText
        // equals no column name, so such a case goes through all 3 columns, 2 directions and 2
        // filter states: 12 combinations.
        if (Column == std::string(GetParam().MixedText)) {
            std::cout << "not sorted by " << Column << ": several storage classes (known limit)\n";
            continue;
        }
        for (bool Descending : {false, true}) {
            for (bool Filtered : {false, true}) {
                // Both tables stay open and take each new combination as they are. Filtering is
                // switched off first, so the text left by the previous combination is not replaced
                // while it is in force.
                for (TTable* T : {Whole.get(), Paged.get()}) {
                    T->SetFiltered(false);
                    T->SetFilter(Filtered ? GetParam().Filter : "");
                    T->SetFiltered(Filtered);
                    T->SetSortOrder(Column, Descending);
                }
                // Read anew for each combination, since the sort and the filter decide both which
                // records there are and their order. Ties count too: four rows of WithoutRowid
                // have 'x' in v, and both tables must put them in the same order.
                const std::vector<std::string> Expected = WalkedRecords(*Whole, false);
                const std::string What = std::string("by ") + Column +
                                         (Descending ? " descending" : "") +
                                         (Filtered ? ", filtered" : "");
                EXPECT_EQ(WalkedRecords(*Paged, false), Expected)
                    << What << "; read whole:" << Joined(Expected);
                // The same paged table walks back right after its forward walk, so here, unlike in
                // the first test, it starts with whatever pages that walk left.
                EXPECT_EQ(WalkedRecords(*Paged, true), Expected) << What << ", backwards";
                EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount()) << What;
            }
        }
    }
}

TEST_P(PagedForeignTables, EditsAndDeletesChangeTheRecordTheyAreMadeOn) {
    if (GetParam().MixedText == std::string("k")) {
        GTEST_SKIP() << "known limit: read whole, a key of several storage classes is found as "
                        "text to post or delete";
    }
    auto Paged = Open(rrPaged);
    auto Whole = Open(rrWhole);
    const int Count = Whole->RecordCount();
    // Every other record edited, every third deleted, walking from the end.
    int Changed = 0;
    for (int I = Count; I >= 1; --I) {
        Paged->SetRecNo(I);
        Whole->SetRecNo(I);
        // Checked before the change, so that both tables are known to stand on the same record
        // when it is edited or deleted.
        ASSERT_EQ(RecordText(*Paged), RecordText(*Whole)) << "record " << I;
        // Tested before the even numbers, so a multiple of six is deleted and not edited.
        if (I % 3 == 0) {
            Paged->Delete();
            Whole->Delete();
        } else if (I % 2 == 0) {
            for (TTable* T : {Paged.get(), Whole.get()}) {
                T->Edit();
                // The new value differs for each record and lies above every n in the cases, so a
                // change posted to the wrong record shows up in the walk. The key is left alone,
                // so the record keeps its place and the numbering holds.
                T->FieldByName("n")->SetAsInteger(1000 + I);
                T->Post();
            }
        }
        // Counts every record visited, including those left as they were, which is why it is
        // compared with Count.
        ++Changed;
    }
    ASSERT_EQ(Changed, Count);
    const std::vector<std::string> Expected = WalkedRecords(*Whole, false);
    EXPECT_EQ(WalkedRecords(*Paged, false), Expected) << "read whole:" << Joined(Expected);
    // The paged table's database holds what both show.
    auto Again = Open(rrWhole, "FOREIGNP");
    // A separate table reads the rows from the database, so changes held only in the paged table's
    // own pages would be missing here.
    EXPECT_EQ(WalkedRecords(*Again, false), Expected);
    // After the check of what the paged table held following the edits, this one checks what it
    // shows once refreshed.
    Paged->Refresh();
    EXPECT_EQ(WalkedRecords(*Paged, false), Expected) << "after Refresh";
}

// The cases of both engines are registered whichever one is under test, so those of the other
// appear as skipped.
INSTANTIATE_TEST_SUITE_P(Tables, PagedForeignTables, ::testing::ValuesIn(ForeignTables()),
                         [](const ::testing::TestParamInfo<TForeignTable>& Info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits.
                             return std::string(Info.param.Name);
                         });

} // namespace
