// Engine speed and memory: opening a million-row SQLite table as a TTable against SQLite's own
// scan of the same rows, reading a random row by number against SQLite's rowid lookup, and our
// store's bytes per row against the SQLite file's, all in one run. Run beside a PostgreSQL
// server (scripts/with-postgres build build/bench/engine_bench) it also opens the same rows
// there against libpq alone receiving them.
#include "bench_size.h"
#include "database_aliases.h"
#include "database_location.h"
#include "db_table.h"
#include "field.h"
#include "identifier_case.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// This is also the divisor for bytes per row and the upper end of the rowids looked up, so the
// table must hold exactly this many rows; main stops if it does not.
const int RowCount = BenchSize(1000000);
constexpr int RandomReads = 1000; // rows read per iteration of the random-read benchmarks

// Each user starts its own generator from the same seed. The three random-read benchmarks
// therefore visit the same sequence of row numbers, and the table's contents are the same on every
// run with the same row count.
struct TRandom {
    uint64_t State = 0x2545F4914F6CDD1Dull;
    uint32_t Next() {
        State = State * 6364136223846793005ull + 1442695040888963407ull;
        // Keeping the top 31 bits avoids the short cycles of the low ones and lets callers convert
        // the result to int without a sign change.
        return uint32_t(State >> 33);
    }
};

// Stepping a statement reports a row or completion through codes other than SQLITE_OK, so those
// two count as success as well. Anything else ends the process, so callers need no error path.
void Check(int Rc, sqlite3* Db, const char* What) {
    if (Rc != SQLITE_OK && Rc != SQLITE_DONE && Rc != SQLITE_ROW) {
        std::fprintf(stderr, "engine bench: %s: %s\n", What, sqlite3_errmsg(Db));
        std::exit(1);
    }
}

// A year here has 12 * 28 = 336 days. Day 400 gives year 2015 + 1, month 1 + 64 / 28 = 3 and day 1
// + 400 % 28 = 9, so 2016-03-09. The fixed-width text sorts in date order.
std::string DateTimeText(int Day, int Seconds) {
    // Days from 2015-01-01, enough for the bench: months of 28 days keep every date valid.
    const int Y = 2015 + Day / 336, M = 1 + Day % 336 / 28, D = 1 + Day % 28;
    char Buf[64];
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", Y, M, D, Seconds / 3600,
                  Seconds / 60 % 60, Seconds % 60);
    return Buf;
}

