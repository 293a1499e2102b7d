// A grid over more records than its view keeps rows for, with the current record or an open
// cell editor far from the rows shown: each user action (the scroll bar, keys, typing, a click)
// leaves the grid, its cell editor and the data as the same actions leave a grid over a table
// small enough for the view to keep a row for every record.
#include "count_gate.h"
#include "data_source.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "forms.h"
#include "test_database.h"
#include "ui_test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int BigRecords = 300000;   // more than the view's window of rows
constexpr int SmallRecords = 190000; // fewer: one row for each record

// One grid over one table, shown in a form of its own.
class TShownGrid {
  public:
    // A paged table's count is waited for unless WaitForCount is false.
    TShownGrid(const std::string& TableName, TRowReading Reading, bool WaitForCount = true) {
        Form = new TForm(nullptr);
        Form->SetBounds(40, 40, 420, 340);
        Table = new TTable(Form);
        Table->SetDatabaseName("GRIDCURRENT");
        Table->SetTableName(TableName);
        Table->SetRowReading(Reading);
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 400, 300);
        Grid->SetDataSource(Source);
        Table->Open();
        if (Table->ReadsInPages() && WaitForCount) {
            Table->RecordCount(); // the rows follow the count now, not at a moment of its own
            QCoreApplication::processEvents();
        }
        Form->Show();
        View = qobject_cast<QTableView*>(Grid->Widget());
        Ok = View && QTest::qWaitForWindowExposed(Form->Widget());
        Form->Widget()->activateWindow();
        Ok = Ok && QTest::qWaitForWindowActive(Form->Widget());
        Grid->SetFocus();
    }
    ~TShownGrid() { delete Form; }
    TShownGrid(const TShownGrid&) = delete;
    TShownGrid& operator=(const TShownGrid&) = delete;

    QScrollBar* Bar() const { return View->verticalScrollBar(); }
    // The record of a model row, read from the Id it shows (ids are 1, 2, 3...).
    int RecordAt(int ViewRow) const {
        return ViewRow < 0 ? -1 : View->model()->index(ViewRow, 0).data().toInt() - 1;
    }
    QLineEdit* Editor() const {
        return Grid->InplaceEditor() ? qobject_cast<QLineEdit*>(Grid->InplaceEditor()->Widget())
                                     : nullptr;
    }
    // What a user sees and what the data holds, in one line: the current cell only while it
    // is in sight (Qt keeps none while the window of rows does not hold its record).
    std::string Seen() const {
        const QModelIndex Current = View->currentIndex();
        const bool InSight =
            Current.isValid() && View->viewport()->rect().intersects(View->visualRect(Current));
        std::string S =
            "current " + std::to_string(Grid->Row()) + ", top " +
            std::to_string(RecordAt(View->rowAt(0))) + ", column " +
            std::to_string(Grid->SelectedIndex()) + ", current cell " +
            (InSight
                 ? std::to_string(RecordAt(Current.row())) + ":" + std::to_string(Current.column())
                 : std::string("out of sight")) +
            ", indicator '" +
            (InSight
                 ? View->model()->headerData(Current.row(), Qt::Vertical).toString().toStdString()
                 : std::string()) +
            "', state " + std::to_string(int(Table->State())) + ", Name '" +
            Table->FieldByName("Name")->AsString() + "'";
        if (QLineEdit* E = Editor()) {
            S += ", editor '" + E->text().toStdString() + "'";
            S += E->hasFocus() ? " focused" : " unfocused";
            S += E->isVisible() && View->viewport()->rect().intersects(E->geometry()) ? " shown"
                                                                                      : " hidden";
            if (InSight) {
                S += E->geometry().center() == View->visualRect(Current).center()
                         ? " over the current cell"
                         : " elsewhere";
            }
        }
        return S;
    }

    // The user's actions.
    void ScrollTo(int Top) {
        Bar()->triggerAction(QAbstractSlider::SliderNoAction);
        Bar()->setSliderPosition(Top);
        Bar()->triggerAction(QAbstractSlider::SliderMove);
        QCoreApplication::processEvents();
    }
    void Key(Qt::Key K, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
        QTest::keyClick(Form->Widget()->focusWidget(), K, Mods);
        QCoreApplication::processEvents();
    }
    void Type(const std::string& Text) {
        for (char C : Text) {
            QTest::keyClick(Form->Widget()->focusWidget(), C);
        }
        QCoreApplication::processEvents();
    }
    // A click on the shown row Below the top one, in the Name column.
    void ClickShownRow(int Below) {
        const QRect R = View->visualRect(View->model()->index(View->rowAt(0) + Below, 1));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, R.center());
        QCoreApplication::processEvents();
    }
    // The Name of a record as the database holds it.
    std::string StoredName(int Record) const {
        const auto Rows =
            SqlRowsAt(Location, "SELECT \"Name\" FROM \"" + Table->TableName() +
                                    "\" WHERE \"Id\" = " + std::to_string(Record + 1));
        return Rows.empty() ? "(none)" : Rows[0][0];
    }

    std::string Location;
    TForm* Form = nullptr;
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
    QTableView* View = nullptr;
    bool Ok = false;
};

