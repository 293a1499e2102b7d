// A date-time column as other programs write it in SQLite files: Julian-day numbers (REAL, and
// an integer one) mixed with ISO texts. In a real window the browser shows every one as a date,
// a typed date range finds what SQL with julianday() finds (read whole and a page at a time),
// sorting by the column orders by the moment, and the export writes dates.
#include "browser_window.h"
#include "csv_reader.h"
#include "sqlite_file.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <filesystem>

namespace {

using TRows = std::vector<std::vector<std::string>>;
std::string Folder;
std::string DbPath;
constexpr int EventCount = 400;

TRows SqliteRows(const std::string& Sql) {
    sqlite3* Db = nullptr;
    sqlite3_open(DbPath.c_str(), &Db);
    sqlite3_stmt* S = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &S, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << Sql << ": " << sqlite3_errmsg(Db);
    }
    TRows Rows;
    while (S && sqlite3_step(S) == SQLITE_ROW) {
        Rows.emplace_back();
        for (int C = 0; C < sqlite3_column_count(S); ++C) {
            const unsigned char* T = sqlite3_column_text(S, C);
            Rows.back().push_back(T ? reinterpret_cast<const char*>(T) : "");
        }
    }
    sqlite3_finalize(S);
    sqlite3_close(Db);
    return Rows;
}

std::vector<std::string> FirstColumn(const std::string& Sql) {
    std::vector<std::string> Values;
    for (const auto& Row : SqliteRows(Sql)) {
        Values.push_back(Row.at(0));
    }
    return Values;
}

// The moment SQLite reads in the column (a number as a Julian day), in the browser's form:
// "yyyy-mm-dd hh:nn:ss", the time left out at midnight; blank for none.
const char* const Shown = "CASE WHEN happened IS NULL THEN '' WHEN time(happened) = '00:00:00' "
                          "THEN date(happened) ELSE datetime(happened) END";

class BrowserJulianDates : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Folder = TestFolder("julian");
        DbPath = Folder + "/diary.sqlite";
        // Every other row a Julian-day REAL with a time of day (some whole seconds, most not),
        // the others the same kind of moment as ISO text; a few hand-picked ones besides.
        SqliteExec(DbPath,
                   "BEGIN; CREATE TABLE events (id INTEGER PRIMARY KEY, title TEXT, "
                   "happened DATETIME);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(EventCount) +
                       ") INSERT INTO events SELECT i, 'event ' || i, CASE i % 2 WHEN 0 THEN "
                       "julianday('2023-11-01') + i * 0.37 ELSE datetime(julianday('2023-11-01') "
                       "+ i * 0.41) END FROM n;"
                       "INSERT INTO events VALUES (1001, 'new year', 2460310.5), "
                       "(1002, 'evening', 2460311.25), (1003, 'noon, as an integer', 2460400), "
                       "(1004, 'a date alone', '2024-02-01'), (1005, 'none', NULL), "
                       "(1006, 'last second of 2023', '2023-12-31 23:59:59'); COMMIT;");
    }
    static void TearDownTestSuite() {
        std::error_code Ec;
        std::filesystem::remove_all(Folder, Ec);
    }
    void SetUp() override {
        std::filesystem::remove_all(Folder + "/config");
        DefineBrowseAlias("DIARY", DbPath);
        ShowBrowser("DIARY", "events");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("DIARY");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    // A column of the grid, as it shows each record.
    std::vector<std::string> GridColumn(int Col) const {
        std::vector<std::string> Values;
        const int Records = Form->Current().Table->RecordCount();
        for (int R = 0; R < Records; ++R) {
            Values.push_back(Form->Grid()->CellText(R, Col));
        }
        return Values;
    }
    void Search(const std::string& Typed) {
        Press(Qt::Key_F7);
        TypeInto("happened", Typed);
        Press(Qt::Key_F8);
    }
    void ClickTitle(int Col) {
        QHeaderView* H = View()->horizontalHeader();
        QTest::mouseClick(H->viewport(), Qt::LeftButton, {},
                          QPoint(H->sectionViewportPosition(Col) + 10, H->height() / 2));
    }
};

