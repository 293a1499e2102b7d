// The count shown while criteria are typed follows every kind of control that carries one
// (edit, memo, lookup combo box, check box, grid cell) and equals what Execute then finds, on a
// database the test writes on the engine under test (an SQLite file, or the throwaway server);
// the engine itself gives the expected counts.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_memo.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Enters the same kind of search through five controls in turn and compares the status line with a
// text built from the database's own count, once while the criteria are typed and once after they
// are executed. The suite writes its two tables once and the test only reads them, so the total
// stays StaffCount. The cases share one window, and each has to leave it ready for the next.
std::unique_ptr<TBrowseEngineDb> Db;
constexpr int StaffCount = 3000;

// Where goes into the statement as it stands, so it must be a whole SQL condition; "1 = 1" counts
// every row.
long long Count(const std::string& Where) {
    return Db->Number("SELECT count(*) FROM staff WHERE " + Where);
}

class LiveCount : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("live");
        // Values by a fixed rule of the row number, blanks among them.
        const std::string Chr = PerEngine("char", "chr");
        // Row 5 is Rome, team C, active, with a note in two lines; row 7 is Lima, team B, active,
        // without a note. Teams are inserted first because staff refers to their codes. That
        // reference gives team its lookup combo box, and the notes in two lines give notes its
        // memo.
        Db->Exec("BEGIN; CREATE TABLE teams (code TEXT PRIMARY KEY, short TEXT, team_name TEXT);"
                 "INSERT INTO teams VALUES ('A', 'a', 'Accounts'), ('B', 'b', 'Build'), "
                 "('C', 'c', 'Care');"
                 "CREATE TABLE staff (id INTEGER PRIMARY KEY, name TEXT, city TEXT, "
                 "team TEXT REFERENCES teams(code), active BOOLEAN, notes TEXT);"
                 "INSERT INTO staff SELECT i, 'Person ' || i, "
                 "CASE i % 4 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Rome' WHEN 2 THEN NULL "
                 "ELSE 'Lima' END, " +
                 Chr + "(65 + i % 3), i % 2 = 1, CASE WHEN i % 5 = 0 THEN 'line one' || " + Chr +
                 "(10) || 'line ' || i WHEN i % 5 = 1 THEN 'short' END FROM " +
                 NumbersUpTo(StaffCount) + "; COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        DefineBrowseAlias("BROWSE", Db->Location());
        ShowBrowser("BROWSE", "staff");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("BROWSE");
    }
    // Builds the whole status text with the function the other browser tests use, so wording is
    // compared along with the numbers.
    std::string Expected(TQTState State, const std::string& Where) const {
        return StatusText(State, Count(Where), StaffCount);
    }
    QTableView* GridView() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    // The grid's column headed Title.
    int GridColumn(const std::string& Title) const {
        // Gives -1 when no heading matches; the caller checks for it before using the column.
        QAbstractItemModel* M = GridView()->model();
        for (int C = 0; C < M->columnCount(); ++C) {
            if (M->headerData(C, Qt::Horizontal).toString().toStdString() == Title) {
                return C;
            }
        }
        return -1;
    }
};

TEST_F(LiveCount, EveryControlKindIsCountedAsItChangesAndExecuteAgrees) {
    // Enter works the control and Where says in SQL what the entry should mean; Kind only names
    // the case in a failure.
    struct TCase {
        const char* Kind;
        std::function<void()> Enter;
        const char* Where;
    };
    // A semicolon between values means either one: Oslo;Lima must match the IN list, 750 rows each
    // and 1500 of the 3000.
    const TCase Cases[] = {
        {"edit", [this] { TypeInto("city", "Oslo;Lima"); }, "city IN ('Oslo', 'Lima')"},
        {"memo",
         [this] {
             QWidget* Memo = Form->Record().ControlOf("notes")->Widget();
             // A failed ASSERT leaves only this function, not the test; the loop then goes on to
             // its count checks.
             ASSERT_NE(dynamic_cast<TDBMemo*>(Form->Record().ControlOf("notes")), nullptr);
             QTest::mouseClick(Memo, Qt::LeftButton);
             // Sent to whatever widget took the focus from the click, which need not be the memo's
             // outer widget.
             QTest::keyClicks(QApplication::focusWidget(), "short");
             // Runs the event loop briefly, so that work queued by the typing is done before the
             // status is read.
             QTest::qWait(5);
         },
         "notes = 'short'"},
        {"lookup combo box",
         [this] {
             // Tab from the field before it, then a key choosing the second entry.
             QWidget* Combo = Form->Record().ControlOf("team")->Widget();
             QTest::mouseClick(Form->Record().ControlOf("city")->Widget(), Qt::LeftButton);
             Press(Qt::Key_Tab);
             // The Down keys go to the focused widget, so the focus must have landed on the combo
             // box.
             ASSERT_EQ(QApplication::focusWidget(), Combo);
             // From a blank choice the first Down takes team A and the second takes B, which is
             // 1000 rows.
             Press(Qt::Key_Down);
             Press(Qt::Key_Down);
             QTest::qWait(5);
         },
         "team = 'B'"},
        {"check box",
         [this] {
             QWidget* Box = Form->Record().ControlOf("active")->Widget();
             // Aimed near the left edge at half height; without a point the click would go to the
             // widget's centre.
             QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2));
             QTest::qWait(5);
         },
         "active"},
        {"grid cell",
         [this] {
             const int Col = GridColumn("city");
             ASSERT_GE(Col, 0);
             QTableView* View = GridView();
             // visualRect() is in viewport coordinates, which is why the click goes to the
             // viewport and not to the view.
             const QRect Cell = View->visualRect(View->model()->index(0, Col));
             QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, Cell.center());
             // The first key opens the cell's editor; the others go to it.
             for (const char* Key : {"R", "o", "m", "e"}) {
                 // The focus is asked for at each key, because it moves to the editor after the
                 // first.
                 QTest::keyClicks(QApplication::focusWidget(), Key);
             }
             QTest::qWait(5);
             // The editor must still be open: the count has to follow text not yet taken into the
             // cell.
             ASSERT_NE(Form->Grid()->InplaceEditor(), nullptr);
             // Checked halfway, with 750 rows for Rome; adding ;Oslo then raises it to 1500.
             EXPECT_EQ(Status(), Expected(qsCriteria, "city = 'Rome'")) << "counted as typed";
             QTest::keyClicks(QApplication::focusWidget(), ";Oslo");
             QTest::qWait(5);
         },
         "city IN ('Rome', 'Oslo')"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Kind);
        Press(Qt::Key_F7);
        ASSERT_EQ(Form->Criteria()->State(), qsCriteria);
        // All rows counted means that no criterion of the case before is left over.
        EXPECT_EQ(Status(), Expected(qsCriteria, "1 = 1"));
        C.Enter();
        EXPECT_EQ(Status(), Expected(qsCriteria, C.Where));
        Press(Qt::Key_F8);
        EXPECT_EQ(Status(), Expected(qsFiltered, C.Where));
        // Checks the rows the grid really has, apart from the number in the status text.
        EXPECT_EQ(Form->Grid()->RowCount(), Count(C.Where));
        // Drops the search, so the next case starts from the whole table.
        Press(Qt::Key_F9);
    }
}

} // namespace
