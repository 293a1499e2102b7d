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

// Seconds of Run, the median of Times runs, each after Reset (not timed).
double Time(int Times, const std::function<void()>& Run, const std::function<void()>& Reset) {
    std::vector<double> Seconds;
    for (int I = 0; I < Times; ++I) {
        Reset();
        const auto Start = std::chrono::steady_clock::now();
        Run();
        Seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
    }
    return Median(Seconds);
}

// The peer: the page read by SQLite itself, every value of it touched.
double PeerPage(const std::string& Path, const char* Order) {
    sqlite3* Db = nullptr;
    sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr);
    const std::string Sql = std::string("SELECT id, name, city, email FROM crew ORDER BY ") +
                            Order + " LIMIT " + std::to_string(PageRows);
    size_t Bytes = 0;
    const double Seconds = Time(
        5,
        [&] {
            sqlite3_stmt* S = nullptr;
            sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr);
            while (sqlite3_step(S) == SQLITE_ROW) {
                Bytes += size_t(sqlite3_column_int64(S, 0));
                for (int C = 1; C < 4; ++C) {
                    Bytes +=
                        size_t(sqlite3_column_bytes(S, C)) + (sqlite3_column_text(S, C) ? 1 : 0);
                }
            }
            sqlite3_finalize(S);
        },
        [] {});
    sqlite3_close(Db);
    if (Bytes == 0) {
        std::fprintf(stderr, "the peer read nothing\n");
        std::exit(1);
    }
    return Seconds;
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
    double Sort(bool Descending) {
        return Time(
            7,
            [&] {
                Table->SetSortOrder("name", Descending);
                Paint();
            },
            [&] {
                Table->SetSortOrder("", false);
                Paint();
            });
    }
};

void Figure(const char* What, double Ours, double Peer) {
    std::printf("%s: ours %.1f ms, SQLite's own page %.1f ms, ratio %.2f (goal <= 1.5)\n", What,
                Ours * 1000, Peer * 1000, Ours / Peer);
    std::fflush(stdout);
}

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
            const char* Index = Indexed ? "with an index on the column" : "no index";
            TOurs Ours;
            const std::string Up = std::string("ascending, ") + Index;
            const std::string Down = std::string("descending, ") + Index;
            Figure(Up.c_str(), Ours.Sort(false), PeerPage(Db, "name, id"));
            Figure(Down.c_str(), Ours.Sort(true), PeerPage(Db, "name DESC, id"));
            // What of ours is the grid's painting of a page already read (for the indexed
            // case, where the database's part is small), and the data layer alone: the sort
            // set and a screen of the first page's rows read, no grid attached.
            const double Paint = Time(
                5, [&] { Ours.Paint(); }, [] {});
            std::printf("  of which a repaint of the grid alone: %.1f ms\n", Paint * 1000);
            Ours.Grid->SetDataSource(nullptr);
            const TField* Name = Ours.Table->FieldByName("name");
            const double Data = Time(
                5,
                [&] {
                    Ours.Table->SetSortOrder("name", false);
                    for (int N = 1; N <= 40; ++N) {
                        if (Ours.Table->TextAt(N, Name).empty()) {
                            std::fprintf(stderr, "a blank name\n");
                            std::exit(1);
                        }
                    }
                },
                [&] { Ours.Table->SetSortOrder("", false); });
            const std::string Alone =
                std::string("  the data layer alone (ascending, ") + Index + ", no grid)";
            Figure(Alone.c_str(), Data, PeerPage(Db, "name, id"));
        }
        RemoveAlias("SORTBENCH");
    }
    std::error_code Ec;
    std::filesystem::remove_all(Dir, Ec);
    return Code;
}