// The orders table with a million rows, in a temporary file, built once.
struct TBenchDb {
    // The destructor removes this whole directory, so files SQLite puts beside the database go
    // with it.
    std::string Dir;
    std::string Path;
    TBenchDb() {
        std::string Templ =
            (std::filesystem::temp_directory_path() / "sievora_bench_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and Templ holds the real name only afterwards.
        if (mkdtemp(Templ.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        Dir = Templ;
        Path = Dir + "/bench.sqlite";
        sqlite3* Db = nullptr;
        Check(sqlite3_open(Path.c_str(), &Db), Db, "create");
        // OrderNo is a FLOAT key, not an INTEGER one, so SQLite keeps its own rowid and a separate
        // index for the key. The rowid benchmark depends on the first, and the file size reported
        // in main includes the second.
        Check(sqlite3_exec(Db, R"(CREATE TABLE "orders.db" (
            OrderNo FLOAT NOT NULL PRIMARY KEY, CustNo FLOAT NOT NULL, SaleDate DATETIME,
            ShipDate DATETIME, EmpNo INTEGER NOT NULL, ShipToContact VARCHAR(20),
            ShipToCity VARCHAR(15), PO VARCHAR(15), Terms VARCHAR(6), PaymentMethod VARCHAR(7),
            ItemsTotal MONEY, TaxRate FLOAT, Freight MONEY, AmountPaid MONEY, ShipVIA VARCHAR(7)))",
                           nullptr, nullptr, nullptr),
              Db, "schema");
        // One transaction around all inserts avoids a commit, with its wait for the disk, for each
        // row.
        Check(sqlite3_exec(Db, "BEGIN", nullptr, nullptr, nullptr), Db, "begin");
        sqlite3_stmt* Ins = nullptr;
        // The statement is compiled once and reused; its 15 placeholders follow the column order
        // of the CREATE TABLE above.
        Check(sqlite3_prepare_v2(Db,
                                 "INSERT INTO \"orders.db\" VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                                 -1, &Ins, nullptr),
              Db, "prepare");
        const char* Pay[] = {"Credit", "Cash", "Check", "Visa", "AmEx", "MC", "COD"};
        const char* Via[] = {"UPS", "US Mail", "Fed Ex", "DHL", "Emery"};
        const char* Terms[] = {"Net 30", "Net 15", "FOB", "Prepay", "COD"};
        const char* Names[] = {"Ada Brandt", "Bruno Castell", "Clara Dunmore", "Dmitri Ellison",
                               "Elena Gorski"};
        const char* Cities[] = {"Kapaa",    "Freeport", "Bridgetown",
                                "Kingston", "Nassau",   "Christiansted"};
        TRandom R;
        for (int I = 0; I < RowCount; ++I) {
            const int Day = int(R.Next() % 3000);
            const std::string Sale = DateTimeText(Day, 0);
            // The ship date falls 1 to 10 days after the sale. With Day at most 2999 the latest is
            // day 3009, which is still a valid date for DateTimeText.
            const std::string Ship = DateTimeText(std::min(Day + 1 + int(R.Next() % 10), 3359), 0);
            const std::string Po = "PO-" + std::to_string(10000 + R.Next() % 90000);
            // Keys count up from 1000 without gaps, so they are unique, and insertion order, key
            // order and rowid order agree: rowid 1 holds order 1000. Parameter numbers start at 1.
            sqlite3_bind_double(Ins, 1, double(1000 + I));
            sqlite3_bind_double(Ins, 2, double(1221 + R.Next() % 2000));
            // Sale, Ship and Po end with this pass of the loop, so SQLite is told to copy them.
            // The literals bound further down live for the whole program and are bound as
            // SQLITE_STATIC without a copy.
            sqlite3_bind_text(Ins, 3, Sale.c_str(), -1, SQLITE_TRANSIENT);
            // About one row in ten has no ship date. The null must be bound explicitly, because
            // sqlite3_reset keeps the previous row's bindings.
            if (R.Next() % 10 == 0) {
                sqlite3_bind_null(Ins, 4);
            } else {
                sqlite3_bind_text(Ins, 4, Ship.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_int64(Ins, 5, 2 + R.Next() % 150);
            sqlite3_bind_text(Ins, 6, Names[R.Next() % 5], -1, SQLITE_STATIC);
            sqlite3_bind_text(Ins, 7, Cities[R.Next() % 6], -1, SQLITE_STATIC);
            if (R.Next() % 3 == 0) {
                sqlite3_bind_null(Ins, 8);
            } else {
                sqlite3_bind_text(Ins, 8, Po.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_text(Ins, 9, Terms[R.Next() % 5], -1, SQLITE_STATIC);
            sqlite3_bind_text(Ins, 10, Pay[R.Next() % 7], -1, SQLITE_STATIC);
            // Amounts run from 10.00 to 20009.99 in whole cents.
            const double Items = double(1000 + R.Next() % 2000000) / 100.0;
            sqlite3_bind_double(Ins, 11, Items);
            sqlite3_bind_double(Ins, 12, double(R.Next() % 4) * 2.25);
            sqlite3_bind_double(Ins, 13, double(R.Next() % 20000) / 100.0);
            // About two orders in three are paid in full, and the rest have paid nothing.
            sqlite3_bind_double(Ins, 14, R.Next() % 3 ? Items : 0.0);
            sqlite3_bind_text(Ins, 15, Via[R.Next() % 5], -1, SQLITE_STATIC);
            Check(sqlite3_step(Ins), Db, "insert");
            // The statement must be reset before the next pass can bind new values to it.
            sqlite3_reset(Ins);
        }
        sqlite3_finalize(Ins);
        Check(sqlite3_exec(Db, "COMMIT", nullptr, nullptr, nullptr), Db, "commit");
        sqlite3_close(Db);
        // The alias is defined only once the rows are committed and the loading connection is
        // closed, so a table opened through it finds the complete data.
        DefineSQLiteAlias("BENCH", Path);
    }
    // Runs at exit, after Qt SQL's own statics are gone: the alias is left alone.
    ~TBenchDb() {
        // The overload with an error code keeps a failed removal from throwing out of a
        // destructor.
        std::error_code Ec;
        std::filesystem::remove_all(Dir, Ec);
    }
};

// The first call builds the file and later calls just return it. main makes that first call before
// any benchmark runs, so loading is not part of a measurement.
TBenchDb& BenchDb() {
    static TBenchDb Db;
    return Db;
}

// The alias is defined by TBenchDb's constructor, so BenchDb() must have been called before this.
void OpenOrders(TTable& T) {
    T.SetDatabaseName("BENCH");
    T.SetTableName("orders.db");
    T.Open();
}

// SQLite stepping every row of the same table and reading every column.
size_t SqliteScan(sqlite3* Db) {
    sqlite3_stmt* S = nullptr;
    Check(sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\"", -1, &S, nullptr), Db, "scan");
    size_t Rows = 0, Bytes = 0;
    // The sum and the byte count exist only to use the values read; they are handed to
    // DoNotOptimize at the end so the compiler cannot drop the reads.
    double Sum = 0;
    const int Columns = sqlite3_column_count(S);
    while (sqlite3_step(S) == SQLITE_ROW) {
        for (int C = 0; C < Columns; ++C) {
            // The type is asked per value, since SQLite stores it per value: a whole amount such
            // as 12.00 in a MONEY column is kept as an integer, while 12.50 stays a float. Nulls
            // fall to the default case.
            switch (sqlite3_column_type(S, C)) {
            case SQLITE_INTEGER:
                Sum += double(sqlite3_column_int64(S, C));
                break;
            case SQLITE_FLOAT:
                Sum += sqlite3_column_double(S, C);
                break;
            case SQLITE_TEXT:
                benchmark::DoNotOptimize(sqlite3_column_text(S, C));
                // The length is asked after the text, so it is the size of the UTF-8 form just
                // fetched.
                Bytes += size_t(sqlite3_column_bytes(S, C));
                break;
            default:
                break;
            }
        }
        ++Rows;
    }
    sqlite3_finalize(S);
    benchmark::DoNotOptimize(Sum);
    benchmark::DoNotOptimize(Bytes);
    return Rows;
}

// Times are in milliseconds. 1e30 means "not measured", which main tests before it prints a
// summary.
double BestOpenOurs = 1e30, BestOpenSqlite = 1e30;
double BestReadOurs = 1e30, BestCursorOurs = 1e30, BestReadSqlite = 1e30;

double Millis(std::chrono::steady_clock::time_point T0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
}

// Each iteration opens a new table, so nothing is reused from an earlier TTable object. The
// minimum covers just OpenOrders, and closing is kept out of the library's own timing as well.
void BM_OpenTableOurs(benchmark::State& State) {
    BenchDb();
    int Rows = 0;
    for (auto _ : State) {
        TTable T;
        const auto T0 = std::chrono::steady_clock::now();
        OpenOrders(T);
        BestOpenOurs = std::min(BestOpenOurs, Millis(T0));
        Rows = T.RecordCount();
        State.PauseTiming();
        T.Close();
        State.ResumeTiming();
    }
    State.counters["rows"] = Rows;
}

void BM_OpenTableSqliteScan(benchmark::State& State) {
    sqlite3* Db = nullptr;
    // The connection is opened once, outside the loop, so the iterations time preparing and
    // running the scan but not opening the file.
    Check(sqlite3_open_v2(BenchDb().Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), Db, "open");
    size_t Rows = 0;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        Rows = SqliteScan(Db);
        BestOpenSqlite = std::min(BestOpenSqlite, Millis(T0));
    }
    sqlite3_close(Db);
    State.counters["rows"] = double(Rows);
}

// Both random-read benchmarks share this table, opened on the first call and before their timed
// loops. It is not deleted, so no table destructor runs for it at exit.
TTable& OpenBenchTable() {
    static TTable* T = [] {
        auto* Table = new TTable;
        OpenOrders(*Table);
        return Table;
    }();
    return *T;
}

// Reads each field by record number without calling SetRecNo; the next benchmark reads the same
// rows by moving the cursor first.
void BM_RandomRowOursValueAt(benchmark::State& State) {
    TTable& T = OpenBenchTable();
    TRandom R;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        for (int I = 0; I < RandomReads; ++I) {
            // Record numbers start at 1: with a million rows, remainder 0 gives 1 and remainder
            // 999999 gives 1000000.
            const int RecNo = 1 + int(R.Next() % uint32_t(T.RecordCount()));
            for (int F = 0; F < T.FieldCount(); ++F) {
                benchmark::DoNotOptimize(T.ValueAt(RecNo, T.Fields(F)));
            }
        }
        BestReadOurs = std::min(BestReadOurs, Millis(T0));
    }
    // One item is one row with all its fields, so the reported rate is rows per second.
    State.SetItemsProcessed(int64_t(State.iterations()) * RandomReads);
}

void BM_RandomRowOursCursor(benchmark::State& State) {
    TTable& T = OpenBenchTable();
    TRandom R;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        for (int I = 0; I < RandomReads; ++I) {
            // Moving the cursor is part of the cost measured here, and the fields are then read
            // from the current record.
            T.SetRecNo(1 + int(R.Next() % uint32_t(T.RecordCount())));
            for (int F = 0; F < T.FieldCount(); ++F) {
                benchmark::DoNotOptimize(T.Fields(F)->Value());
            }
        }
        BestCursorOurs = std::min(BestCursorOurs, Millis(T0));
    }
    State.SetItemsProcessed(int64_t(State.iterations()) * RandomReads);
}

void BM_RandomRowSqliteRowid(benchmark::State& State) {
    sqlite3* Db = nullptr;
    Check(sqlite3_open_v2(BenchDb().Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), Db, "open");
    sqlite3_stmt* S = nullptr;
    // The lookup is prepared once, so an iteration pays for binding, stepping and reading but not
    // for parsing the SQL.
    Check(sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\" WHERE rowid = ?", -1, &S, nullptr),
          Db, "prepare");
    TRandom R;
    const int Columns = sqlite3_column_count(S);
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        for (int I = 0; I < RandomReads; ++I) {
            // Rows were inserted into an empty table and none deleted, so the rowids run from 1 to
            // RowCount and each number drawn exists.
            sqlite3_bind_int64(S, 1, 1 + int64_t(R.Next() % uint32_t(RowCount)));
            Check(sqlite3_step(S), Db, "step");
            for (int C = 0; C < Columns; ++C) {
                switch (sqlite3_column_type(S, C)) {
                case SQLITE_INTEGER:
                    benchmark::DoNotOptimize(sqlite3_column_int64(S, C));
                    break;
                case SQLITE_FLOAT:
                    benchmark::DoNotOptimize(sqlite3_column_double(S, C));
                    break;
                case SQLITE_TEXT:
                    benchmark::DoNotOptimize(sqlite3_column_text(S, C));
                    break;
                default:
                    break;
                }
            }
            // The reset comes after the columns are read, because it ends the row they belong to,
            // and before the next bind, which SQLite refuses on a statement still in progress.
            sqlite3_reset(S);
        }
        BestReadSqlite = std::min(BestReadSqlite, Millis(T0));
    }
    sqlite3_finalize(S);
    sqlite3_close(Db);
    State.SetItemsProcessed(int64_t(State.iterations()) * RandomReads);
}

