// The browser's start-up in a real window over a file the test writes: the first rows are
// painted while the table is still being read whole behind them (the read held back by another
// user's lock on the file), an edit typed meanwhile and posted after the read is kept, and the
// record line says "about N" or "N+" while the count is not known.
#include "browser_window.h"
#include "sqlite_file.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "field.h"
#include "long_operation.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

std::string Folder;
std::string DbPath;
constexpr int CustomerCount = 3000;

std::string FileText(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::stringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Counts the paints of a widget that happen while its table view's model holds rows.
class TPaintsWithRows : public QObject {
  public:
    explicit TPaintsWithRows(QTableView* View) : FView(View) {
        View->viewport()->installEventFilter(this);
    }
    ~TPaintsWithRows() override { FView->viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint && FView->model()->rowCount() > 0) {
            ++Count;
        }
        return false;
    }
    int Count = 0;

  private:
    QTableView* FView;
};

// Another program's write lock on the file: no reader gets in while it is held.
class TFileLocked {
  public:
    TFileLocked() {
        sqlite3_open(DbPath.c_str(), &FDb);
        Held = sqlite3_exec(FDb, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~TFileLocked() { Release(); }
    void Release() {
        if (FDb) {
            sqlite3_exec(FDb, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(FDb);
            FDb = nullptr;
        }
    }
    bool Held = false;

  private:
    sqlite3* FDb = nullptr;
};

class BrowserStart : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Folder = TestFolder("start");
        DbPath = Folder + "/shop.sqlite";
        std::string Columns, Values;
        for (int C = 1; C <= 14; ++C) {
            Columns += ", c" + std::to_string(C) + " TEXT";
            Values += ", 'value " + std::to_string(C) + " of ' || i";
        }
        SqliteExec(DbPath,
                   "BEGIN; CREATE TABLE customers (id INTEGER PRIMARY KEY" + Columns +
                       ");"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                       std::to_string(CustomerCount) + ") INSERT INTO customers SELECT i" + Values +
                       " FROM n;"
                       "CREATE TABLE codes (code TEXT PRIMARY KEY, label TEXT) WITHOUT ROWID;"
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                       "900) INSERT INTO codes SELECT printf('K%04d', i), 'code ' || i FROM n;"
                       "COMMIT;");
    }
    static void TearDownTestSuite() {
        std::error_code Ec;
        std::filesystem::remove_all(Folder, Ec);
    }
    void SetUp() override { DefineBrowseAlias("SHOP", DbPath); }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("SHOP");
    }
    // The window made and the table opened, not shown yet.
    TTable* Open(const std::string& Table) {
        Form = new TBrowserForm(nullptr, "SHOP");
        EXPECT_TRUE(Form->OpenTable(Table));
        return Form->Current().Table;
    }
    void ShowActive() {
        Form->Show();
        Form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
};

TEST_F(BrowserStart, TheFirstRowsArePaintedBeforeTheWholeReadAndAnEditTypedMeanwhileIsKept) {
    TTable* Table = Open("customers");
    ASSERT_TRUE(Table->Paging());
    // The count on its way since the open is let in first, as it is at once without a lock.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Table->RecordCountEstimate().Kind == TCountEstimate::ceExact; }));
    TPaintsWithRows Paints(View());
    TFileLocked Lock;
    ASSERT_TRUE(Lock.Held);
    ShowActive();
    // Painted with rows, while the read whole (started by that paint) waits for the lock.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Paints.Count > 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Table->BackgroundReadOutcome() == boReading; }));
    EXPECT_TRUE(Table->Paging());
    EXPECT_EQ(Form->Grid()->CellText(0, 1), "value 1 of 1");
    EXPECT_EQ(Form->Grid()->CellText(5, 14), "value 14 of 6");
    EXPECT_EQ(Form->PositionText(), "Record 1 of 3,000");
    // Cells selected and a record chosen with the mouse, a value typed while the read goes
    // on; the read ends before the edit is posted.
    const auto Centre = [this](int Row, int Col) {
        return View()->visualRect(View()->model()->index(Row, Col)).center();
    };
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, {}, Centre(2, 1));
    QTest::mouseClick(View()->viewport(), Qt::LeftButton, Qt::ShiftModifier, Centre(4, 2));
    const QModelIndexList Selected = View()->selectionModel()->selectedIndexes();
    ASSERT_EQ(Selected.size(), 6);
    ASSERT_EQ(Table->RecNo(), 5);
    TypeInto("c3", "typed meanwhile");
    EXPECT_EQ(Table->State(), dsEdit);
    Lock.Release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Table->BackgroundReadOutcome() == boRead; }, 30000));
    // The end is told through the event loop, and the window reacts from a timer of no delay:
    // a few passes of the loop give it every chance to take the rows.
    for (int Pass = 0; Pass < 4; ++Pass) {
        QApplication::processEvents();
    }
    EXPECT_TRUE(Table->Paging()) << "taken while the record was being edited";
    EXPECT_EQ(EditText("c3"), "typed meanwhile");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier); // Save
    EXPECT_EQ(Table->State(), dsBrowse);
    // Read again (the first read was of the table before the post), then taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Table->Paging(); }, 30000));
    EXPECT_EQ(Table->RecNo(), 5);
    EXPECT_EQ(Table->RecordCount(), CustomerCount);
    EXPECT_EQ(Table->FieldByName("c3")->AsString(), "typed meanwhile");
    EXPECT_EQ(EditText("c3"), "typed meanwhile");
    EXPECT_EQ(Form->Grid()->CellText(4, 3), "typed meanwhile");
    EXPECT_EQ(Form->Grid()->CellText(3, 3), "value 3 of 4");
    EXPECT_EQ(View()->selectionModel()->selectedIndexes().size(), Selected.size());
    EXPECT_EQ(SqliteNumber(DbPath, "SELECT count(*) FROM customers WHERE c3 = 'typed meanwhile' "
                                   "AND id = 5"),
              1);
    EXPECT_EQ(Form->PositionText(), "Record 5 of 3,000");
    EXPECT_EQ(Status(), "All 3,000 records");
}

