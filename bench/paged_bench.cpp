// Paged reading of big SQLite tables: opening 5,000,000 rows against 500,000 (flat) and against
// reading them whole; a 1% criteria search from open to first page against SQLite's own
// count(*) WHERE plus reading that page; peak memory of opening, searching and scrolling over
// an empty table's; scrolling page by page as a grid reads the rows and as a TDBGrid on screen
// (offscreen) shows them, paged against read whole.
// The SQLite tables are generated once into the build tree (paged_bench_data/) and reused. Run
// beside a PostgreSQL server (scripts/with-postgres build build/bench/paged_bench) it measures
// the same there too, the tables generated on the server by generate_series, the peer libpq.
#include "bench_size.h"
#include "data_source.h"
#include "database_aliases.h"
#include "database_location.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "forms.h"
#include "statement_trace.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QTableView>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

const int Small = BenchSize(500000);
const int Big = BenchSize(5000000);
constexpr int PageRows = 200;              // records a first page shows
constexpr int GridRows = 30;               // rows a grid shows at once
const int GridPages = BenchSize(200, 5);   // pages scrolled
const int KeysetPages = BenchSize(100, 5); // pages of PageRows read one after another

// The orders-like table on each engine; the empty table of the memory figure is the same one.
constexpr const char* SqliteOrdersTable =
    "CREATE TABLE \"orders.db\" (OrderNo INTEGER PRIMARY KEY, CustNo INTEGER NOT NULL, SaleDate "
    "DATETIME, EmpNo INTEGER, PO VARCHAR(15), ItemsTotal MONEY, ShipVIA VARCHAR(7))";
constexpr const char* ServerOrdersTable =
    "CREATE TABLE \"orders.db\" (\"OrderNo\" integer PRIMARY KEY, \"CustNo\" integer NOT NULL, "
    "\"SaleDate\" timestamp, \"EmpNo\" integer, \"PO\" varchar(15), \"ItemsTotal\" "
    "numeric(12,2), \"ShipVIA\" varchar(7))";

void Check(int Rc, sqlite3* Db, const char* What) {
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "paged bench: %s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

// A peer's read: every value of every row touched, as a program showing them would.
void TouchAndClear(PGresult* R) {
    for (int Row = 0; Row < PQntuples(R); ++Row) {
        for (int Col = 0; Col < PQnfields(R); ++Col) {
            benchmark::DoNotOptimize(PQgetvalue(R, Row, Col));
        }
    }
    PQclear(R);
}

void StepAndFinalize(sqlite3_stmt* S) {
    while (sqlite3_step(S) == SQLITE_ROW) {
        for (int C = 0; C < sqlite3_column_count(S); ++C) {
            benchmark::DoNotOptimize(sqlite3_column_text(S, C));
        }
    }
    sqlite3_finalize(S);
}

std::string DataDir() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "paged_bench_data")
        .string();
}