// --- PostgreSQL: the same rows on the server of SIEVORA_TEST_SERVER ----------------------------

PGconn* ConnectOrDie(const std::string& Url) {
    // libpq returns a connection object even when connecting fails, so the status has to be asked,
    // and the error text is read from that object.
    PGconn* C = PQconnectdb(Url.c_str());
    if (PQstatus(C) != CONNECTION_OK) {
        std::fprintf(stderr, "engine bench: %s", PQerrorMessage(C));
        std::exit(1);
    }
    return C;
}

void ExecOrDie(PGconn* C, const std::string& Sql) {
    PGresult* R = PQexec(C, Sql.c_str());
    // The status is saved before the result is freed. The message can still be read afterwards
    // because it is kept on the connection.
    const ExecStatusType S = PQresultStatus(R);
    PQclear(R);
    // PGRES_COPY_IN counts as success because COPY FROM STDIN answers with it and then waits for
    // data.
    if (S != PGRES_COMMAND_OK && S != PGRES_TUPLES_OK && S != PGRES_COPY_IN) {
        std::fprintf(stderr, "engine bench: %s in %s\n", PQerrorMessage(C), Sql.c_str());
        std::exit(1);
    }
}

// A database of the bench's own on the server, holding the SQLite bench table's rows (copied
// by COPY), behind the alias PGBENCH; dropped at exit. Empty Url when no server was given.
struct TServerBenchDb {
    std::string Server; // maintenance database
    std::string Url;    // the bench's database
    // Stays empty when no server was given, which tells the destructor that there is nothing to
    // drop.
    std::string Name;
    TServerBenchDb() {
        const char* S = std::getenv("SIEVORA_TEST_SERVER");
        // Unset and empty are treated alike: Url stays empty and both PostgreSQL benchmarks skip
        // themselves.
        if (S == nullptr || *S == 0) {
            return;
        }
        Server = S;
        // The process id keeps two runs on the same server apart, and the name has only lower-case
        // letters, digits and an underscore, so it needs no quoting in SQL.
        Name = "bench_" + std::to_string(::getpid());
        PGconn* Admin = ConnectOrDie(Server);
        ExecOrDie(Admin, "CREATE DATABASE " + Name);
        PQfinish(Admin);
        // Only the database name is replaced in the server's location. The resulting text has to
        // work both for libpq, which connects with it, and for the alias defined at the end.
        TAliasDef Def = AliasDefOfLocation(Server);
        Def.DatabaseName = Name;
        Url = ShownLocation(Def);
        PGconn* C = ConnectOrDie(Url);
        // The names are quoted because PostgreSQL folds unquoted ones to lower case. The columns
        // must stay in the order of the SQLite table, since the COPY below names none and matches
        // values by position.
        ExecOrDie(C, R"(CREATE TABLE "orders.db" ("OrderNo" double precision PRIMARY KEY,
            "CustNo" double precision NOT NULL, "SaleDate" timestamp, "ShipDate" timestamp,
            "EmpNo" integer NOT NULL, "ShipToContact" varchar(20), "ShipToCity" varchar(15),
            "PO" varchar(15), "Terms" varchar(6), "PaymentMethod" varchar(7),
            "ItemsTotal" numeric(18,4), "TaxRate" double precision, "Freight" numeric(18,4),
            "AmountPaid" numeric(18,4), "ShipVIA" varchar(7)))");
        // From here until PQputCopyEnd the connection is in copy mode and takes only row data.
        ExecOrDie(C, "COPY \"orders.db\" FROM STDIN");
        sqlite3* Db = nullptr;
        Check(sqlite3_open_v2(BenchDb().Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), Db,
              "open");
        sqlite3_stmt* St = nullptr;
        Check(sqlite3_prepare_v2(Db, "SELECT * FROM \"orders.db\"", -1, &St, nullptr), Db, "scan");
        std::string Line;
        while (sqlite3_step(St) == SQLITE_ROW) {
            Line.clear();
            // Builds one line of COPY's text format: values separated by tabs, \N for null, a
            // newline at the end. SQLite turns numbers into text itself, so a row starts like
            // 1000.0, a tab, then the customer number.
            for (int I = 0; I < sqlite3_column_count(St); ++I) {
                Line += I ? "\t" : "";
                const unsigned char* T = sqlite3_column_text(St, I);
                Line +=
                    T ? reinterpret_cast<const char*>(T) : "\\N"; // no tab or backslash in the data
            }
            Line += "\n";
            // On a blocking connection the call returns 1 once the data is queued; errors the
            // server finds in the rows show up only in the final result below.
            if (PQputCopyData(C, Line.data(), int(Line.size())) != 1) {
                std::fprintf(stderr, "engine bench: %s", PQerrorMessage(C));
                std::exit(1);
            }
        }
        sqlite3_finalize(St);
        sqlite3_close(Db);
        PQputCopyEnd(C, nullptr);
        // Ending the copy only sends the end marker; whether the server accepted the rows is known
        // from this result.
        PGresult* R = PQgetResult(C);
        if (PQresultStatus(R) != PGRES_COMMAND_OK) {
            std::fprintf(stderr, "engine bench: copy: %s", PQerrorMessage(C));
            std::exit(1);
        }
        PQclear(R);
        // Refreshes the planner's statistics and does the clean-up after the bulk load now, so it
        // is less likely to fall into the measured queries.
        ExecOrDie(C, "VACUUM ANALYZE \"orders.db\"");
        PQfinish(C);
        DefineAliasFromLocation("PGBENCH", Url);
    }
    ~TServerBenchDb() {
        if (Name.empty()) {
            return;
        }
        // Connects to the maintenance database, because a database cannot be dropped from a
        // session connected to it; FORCE ends sessions still open on it. ConnectOrDie is not used,
        // since it could call exit while the program is already exiting.
        PGconn* Admin = PQconnectdb(Server.c_str());
        PQclear(PQexec(Admin, ("DROP DATABASE IF EXISTS " + Name + " WITH (FORCE)").c_str()));
        PQfinish(Admin);
    }
};

