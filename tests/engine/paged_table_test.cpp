// A table read a page at a time against the same table read whole, on the engine under test:
// the same records at every record number whatever the order of the moves, the same filtered
// records (by the database where it can), edits that keep their place, Refresh, Lookup far from
// the pages held, the bound on the pages held, and the automatic choice by size.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <algorithm>
#include <memory>
#include <random>

namespace {

constexpr int Rows = 1000;

class PagedTable : public ::testing::Test {
  protected:
    TTestDatabase Db{"PAGED", TTestDatabase::tcEmpty};

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" "
                                 "VARCHAR(20), \"Amount\" " +
                                     PerEngine("FLOAT", "DOUBLE PRECISION") + ")");
        Fill();
    }

    // Keys with gaps, blanks among the names, letter case in them.
    void Fill() {
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"big\" SELECT i * 3, CASE WHEN i % 10 = 0 THEN NULL "
                      "WHEN i % 4 = 0 THEN 'N' || (i % 50) ELSE 'n' || (i % 50) END, "
                      "(i % 13) * 1.5 FROM n");
    }

    std::unique_ptr<TTable> Open(TRowReading Reading, size_t PageSize = 50, size_t Pages = 3) {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("PAGED");
        T->SetTableName("big");
        T->SetRowReading(Reading);
        T->SetPageSize(PageSize);
        T->SetCachedPages(Pages);
        T->Open();
        return T;
    }

    static std::vector<std::string> Ids(TDataSet& D) {
        std::vector<std::string> R;
        const TField* Id = D.FieldByName("Id");
        for (int I = 1; I <= D.RecordCount(); ++I) {
            R.push_back(D.TextAt(I, Id));
        }
        return R;
    }

    static std::string Row(TDataSet& D) {
        return D.FieldByName("Id")->AsString() + "|" + D.FieldByName("Name")->AsString() + "|" +
               D.FieldByName("Amount")->AsString();
    }
};

TEST_F(PagedTable, EveryRecordNumberShowsTheSameRecordAsReadWhole) {
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    ASSERT_FALSE(Whole->Paging());
    ASSERT_TRUE(Paged->Paging());
    EXPECT_EQ(Paged->Store().RowCount(), 50u); // opening read the first page only
    EXPECT_EQ(Paged->PagesHeld(), 1u);
    ASSERT_EQ(Paged->RecordCount(), Rows);
    std::vector<int> Order(Rows);
    for (int I = 0; I < Rows; ++I) {
        Order[size_t(I)] = I + 1;
    }
    std::shuffle(Order.begin(), Order.end(), std::mt19937(11));
    for (int RecNo : Order) {
        Whole->SetRecNo(RecNo);
        Paged->SetRecNo(RecNo);
        ASSERT_EQ(Row(*Paged), Row(*Whole)) << "record " << RecNo;
        ASSERT_LE(Paged->Store().RowCount(), 150u);
        ASSERT_LE(Paged->PagesHeld(), 3u);
    }
    // The cursor's moves: to the end, back, through a page boundary one by one.
    for (auto Move : std::vector<std::function<void(TDataSet&)>>{
             [](TDataSet& D) { D.Last(); }, [](TDataSet& D) { D.MoveBy(-275); },
             [](TDataSet& D) { D.First(); }, [](TDataSet& D) { D.MoveBy(48); }}) {
        Move(*Whole);
        Move(*Paged);
        ASSERT_EQ(Paged->RecNo(), Whole->RecNo());
        ASSERT_EQ(Row(*Paged), Row(*Whole));
        for (int Step = 0; Step < 4; ++Step) {
            Whole->Next();
            Paged->Next();
            ASSERT_EQ(Row(*Paged), Row(*Whole));
            ASSERT_EQ(Paged->Eof(), Whole->Eof());
        }
    }
    EXPECT_LE(Paged->Store().RowCount(), 150u);
}

struct TFilterCase {
    const char* Text;
    bool Caseless;
};

