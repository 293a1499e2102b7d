// The far ends of the big table: Last beside the first page, and a Locate near the end beside
// the database's look-up by key.
#include "paged_bench.h"

#include "db_table.h"
#include "field.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <memory>

namespace paged_bench {

// Reads PageRows records' PO from the cursor on, forwards or backwards, as a first screen shows.
void ReadPage(TTable& T, bool Backwards, benchmark::State& State) {
    const TField* Po = T.FieldByName("PO");
    for (int R = 0; R < PageRows; ++R) {
        benchmark::DoNotOptimize(Po->AsString());
        if (Backwards) {
            T.Prior();
        } else {
            T.Next();
        }
    }
    if (T.Eof() || T.Bof()) {
        State.SkipWithError("page ran off the table");
    }
}

// From opening a big table paged to its last page read (Last, then the records before it)...
void BM_LastPaged(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    Timed(State, "last page paged " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        T.Last();
        if (T.FieldByName("OrderNo")->AsInteger() != Rows) {
            State.SkipWithError("Last is not the last record");
        }
        ReadPage(T, true, State);
    });
}

// ...against opening it and reading its first page the same way.
void BM_FirstPagePaged(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    Timed(State, "first page paged " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        ReadPage(T, false, State);
    });
}

// A key near the end of a big table, found by Locate on a paged table opened afresh (the
// cursor on its first record, nothing near the end read yet)...
int NearEndKey(int Rows) {
    return Rows - Rows / 1000;
}

void BM_LocatePaged(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    const int Key = NearEndKey(Rows);
    std::unique_ptr<TTable> T;
    TimedAfter(
        State, "locate near end paged " + std::to_string(Rows),
        [&] {
            T = std::make_unique<TTable>();
            OpenOrders(*T, AliasOf(Rows), rrPaged);
        },
        [&] {
            if (!T->Locate("OrderNo", {int64_t(Key)}) ||
                T->FieldByName("OrderNo")->AsInteger() != Key) {
                State.SkipWithError("Locate did not find the key");
            }
            benchmark::DoNotOptimize(T->FieldByName("PO")->AsString());
        });
}

// ...and the database's own look-up of that row by its key, every value read as text.
void BM_LocateDatabase(benchmark::State& State) {
    const int Rows = int(State.range(0));
    if (SkippedWithout(State, Rows)) {
        return;
    }
    const std::string Key = std::to_string(NearEndKey(Rows));
    const std::string Name = "locate near end database " + std::to_string(Rows);
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerTableUrl(Rows).c_str());
        Timed(State, Name, [&] {
            const char* Values[] = {Key.c_str()};
            PGresult* R = PQexecParams(C, "SELECT * FROM \"orders.db\" WHERE \"OrderNo\" = $1", 1,
                                       nullptr, Values, nullptr, nullptr, 0);
            if (PQntuples(R) != 1) {
                State.SkipWithError("key not found");
            }
            for (int Col = 0; Col < PQnfields(R); ++Col) {
                benchmark::DoNotOptimize(PQgetvalue(R, 0, Col));
            }
            PQclear(R);
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenReadOnly(Rows);
    Timed(State, Name, [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\" WHERE OrderNo = ?", -1, &S,
                                 nullptr),
              Db, "locate");
        sqlite3_bind_int64(S, 1, NearEndKey(Rows));
        if (sqlite3_step(S) != SQLITE_ROW) {
            State.SkipWithError("key not found");
        }
        for (int C = 0; C < sqlite3_column_count(S); ++C) {
            benchmark::DoNotOptimize(sqlite3_column_text(S, C));
        }
        sqlite3_finalize(S);
    });
    sqlite3_close(Db);
}

} // namespace paged_bench
