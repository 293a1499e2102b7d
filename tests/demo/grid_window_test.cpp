// A grid over more records than its view keeps rows for: Qt's header holds a bounded number of
// sections whatever the record count, and moving across the window's edge (keys, the scroll
// bar, a click) shows and selects the records a table read whole holds there.
#include "data_source.h"
#include "db_grid.h"
#include "db_table.h"
#include "field.h"
#include "forms.h"
#include "test_database.h"
#include "ui_test_support.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int Records = 300000;

class GridWindow : public ::testing::TestWithParam<TRowReading> {
  protected:
    TTestApplication App;
    TTestDatabase Db{"GRIDWINDOW", TTestDatabase::tcEmpty};
    TForm* Form = nullptr;
    TTable* Table = nullptr;
    TDBGrid* Grid = nullptr;
    QTableView* View = nullptr;
    std::unique_ptr<TTable> Reference;
    const TField* Name = nullptr;

    void SetUp() override {
        // Ids 16 apart: a paged table's estimate is about 4,800,000 on SQLite (the ids' span),
        // the count on the server (its statistics).
        SqlExecAt(Db.Location(),
                  "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
        SqlExecAt(Db.Location(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                 "WHERE i < " +
                                     std::to_string(Records) +
                                     ") INSERT INTO \"big\" SELECT i * 16, 'name ' || i FROM n");
        if (TestsOnServer()) {
            SqlExecAt(Db.Location(), "ANALYZE \"big\"");
        }
        Form = new TForm(nullptr);
        Form->SetBounds(40, 40, 420, 340);
        Table = new TTable(Form);
        Table->SetDatabaseName("GRIDWINDOW");
        Table->SetTableName("big");
        Table->SetRowReading(GetParam());
        auto* Source = new TDataSource(Form);
        Source->SetDataSet(Table);
        Grid = new TDBGrid(Form);
        Grid->SetParent(Form);
        Grid->SetBounds(8, 8, 400, 300);
        Grid->SetDataSource(Source);
        Table->Open();
        Form->Show();
        View = qobject_cast<QTableView*>(Grid->Widget());
        ASSERT_NE(View, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
        Reference = std::make_unique<TTable>();
        Reference->SetDatabaseName("GRIDWINDOW");
        Reference->SetTableName("big");
        Reference->Open();
        Name = Reference->FieldByName("Name");
        Grid->SetFocus();
    }
    void TearDown() override { delete Form; }

    QScrollBar* Bar() const { return View->verticalScrollBar(); }

    // The text the view shows in the Name column at its top row, and the record there.
    QString TopName() const { return View->model()->index(View->rowAt(1), 1).data().toString(); }
    std::string NameOf(int Record) const { return Reference->TextAt(Record + 1, Name); }

    void ExpectTopIsRecord(int Record, const char* When) {
        SCOPED_TRACE(When);
        EXPECT_EQ(Bar()->value(), Record);
        EXPECT_EQ(TopName().toStdString(), NameOf(Record));
    }
    void ExpectCurrentIs(int Record, const char* When) {
        SCOPED_TRACE(When);
        EXPECT_EQ(Grid->Row(), Record);
        EXPECT_EQ(Table->FieldByName("Name")->AsString(), NameOf(Record));
        EXPECT_EQ(
            View->currentIndex().data().toString().toStdString(),
            Table->FieldByName(View->currentIndex().column() == 0 ? "Id" : "Name")->AsString());
    }
};

TEST_P(GridWindow, TheHeaderKeepsABoundedNumberOfRowsAndEveryMoveShowsTheRightRecords) {
    ASSERT_GE(Grid->RowCount(), Records);
    EXPECT_LT(View->verticalHeader()->count(), Records) << "the view keeps a row for every record";
    EXPECT_GE(Bar()->maximum(), Records - 20) << "the scroll bar ranges over the records";

    // The scroll bar far past the window, then back near the start.
    for (const int Top : {Records / 2, Records - 1000, 1000, 250000}) {
        Bar()->triggerAction(QAbstractSlider::SliderNoAction);
        Bar()->setSliderPosition(Top);
        Bar()->triggerAction(QAbstractSlider::SliderMove);
        QCoreApplication::processEvents();
        ExpectTopIsRecord(Top, "scroll bar moved");
    }
    // A click on a shown row makes its record current.
    const QRect Second = View->visualRect(View->model()->index(View->rowAt(1) + 1, 1));
    QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, Second.center());
    ExpectCurrentIs(250001, "clicked");
    // Keys move from the current record, across the window's edge too.
    QTest::keyClick(View, Qt::Key_Down);
    ExpectCurrentIs(250002, "down");
    for (int I = 0; I < 30; ++I) {
        QTest::keyClick(View, Qt::Key_PageDown);
    }
    const int AfterPages = Grid->Row();
    EXPECT_GT(AfterPages, 250002 + 30 * 5);
    ExpectCurrentIs(AfterPages, "page down");
    QTest::keyClick(View, Qt::Key_End, Qt::ControlModifier);
    ExpectCurrentIs(Grid->RowCount() - 1, "control end");
    EXPECT_EQ(Grid->RowCount(), Records);
    QTest::keyClick(View, Qt::Key_Up);
    ExpectCurrentIs(Records - 2, "up");
    QTest::keyClick(View, Qt::Key_Home, Qt::ControlModifier);
    ExpectCurrentIs(0, "control home");
    ExpectTopIsRecord(0, "control home");
}

INSTANTIATE_TEST_SUITE_P(Reading, GridWindow, ::testing::Values(rrWhole, rrPaged),
                         [](const auto& Info) {
                             return std::string(Info.param == rrWhole ? "Whole" : "Paged");
                         });

} // namespace