struct TScenario {
    const char* Title;
    std::function<void(TShownGrid&, std::vector<std::string>&)> Run; // notes what is seen
};

class GridWindowCurrent : public ::testing::TestWithParam<TRowReading> {
  protected:
    TTestApplication App;
    TTestDatabase Db{"GRIDCURRENT", TTestDatabase::tcEmpty};

    void SetUp() override {
        for (const auto& [Name, Rows] : {std::pair{"big", BigRecords}, {"small", SmallRecords}}) {
            SqlExecAt(Db.Location(), std::string("CREATE TABLE \"") + Name +
                                         "\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
            SqlExecAt(Db.Location(),
                      std::string("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM "
                                  "n WHERE i < ") +
                          std::to_string(Rows) + ") INSERT INTO \"" + Name +
                          "\" SELECT i, 'name ' || i FROM n");
            if (TestsOnServer()) {
                SqlExecAt(Db.Location(), std::string("ANALYZE \"") + Name + "\"");
            }
        }
    }

    // What the scenario shows over a table of Records records.
    std::vector<std::string> SeenOver(const char* TableName, const TScenario& S) {
        TShownGrid G(TableName, GetParam());
        G.Location = Db.Location();
        std::vector<std::string> Seen;
        if (!G.Ok) {
            Seen.push_back("the form was not shown");
            return Seen;
        }
        S.Run(G, Seen);
        return Seen;
    }

    // The scenarios of a test run one after another on the same two tables, so what one posts
    // is there for the next, alike in both.
    void ExpectSameAsSmall(const TScenario& S) {
        SCOPED_TRACE(S.Title);
        const std::vector<std::string> Small = SeenOver("small", S);
        const std::vector<std::string> Big = SeenOver("big", S);
        ASSERT_EQ(Big.size(), Small.size());
        for (size_t I = 0; I < Small.size(); ++I) {
            EXPECT_EQ(Big[I], Small[I]) << "step " << I;
        }
    }
};

// The cell of a record's Name, focused, before the scenario's own steps.
void StartAtRecord(TShownGrid& G, int Record) {
    G.Table->SetRecNo(Record + 1);
    const int Row = G.View->currentIndex().row(); // the record's row in the view's window
    G.View->setCurrentIndex(G.View->model()->index(Row, 1));
}

void StartAtRecordTen(TShownGrid& G) {
    StartAtRecord(G, 10);
}

const int Far = 170000; // past the window's margin from the first records, within the small table

TEST_P(GridWindowCurrent, AnOpenCellEditorKeepsItsRecordAndTextWhenTheViewScrollsFarAway) {
    const TScenario Scenarios[] = {
        {"scrolled away and back, then Return and Down",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             Seen.push_back(G.Seen());
             G.ScrollTo(Far);
             Seen.push_back(G.Seen());
             G.ScrollTo(3);
             Seen.push_back(G.Seen());
             G.Type("Q");
             G.Key(Qt::Key_Return);
             Seen.push_back(G.Seen());
             G.Key(Qt::Key_Down);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(10) + "'");
         }},
        {"typing goes on while the view is far away",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             G.ScrollTo(Far);
             G.Type("Q");
             Seen.push_back(G.Seen());
             G.ScrollTo(5);
             Seen.push_back(G.Seen());
         }},
        {"a click far away posts the text and moves there",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             G.ScrollTo(Far);
             G.ClickShownRow(2);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(10) + "'");
         }},
        {"Escape far away drops the text",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Esc"); // (the record holds what an earlier scenario posted)
             G.ScrollTo(Far);
             G.Key(Qt::Key_Escape);
             Seen.push_back(G.Seen());
             G.ScrollTo(0);
             Seen.push_back(G.Seen());
         }},
        {"a window move that still holds the record keeps the editor over it",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecord(G, 100000);
             G.Type("Zed");
             G.ScrollTo(160000);
             Seen.push_back(G.Seen());
             G.ScrollTo(99995);
             Seen.push_back(G.Seen());
             G.Type("Q");
             G.Key(Qt::Key_Up);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(100000) + "'");
         }},
        {"Tab far away writes the text and goes on to the next cell",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             G.ScrollTo(Far);
             G.Key(Qt::Key_Tab);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(10) + "'");
         }},
        {"Page Down far away posts and moves a page on",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             G.ScrollTo(Far);
             G.Key(Qt::Key_PageDown);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(10) + "'");
         }},
        {"Down far away posts and moves to the next record",
         [](TShownGrid& G, std::vector<std::string>& Seen) {
             StartAtRecordTen(G);
             G.Type("Zed");
             G.ScrollTo(Far);
             G.Key(Qt::Key_Down);
             Seen.push_back(G.Seen() + ", stored '" + G.StoredName(10) + "'");
         }},
    };
    for (const TScenario& S : Scenarios) {
        ExpectSameAsSmall(S);
    }
}

