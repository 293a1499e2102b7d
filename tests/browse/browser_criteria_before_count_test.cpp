// Get Criteria on a table read a page at a time whose count is held back (a count sent off the
// window's thread waits until the test lets it go), in a real window on the engine under test:
// the criteria row is shown and painted at once, the status line gives the table's estimate,
// the exact figure follows when the count arrives, and typed criteria, Execute and Clear count
// as always.
#include "browse_engine_db.h"
#include "browser_window.h"
#include "count_gate.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;
constexpr int OrderCount = 3000;

// Counts the paints of a grid's cells while its model holds exactly one row (the criteria row).
class TOneRowPaints : public QObject {
  public:
    explicit TOneRowPaints(QTableView* View) : FView(View) {
        View->viewport()->installEventFilter(this);
    }
    ~TOneRowPaints() override { FView->viewport()->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* E) override {
        if (E->type() == QEvent::Paint && FView->model()->rowCount() == 1) {
            ++Count;
        }
        return false;
    }
    int Count = 0;

  private:
    QTableView* FView;
};

class CriteriaBeforeCount : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("beforecount");
        Db->Exec("CREATE TABLE orders (id INTEGER PRIMARY KEY, city TEXT, amount INTEGER);"
                 "INSERT INTO orders SELECT i, CASE i % 3 WHEN 0 THEN 'Oslo' WHEN 1 THEN 'Rome' "
                 "ELSE 'Lima' END, i % 100 FROM " +
                 NumbersUpTo(OrderCount) + "; ANALYZE orders");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        DefineBrowseAlias("BEFORECOUNT", Db->Location());
        ShowBrowser("BEFORECOUNT", "orders");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("BEFORECOUNT");
    }
    long long Count(const std::string& Where) const {
        return Db->Number("SELECT count(*) FROM orders WHERE " + Where);
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    // Made before the window's datasets send through it, gone after them (after TearDown).
    std::unique_ptr<TCountGate> Gate;
};

TEST_F(CriteriaBeforeCount, GetCriteriaShowsTheEstimateAndFollowsTheCountWhenItArrives) {
    Gate = std::make_unique<TCountGate>("\"orders\"");
    // Read as a big table is: paged, not read whole behind; its count starts at once, held.
    ReadPaged();
    TTable* Table = Form->Current().Table;
    ASSERT_TRUE(QTest::qWaitFor([&] { return Gate->HeldCounts > 0; }, 30000));
    const TCountEstimate Estimate = Table->RecordCountEstimate();
    ASSERT_NE(int(Estimate.Kind), int(TCountEstimate::ceExact));
    // Should Get Criteria wait for the count, it gets it, late: the check below then fails.
    QTimer::singleShot(15000, Form->Widget(), [this] { Gate->Release(); });

    TOneRowPaints Paints(View());
    Press(Qt::Key_F7);
    ASSERT_EQ(Form->Criteria()->State(), qsCriteria);
    EXPECT_EQ(int(Table->RecordCountEstimate().Kind), int(Estimate.Kind))
        << "the count was waited for";
    EXPECT_EQ(View()->model()->rowCount(), 1);
    EXPECT_EQ(Status(), StatusText(qsCriteria, Estimate, Estimate));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Paints.Count > 0; }, 5000));
    EXPECT_NE(int(Table->RecordCountEstimate().Kind), int(TCountEstimate::ceExact));
    View()->window()->grab().save("criteria_before_count.png");

    // Typed criteria are counted by the database as always, against the total known so far.
    TypeInto("city", "Oslo");
    EXPECT_EQ(Status(), StatusText(qsCriteria, Count("city = 'Oslo'"), Estimate));
    TypeInto("city", "");
    EXPECT_EQ(Status(), StatusText(qsCriteria, Estimate, Estimate));

    Gate->Release();
    const std::string Exact = StatusText(qsCriteria, OrderCount, OrderCount);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status() == Exact; }, 30000)) << Status();
    EXPECT_EQ(Exact, "Criteria: 3,000 of 3,000 records match");
    TypeInto("city", "Rome;Lima");
    EXPECT_EQ(Status(), StatusText(qsCriteria, Count("city <> 'Oslo'"), OrderCount));
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), StatusText(qsFiltered, Count("city <> 'Oslo'"), OrderCount));
    EXPECT_EQ(Form->Grid()->RowCount(), Count("city <> 'Oslo'"));
    Press(Qt::Key_F9);
    EXPECT_EQ(Status(), "All 3,000 records");
    EXPECT_EQ(Form->Grid()->RowCount(), OrderCount);
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

} // namespace