// The constructor reads from BenchDb(), whose object is therefore complete first and, as statics
// go in reverse order, destroyed last.
TServerBenchDb& ServerBenchDb() {
    static TServerBenchDb Db;
    return Db;
}

double BestOpenPgOurs = 1e30, BestOpenPgLibpq = 1e30;

// The same measurement as BM_OpenTableOurs through the PGBENCH alias. Asking for Url first also
// makes sure that the alias has been defined.
void BM_OpenTablePostgresOurs(benchmark::State& State) {
    if (ServerBenchDb().Url.empty()) {
        State.SkipWithError("no server: run under scripts/with-postgres");
        return;
    }
    int Rows = 0;
    for (auto _ : State) {
        TTable T;
        const auto T0 = std::chrono::steady_clock::now();
        T.SetDatabaseName("PGBENCH");
        T.SetTableName("orders.db");
        T.Open();
        BestOpenPgOurs = std::min(BestOpenPgOurs, Millis(T0));
        Rows = T.RecordCount();
        State.PauseTiming();
        T.Close();
        State.ResumeTiming();
    }
    State.counters["rows"] = Rows;
}

// libpq alone: the statement the table runs, every row received and every value looked at.
size_t LibpqReceive(PGconn* C) {
    std::string Sql = "SELECT ";
    // The columns are named one by one and the rows ordered by the key to match the table's own
    // statement; if that statement changes, this one must follow or the two sides no longer do the
    // same work.
    const char* Columns[] = {"OrderNo", "CustNo",        "SaleDate",   "ShipDate",
                             "EmpNo",   "ShipToContact", "ShipToCity", "PO",
                             "Terms",   "PaymentMethod", "ItemsTotal", "TaxRate",
                             "Freight", "AmountPaid",    "ShipVIA"};
    for (size_t I = 0; I < std::size(Columns); ++I) {
        Sql += (I ? ", " : "") + QuoteSqlName(Columns[I]);
    }
    Sql += " FROM \"orders.db\" ORDER BY \"OrderNo\"";
    // There are no parameters, and the last 0 asks for values as text. The call returns when the
    // whole result is in client memory, so receiving all rows is part of the time.
    PGresult* R = PQexecParams(C, Sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (PQresultStatus(R) != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "engine bench: %s", PQerrorMessage(C));
        std::exit(1);
    }
    const int Rows = PQntuples(R), Fields = PQnfields(R);
    size_t Bytes = 0;
    for (int Row = 0; Row < Rows; ++Row) {
        for (int F = 0; F < Fields; ++F) {
            // PQgetvalue gives an empty string for a null, so nulls have to be told apart with
            // PQgetisnull.
            if (!PQgetisnull(R, Row, F)) {
                benchmark::DoNotOptimize(PQgetvalue(R, Row, F));
                Bytes += size_t(PQgetlength(R, Row, F));
            }
        }
    }
    benchmark::DoNotOptimize(Bytes);
    PQclear(R);
    return size_t(Rows);
}