TEST_P(GridWindowCurrent, KeysAndClicksActOnTheCurrentRecordFarFromTheRowsShown) {
    struct TKeyCase {
        Qt::Key K;
        Qt::KeyboardModifiers Mods;
    };
    const TKeyCase Keys[] = {
        {Qt::Key_Down, Qt::NoModifier},     {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_PageDown, Qt::NoModifier}, {Qt::Key_PageUp, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},     {Qt::Key_Right, Qt::NoModifier},
        {Qt::Key_F2, Qt::NoModifier},       {Qt::Key_Insert, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier},   {Qt::Key_Home, Qt::ControlModifier}};
    for (const TKeyCase& K : Keys) {
        for (const int Start : {10, Far + 2000}) {
            const int Top = Start < Far ? Far : 10;
            ExpectSameAsSmall({"a key", [&](TShownGrid& G, std::vector<std::string>& Seen) {
                                   G.Table->SetRecNo(Start + 1);
                                   G.ScrollTo(Top);
                                   Seen.push_back(G.Seen());
                                   G.Key(K.K, K.Mods);
                                   Seen.push_back("key " + std::to_string(K.K) + ": " + G.Seen());
                                   G.ScrollTo(Start - 3);
                                   Seen.push_back(G.Seen());
                               }});
        }
    }
    ExpectSameAsSmall({"a click", [](TShownGrid& G, std::vector<std::string>& Seen) {
                           G.Table->SetRecNo(11);
                           G.ScrollTo(Far);
                           G.ClickShownRow(3);
                           Seen.push_back(G.Seen());
                           G.ScrollTo(5);
                           Seen.push_back(G.Seen());
                       }});
}

// The count of a paged table arrives, lower than its estimate, while a cell far down is typed
// into: the window's first row moves to hold the real last records, and the editor stays over
// its own record's cell with its text.
TEST_P(GridWindowCurrent, TheCountArrivingMovesTheWindowAndTheEditorStaysOverItsRecord) {
    if (GetParam() != rrPaged) {
        GTEST_SKIP() << "a table read whole knows its count at once";
    }
    if (TestsOnServer()) {
        GTEST_SKIP() << "an estimate above the count is made here from SQLite's span of row ids";
    }
    // Ids 16 apart: the estimate on SQLite is the ids' span (about 4,800,000 records).
    SqlExecAt(Db.Location(),
              "CREATE TABLE \"sparse\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
    SqlExecAt(Db.Location(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                             "i < " +
                                 std::to_string(BigRecords) +
                                 ") INSERT INTO \"sparse\" SELECT i * 16, 'name ' || i FROM n");
    TCountGate Gate("\"sparse\"");
    {
        TShownGrid G("sparse", rrPaged, false);
        G.Location = Db.Location();
        ASSERT_TRUE(G.Ok);
        ASSERT_GT(G.Grid->RowCount(), BigRecords) << "the estimate is above the count";
        G.ScrollTo(250000);
        G.ClickShownRow(2);
        ASSERT_EQ(G.Grid->Row(), 250002);
        G.Type("Zed");
        Gate.Release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return G.Grid->RowCount() == BigRecords; }, 30000));
        QCoreApplication::processEvents();
        EXPECT_EQ(G.Grid->Row(), 250002);
        EXPECT_EQ(G.Table->FieldByName("Name")->AsString(), "name 250003");
        ASSERT_NE(G.Editor(), nullptr);
        EXPECT_EQ(G.Editor()->text().toStdString(), "Zed");
        const QModelIndex Current = G.View->currentIndex();
        ASSERT_TRUE(Current.isValid());
        EXPECT_EQ(G.Editor()->geometry().center(), G.View->visualRect(Current).center())
            << "the editor is over another record's cell";
        EXPECT_EQ(Current.sibling(Current.row(), 1).data().toString().toStdString(), "name 250003");
        G.Key(Qt::Key_Return);
        G.Key(Qt::Key_Down);
        EXPECT_EQ(SqlRowsAt(Db.Location(), "SELECT \"Name\" FROM \"sparse\" WHERE \"Id\" = " +
                                               std::to_string(250003 * 16)),
                  (std::vector<std::vector<std::string>>{{"Zed"}}));
        Gate.Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Reading, GridWindowCurrent, ::testing::Values(rrWhole, rrPaged),
                         [](const auto& Info) {
                             return std::string(Info.param == rrWhole ? "Whole" : "Paged");
                         });

} // namespace