TEST_F(BrowserStart, ASearchGoToAndExportBeforeTheWholeReadAreTheSameAfterIt) {
    TTable* Table = Open("customers");
    // The read starts once the grid has painted: with the grid hidden it waits, and the search
    // is typed, counted and executed on the table read a page at a time.
    View()->hide();
    ShowActive();
    const auto Key = [](int K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(K), Mods);
        QApplication::processEvents();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "All 3,000 records"; }));
    Key(Qt::Key_F7);
    TypeInto("c1", "value 1 of 12*");
    // 12, 120-129, 1200-1299: counted by the database as typed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Status() == "Criteria: 111 of 3,000 records match"; }));
    Key(Qt::Key_F8);
    EXPECT_EQ(Status(), "Filtered: 111 of 3,000 records");
    Dialogs.QueueInputOk("17");
    Key(Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(Form->PositionText(), "Record 17 of 111");
    const std::string Id = Table->FieldByName("id")->AsString();
    const std::string Before = Folder + "/before.csv", After = Folder + "/after.csv";
    Dialogs.QueueInputOk(Before);
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    const std::vector<std::string> Search = Form->CriteriaBox()->Items();
    ASSERT_TRUE(Table->Paging());
    EXPECT_EQ(Table->FilterPlacement(), fpDatabase);
    EXPECT_EQ(Table->BackgroundReadOutcome(), boStopped) << "not started before the grid paints";
    // The grid shown: painted, read whole behind it, taken.
    View()->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Table->Paging(); }, 30000));
    EXPECT_EQ(Table->FilterPlacement(), fpInMemory);
    EXPECT_EQ(Status(), "Filtered: 111 of 3,000 records");
    EXPECT_EQ(Form->PositionText(), "Record 17 of 111");
    EXPECT_EQ(Table->FieldByName("id")->AsString(), Id);
    EXPECT_EQ(Form->Grid()->Row(), 16);
    EXPECT_EQ(Form->CriteriaBox()->Items(), Search);
    Dialogs.QueueInputOk(After);
    Key(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    const std::string Exported = FileText(Before);
    EXPECT_EQ(std::count(Exported.begin(), Exported.end(), '\n'), 112) << "a title and 111 records";
    EXPECT_TRUE(FileText(After) == Exported) << "the export after the read differs";
    // Counted in memory now, the same search gives the same count.
    Key(Qt::Key_F7);
    TypeInto("c1", "value 1 of 12*");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return Status() == "Criteria: 111 of 3,000 records match"; }));
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

