// A grid over a big table read a page at a time, driven with the mouse: a drag of the scroll
// bar to the middle is a far jump whose progress window's Cancel leaves the view, the cursor and
// the pages as they were (and no message); a drag let through shows the records of the table
// read whole; under an estimate above the real count no painted row is ever blank; a drag to
// the end before the count is known reads the last records from the end, not by an OFFSET walk,
// numbered from the estimated end until the count arrives.
#include "count_gate.h"
#include "data_source.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "forms.h"
#include "long_operation_feedback.h"
#include "table_lock.h"
#include "test_database.h"
#include "ui_test_support.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

// 150,000 rows made, two in three deleted: ids 3, 6, ..., 150000. SQLite estimates the rows by
// the row ids' span, the server by statistics taken before the delete: both about 150,000.
constexpr int Rows = 50000;

// Records every cell the view paints, with the text it painted.
class TPaintedCells : public QStyledItemDelegate {
  public:
    struct TCell {
        int Row, Column;
        QString Text;
    };
    void paint(QPainter* P, const QStyleOptionViewItem& O, const QModelIndex& I) const override {
        Cells.push_back({I.row(), I.column(), I.data().toString()});
        QStyledItemDelegate::paint(P, O, I);
    }
    mutable std::vector<TCell> Cells;
};

QStyleOptionSlider SliderOption(QScrollBar* Bar) {
    QStyleOptionSlider O;
    O.initFrom(Bar);
    O.subControls = QStyle::SC_None;
    O.activeSubControls = QStyle::SC_None;
    O.orientation = Bar->orientation();
    O.minimum = Bar->minimum();
    O.maximum = Bar->maximum();
    O.sliderPosition = Bar->sliderPosition();
    O.sliderValue = Bar->value();
    O.singleStep = Bar->singleStep();
    O.pageStep = Bar->pageStep();
    O.upsideDown = Bar->invertedAppearance();
    return O;
}

QRect Part(QScrollBar* Bar, QStyle::SubControl Which) {
    const QStyleOptionSlider O = SliderOption(Bar);
    return Bar->style()->subControlRect(QStyle::CC_ScrollBar, &O, Which, Bar);
}

// Drags the thumb of a vertical scroll bar with the mouse to where Value would put it.
void DragThumbTo(QScrollBar* Bar, int Value) {
    const QRect Thumb = Part(Bar, QStyle::SC_ScrollBarSlider);
    const QRect Groove = Part(Bar, QStyle::SC_ScrollBarGroove);
    const int Span = Groove.height() - Thumb.height();
    const QPoint From = Thumb.center();
    const QPoint To(
        From.x(), Groove.top() + Thumb.height() / 2 +
                      QStyle::sliderPositionFromValue(Bar->minimum(), Bar->maximum(), Value, Span));
    QTest::mousePress(Bar, Qt::LeftButton, Qt::NoModifier, From);
    for (int Step = 1; Step <= 4; ++Step) {
        QTest::mouseMove(Bar, From + (To - From) * Step / 4);
    }
    QTest::mouseRelease(Bar, Qt::LeftButton, Qt::NoModifier, To);
}

// One click in the trough below the thumb: a page further down.
void PageDown(QScrollBar* Bar) {
    const QRect Thumb = Part(Bar, QStyle::SC_ScrollBarSlider);
    const QRect Groove = Part(Bar, QStyle::SC_ScrollBarGroove);
    QTest::mouseClick(
        Bar, Qt::LeftButton, Qt::NoModifier,
        QPoint(Thumb.center().x(), std::max(Thumb.bottom() + 2, Groove.bottom() - 1)));
}

class PagedGridJump : public ::testing::Test {
  protected:
    TTestApplication App;
    TTestDatabase Db{"GRIDJUMP", TTestDatabase::tcEmpty};
    TForm* Form = nullptr;
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
    QTableView* View = nullptr;
    QScrollBar* Bar = nullptr;
    TLongOperationFeedback Feedback{200};
    TLongOperationObserver* FeedbackBefore = SetLongOperationObserver(&Feedback);