TEST_F(PagedTable, FilteredRecordsAndCountsAreThoseOfTheTableReadWhole) {
    auto Whole = Open(rrWhole);
    auto Paged = Open(rrPaged);
    const TFilterCase Cases[] = {
        {"[Amount] > 6", false},
        {"[Name] = 'n1*'", false},
        {"[Name] <> NULL AND [Id] < 900", false},
        {"NOT ([Name] = 'n2' OR [Amount] <= 3)", false},
        {"[Name] = 'N1'", true}, // folded: by the database on SQLite, in memory on PostgreSQL
        {"[Name] = 'n4*' AND [Amount] >= 1.5", true},
        {"[Id] > 3000", false}, // nothing
    };
    for (const TFilterCase& C : Cases) {
        SCOPED_TRACE(C.Text);
        TFilterOptions Options;
        if (C.Caseless) {
            Options = Options + foCaseInsensitive;
        }
        for (TTable* T : {Whole.get(), Paged.get()}) {
            T->SetFiltered(false);
            T->SetFilterOptions(Options);
            T->SetFilter(C.Text);
            T->SetFiltered(true);
        }
        EXPECT_EQ(Ids(*Paged), Ids(*Whole));
        EXPECT_EQ(Paged->RecordCount(), Whole->RecordCount());
        EXPECT_EQ(Paged->CountMatching(C.Text, Options), Whole->CountMatching(C.Text, Options));
        EXPECT_EQ(Whole->FilterPlacement(), fpInMemory);
        const bool Folds = C.Caseless && TestsOnServer();
        EXPECT_EQ(
            Paged->FilterPlacement(),
            Folds ? (std::string(C.Text).find("AND") != std::string::npos ? fpPartly : fpInMemory)
                  : fpDatabase);
        Paged->Last();
        Whole->Last();
        EXPECT_EQ(Paged->RecNo(), Whole->RecNo());
    }
    Paged->SetFiltered(false);
    EXPECT_EQ(Paged->FilterPlacement(), fpNoFilter);
    EXPECT_EQ(Paged->RecordCount(), Rows);
}

// The same edits on a table read whole and on one read a page at a time give the same records,
// in the same places, and the same rows in the database.
TEST_F(PagedTable, EditsInsertsAndDeletesKeepTheirPlacesAsReadWhole) {
    auto Paged = Open(rrPaged, 10, 2);
    auto Edits = [](TTable& T) {
        T.SetRecNo(400);
        T.Edit();
        T.FieldByName("Name")->SetAsString("edited");
        T.Post();
        T.SetRecNo(401);
        T.Edit();
        T.FieldByName("Id")->SetAsInteger(999999); // a new key: it stays where it stood
        T.Post();
        T.SetRecNo(10);
        T.Insert();
        T.FieldByName("Id")->SetAsInteger(1000001);
        T.FieldByName("Name")->SetAsString("new");
        T.Post();
        T.SetRecNo(700);
        T.Delete();
        T.Append();
        T.FieldByName("Id")->SetAsInteger(2);
        T.Post();
    };
    Edits(*Paged);
    const std::vector<std::string> PagedIds = Ids(*Paged);
    const std::string PagedAt401 = (Paged->SetRecNo(401), Row(*Paged));
    // The same edits from the same rows, on the table read whole.
    SqlExecAt(Db.Location(), "DELETE FROM \"big\"");
    Fill();
    auto Whole = Open(rrWhole);
    Edits(*Whole);
    EXPECT_EQ(PagedIds, Ids(*Whole));
    Whole->SetRecNo(401);
    EXPECT_EQ(PagedAt401, Row(*Whole));
    EXPECT_EQ(PagedIds[9], "1000001");
    EXPECT_EQ(PagedIds.back(), "2");
    // A filter keeps the held records where they stand among the matching ones.
    for (TTable* T : {Whole.get(), Paged.get()}) {
        T->SetFilter("[Amount] < 4");
        T->SetFiltered(true);
    }
    EXPECT_EQ(Ids(*Paged), Ids(*Whole));
    // Refresh puts every record in key order again, on both.
    for (TTable* T : {Whole.get(), Paged.get()}) {
        T->SetFiltered(false);
        T->Refresh();
    }
    EXPECT_EQ(Ids(*Paged), Ids(*Whole));
    EXPECT_EQ(Ids(*Paged).front(), "2");
}

TEST_F(PagedTable, RefreshReadsTheHeldPagesAgain) {
    auto Paged = Open(rrPaged, 50, 3);
    Paged->SetRecNo(120);
    EXPECT_EQ(Paged->FieldByName("Id")->AsString(), "360"); // page 3 of 50 records read
    Paged->SetRecNo(20);                                    // on the first, read at Open
    const size_t Held = Paged->PagesHeld();
    ASSERT_EQ(Held, 2u);
    SqlExecAt(Db.Location(), "UPDATE \"big\" SET \"Name\" = 'outside' WHERE \"Id\" = 60");
    EXPECT_NE(Paged->FieldByName("Name")->AsString(), "outside");
    Paged->Refresh();
    EXPECT_EQ(Paged->PagesHeld(), Held);
    EXPECT_EQ(Paged->RecNo(), 20);
    EXPECT_EQ(Paged->FieldByName("Name")->AsString(), "outside");
}

