// A paged table walked from its first record to its last reads each page of its sequence once,
// under a filter run by the database or with none, whatever few pages it holds: no page is
// read again behind the walk, and the walk shows what the table read whole shows.
#include "database_aliases.h"
#include "db_table.h"
#include "field.h"
#include "statement_trace.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int Rows = 61;

struct TWalkCase {
    const char* Name;
    const char* Filter; // empty: none
    size_t PageSize;
    size_t CachedPages;
};

void PrintTo(const TWalkCase& C, std::ostream* Out) {
    *Out << C.Name;
}

std::vector<TWalkCase> WalkCases() {
    return {
        {"FilteredTwoPages", "[N] >= 7 and [N] <> 12", 5, 2},
        {"FilteredTwoPagesSparse", "[Kind] = 'b'", 4, 2},
        {"FilteredThreePages", "[N] > 3", 7, 3},
        {"FilteredManyPages", "[N] <> 30", 6, 16},
        {"FilteredFullLastPage", "[N] <= 60", 5, 2},
        {"UnfilteredTwoPages", "", 5, 2},
    };
}

class PagedFilteredWalk : public ::testing::TestWithParam<TWalkCase> {
  protected:
    TTestDatabase Db{"WALK", TTestDatabase::tcEmpty};
    std::mutex Lock;
    std::vector<std::string> Sent;

    void SetUp() override {
        SqlExecAt(Db.Location(), "CREATE TABLE \"walked\" (\"N\" INTEGER PRIMARY KEY, \"Kind\" "
                                 "VARCHAR(1), \"Note\" VARCHAR(20))");
        SqlExecAt(Db.Location(),
                  "WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < " +
                      std::to_string(Rows) +
                      ") INSERT INTO \"walked\" SELECT i, CASE i % 3 WHEN 0 THEN 'b' ELSE 'a' "
                      "END, 'note ' || i FROM s");
    }
    void TearDown() override { ObserveStatements({}); }

    std::unique_ptr<TTable> Open(bool Paged) {
        const TWalkCase& C = GetParam();
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("WALK");
        T->SetTableName("walked");
        T->SetRowReading(Paged ? rrPaged : rrWhole);
        T->SetPageSize(C.PageSize);
        T->SetCachedPages(C.CachedPages);
        if (*C.Filter) {
            T->SetFilter(C.Filter);
            T->SetFiltered(true);
        }
        T->Open();
        return T;
    }

    // Every record, in the table's order, seen by Next from the first or Prior from the last.
    static std::vector<std::string> Walk(TTable& T, bool Backwards) {
        std::vector<std::string> Seen;
        auto Add = [&](std::vector<std::string>::iterator At) {
            Seen.insert(At,
                        T.FieldByName("N")->AsString() + " " + T.FieldByName("Note")->AsString());
        };
        if (Backwards) {
            for (T.Last(); !T.Bof(); T.Prior()) {
                Add(Seen.begin());
            }
        } else {
            for (T.First(); !T.Eof(); T.Next()) {
                Add(Seen.end());
            }
        }
        return Seen;
    }

    // The statements sent that read rows of the table (not counts).
    std::vector<std::string> PageReads() {
        const std::lock_guard<std::mutex> Guard(Lock);
        std::vector<std::string> Pages;
        for (const std::string& S : Sent) {
            if (S.find("\"walked\"") != std::string::npos && S.find("LIMIT") != std::string::npos &&
                S.find("ORDER BY") != std::string::npos && S.find("count(") == std::string::npos) {
                Pages.push_back(S);
            }
        }
        return Pages;
    }
};

TEST_P(PagedFilteredWalk, ReadsEachPageOnceAndShowsTheTableReadWhole) {
    const TWalkCase& C = GetParam();
    // Observed from the start: only a connection opened meanwhile is traced.
    ObserveStatements([&](std::string_view Sql) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Sent.emplace_back(Sql);
    });
    auto Whole = Open(false);
    const std::vector<std::string> Expected = Walk(*Whole, false);
    Whole.reset();
    ASSERT_GT(Expected.size(), 2 * C.PageSize);
    for (bool Backwards : {false, true}) {
        SCOPED_TRACE(Backwards ? "backwards from the last record" : "forwards from the first");
        {
            const std::lock_guard<std::mutex> Guard(Lock);
            Sent.clear();
        }
        auto T = Open(true);
        ASSERT_TRUE(T->Paging());
        if (Backwards) {
            // Counted first, so that Last places the last page by the count rather than
            // numbering the records from an estimated end (whose pages are cut otherwise).
            T->RecordCount();
            const std::lock_guard<std::mutex> Guard(Lock);
            Sent.clear(); // the first page, read by Open, is held until the cache is full
        }
        EXPECT_EQ(Walk(*T, Backwards), Expected);
        T.reset();

        const std::vector<std::string> Pages = PageReads();
        std::string Listed;
        size_t ByOffset = 0;
        for (const std::string& S : Pages) {
            Listed += "\n  " + S;
            ByOffset += S.find("OFFSET") != std::string::npos;
        }
        // Forwards: every page, and past a full last page the empty one that ends the walk;
        // backwards: every page from the last, read from the end, to the first, unless that
        // one is still held since Open (all the pages fit in the cache).
        const size_t Records = Expected.size();
        const size_t AllPages = (Records + C.PageSize - 1) / C.PageSize;
        const size_t PagesOfWalk =
            Backwards ? AllPages - (AllPages <= C.CachedPages ? 1 : 0) : Records / C.PageSize + 1;
        EXPECT_EQ(Pages.size(), PagesOfWalk) << "page statements:" << Listed;
        EXPECT_EQ(ByOffset, size_t(0)) << "a walk from an end steps by keyset:" << Listed;
    }
    ObserveStatements({});
}

INSTANTIATE_TEST_SUITE_P(Settings, PagedFilteredWalk, ::testing::ValuesIn(WalkCases()),
                         [](const ::testing::TestParamInfo<TWalkCase>& I) {
                             return std::string(I.param.Name);
                         });

} // namespace
