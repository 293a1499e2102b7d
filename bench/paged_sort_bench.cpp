// Sorting a table read a page at a time by a text column, to the grid's first painted page,
// beside SQLite's own ORDER BY of that column and the key with LIMIT of one page, measured in
// the same run: on a 1,000,000-row table without an index on the column, then with one.
#include "bench_size.h"

#include "data_source.h"
#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "forms.h"

#include <QApplication>
#include <QPixmap>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string Dir = "/tmp/sievora_paged_sort_bench_" + std::to_string(::getpid());
constexpr int PageRows = 200; // the paged table's page, and the peer's LIMIT

void Exec(sqlite3* Db, const std::string& Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", Error ? Error : "?");
        std::exit(1);
    }
}

// crew: names nearly all distinct and sharing a long beginning, cities with NULLs.
void WriteDatabase(const std::string& Path, int Rows) {
    sqlite3* Db = nullptr;
    sqlite3_open(Path.c_str(), &Db);
    Exec(Db, "BEGIN; CREATE TABLE crew (id INTEGER PRIMARY KEY, name TEXT, city TEXT, email "
             "TEXT);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                 std::to_string(Rows) +
                 ") INSERT INTO crew SELECT i, 'Member ' || ((i * 7919) % 1000003) || ' of the "
                 "crew', CASE i % 4 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Zürich' WHEN 2 THEN NULL "
                 "ELSE 'Lima, Peru' END, 'member' || i || '@example.org' FROM n; COMMIT;");
    sqlite3_close(Db);
}

double Median(std::vector<double> V) {
    std::sort(V.begin(), V.end());
    return V[V.size() / 2];
}

double Seconds(const std::function<void()>& Run) {
    const auto Start = std::chrono::steady_clock::now();
    Run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// The peer: the page read by SQLite itself, every value of it touched.
struct TPeer {
    sqlite3* Db = nullptr;
    size_t Bytes = 0;
    explicit TPeer(const std::string& Path) {
        sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~TPeer() { sqlite3_close(Db); }
    void Read(const std::string& Order) {
        const std::string Sql = "SELECT id, name, city, email FROM crew ORDER BY " + Order +
                                " LIMIT " + std::to_string(PageRows);
        sqlite3_stmt* S = nullptr;
        sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr);
        const size_t Before = Bytes;
        while (sqlite3_step(S) == SQLITE_ROW) {
            Bytes += size_t(sqlite3_column_int64(S, 0));
            for (int C = 1; C < 4; ++C) {
                Bytes += size_t(sqlite3_column_bytes(S, C)) + (sqlite3_column_text(S, C) ? 1 : 0);
            }
        }
        sqlite3_finalize(S);
        if (Bytes == Before) {
            std::fprintf(stderr, "the peer read nothing\n");
            std::exit(1);
        }
    }
};

// Ours (after Reset, not timed) and the peer's statement in turn, Rounds times, so that the
// load of a shared machine falls on both alike; the medians and their ratio printed.
void Compare(const std::string& What, const std::function<void()>& Ours,
             const std::function<void()>& Reset, TPeer& Peer, const std::string& PeerOrder) {
    constexpr int Rounds = 9;
    std::vector<double> OursSeconds, PeerSeconds;
    for (int I = 0; I < Rounds; ++I) {
        Reset();
        OursSeconds.push_back(Seconds(Ours));
        PeerSeconds.push_back(Seconds([&] { Peer.Read(PeerOrder); }));
    }
    const double O = Median(OursSeconds), P = Median(PeerSeconds);
    std::printf("%s: ours %.1f ms, SQLite's own page %.1f ms, ratio %.2f (goal <= 1.5)\n",
                What.c_str(), O * 1000, P * 1000, O / P);
    std::fflush(stdout);
}

// Ours: the paged table on a grid, painted; a sort set and the grid painted again.
struct TOurs {
    std::unique_ptr<TForm> Form;
    TTable* Table = nullptr;
    TDataSource* Source = nullptr;
    std::unique_ptr<TDBGrid> Grid;
    QTableView* View = nullptr;
    TOurs() {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 740, 460);
        Table = new TTable(Form.get());
        Table->SetDatabaseName("SORTBENCH");
        Table->SetTableName("crew");
        Table->SetRowReading(rrPaged);
        Table->SetPageSize(PageRows);
        Table->Open();
        Source = new TDataSource(Form.get());
        Source->SetDataSet(Table);
        Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 700, 420);
        Grid->SetDataSource(Source);
        View = qobject_cast<QTableView*>(Grid->Widget());
        Form->Show();
        QApplication::processEvents();
        // The grid's background count done first, so that it does not share the machine with
        // what is timed.
        if (Table->RecordCount() <= 0) {
            std::fprintf(stderr, "no records\n");
            std::exit(1);
        }
    }
    ~TOurs() {
        Grid.reset();
        Form.reset();
    }
    void Paint() {
        QApplication::processEvents();
        QPixmap Shot = View->grab();
        if (Shot.isNull()) {
            std::fprintf(stderr, "nothing painted\n");
            std::exit(1);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::filesystem::create_directories(Dir);
    const std::string Db = Dir + "/crew.sqlite";
    const int Rows = BenchSize(1'000'000);
    WriteDatabase(Db, Rows);
    int Code = 0;
    {
        QApplication App(argc, argv);
        TApplication Program;
        Program.Initialize();
        DefineSQLiteAlias("SORTBENCH", Db);
        std::printf("paged sort of %d rows by a text column, to the first painted page of %d\n",
                    Rows, PageRows);
        for (int Indexed = 0; Indexed < 2; ++Indexed) {
            if (Indexed) {
                sqlite3* W = nullptr;
                sqlite3_open(Db.c_str(), &W);
                Exec(W, "CREATE INDEX crew_name ON crew (name)");
                sqlite3_close(W);
            }
            const std::string Index = Indexed ? "with an index on the column" : "no index";
            TOurs Ours;
            TPeer Peer(Db);
            for (const bool Descending : {false, true}) {
                Compare(
                    std::string(Descending ? "descending, " : "ascending, ") + Index,
                    [&] {
                        Ours.Table->SetSortOrder("name", Descending);
                        Ours.Paint();
                    },
                    [&] {
                        Ours.Table->SetSortOrder("", false);
                        Ours.Paint();
                    },
                    Peer, Descending ? "name DESC, id" : "name, id");
            }
            // What of ours is the grid's painting of a page already read (for the indexed
            // case, where the database's part is small), and the data layer alone: the sort
            // set and a screen of the first page's rows read, no grid attached.
            std::vector<double> Paints;
            for (int I = 0; I < 9; ++I) {
                Paints.push_back(Seconds([&] { Ours.Paint(); }));
            }
            std::printf("  of which a repaint of the grid alone: %.1f ms\n", Median(Paints) * 1000);
            Ours.Grid->SetDataSource(nullptr);
            const TField* Name = Ours.Table->FieldByName("name");
            Compare(
                "  the data layer alone (ascending, " + Index + ", no grid)",
                [&] {
                    Ours.Table->SetSortOrder("name", false);
                    for (int N = 1; N <= 40; ++N) {
                        if (Ours.Table->TextAt(N, Name).empty()) {
                            std::fprintf(stderr, "a blank name\n");
                            std::exit(1);
                        }
                    }
                },
                [&] { Ours.Table->SetSortOrder("", false); }, Peer, "name, id");
        }
        RemoveAlias("SORTBENCH");
    }
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
    return Code;
}