// A lookup field whose lookup dataset is read a page at a time finds records in pages not read
// yet, and outside its filter, as it does in the table read whole.
TEST_F(PagedTable, LookupsIntoAPagedTableFindEveryRecord) {
    SqlExecAt(Db.Location(), "CREATE TABLE \"refs\" (\"Ref\" INTEGER PRIMARY KEY, \"BigId\" "
                             "INTEGER)");
    SqlExecAt(Db.Location(), "INSERT INTO \"refs\" VALUES (1, 2997), (2, 3), (3, 30), (4, 4), "
                             "(5, NULL), (6, 1512)");
    std::vector<std::string> Seen[2];
    for (const TRowReading Reading : {rrWhole, rrPaged}) {
        auto Big = Open(Reading, 50, 2);
        Big->SetFilter("[Id] < 100");
        Big->SetFiltered(true);
        TTable Refs;
        Refs.SetDatabaseName("PAGED");
        Refs.SetTableName("refs");
        for (const char* Name : {"Ref", "BigId"}) {
            auto* F = new TIntegerField(&Refs);
            F->SetFieldName(Name);
            F->SetDataSet(&Refs);
        }
        auto* Name = new TStringField(&Refs);
        Name->SetFieldName("BigName");
        Name->SetSize(20);
        Name->SetFieldKind(fkLookup);
        Name->SetKeyFields("BigId");
        Name->SetLookupDataSet(Big.get());
        Name->SetLookupKeyFields("Id");
        Name->SetLookupResultField("Name");
        Name->SetDataSet(&Refs);
        Refs.Open();
        for (int R = 1; R <= Refs.RecordCount(); ++R) {
            Seen[Reading == rrPaged].push_back(Refs.TextAt(R, Name));
        }
        if (Reading == rrPaged) {
            EXPECT_LE(Big->PagesHeld(), 2u);
        }
        Refs.Close();
    }
    EXPECT_EQ(Seen[1], Seen[0]);
    EXPECT_EQ(Seen[0], (std::vector<std::string>{"n49", "n1", "", "", "", "N4"}));
}

// Lookup on a table read a page at a time reads the fields of records far from the pages held
// (by the key, and by fields that are no key), each as the database holds it, and never moves
// the cursor: one lookup after another, a missing key, and a record just inserted here.
TEST_F(PagedTable, LookupReadsFarRecordsAsTheDatabaseHoldsThemWithoutMoving) {
    auto Paged = Open(rrPaged, 7, 3);
    ASSERT_TRUE(Paged->Paging());
    auto Text = [](const TValue& V) {
        if (const auto* I = std::get_if<int64_t>(&V)) {
            return std::to_string(*I);
        }
        if (const auto* D = std::get_if<double>(&V)) {
            return QVariant(*D).toString().toStdString();
        }
        if (const auto* S = std::get_if<std::string>(&V)) {
            return *S;
        }
        return std::string("(null)");
    };
    // The database's own values of the record with key Id, in the order of the result fields.
    auto Selected = [&](int Id) {
        std::vector<std::string> R;
        for (const char* Column : {"\"Amount\"", "COALESCE(\"Name\", '(null)')", "\"Id\""}) {
            const std::vector<std::string> V = SqlColumnAt(
                Db.Location(), std::string("SELECT ") + Column +
                                   " FROM \"big\" WHERE \"Id\" = " + std::to_string(Id));
            R.push_back(V.empty() ? "(none)" : V.front());
        }
        return R;
    };
    auto Looked = [&](const std::string& Keys, const std::vector<TValue>& Values) {
        std::vector<std::string> R;
        for (const TValue& V : Paged->Lookup(Keys, Values, "Amount;Name;Id")) {
            R.push_back(Text(V));
        }
        return R;
    };
    const std::string AtFirst = Row(*Paged);
    auto Unmoved = [&] {
        EXPECT_EQ(Paged->RecNo(), 1);
        EXPECT_EQ(Row(*Paged), AtFirst);
        EXPECT_LE(Paged->PagesHeld(), 3u);
    };
    // Near the end, the middle, the last, the start, near the end again: by the key.
    for (const int Id : {2991, 1500, 3000, 6, 2988, 1503, 1497}) {
        EXPECT_EQ(Looked("Id", {int64_t(Id)}), Selected(Id)) << Id;
        Unmoved();
    }
    // By fields that are no key: the first record in key order holding both values.
    for (const int Id : {2877, 1473, 2994}) {
        const std::vector<std::string> Want = Selected(Id);
        const std::vector<std::string> First = SqlColumnAt(
            Db.Location(), "SELECT \"Id\" FROM \"big\" WHERE \"Name\" = '" + Want[1] +
                               "' AND \"Amount\" = " + Want[0] + " ORDER BY \"Id\" LIMIT 1");
        ASSERT_EQ(First.size(), 1u);
        EXPECT_EQ(Looked("Name;Amount", {Want[1], std::stod(Want[0])}),
                  Selected(std::stoi(First.front())))
            << Id;
        Unmoved();
    }
    // A key no record holds: nothing, and the cursor stays.
    EXPECT_TRUE(Paged->Lookup("Id", {int64_t(2990)}, "Amount;Name;Id").empty());
    EXPECT_TRUE(Paged->Lookup("Id", {int64_t(999999)}, "Amount;Name;Id").empty());
    Unmoved();
    // A record inserted here, then records far from it, then it again.
    Paged->SetRecNo(300);
    Paged->Insert();
    Paged->FieldByName("Id")->SetAsInteger(5000);
    Paged->FieldByName("Name")->SetAsString("added");
    Paged->FieldByName("Amount")->SetAsFloat(2.25);
    Paged->Post();
    const int Here = Paged->RecNo();
    const std::string AtHere = Row(*Paged);
    for (const int Id : {5000, 2991, 3, 5000, 2400}) {
        EXPECT_EQ(Looked("Id", {int64_t(Id)}), Selected(Id)) << Id;
        EXPECT_EQ(Paged->RecNo(), Here);
        EXPECT_EQ(Row(*Paged), AtHere);
    }
    EXPECT_EQ(Selected(5000), (std::vector<std::string>{"2.25", "added", "5000"}));
    // While the current record is being edited, and under a filter: only matching records.
    Paged->Edit();
    Paged->FieldByName("Name")->SetAsString("editing");
    EXPECT_EQ(Looked("Id", {int64_t(2985)}), Selected(2985));
    EXPECT_EQ(Paged->FieldByName("Name")->AsString(), "editing");
    Paged->Cancel();
    Paged->SetFilter("[Amount] > 6");
    Paged->SetFiltered(true);
    Paged->First();
    for (const int Id : {2997, 2991, 1521}) {
        const bool Matches = std::stod(Selected(Id)[0]) > 6;
        EXPECT_EQ(Looked("Id", {int64_t(Id)}), Matches ? Selected(Id) : std::vector<std::string>{})
            << Id;
        EXPECT_EQ(Paged->RecNo(), 1);
    }
}