// An orders-like table of Rows rows in its own file (CustNo takes 100 values, so one of them
// selects 1%), written once and kept.
std::string Table(int Rows, const std::string& Alias) {
    std::filesystem::create_directories(DataDir());
    const std::string Path = DataDir() + "/orders_" + std::to_string(Rows) + ".sqlite";
    if (!std::filesystem::exists(Path)) {
        std::printf("generating %d rows into %s (once)\n", Rows, Path.c_str());
        const std::string Temp = Path + ".part";
        std::filesystem::remove(Temp);
        sqlite3* Db = nullptr;
        Check(sqlite3_open(Temp.c_str(), &Db), Db, "create");
        const std::string Create =
            std::string("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;") +
            SqliteOrdersTable + "; BEGIN";
        Check(sqlite3_exec(Db, Create.c_str(), nullptr, nullptr, nullptr), Db, "schema");
        sqlite3_stmt* Ins = nullptr;
        Check(sqlite3_prepare_v2(Db, "INSERT INTO \"orders.db\" VALUES (?,?,?,?,?,?,?)", -1, &Ins,
                                 nullptr),
              Db, "prepare");
        static const char* const Via[] = {"UPS", "DHL", "FedEx", "Emery", "US Mail"};
        uint64_t State = 0x9E3779B97F4A7C15ull;
        for (int I = 1; I <= Rows; ++I) {
            State = State * 6364136223846793005ull + 1442695040888963407ull;
            const uint32_t R = uint32_t(State >> 33);
            char Date[32], Po[16];
            std::snprintf(Date, sizeof Date, "20%02u-%02u-%02u 00:00:00", 10 + R % 15,
                          1 + R / 7 % 12, 1 + R / 11 % 28);
            std::snprintf(Po, sizeof Po, "PO-%u", R % 100000);
            sqlite3_bind_int64(Ins, 1, I);
            sqlite3_bind_int64(Ins, 2, 1000 + R % 100);
            sqlite3_bind_text(Ins, 3, Date, -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(Ins, 4, R / 13 % 50);
            sqlite3_bind_text(Ins, 5, Po, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(Ins, 6, double(R % 100000) / 100);
            sqlite3_bind_text(Ins, 7, Via[R / 17 % 5], -1, SQLITE_STATIC);
            Check(sqlite3_step(Ins), Db, "insert");
            sqlite3_reset(Ins);
        }
        sqlite3_finalize(Ins);
        Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db, "commit");
        sqlite3_close(Db);
        std::filesystem::rename(Temp, Path);
    }
    DefineSQLiteAlias(Alias, Path);
    return Path;
}

void OpenOrders(TTable& T, const std::string& Alias, TRowReading Reading) {
    T.SetDatabaseName(Alias);
    T.SetTableName("orders.db");
    T.SetRowReading(Reading);
    T.Open();
}

// The engine the benchmarks of the moment run on: "" for SQLite, "PG_" for the server.
std::string Engine;

// Best time of each benchmark, for the ratios printed at the end.
std::map<std::string, double> Best;
void Note(const std::string& Name, double Ms) {
    auto It = Best.find(Name);
    if (It == Best.end() || Ms < It->second) {
        Best[Name] = Ms;
    }
}

// Times Work each iteration under Engine + Name; Prepare runs before it, out of the time.
template <class P, class F>
void TimedAfter(benchmark::State& State, std::string Name, P&& Prepare, F&& Work) {
    Name = Engine + Name;
    for (auto _ : State) {
        Prepare();
        const auto T0 = std::chrono::steady_clock::now();
        Work();
        const double Ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0)
                .count();
        State.SetIterationTime(Ms / 1000);
        Note(Name, Ms);
    }
}

template <class F> void Timed(benchmark::State& State, const std::string& Name, F&& Work) {
    TimedAfter(
        State, Name, [] {}, Work);
}

std::string AliasOf(int Rows) {
    return Engine + (Rows == Big ? "PAGED_BIG" : "PAGED_SMALL");
}

// The big SQLite table's file opened read-only, for the database's own figures.
sqlite3* OpenBigReadOnly() {
    sqlite3* Db = nullptr;
    Check(sqlite3_open_v2(Table(Big, AliasOf(Big)).c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), Db,
          "open");
    return Db;
}

// The server's URL for database Name (from the maintenance database's), or "" without one.
std::string ServerUrl(const std::string& Name) {
    const char* Url = std::getenv("SIEVORA_TEST_SERVER");
    if (!Url || !*Url) {
        return {};
    }
    TAliasDef Def = AliasDefOfLocation(Url);
    Def.DatabaseName = Name;
    return ShownLocation(Def);
}

void PgExec(const std::string& Url, const std::string& Sql) {
    PGconn* C = PQconnectdb(Url.c_str());
    PGresult* R = PQexec(C, Sql.c_str());
    if (PQresultStatus(R) != PGRES_COMMAND_OK && PQresultStatus(R) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "paged bench: %s in %s\n", PQerrorMessage(C), Sql.c_str());
        std::exit(1);
    }
    PQclear(R);
    PQfinish(C);
}

