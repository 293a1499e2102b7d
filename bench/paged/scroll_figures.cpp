// Scrolling the data layer: grid-like page reads paged beside read whole, and keyset pages
// read paged beside the database's own keyset reads.
#include "paged_bench.h"

#include "db_table.h"
#include "field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace paged_bench {

// KeysetPages pages of PageRows records after the middle of the big table, every field of
// every record read as text: a paged table moved record by record...
void BM_KeysetPaged(benchmark::State& State) {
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
    int Page = 1;
    Timed(State, "keyset pages paged", [&] {
        for (int P = 0; P < KeysetPages; ++P, ++Page) {
            for (int R = 1; R <= PageRows; ++R) {
                const int RecNo = Start + Page * PageRows + R;
                for (const TField* F : Fields) {
                    benchmark::DoNotOptimize(T.TextAt(RecNo, F));
                }
            }
        }
    });
}

// ...and the database's own keyset reads of the same pages (each value read as text).
void BM_KeysetDatabase(benchmark::State& State) {
    int Page = 1;
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerTableUrl(Big).c_str());
        Timed(State, "keyset pages database", [&] {
            for (int P = 0; P < KeysetPages; ++P, ++Page) {
                const std::string After = std::to_string(Big / 2 + Page * PageRows);
                const char* Values[] = {After.c_str()};
                PGresult* R = PQexecParams(C,
                                           "SELECT * FROM \"orders.db\" WHERE \"OrderNo\" > $1 "
                                           "ORDER BY \"OrderNo\" LIMIT 200",
                                           1, nullptr, Values, nullptr, nullptr, 0);
                TouchAndClear(R);
            }
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenReadOnly(Big);
    Timed(State, "keyset pages database", [&] {
        for (int P = 0; P < KeysetPages; ++P, ++Page) {
            sqlite3_stmt* S = nullptr;
            Check(sqlite3_prepare_v2(Db,
                                     "SELECT * FROM \"orders.db\" WHERE OrderNo > ? ORDER BY "
                                     "OrderNo LIMIT 200",
                                     -1, &S, nullptr),
                  Db, "page");
            sqlite3_bind_int64(S, 1, Big / 2 + Page * PageRows);
            StepAndFinalize(S);
        }
    });
    sqlite3_close(Db);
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
