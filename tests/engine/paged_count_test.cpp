// The counts of a paged table as the database sees them: every statement that reaches it is
// traced by the engine's own client library, and each count is asked once per state of the
// table and filter, whoever asks (grid, navigator, status line, criteria tool), and asked
// again after a post, a delete, a Refresh or another filter; every count stays exact.
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 1000;

// What the connections sent while it lived.
class TStatementLog {
  public:
    TStatementLog() {
        ObserveStatements([this](std::string_view Sql) {
            const std::lock_guard<std::mutex> Guard(FLock);
            FSent.emplace_back(Sql);
        });
    }
    ~TStatementLog() { ObserveStatements({}); }
    // Statements that contain every one of Parts and none of Not.
    size_t Count(const std::vector<std::string>& Parts, const std::vector<std::string>& Not = {}) {
        const std::lock_guard<std::mutex> Guard(FLock);
        size_t N = 0;
        for (const std::string& S : FSent) {
            bool Match = true;
            for (const std::string& P : Parts) {
                Match = Match && S.find(P) != std::string::npos;
            }
            for (const std::string& P : Not) {
                Match = Match && S.find(P) == std::string::npos;
            }
            N += Match;
        }
        return N;
    }

  private:
    std::mutex FLock;
    std::vector<std::string> FSent;
};

class PagedCount : public ::testing::Test {
  protected:
    TTestDatabase Db{"PAGEDCOUNT", TTestDatabase::tcEmpty};

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" "
                                 "VARCHAR(20), \"Amount\" " +
                                     PerEngine("FLOAT", "DOUBLE PRECISION") + ")");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"big\" SELECT i * 3, CASE WHEN i % 4 = 0 THEN 'N' || "
                      "(i % 7) ELSE 'n' || (i % 7) END, (i % 13) * 1.0 FROM n");
    }

    std::unique_ptr<TTable> Open() {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("PAGEDCOUNT");
        T->SetTableName("big");
        T->SetRowReading(rrPaged);
        T->SetPageSize(50);
        T->Open();
        return T;
    }

    size_t DatabaseCount(const std::string& Where = "") {
        // Worded apart from the table's own counts, which the tests count.
        return std::stoul(SqlColumnAt(Db.Location(), "SELECT count(*) AS expected FROM \"big\"" +
                                                         (Where.empty() ? "" : " WHERE " + Where))
                              .at(0));
    }
};

TEST_F(PagedCount, EachCountIsAskedOncePerStateOfTheTableAndFilter) {
    TStatementLog Log;
    auto T = Open();
    ASSERT_TRUE(T->Paging());
    auto Counts = [&] { return Log.Count({"count(*)", "\"big\""}, {"expected"}); };
    struct TStep {
        const char* What;
        std::function<void(TTable&)> Do;
        size_t NewCounts;
        std::string Where; // what the table's count must then equal
        bool Filtered;
    };
    const std::vector<TStep> Steps = {
        {"the grid, the navigator and the status line ask for the count",
         [](TTable& D) {
             D.RecordCountEstimate();
             D.RecordCount();
             D.RecordCount();
             D.CountMatching("", {});
         },
         1, "", false},
        {"the criteria tool counts a condition as it is typed, twice",
         [](TTable& D) {
             EXPECT_EQ(D.CountMatching("[Amount] > 5", {}), D.CountMatching("[Amount] > 5", {}));
         },
         1, "", false},
        {"that condition becomes the filter",
         [](TTable& D) {
             D.SetFilter("[Amount] > 5");
             D.SetFiltered(true);
             D.RecordCountEstimate();
             D.RecordCount();
         },
         0, "\"Amount\" > 5", true},
        {"the filter goes", [](TTable& D) { D.SetFiltered(false); }, 0, "", false},
        {"a post: the table's count and the condition's are asked again",
         [](TTable& D) {
             D.SetRecNo(2);
             D.Edit();
             D.FieldByName("Amount")->SetAsFloat(99);
             D.Post();
             D.RecordCount();
             D.CountMatching("", {});
             D.CountMatching("[Amount] > 5", {});
         },
         2, "", false},
        {"a delete",
         [](TTable& D) {
             D.SetRecNo(3);
             D.Delete();
             D.CountMatching("", {});
         },
         1, "", false},
        {"another filter",
         [](TTable& D) {
             D.SetFilter("[Amount] < 3");
             D.SetFiltered(true);
             D.RecordCount();
             D.CountMatching("[Amount] < 3", {});
         },
         1, "\"Amount\" < 3", true},
        {"a Refresh after another user inserted a record",
         [this](TTable& D) {
             SqlExecAt(Db.Location(), "INSERT INTO \"big\" VALUES (1, 'new', 1)");
             D.Refresh();
             D.RecordCount();
         },
         1, "\"Amount\" < 3", true},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.What);
        const size_t Before = Counts();
        S.Do(*T);
        EXPECT_EQ(T->RecordCount(), int(DatabaseCount(S.Where)));
        EXPECT_EQ(T->Filtered(), S.Filtered);
        EXPECT_EQ(Counts() - Before, S.NewCounts);
    }
    EXPECT_EQ(T->CountStatements(), Counts());
}

TEST_F(PagedCount, ACountWithAPartTestedInMemoryReadsItsRowsOnce) {
    // Letter case is folded in the database on SQLite; the server's folding follows its
    // locale, so there the condition is tested here, on the rows read.
    TFilterOptions Options;
    Options = Options + foCaseInsensitive;
    TStatementLog Log;
    auto Whole = std::make_unique<TTable>();
    Whole->SetDatabaseName("PAGEDCOUNT");
    Whole->SetTableName("big");
    Whole->Open();
    const size_t Expected = Whole->CountMatching("[Name] = 'N3' and [Amount] > 2", Options);
    ASSERT_GT(Expected, 0u);
    const size_t ReadWhole = Log.Count({"FROM \"big\""}, {"count(*)", "LIMIT"});
    auto T = Open();
    for (int I = 0; I < 3; ++I) {
        EXPECT_EQ(T->CountMatching("[Name] = 'N3' and [Amount] > 2", Options), Expected);
    }
    const size_t Reads = Log.Count({"FROM \"big\""}, {"count(*)", "LIMIT"}) - ReadWhole;
    const size_t Counts = Log.Count({"count(*)", "\"big\" WHERE"});
    EXPECT_EQ(Reads, TestsOnServer() ? 1u : 0u);
    EXPECT_EQ(Counts, TestsOnServer() ? 0u : 1u);
    // Read a slice at a time: the table's own store holds only the page it read.
    EXPECT_LE(T->Store().RowCount(), 50u);
    // A post changes what the condition finds, and it is read again.
    T->Edit();
    T->FieldByName("Name")->SetAsString("n3");
    T->FieldByName("Amount")->SetAsFloat(12);
    T->Post();
    EXPECT_EQ(T->CountMatching("[Name] = 'N3' and [Amount] > 2", Options), Expected + 1);
    EXPECT_EQ(Log.Count({"FROM \"big\""}, {"count(*)", "LIMIT"}) - ReadWhole, Reads * 2);
}

} // namespace