// SQLite lets a key that is not an integer hold NULL, which no keyset step reaches: a table
// holding one is read whole (its record found by IS NULL), one without pages, and a paged
// record cannot be given a NULL key.
TEST_F(PagedTable, ANullKeyIsReadWholeAndNeverWrittenPaged) {
    if (TestsOnServer()) {
        GTEST_SKIP() << "a primary key on the server holds no NULL";
    }
    SqlExecAt(Db.Location(), "CREATE TABLE \"named\" (\"K\" VARCHAR(10) PRIMARY KEY, \"N\" "
                             "INTEGER); INSERT INTO \"named\" VALUES ('b', 1), ('a', 2), ('c', 3)");
    auto OpenNamed = [] {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("PAGED");
        T->SetTableName("named");
        T->SetRowReading(rrPaged);
        T->SetPageSize(2);
        T->Open();
        return T;
    };
    auto Paged = OpenNamed();
    EXPECT_TRUE(Paged->Paging());
    Paged->Edit();
    Paged->FieldByName("K")->Clear();
    EXPECT_THROW(Paged->Post(), EDatabaseError);
    Paged->Cancel();
    Paged->Close();
    SqlExecAt(Db.Location(), "INSERT INTO \"named\" VALUES (NULL, 4)");
    auto Whole = OpenNamed();
    EXPECT_FALSE(Whole->Paging());
    EXPECT_EQ(Whole->RecordCount(), 4);
    EXPECT_TRUE(Whole->FieldByName("K")->IsNull()); // NULL first, as SQLite orders it
    Whole->Edit();
    Whole->FieldByName("N")->SetAsInteger(40);
    Whole->Post();
    Whole->Delete();
    EXPECT_EQ(SqlColumnAt(Db.Location(), "SELECT count(*) FROM \"named\" WHERE \"K\" IS NULL"),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Whole->RecordCount(), 3);
}

TEST_F(PagedTable, AutomaticReadingPagesFromTheThreshold) {
    struct TCase {
        size_t Threshold;
        bool Pages;
    };
    for (const TCase C : {TCase{Rows, true}, TCase{Rows + 1, false}, TCase{10, true}}) {
        TTable T;
        T.SetDatabaseName("PAGED");
        T.SetTableName("big");
        T.SetRowReading(rrAutomatic);
        T.SetPagingThreshold(C.Threshold);
        T.Open();
        EXPECT_EQ(T.Paging(), C.Pages) << C.Threshold;
        EXPECT_EQ(T.RecordCount(), Rows);
    }
    TTable Default;
    EXPECT_EQ(Default.RowReading(), rrWhole);
}

} // namespace