    void SetUp() override {
        SqlExecAt(Db.Location(),
                  "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
        SqlExecAt(Db.Location(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < 150000) INSERT INTO \"big\" SELECT i, 'name ' || i "
                                 "FROM n");
        if (TestsOnServer()) {
            SqlExecAt(Db.Location(), "ANALYZE \"big\"");
        }
        SqlExecAt(Db.Location(), "DELETE FROM \"big\" WHERE \"Id\" % 3 <> 0");
    }
    void TearDown() override {
        delete Form;
        SetLongOperationObserver(FeedbackBefore);
    }

    void Show() {
        Form = new TForm(nullptr);
        Form->SetBounds(40, 40, 420, 340);
        Table = new TTable(Form);
        Table->SetDatabaseName("GRIDJUMP");
        Table->SetTableName("big");
        Table->SetRowReading(rrPaged);
        Table->SetPageSize(100);
        Table->SetCachedPages(4);
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 400, 300);
        Grid->SetReadOnly(true);
        Grid->SetDataSource(Source);
        Table->Open();
        Form->Show();
        View = qobject_cast<QTableView*>(Grid->Widget());
        ASSERT_NE(View, nullptr);
        Bar = View->verticalScrollBar();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
        QApplication::processEvents();
    }

    std::unique_ptr<TTable> Whole() {
        auto T = std::make_unique<TTable>();
        T->SetDatabaseName("GRIDJUMP");
        T->SetTableName("big");
        T->Open();
        return T;
    }

    // The rows the view shows now (the top row's index, then the others).
    std::vector<int> ShownRows() const {
        std::vector<int> R;
        for (int Y = 1; Y < View->viewport()->height(); Y += View->rowHeight(0)) {
            const int Row = View->rowAt(Y);
            if (Row >= 0) {
                R.push_back(Row);
            }
        }
        return R;
    }

    // The count let go and the form closed (its count's thread ended) before Gate goes.
    void Closed(TCountGate& Gate) {
        Gate.Release();
        delete Form;
        Form = nullptr;
    }

    // Runs Then once the progress window shows.
    void WhenProgressShows(const std::function<void(QProgressDialog*)>& Then) {
        auto* Watch = new QTimer(View);
        QObject::connect(Watch, &QTimer::timeout, Watch, [this, Watch, Then] {
            if (QProgressDialog* W = Feedback.Window(); W && W->isVisible()) {
                Watch->stop();
                Watch->deleteLater();
                Then(W);
            }
        });
        Watch->start(10);
    }
};

