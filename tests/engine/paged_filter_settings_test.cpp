// A paged table whose Filtered or filter options change while no filter text is in force keeps
// its pages: it goes to its first record, as always, without asking the database for the same
// pages again; where the records or their numbering do change (a filter text, pages left,
// numbered from the end), the pages are read again as before. On the engine under test.
#include "data_source.h"
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 60;

// Counts the data set changes its links hear.
class TChangeCounter : public TDataLink {
  public:
    int Changes = 0;

  protected:
    void DataSetChanged() override { ++Changes; }
};

class PagedFilterSettings : public ::testing::Test {
  protected:
    TTestDatabase Db{"FILTERSETTINGS", TTestDatabase::tcEmpty};
    std::mutex Lock;
    int PageReads = 0;

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"kept\" (\"N\" INTEGER PRIMARY KEY, \"Note\" "
                                 "VARCHAR(20))");
        SqlExecAt(Db.Location(),
                  "INSERT INTO \"kept\" SELECT i, 'note ' || i FROM " + NumbersUpToSql(Rows));
        // Only a connection opened while observed is traced: set before the table opens.
        ObserveStatements([this](std::string_view Sql) {
            if (Sql.find("\"kept\"") != std::string_view::npos &&
                Sql.find("LIMIT") != std::string_view::npos &&
                Sql.find("count(") == std::string_view::npos) {
                const std::lock_guard<std::mutex> Guard(Lock);
                ++PageReads;
            }
        });
    }
    void TearDown() override { ObserveStatements({}); }
    int Reads() {
        const std::lock_guard<std::mutex> Guard(Lock);
        return PageReads;
    }
    static std::string NumbersUpToSql(int N) {
        return PerEngine("(WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE "
                         "i < " +
                             std::to_string(N) + ") SELECT i FROM s) AS n",
                         "generate_series(1, " + std::to_string(N) + ") AS n(i)");
    }
};

TEST_F(PagedFilterSettings, SettingsAroundNoFilterKeepThePagesAndOthersReadThemAgain) {
    struct TCase {
        const char* Name;
        std::function<void(TTable&)> Before; // where the cursor is, what the table holds
        std::function<void(TTable&)> Change;
        bool PagesKept;
        int FirstN; // the first record's key afterwards
    };
    const auto Options = [](TTable& T) {
        T.SetFilterOptions(TFilterOptions{foCaseInsensitive});
        T.SetFilterOptions(T.FilterOptions() + foNoPartialCompare);
    };
    const TCase Cases[] = {
        {"Filtered on, no text", [](TTable& T) { T.MoveBy(7); },
         [](TTable& T) { T.SetFiltered(true); }, true, 1},
        {"options changed, Filtered and no text",
         [](TTable& T) {
             T.SetFiltered(true);
             T.MoveBy(7);
         },
         Options, true, 1},
        {"Filtered off again, no text",
         [](TTable& T) {
             T.SetFiltered(true);
             T.MoveBy(3);
         },
         [](TTable& T) { T.SetFiltered(false); }, true, 1},
        {"an empty text set", [](TTable& T) { T.SetFiltered(true); },
         [](TTable& T) { T.SetFilter(""); }, true, 1},
        {"a filter text in force", [](TTable& T) { T.SetFilter("[N] > 4"); },
         [](TTable& T) { T.SetFiltered(true); }, false, 5},
        {"a filter text taken away",
         [](TTable& T) {
             T.SetFilter("[N] > 4");
             T.SetFiltered(true);
         },
         [](TTable& T) { T.SetFilter(""); }, false, 1},
        {"the first page no longer held",
         [](TTable& T) {
             for (int I = 0; I < 40; ++I) {
                 T.Next(); // page after page: the first leaves the pages held
             }
         },
         [](TTable& T) { T.SetFiltered(true); }, false, 1},
        {"numbered from the end", [](TTable& T) { T.Last(); },
         [](TTable& T) { T.SetFiltered(true); }, false, 1},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        TTable T;
        T.SetDatabaseName("FILTERSETTINGS");
        T.SetTableName("kept");
        T.SetRowReading(rrPaged);
        T.SetPageSize(5);
        T.SetCachedPages(3);
        TDataSource Source;
        Source.SetDataSet(&T);
        TChangeCounter Link;
        Link.SetDataSource(&Source);
        T.Open();
        C.Before(T);
        const int ReadsBefore = Reads();
        const int ChangesBefore = Link.Changes;
        C.Change(T);
        EXPECT_GT(Link.Changes, ChangesBefore) << "the links were not told";
        EXPECT_TRUE(T.Bof());
        EXPECT_EQ(T.FieldByName("N")->AsInteger(), C.FirstN);
        EXPECT_EQ(T.FieldByName("Note")->AsString(), "note " + std::to_string(C.FirstN));
        // The first record's fields read: from the pages kept, or read again.
        EXPECT_EQ(Reads() == ReadsBefore, C.PagesKept) << Reads() - ReadsBefore << " page reads";
        // The walk from there is the table's, page after page.
        int Walked = 1;
        while (T.Next(), !T.Eof()) {
            ++Walked;
            ASSERT_EQ(T.FieldByName("N")->AsInteger(), C.FirstN + Walked - 1);
        }
        EXPECT_EQ(Walked, Rows - C.FirstN + 1);
        EXPECT_EQ(T.RecordCount(), Rows - C.FirstN + 1);
        Link.SetDataSource(nullptr);
    }
}

} // namespace