// The same tables on the server, one database each, made there by generate_series.
void ServerTables() {
    for (const int Rows : {Small, Big}) {
        const std::string Name = "paged_" + std::to_string(Rows);
        PgExec(ServerUrl("postgres"), "DROP DATABASE IF EXISTS " + Name);
        PgExec(ServerUrl("postgres"), "CREATE DATABASE " + Name);
        std::printf("generating %d rows on the server\n", Rows);
        PgExec(ServerUrl(Name),
               std::string(ServerOrdersTable) +
                   "; INSERT INTO \"orders.db\" SELECT i, 1000 + (i::bigint * 7919) % 100, "
                   "timestamp '2010-01-01' + ((i::bigint * 31) % 5000) * interval '1 day', "
                   "(i * 13) % 50, 'PO-' || (i % 100000), ((i::bigint * 37) % 100000) / 100.0, "
                   "(ARRAY['UPS','DHL','FedEx','Emery','US Mail'])[1 + i % 5] FROM "
                   "generate_series(1, " +
                   std::to_string(Rows) + ") i");
        PgExec(ServerUrl(Name), "VACUUM ANALYZE \"orders.db\"");
        DefineAliasFromLocation("PG_" + std::string(Rows == Big ? "PAGED_BIG" : "PAGED_SMALL"),
                                ServerUrl(Name));
    }
}

void BM_OpenPaged(benchmark::State& State) {
    const int Rows = int(State.range(0));
    Timed(State, "open paged " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        benchmark::DoNotOptimize(T.FieldByName("PO")->AsString());
    });
}

void BM_OpenPagedAndCount(benchmark::State& State) {
    const int Rows = int(State.range(0));
    Timed(State, "open paged and count " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrPaged);
        if (T.RecordCount() != Rows) {
            State.SkipWithError("wrong count");
        }
    });
}

void BM_OpenWhole(benchmark::State& State) {
    const int Rows = int(State.range(0));
    Timed(State, "open whole " + std::to_string(Rows), [&] {
        TTable T;
        OpenOrders(T, AliasOf(Rows), rrWhole);
        benchmark::DoNotOptimize(T.RecordCount());
    });
}

// From opening the form's table to the first page of a 1% search shown, with its count.
void BM_SearchPaged(benchmark::State& State) {
    Timed(State, "search paged", [&] {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrPaged);
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        const TField* Po = T.FieldByName("PO");
        for (int R = 1; R <= PageRows; ++R) {
            benchmark::DoNotOptimize(T.TextAt(R, Po));
        }
        benchmark::DoNotOptimize(T.RecordCount());
    });
}

// The database alone: its count with the WHERE and the first page's rows.
void SearchServer(benchmark::State& State) {
    PGconn* C = PQconnectdb(ServerUrl("paged_" + std::to_string(Big)).c_str());
    Timed(State, "search database", [&] {
        const char* Values[] = {"1042"};
        PGresult* R = PQexecParams(C, "SELECT count(*) FROM \"orders.db\" WHERE \"CustNo\" = $1", 1,
                                   nullptr, Values, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(PQgetvalue(R, 0, 0));
        PQclear(R);
        R = PQexecParams(C,
                         "SELECT * FROM \"orders.db\" WHERE \"CustNo\" = $1 ORDER BY "
                         "\"OrderNo\" LIMIT 200",
                         1, nullptr, Values, nullptr, nullptr, 0);
        TouchAndClear(R);
    });
    PQfinish(C);
}

void BM_SearchSqlite(benchmark::State& State) {
    if (!Engine.empty()) {
        SearchServer(State);
        return;
    }
    sqlite3* Db = OpenBigReadOnly();
    Timed(State, "search database", [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT count(*) FROM \"orders.db\" WHERE CustNo = ?", -1, &S,
                                 nullptr),
              Db, "count");
        sqlite3_bind_int64(S, 1, 1042);
        Check(sqlite3_step(S), Db, "count");
        benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
        sqlite3_finalize(S);
        Check(sqlite3_prepare_v2(Db,
                                 "SELECT * FROM \"orders.db\" WHERE CustNo = ? ORDER BY OrderNo "
                                 "LIMIT 200",
                                 -1, &S, nullptr),
              Db, "page");
        sqlite3_bind_int64(S, 1, 1042);
        StepAndFinalize(S);
    });
    sqlite3_close(Db);
}