void BM_OpenTablePostgresLibpq(benchmark::State& State) {
    if (ServerBenchDb().Url.empty()) {
        State.SkipWithError("no server: run under scripts/with-postgres");
        return;
    }
    // Connecting happens once before the loop and is not part of the measured time.
    PGconn* C = ConnectOrDie(ServerBenchDb().Url);
    size_t Rows = 0;
    for (auto _ : State) {
        const auto T0 = std::chrono::steady_clock::now();
        Rows = LibpqReceive(C);
        BestOpenPgLibpq = std::min(BestOpenPgLibpq, Millis(T0));
    }
    PQfinish(C);
    State.counters["rows"] = double(Rows);
}

// Opening a table is slow, so these benchmarks run a fixed five iterations instead of letting the
// library search for a count. The random reads below are short and leave the choice to the
// library.
BENCHMARK(BM_OpenTableOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenTableSqliteScan)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RandomRowOursValueAt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomRowOursCursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RandomRowSqliteRowid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenTablePostgresOurs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_OpenTablePostgresLibpq)->Unit(benchmark::kMillisecond)->Iterations(5);

// The second number in statm is the count of resident pages, so 25600 pages of 4096 bytes give
// 104857600 bytes. The result is 0 if the file cannot be opened or parsed.
size_t ResidentBytes() {
    long Pages = 0, Resident = 0;
    if (FILE* F = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) {
            Resident = 0;
        }
        std::fclose(F);
    }
    return size_t(Resident) * size_t(sysconf(_SC_PAGESIZE));
}

} // namespace

