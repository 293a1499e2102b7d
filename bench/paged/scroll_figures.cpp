// Scrolling the data layer: grid-like page reads paged beside read whole, and keyset pages
// read paged beside the database's own keyset reads.
#include "paged_bench.h"

#include "db_table.h"
#include "field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <vector>

namespace paged_bench {

namespace {

// The database's own keyset reads of KeysetPages pages from the one after Page on (each value
// read as text), as sqlite3 or libpq alone reads them.
class TDatabaseKeysetReads {
  public:
    TDatabaseKeysetReads() {
        if (!Engine.empty()) {
            FConn = PQconnectdb(ServerTableUrl(Big).c_str());
        } else {
            FDb = OpenReadOnly(Big);
        }
    }
    ~TDatabaseKeysetReads() {
        if (FConn) {
            PQfinish(FConn);
        }
        if (FDb) {
            sqlite3_close(FDb);
        }
    }
    void Read(int Page) {
        for (int P = 0; P < KeysetPages; ++P, ++Page) {
            if (FConn) {
                const std::string After = std::to_string(Big / 2 + Page * PageRows);
                const char* Values[] = {After.c_str()};
                PGresult* R = PQexecParams(FConn,
                                           "SELECT * FROM \"orders.db\" WHERE \"OrderNo\" > $1 "
                                           "ORDER BY \"OrderNo\" LIMIT 200",
                                           1, nullptr, Values, nullptr, nullptr, 0);
                TouchAndClear(R);
                continue;
            }
            sqlite3_stmt* S = nullptr;
            Check(sqlite3_prepare_v2(FDb,
                                     "SELECT * FROM \"orders.db\" WHERE OrderNo > ? ORDER BY "
                                     "OrderNo LIMIT 200",
                                     -1, &S, nullptr),
                  FDb, "page");
            sqlite3_bind_int64(S, 1, Big / 2 + Page * PageRows);
            StepAndFinalize(S);
        }
    }

  private:
    PGconn* FConn = nullptr;
    sqlite3* FDb = nullptr;
};

double MsSince(std::chrono::steady_clock::time_point T0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
        .count();
}

} // namespace

// KeysetPages pages of PageRows records after the middle of the big table, every field of
// every record read as text: a paged table moved record by record, and the database's own
// keyset reads of the same pages. The two take turns, each run of ours followed by the
// database's run of the same pages, so that both meet the same load of a shared machine.
void BM_Keyset(benchmark::State& State) {
    TTable T;
    OpenOrders(T, AliasOf(Big), rrPaged);
    const int Start = Big / 2;
    std::vector<const TField*> Fields;
    for (int I = 0; I < T.FieldCount(); ++I) {
        Fields.push_back(T.Fields(I));
    }
    // The page before the first one measured is read first (a jump), so that every page
    // measured is read by keyset from its neighbour, as scrolling reads them.
    benchmark::DoNotOptimize(T.TextAt(Start + 1, Fields[0]));
    TDatabaseKeysetReads Database;
    int Page = 1;
    for (auto _ : State) {
        const int First = Page;
        const auto T0 = std::chrono::steady_clock::now();
        for (int P = 0; P < KeysetPages; ++P, ++Page) {
            for (int R = 1; R <= PageRows; ++R) {
                const int RecNo = Start + Page * PageRows + R;
                for (const TField* F : Fields) {
                    benchmark::DoNotOptimize(T.TextAt(RecNo, F));
                }
            }
        }
        const double Ours = MsSince(T0);
        const auto T1 = std::chrono::steady_clock::now();
        Database.Read(First);
        Note(Engine + "keyset pages database", MsSince(T1));
        Note(Engine + "keyset pages paged", Ours);
        State.SetIterationTime(Ours / 1000);
    }
}

// Each page's visible rows read by number, page after page from the middle of the table.
void Scroll(TTable& T) {
    const TField* Po = T.FieldByName("PO");
    const TField* Total = T.FieldByName("ItemsTotal");
    const int Start = T.RecordCount() / 2;
    for (int Page = 0; Page < GridPages; ++Page) {
        T.SetRecNo(Start + Page * GridRows);
        for (int R = 0; R < GridRows; ++R) {
            benchmark::DoNotOptimize(T.TextAt(Start + Page * GridRows + R, Po));
            benchmark::DoNotOptimize(T.TextAt(Start + Page * GridRows + R, Total));
        }
    }
}

void BM_ScrollPaged(benchmark::State& State) {
    TTable T;
    OpenOrders(T, AliasOf(Small), rrPaged);
    Timed(State, "scroll paged", [&] { Scroll(T); });
}

void BM_ScrollWhole(benchmark::State& State) {
    TTable T;
    OpenOrders(T, AliasOf(Small), rrWhole);
    Timed(State, "scroll whole", [&] { Scroll(T); });
}

} // namespace paged_bench