// The database's own count of the whole table.
void BM_DatabaseCount(benchmark::State& State) {
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerUrl("paged_" + std::to_string(Big)).c_str());
        Timed(State, "database count", [&] {
            PGresult* R = PQexec(C, "SELECT count(*) FROM \"orders.db\"");
            benchmark::DoNotOptimize(PQgetvalue(R, 0, 0));
            PQclear(R);
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenBigReadOnly();
    Timed(State, "database count", [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT count(*) FROM \"orders.db\"", -1, &S, nullptr), Db,
              "count");
        Check(sqlite3_step(S), Db, "count");
        benchmark::DoNotOptimize(sqlite3_column_int64(S, 0));
        sqlite3_finalize(S);
    });
    sqlite3_close(Db);
}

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

// From opening the big table paged to its last page read (Last, then the records before it)...
void BM_LastPaged(benchmark::State& State) {
    Timed(State, "last page paged", [&] {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrPaged);
        T.Last();
        if (T.FieldByName("OrderNo")->AsInteger() != Big) {
            State.SkipWithError("Last is not the last record");
        }
        ReadPage(T, true, State);
    });
}

// ...against opening it and reading its first page the same way.
void BM_FirstPagePaged(benchmark::State& State) {
    Timed(State, "first page paged", [&] {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrPaged);
        ReadPage(T, false, State);
    });
}

// A key near the end of the big table, found by Locate on a paged table opened afresh (the
// cursor on its first record, nothing near the end read yet)...
const int NearEndKey = Big - Big / 1000;

void BM_LocatePaged(benchmark::State& State) {
    std::unique_ptr<TTable> T;
    TimedAfter(
        State, "locate near end paged",
        [&] {
            T = std::make_unique<TTable>();
            OpenOrders(*T, AliasOf(Big), rrPaged);
        },
        [&] {
            if (!T->Locate("OrderNo", {int64_t(NearEndKey)}) ||
                T->FieldByName("OrderNo")->AsInteger() != NearEndKey) {
                State.SkipWithError("Locate did not find the key");
            }
            benchmark::DoNotOptimize(T->FieldByName("PO")->AsString());
        });
}

// ...and the database's own look-up of that row by its key, every value read as text.
void BM_LocateDatabase(benchmark::State& State) {
    const std::string Key = std::to_string(NearEndKey);
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerUrl("paged_" + std::to_string(Big)).c_str());
        Timed(State, "locate near end database", [&] {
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
    sqlite3* Db = OpenBigReadOnly();
    Timed(State, "locate near end database", [&] {
        sqlite3_stmt* S = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\" WHERE OrderNo = ?", -1, &S,
                                 nullptr),
              Db, "locate");
        sqlite3_bind_int64(S, 1, NearEndKey);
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
        PGconn* C = PQconnectdb(ServerUrl("paged_" + std::to_string(Big)).c_str());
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
    sqlite3* Db = OpenBigReadOnly();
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

// The engine's client library reading the big table whole, every value touched.
void BM_LibraryWhole(benchmark::State& State) {
    if (!Engine.empty()) {
        PGconn* C = PQconnectdb(ServerUrl("paged_" + std::to_string(Big)).c_str());
        Timed(State, "library whole", [&] {
            PGresult* R = PQexec(C, "SELECT * FROM \"orders.db\" ORDER BY \"OrderNo\"");
            TouchAndClear(R);
        });
        PQfinish(C);
        return;
    }
    sqlite3* Db = OpenBigReadOnly();
    Timed(State, "library whole", [&] {
        sqlite3_stmt* S = nullptr;
        Check(
            sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\" ORDER BY OrderNo", -1, &S, nullptr),
            Db, "read");
        StepAndFinalize(S);
    });
    sqlite3_close(Db);
}

// Scrolling as a grid does: each page's visible rows read by number, page after page from the
// middle of the table.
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

// A TDBGrid on a form over the 500,000-row table, scrolled with its scroll bar from the
// middle, 200 pages, each painted: what a user sees, paged against read whole. main frees it
// before returning: left to the exit handlers, the form would go after Qt's own objects.
struct TGridWorld {
    std::unique_ptr<TApplication> App;
    std::unique_ptr<TForm> Form;
    static std::unique_ptr<TGridWorld>& Instance() {
        static std::unique_ptr<TGridWorld> W;
        return W;
    }
    static TGridWorld& Get() {
        if (!Instance()) {
            Instance() = std::make_unique<TGridWorld>();
        }
        return *Instance();
    }
    TGridWorld() {
        App = std::make_unique<TApplication>();
        App->Initialize();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 740, 460);
        Form->Show();
        QCoreApplication::processEvents();
    }
};