// Typed ranges and what SQL with julianday() finds for them (whole days: a date alone is
// the whole day).
struct TRangeCase {
    const char* Typed;
    const char* Where;
};
const TRangeCase RangeCases[] = {
    {"2024-01-01..2024-01-31",
     "julianday(happened) >= julianday('2024-01-01') AND julianday(happened) < "
     "julianday('2024-02-01')"},
    {">=2024-02-01", "julianday(happened) >= julianday('2024-02-01')"},
    {"<2023-12-01", "julianday(happened) < julianday('2023-12-01')"},
    {"2024-01-02", "julianday(happened) >= julianday('2024-01-02') AND julianday(happened) < "
                   "julianday('2024-01-03')"},
};

TEST_F(BrowserJulianDates, NumbersAndTextsAreShownAsTheDatesTheyAre) {
    // DATETIME's numeric affinity keeps a whole Julian day as an integer: both kinds are there.
    ASSERT_EQ(FirstColumn("SELECT count(*) FROM events WHERE typeof(happened) IN ('real', "
                          "'integer')")
                  .at(0),
              "203");
    ASSERT_NE(FirstColumn("SELECT count(*) FROM events WHERE typeof(happened) = 'integer'").at(0),
              "1");
    EXPECT_EQ(Form->Current().Table->FieldByName("happened")->DataType(), ftDateTime);
    EXPECT_EQ(GridColumn(2),
              FirstColumn(std::string("SELECT ") + Shown + " FROM events ORDER BY id"));
    Form->Current().Table->SetRecNo(EventCount + 2);
    EXPECT_EQ(Form->Current().Table->FieldByName("happened")->AsString(), "2024-01-01 18:00:00");
}

TEST_F(BrowserJulianDates, DateRangesFindWhatJuliandayFindsReadWholeAndPaged) {
    for (const bool Paged : {false, true}) {
        SCOPED_TRACE(Paged ? "paged" : "read whole");
        if (Paged) {
            ReadPaged(50);
        }
        for (const TRangeCase& C : RangeCases) {
            SCOPED_TRACE(C.Typed);
            const std::string Where = C.Where;
            const std::vector<std::string> Ids =
                FirstColumn("SELECT id FROM events WHERE " + Where + " ORDER BY id");
            ASSERT_FALSE(Ids.empty());
            Search(C.Typed);
            EXPECT_EQ(Status(), StatusText(qsFiltered, int64_t(Ids.size()), EventCount + 6));
            EXPECT_EQ(GridColumn(0), Ids);
            Press(Qt::Key_F9);
        }
    }
}

TEST_F(BrowserJulianDates, SortingByTheColumnOrdersByTheMoment) {
    ClickTitle(2);
    // Blanks first, then by the moment whatever its form, ties in the table's order.
    EXPECT_EQ(GridColumn(0), FirstColumn("SELECT id FROM events ORDER BY happened IS NOT NULL, "
                                         "strftime('%s', happened), id"));
}

TEST_F(BrowserJulianDates, ExportWritesDates) {
    Search("2024-01-01..2024-01-31");
    const std::string Path = Folder + "/january.csv";
    Dialogs.QueueInputOk(Path);
    Press(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    bool AllCrLf = false;
    TRows Read = ReadCsvFile(Path, AllCrLf);
    EXPECT_TRUE(AllCrLf);
    TRows Expected{{"id", "title", "happened"}};
    for (const auto& Row :
         SqliteRows(std::string("SELECT id, title, ") + Shown + " FROM events WHERE " +
                    RangeCases[0].Where + " ORDER BY id")) {
        Expected.push_back(Row);
    }
    ASSERT_GT(Expected.size(), 10u);
    EXPECT_EQ(Read, Expected);
}

} // namespace