TEST_F(BrowserStart, RowsReadWholeWhileTheDataLayerWaitsAreTakenAfterTheWait) {
    // A count, a far jump or a read of the data layer waits with the window's events running
    // (so that it repaints and Cancel is heard); rows read whole that arrive then must wait
    // until that operation is over: taking them would change the table's reading under it.
    TTable* Table = Open("customers");
    View()->hide();
    ShowActive();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == "All 3,000 records"; }));
    bool TakenDuringWait = false;
    int WaitsAfterRead = 0;
    {
        const TLongOperation Waiting("Counting the records", 0);
        View()->show(); // painted during the wait: the read starts and ends meanwhile
        QElapsedTimer Clock;
        Clock.start();
        WaitInLongOperation([&](int Ms) {
            QThread::msleep(unsigned(std::min(Ms, 5)));
            TakenDuringWait = TakenDuringWait || !Table->Paging();
            if (Table->BackgroundReadOutcome() == boRead) {
                ++WaitsAfterRead;
            }
            return WaitsAfterRead >= 20 || TakenDuringWait || Clock.elapsed() > 20000;
        });
    }
    EXPECT_FALSE(TakenDuringWait) << "the table changed its reading inside an operation";
    EXPECT_GE(WaitsAfterRead, 20) << "the rows did not arrive during the wait";
    // Taken once the operation is over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Table->Paging(); }, 30000));
    EXPECT_EQ(Status(), "All 3,000 records");
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

TEST_F(BrowserStart, TheRecordLineSaysAboutOrAtLeastWhileTheCountIsNotKnown) {
    struct TCase {
        const char* Table;
        const char* Position; // as the table opens paged, nothing counted yet
        const char* Status;
        const char* AfterGoTo; // Go to record 17 counts it
    };
    const TCase Cases[] = {
        // Row ids tell about how many records there are.
        {"customers", "Record 1 of about 3,000", "All about 3,000 records", "Record 17 of 3,000"},
        // No row ids: the records read so far, the first page.
        {"codes", "Record 1 of 200+", "All 200+ records", "Record 17 of 900"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Table);
        // Shown on another table, then this one chosen: the window paints it before the
        // count, which comes through the event loop, is known.
        Open(C.Table == std::string("codes") ? "customers" : "codes");
        ShowActive();
        SettleReading();
        ASSERT_TRUE(Form->OpenTable(C.Table));
        ASSERT_TRUE(Form->Current().Table->Paging());
        EXPECT_EQ(Form->PositionText(), C.Position);
        EXPECT_EQ(Status(), C.Status);
        const QImage Shot = Form->Widget()->grab().toImage();
        EXPECT_FALSE(Shot.isNull());
        Dialogs.QueueInputOk("17");
        QTest::keyClick(Form->Widget(), Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(Form->PositionText(), C.AfterGoTo);
        EXPECT_EQ(Form->Grid()->Row(), 16);
        SettleReading();
        EXPECT_EQ(Form->PositionText(), C.AfterGoTo);
        delete Form;
        Form = nullptr;
    }
}

} // namespace