void GridScroll(benchmark::State& State, TRowReading Reading, const std::string& Name) {
    TGridWorld& W = TGridWorld::Get();
    auto* T = new TTable(W.Form.get());
    OpenOrders(*T, AliasOf(Small), Reading);
    auto* Source = new TDataSource(W.Form.get());
    Source->SetDataSet(T);
    auto Grid = std::make_unique<TDBGrid>(nullptr);
    Grid->SetParent(W.Form.get());
    Grid->SetBounds(10, 10, 700, 420);
    Grid->SetDataSource(Source);
    auto* View = qobject_cast<QTableView*>(Grid->Widget());
    QCoreApplication::processEvents();
    QScrollBar* Bar = View->verticalScrollBar();
    Timed(State, Name, [&] {
        Bar->setValue(Bar->maximum() / 2);
        for (int P = 0; P < GridPages; ++P) {
            Bar->setValue(Bar->value() + Bar->pageStep());
            QCoreApplication::processEvents();
            QPixmap Shot = View->grab();
            benchmark::DoNotOptimize(Shot);
        }
    });
    Grid.reset();
    delete Source;
    delete T;
}

// From opening the table paged to its grid's first page painted (the count not waited for).
void BM_FirstGridPage(benchmark::State& State) {
    const int Rows = int(State.range(0));
    TGridWorld& W = TGridWorld::Get();
    Timed(State, "first grid page " + std::to_string(Rows), [&] {
        auto* T = new TTable(W.Form.get());
        OpenOrders(*T, AliasOf(Rows), rrPaged);
        auto* Source = new TDataSource(W.Form.get());
        Source->SetDataSet(T);
        auto Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetParent(W.Form.get());
        Grid->SetBounds(10, 10, 700, 420);
        Grid->SetDataSource(Source);
        auto* View = qobject_cast<QTableView*>(Grid->Widget());
        QCoreApplication::processEvents();
        QPixmap Shot = View->grab();
        benchmark::DoNotOptimize(Shot);
        Grid.reset();
        delete Source;
        delete T;
    });
}

void BM_GridScrollPaged(benchmark::State& State) {
    GridScroll(State, rrPaged, "grid paged");
}

void BM_GridScrollWhole(benchmark::State& State) {
    GridScroll(State, rrWhole, "grid whole");
}

// Resident set now and its peak since the last reset, from the kernel.
size_t StatusKb(const char* Key) {
    std::ifstream In("/proc/self/status");
    std::string Line;
    while (std::getline(In, Line)) {
        if (Line.rfind(Key, 0) == 0) {
            return size_t(std::strtoull(Line.c_str() + std::strlen(Key), nullptr, 10));
        }
    }
    return 0;
}