// The database is built and the row counts are compared before anything is timed, so a mismatch
// ends the run with 1 instead of giving ratios over different data. The summaries use the minima
// left by the benchmarks.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    BenchDb();
    // Both sides must see the same rows.
    {
        sqlite3* Db = nullptr;
        Check(sqlite3_open_v2(BenchDb().Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr), Db,
              "open");
        const size_t Theirs = SqliteScan(Db);
        sqlite3_close(Db);
        // Taken after the SQLite scan is finished and its connection closed, so the growth up to
        // the second reading is that of opening our table.
        const size_t Before = ResidentBytes();
        TTable T;
        OpenOrders(T);
        const size_t After = ResidentBytes();
        const size_t Ours = size_t(T.RecordCount());
        std::printf("engine: %d rows, ours opens %zu, sqlite scans %zu\n", RowCount, Ours, Theirs);
        if (Ours != Theirs || Ours != size_t(RowCount)) {
            std::fprintf(stderr, "engine: the row counts differ\n");
            return 1;
        }
        // The whole file is counted, key index included: 100,000,000 bytes for a million rows
        // would be 100 bytes per row.
        const double FileBytes = double(std::filesystem::file_size(BenchDb().Path));
        std::printf(
            "memory: our store %.1f bytes/row (column capacities), %.1f bytes/row (RSS growth "
            "over the open), sqlite file %.1f bytes/row, ratio %.2f (capacities / file)\n",
            double(T.Store().MemoryBytes()) / RowCount, double(After - Before) / RowCount,
            FileBytes / RowCount, double(T.Store().MemoryBytes()) / FileBytes);
    }
    // The server copy is made here, after the memory figures, so that its allocations do not
    // affect them, and before the benchmarks, so that loading is not timed.
    ServerBenchDb();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // A command line filter can leave either benchmark out; its minimum is then still 1e30 and no
    // ratio is printed.
    if (BestOpenOurs < 1e30 && BestOpenSqlite < 1e30) {
        std::printf("open: ours %.1f ms, sqlite scan %.1f ms, ratio %.2f (best iteration each)\n",
                    BestOpenOurs, BestOpenSqlite, BestOpenOurs / BestOpenSqlite);
    }
    if (BestOpenPgOurs < 1e30 && BestOpenPgLibpq < 1e30) {
        std::printf("open on PostgreSQL: ours %.1f ms, libpq alone %.1f ms, ratio %.2f (best "
                    "iteration each)\n",
                    BestOpenPgOurs, BestOpenPgLibpq, BestOpenPgOurs / BestOpenPgLibpq);
    } else {
        std::printf("open on PostgreSQL: not measured (run beside a server: scripts/with-postgres "
                    "build build/bench/engine_bench)\n");
    }
    // The minima are milliseconds for RandomReads rows, hence the conversion: 2 ms for 1000 rows
    // is 2 * 1000 / 1000 = 2 us per row.
    if (BestReadSqlite < 1e30 && BestReadOurs < 1e30) {
        std::printf(
            "random row (%d rows, every field): ours ValueAt %.3f us/row, ours SetRecNo+Value "
            "%.3f us/row, sqlite rowid %.3f us/row, ratios %.2f / %.2f\n",
            RandomReads, BestReadOurs * 1000 / RandomReads, BestCursorOurs * 1000 / RandomReads,
            BestReadSqlite * 1000 / RandomReads, BestReadOurs / BestReadSqlite,
            BestCursorOurs / BestReadSqlite);
    }
    return 0;
}