TEST_F(PagedGridJump, ADragCancelledWithTheProgressWindowLeavesAllAsItWasAndOneLetThroughLands) {
    Show();
    // The count first: the lock below would hold it too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->model()->rowCount() == Rows; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar->maximum() < Rows; }, 30000)); // laid out
    const auto Reference = Whole();
    const TField* Name = Reference->FieldByName("Name");
    const int ValueWas = Bar->value();
    const int RecNoWas = Table->RecNo();
    const size_t PagesWere = Table->PagesHeld();
    const std::vector<int> ShownWere = ShownRows();
    const std::string TopWas = Grid->CellText(ShownWere.front(), 1);
    TScriptedDialogs Dialogs;
    {
        TTableLock Lock(Db.Location(), "\"big\"");
        QString Said;
        QString Title;
        bool Clicked = false;
        WhenProgressShows([&](QProgressDialog* W) {
            Said = W->labelText();
            Title = W->windowTitle();
            W->grab().save("paged_grid_jump_progress.png");
            QPushButton* Cancel = W->findChild<QPushButton*>();
            ASSERT_NE(Cancel, nullptr);
            QTest::mouseClick(Cancel, Qt::LeftButton);
            Clicked = true;
        });
        DragThumbTo(Bar, Rows / 2);
        EXPECT_TRUE(Clicked);
        EXPECT_TRUE(Said.startsWith("Moving to record ")) << Said.toStdString();
        EXPECT_EQ(Title.toStdString(), "Moving");
        QApplication::processEvents();
        EXPECT_EQ(Feedback.Window(), nullptr);
        EXPECT_EQ(Bar->value(), ValueWas);
        EXPECT_EQ(ShownRows(), ShownWere);
        EXPECT_EQ(Grid->CellText(ShownWere.front(), 1), TopWas);
        EXPECT_EQ(Table->RecNo(), RecNoWas);
        EXPECT_EQ(Table->PagesHeld(), PagesWere);
        EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
        if (TestsOnServer()) {
            // The cancel reached the server: the walk no longer waits there for the lock.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return ServerStatementsWaitingForLocks(Db.Location()) == 0; }, 20000));
        }
    }
    auto* Painted = new TPaintedCells;
    Painted->setParent(View);
    View->setItemDelegate(Painted);
    DragThumbTo(Bar, Rows / 2);
    QApplication::processEvents();
    const std::vector<int> Shown = ShownRows();
    ASSERT_FALSE(Shown.empty());
    EXPECT_NEAR(Shown.front(), Rows / 2, Rows / 20);
    EXPECT_EQ(Table->RecNo(), RecNoWas); // a drag scrolls, it does not move the cursor
    for (int Row : Shown) {
        EXPECT_EQ(Grid->CellText(Row, 1), Reference->TextAt(Row + 1, Name)) << "row " << Row;
    }
    ASSERT_FALSE(Painted->Cells.empty());
    for (const auto& Cell : Painted->Cells) {
        if (Cell.Column == 1) {
            ASSERT_EQ(Cell.Text.toStdString(), Reference->TextAt(Cell.Row + 1, Name))
                << "painted row " << Cell.Row;
        }
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
    View->window()->grab().save("paged_grid_jump_middle.png");
}

TEST_F(PagedGridJump, UnderAnEstimateAboveTheCountNoPaintedRowIsBlank) {
    TCountGate Gate; // the count never arrives: only the pages read tell where the end is
    Show();
    ASSERT_GT(View->model()->rowCount(), Rows + 1000) << "the estimate is not above the count";
    auto* Painted = new TPaintedCells;
    Painted->setParent(View);
    View->setItemDelegate(Painted);
    DragThumbTo(Bar, Rows - 1200);
    QApplication::processEvents();
    for (int Click = 0; Click < 400 && Bar->value() < Bar->maximum(); ++Click) {
        PageDown(Bar);
        QApplication::processEvents();
    }
    View->viewport()->grab(); // one more paint, where nothing moves
    // The end was learned from the short page read there, and the rows followed at once.
    EXPECT_EQ(View->model()->rowCount(), Rows);
    // The count was asked (on its own connection, which may take a while to open) and is held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gate.HeldCounts == 1; }, 30000));
    EXPECT_EQ(Bar->value(), Bar->maximum());
    const std::vector<int> Shown = ShownRows();
    ASSERT_FALSE(Shown.empty());
    EXPECT_EQ(Shown.back(), Rows - 1);
    EXPECT_EQ(Grid->CellText(Rows - 1, 1), "name 150000");
    size_t NameCells = 0;
    for (const auto& Cell : Painted->Cells) {
        ASSERT_LT(Cell.Row, Rows) << "a row past the last record was painted";
        if (Cell.Column == 1) {
            ++NameCells;
            ASSERT_FALSE(Cell.Text.isEmpty()) << "row " << Cell.Row << " was painted blank";
        }
    }
    EXPECT_GT(NameCells, size_t(2 * Shown.size()));
    EXPECT_EQ(Gate.LargestMainThreadOffset, 0) << "a far walk made the window wait";
    View->window()->grab().save("paged_grid_jump_end.png");
    Closed(Gate);
}

TEST_F(PagedGridJump, ADragToTheEstimatedEndReadsTheLastRecordsFromTheEndAndTheRowsFollowTheCount) {
    TCountGate Gate;
    Show();
    ASSERT_GT(View->model()->rowCount(), Rows + 1000) << "the estimate is not above the count";
    auto* Painted = new TPaintedCells;
    Painted->setParent(View);
    View->setItemDelegate(Painted);
    bool Waited = false;
    WhenProgressShows([&](QProgressDialog*) {
        Waited = true;
        Gate.Release();
    });
    DragThumbTo(Bar, Bar->maximum());
    QApplication::processEvents();
    // At once, the count still held back: the last records, numbered back from the estimated
    // end, at the grid's last rows.
    EXPECT_FALSE(Waited) << "the drag to the end waited for the count";
    EXPECT_TRUE(Table->NumberedFromEnd());
    EXPECT_EQ(Table->FieldByName("Name")->AsString(), "name 150000");
    EXPECT_EQ(Table->ShownRecNo(), View->model()->rowCount());
    EXPECT_EQ(Bar->value(), Bar->maximum());
    EXPECT_EQ(ShownRows().back(), View->model()->rowCount() - 1);
    for (const auto& Cell : Painted->Cells) {
        if (Cell.Column == 1) {
            ASSERT_FALSE(Cell.Text.isEmpty()) << "row " << Cell.Row << " was painted blank";
        }
    }
    EXPECT_EQ(Gate.MainThreadCounts, 0);
    EXPECT_EQ(Gate.LargestMainThreadOffset, 0) << "the last page was read by an OFFSET walk";
    // The count arrives: the rows, the cursor's number and the view follow it.
    Painted->Cells.clear();
    Gate.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return View->model()->rowCount() == Rows; }, 30000));
    QApplication::processEvents();
    EXPECT_FALSE(Table->NumberedFromEnd());
    EXPECT_EQ(Table->ShownRecNo(), Rows);
    EXPECT_EQ(Table->RecNo(), Rows);
    EXPECT_EQ(Table->FieldByName("Name")->AsString(), "name 150000");
    EXPECT_EQ(Bar->value(), Bar->maximum());
    EXPECT_EQ(ShownRows().back(), Rows - 1);
    for (const auto& Cell : Painted->Cells) {
        ASSERT_LT(Cell.Row, Rows) << "a row past the last record was painted";
        if (Cell.Column == 1) {
            ASSERT_FALSE(Cell.Text.isEmpty()) << "row " << Cell.Row << " was painted blank";
        }
    }
    EXPECT_EQ(Gate.MainThreadCounts, 0) << "the count was asked twice";
    Closed(Gate);
}