void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Peak memory of opening, searching and scrolling the big table, against the same steps on an
// empty one; run first, before any other benchmark has grown the process.
void ReportMemory() {
    const std::string EmptyPath = DataDir() + "/orders_empty.sqlite";
    if (Engine.empty()) {
        std::filesystem::remove(EmptyPath);
        sqlite3* Db = nullptr;
        Check(sqlite3_open(EmptyPath.c_str(), &Db), Db, "empty");
        Check(sqlite3_exec(Db, SqliteOrdersTable, nullptr, nullptr, nullptr), Db, "empty");
        sqlite3_close(Db);
        DefineSQLiteAlias("PAGED_EMPTY", EmptyPath);
    }
    const std::string EmptyAlias = Engine.empty() ? "PAGED_EMPTY" : "PG_PAGED_EMPTY";
    if (!Engine.empty()) {
        PgExec(ServerUrl("postgres"), "DROP DATABASE IF EXISTS paged_empty");
        PgExec(ServerUrl("postgres"), "CREATE DATABASE paged_empty");
        PgExec(ServerUrl("paged_empty"), ServerOrdersTable);
        DefineAliasFromLocation(EmptyAlias, ServerUrl("paged_empty"));
    }
    auto Work = [](const std::string& Alias) {
        ResetPeak();
        TTable T;
        OpenOrders(T, Alias, rrPaged);
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        if (!T.IsEmpty()) {
            Scroll(T);
        }
        T.SetFiltered(false);
        if (!T.IsEmpty()) {
            Scroll(T);
            T.Last();
        }
        return StatusKb("VmHWM:");
    };
    const size_t Empty = Work(EmptyAlias);
    const size_t Full = Work(AliasOf(Big));
    std::printf("%smemory: peak %.1f MB opening, searching and scrolling %d rows paged, %.1f MB "
                "with an empty table: %.1f MB more (limit 100 MB)\n",
                Engine.c_str(), double(Full) / 1024, Big, double(Empty) / 1024,
                (double(Full) - double(Empty)) / 1024);
}

// Peak memory of reading the big table whole, over what the store itself takes, and the same
// for the client library's own whole read.
void ReportWholeMemory() {
    malloc_trim(0); // what earlier figures freed goes back, so that the start is what is held
    const size_t Before = StatusKb("VmRSS:");
    ResetPeak();
    size_t StoreBytes = 0;
    {
        TTable T;
        OpenOrders(T, AliasOf(Big), rrWhole);
        StoreBytes = T.Store().MemoryBytes();
    }
    const size_t Peak = StatusKb("VmHWM:");
    std::printf("%sread whole, %d rows: peak %.1f MB over the start, the store %.1f MB: %.2f "
                "(limit 1.2)\n",
                Engine.c_str(), Big, double(Peak - Before) / 1024, double(StoreBytes) / 1048576,
                double(Peak - Before) * 1024 / double(StoreBytes));
}

// The count statements one browser-like run sends over the big table: opened, its count asked
// by the grid, navigator and status line, a condition counted twice as typed, then made the
// filter, then the filter taken off: two states of the filter, two counts.
void ReportCountStatements() {
    const std::string Alias = Engine + "PAGED_COUNTS";
    if (Engine.empty()) {
        DefineSQLiteAlias(Alias, Table(Big, AliasOf(Big)));
    } else {
        DefineAliasFromLocation(Alias, ServerUrl("paged_" + std::to_string(Big)));
    }
    std::mutex Lock;
    size_t Counts = 0;
    ObserveStatements([&](std::string_view Sql) {
        const std::lock_guard<std::mutex> Guard(Lock);
        Counts += Sql.find("count(*)") != std::string_view::npos;
    });
    size_t Sent = 0;
    {
        TTable T;
        OpenOrders(T, Alias, rrPaged);
        T.RecordCountEstimate();
        T.RecordCount();
        T.CountMatching("", {});
        T.CountMatching("[CustNo] = 1042", {});
        T.CountMatching("[CustNo] = 1042", {});
        T.SetFilter("[CustNo] = 1042");
        T.SetFiltered(true);
        T.RecordCount();
        T.SetFiltered(false);
        T.RecordCount();
        Sent = T.CountStatements();
    }
    ObserveStatements({});
    RemoveAlias(Alias);
    std::printf("%scount statements of a browser-like run over %d rows: %zu sent (%zu counted "
                "by the table), for 2 states of table and filter\n",
                Engine.c_str(), Big, Counts, Sent);
}

} // namespace

