// A grid and a navigator over a big table read a page at a time show its first rows before
// its count is known: the count runs on a connection of its own (held back here until the
// grid has painted), and the grid's rows and scroll bar follow when it arrives.
#include "count_gate.h"
#include "data_source.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_table.h"
#include "forms.h"
#include "test_database.h"
#include "ui_test_support.h"

#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int Rows = 3000;

TEST(PagedFirstScreen, TheGridPaintsItsFirstRowsBeforeTheCountAndFollowsIt) {
    TTestApplication App;
    TTestDatabase Db("FIRSTSCREEN", TTestDatabase::tcEmpty);
    // Keys with gaps: an estimate from the keys' span is three times the rows.
    SqlExecAt(Db.Location(),
              "CREATE TABLE \"big\" (\"Id\" INTEGER PRIMARY KEY, \"Name\" VARCHAR(20))");
    SqlExecAt(Db.Location(),
              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(Rows) + ") INSERT INTO \"big\" SELECT i * 3, 'name ' || i FROM n");
    TCountGate Gate;

    auto* Form = new TForm(nullptr);
    Form->SetBounds(40, 40, 420, 360);
    auto* Table = new TTable(Form);
    Table->SetDatabaseName("FIRSTSCREEN");
    Table->SetTableName("big");
    Table->SetRowReading(rrPaged);
    Table->SetPageSize(50);
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    auto* Grid = new TDBGrid(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 400, 280);
    Grid->SetDataSource(Source);
    auto* Navigator = new TDBNavigator(Form);
    Navigator->SetParent(Form);
    Navigator->SetBounds(8, 300, 300, 25);
    Navigator->SetDataSource(Source);
    Table->Open();
    Form->Show();
    auto* View = qobject_cast<QTableView*>(Grid->Widget());
    ASSERT_NE(View, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form->Widget()));
    QApplication::processEvents();
    const QImage Painted = View->viewport()->grab().toImage();
    View->window()->grab().save("paged_first_screen_before_count.png");

    // Painted while the count is still held back, and no count waited for on this thread.
    EXPECT_FALSE(Painted.isNull());
    EXPECT_EQ(View->model()->index(0, 0).data().toString(), "3");
    EXPECT_EQ(View->model()->index(1, 1).data().toString(), "name 2");
    EXPECT_EQ(View->rowAt(0), 0);
    EXPECT_EQ(Gate.MainThreadCounts, 0);
    // The count has started on its own connection (opening one takes a while) and is held.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Gate.HeldCounts == 1; }, 30000));
    const TCountEstimate Before = Table->RecordCountEstimate();
    EXPECT_NE(Before.Kind, TCountEstimate::ceExact);
    EXPECT_GE(Before.Records, 50u);
    EXPECT_EQ(View->model()->rowCount(), int(Before.Records));
    EXPECT_TRUE(Navigator->ButtonEnabled(nbNext));
    EXPECT_TRUE(Navigator->ButtonEnabled(nbLast));
    const int RangeBefore = View->verticalScrollBar()->maximum();

    Gate.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return View->model()->rowCount() == Rows; }, 30000));
    QApplication::processEvents();
    const TCountEstimate After = Table->RecordCountEstimate();
    EXPECT_EQ(After.Kind, TCountEstimate::ceExact);
    EXPECT_EQ(After.Records, size_t(Rows));
    EXPECT_EQ(Table->RecordCount(), Rows);
    // The scroll range is that of the rows counted (one step a row, the page shown less).
    const int Shown = View->viewport()->height() / View->rowHeight(0);
    EXPECT_NEAR(View->verticalScrollBar()->maximum(), Rows - Shown, 1);
    if (Before.Records != size_t(Rows)) {
        EXPECT_NE(View->verticalScrollBar()->maximum(), RangeBefore);
    }
    // The one count was the background one; nothing asked again.
    EXPECT_EQ(Gate.HeldCounts, 1);
    EXPECT_EQ(Gate.MainThreadCounts, 0);
    EXPECT_EQ(Table->CountStatements(), 1u);
    View->window()->grab().save("paged_first_screen_after_count.png");
    delete Form;
}

} // namespace