TEST_F(PagedGridJump, ADragPastTheRealEndWaitsForTheCountAndStopsAtTheLastRecords) {
    TCountGate Gate;
    Show();
    ASSERT_GT(View->model()->rowCount(), 2 * Rows) << "the estimate is not above the count";
    auto* Painted = new TPaintedCells;
    Painted->setParent(View);
    View->setItemDelegate(Painted);
    const int RecNoWas = Table->RecNo();
    QString Said;
    WhenProgressShows([&](QProgressDialog* W) {
        Said = W->labelText();
        Gate.Release();
    });
    // Well past the 50,000 records, well before the estimated end.
    DragThumbTo(Bar, Bar->maximum() * 2 / 3);
    QApplication::processEvents();
    EXPECT_TRUE(Said.startsWith("Counting the records")) << Said.toStdString();
    EXPECT_EQ(View->model()->rowCount(), Rows);
    EXPECT_EQ(Bar->value(), Bar->maximum());
    EXPECT_EQ(ShownRows().back(), Rows - 1);
    EXPECT_EQ(Grid->CellText(Rows - 1, 1), "name 150000");
    EXPECT_EQ(Table->RecNo(), RecNoWas); // it scrolled; the cursor stayed
    for (const auto& Cell : Painted->Cells) {
        ASSERT_LT(Cell.Row, Rows) << "a row past the last record was painted";
        if (Cell.Column == 1) {
            ASSERT_FALSE(Cell.Text.isEmpty()) << "row " << Cell.Row << " was painted blank";
        }
    }
    Closed(Gate);
}

} // namespace