BENCHMARK(BM_OpenPaged)->Arg(Small)->Arg(Big)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPagedAndCount)
    ->Arg(Small)
    ->Arg(Big)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_SearchPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SearchSqlite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ScrollWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GridScrollWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_GridScrollPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWhole)->Arg(Big)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_LibraryWhole)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DatabaseCount)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeysetPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_KeysetDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LastPaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstPagePaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocatePaged)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LocateDatabase)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FirstGridPage)
    ->Arg(Small)
    ->Arg(Big)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

int main(int argc, char** argv) {
    // Headless unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Table(Small, AliasOf(Small));
    Table(Big, AliasOf(Big));
    ReportMemory();
    ReportWholeMemory();
    ReportCountStatements();
    // One reporter for both runs (the library's default one does not outlive its first run).
    benchmark::ConsoleReporter Reporter;
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    const bool OnServer = !ServerUrl("postgres").empty();
    if (OnServer) {
        Engine = "PG_";
        ServerTables();
        ReportMemory();
        ReportWholeMemory();
        ReportCountStatements();
        benchmark::RunSpecifiedBenchmarks(&Reporter);
    } else {
        std::printf("PostgreSQL: not measured (run beside a server: scripts/with-postgres build "
                    "build/bench/paged_bench)\n");
    }
    for (const std::string& E : {std::string(), std::string("PG_")}) {
        auto Ratio = [&](const char* What, const std::string& A, const std::string& B,
                         const char* Limit) {
            if (Best.count(E + A) && Best.count(E + B)) {
                std::printf("%s%s: %.2f ms / %.2f ms = %.3f (limit %s)\n",
                            E.empty() ? "SQLite: " : "PostgreSQL: ", What, Best[E + A], Best[E + B],
                            Best[E + A] / Best[E + B], Limit);
            }
        };
        const std::string S = std::to_string(Small), B = std::to_string(Big);
        Ratio("open paged, 5,000,000 vs 500,000 rows", "open paged " + B, "open paged " + S, "1.2");
        Ratio("open paged and count, 5,000,000 vs 500,000 rows", "open paged and count " + B,
              "open paged and count " + S, "1.2");
        Ratio("open paged vs read whole, 5,000,000 rows", "open paged " + B, "open whole " + B,
              "0.01");
        Ratio("open paged and count vs read whole, 5,000,000 rows", "open paged and count " + B,
              "open whole " + B, "0.01");
        Ratio("1% search, open to first page and count, vs the database's count(*) WHERE + page",
              "search paged", "search database", "1.5");
        Ratio("reading 200 grid pages of rows, paged vs read whole", "scroll paged", "scroll whole",
              "none: the data layer alone");
        Ratio("TDBGrid scrolling 200 pages, painted, paged vs read whole", "grid paged",
              "grid whole", "1.5");
        Ratio("open paged and count vs the database's count(*), 5,000,000 rows",
              "open paged and count " + B, "database count", "1.2");
        Ratio("100 pages of 200 records read in turn, paged vs the database's keyset reads",
              "keyset pages paged", "keyset pages database", "2");
        Ratio("read whole vs the client library's whole read, 5,000,000 rows", "open whole " + B,
              "library whole", "1.3");
        Ratio("open paged to first grid page painted, 5,000,000 vs 500,000 rows",
              "first grid page " + B, "first grid page " + S, "1.5");
        Ratio("open paged to the last page read (Last), vs to the first page, 5,000,000 rows",
              "last page paged", "first page paged", "3");
        Ratio("Locate of a key near the end from the first record, paged, vs the database's "
              "SELECT ... WHERE key = ?, 5,000,000 rows",
              "locate near end paged", "locate near end database", "3");
    }
    std::fflush(stdout);
    benchmark::Shutdown();
    // The connections close while Qt is still there (a server connection left to the end of
    // the program outlives its driver).
    for (const std::string& Alias : {std::string("PAGED_SMALL"), std::string("PAGED_BIG"),
                                     std::string("PAGED_EMPTY"), std::string("PG_PAGED_SMALL"),
                                     std::string("PG_PAGED_BIG"), std::string("PG_PAGED_EMPTY")}) {
        if (AliasDefined(Alias)) {
            RemoveAlias(Alias);
        }
    }
    TGridWorld::Instance().reset();
    return 0;
}
