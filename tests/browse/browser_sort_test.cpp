// Sorting by a click on a column's title, in a real window over a database the test writes on
// the engine under test: each order compared with the engine's ORDER BY (ties in the table's
// order), the sort indicator, a search combined with the sort, the sort kept with a saved search
// and for the next run.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

// The ids of SELECT id FROM crew ... in order.
std::vector<std::string> EngineIds(const std::string& Rest) {
    std::vector<std::string> Ids;
    for (const auto& Row : Db->Rows("SELECT id FROM crew " + Rest)) {
        Ids.push_back(Row.at(0));
    }
    return Ids;
}

// The ORDER BY of the order a table read whole is sorted in: texts by character code, blanks
// first (last when descending), ties in the table's order.
std::string InMemoryOrder(const std::string& Column, bool Descending, bool Text = true) {
    const std::string Key = Text ? TBrowseEngineDb::ByCode(Column) : Column;
    return "ORDER BY " + Key + (Descending ? " DESC" : "") +
           PerEngine("", Descending ? " NULLS LAST" : " NULLS FIRST") + ", id";
}

class BrowserSort : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("sort");
        // Ids not in the order of the rows, repeated and blank cities, names sharing long
        // beginnings.
        Db->Exec("BEGIN; CREATE TABLE crew (id INTEGER PRIMARY KEY, name TEXT, "
                 "city TEXT, pay REAL);"
                 "INSERT INTO crew SELECT (i * 7919) % 100003, "
                 "'member of the crew ' || ((i * 31) % 97), CASE i % 5 WHEN 0 THEN "
                 "'Oslo' WHEN 1 THEN 'Zürich' WHEN 2 THEN NULL WHEN 3 THEN 'Århus' "
                 "ELSE 'lima' END, (i % 13) * 1.5 FROM " +
                 NumbersUpTo(2000) + "; COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        std::filesystem::remove_all(Db->Dir() + "/config/Sievora");
        Open();
    }
    void Open() {
        DefineBrowseAlias("CREW", Db->Location());
        ShowBrowser("CREW", "crew");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("CREW");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    int Column(const std::string& Title) const {
        QAbstractItemModel* M = View()->model();
        for (int C = 0; C < M->columnCount(); ++C) {
            if (M->headerData(C, Qt::Horizontal).toString().toStdString() == Title) {
                return C;
            }
        }
        return -1;
    }
    void ClickTitle(const std::string& Title) {
        QHeaderView* H = View()->horizontalHeader();
        const int C = Column(Title);
        ASSERT_GE(C, 0) << Title;
        QTest::mouseClick(H->viewport(), Qt::LeftButton, {},
                          QPoint(H->sectionViewportPosition(C) + 10, H->height() / 2));
    }
    std::vector<std::string> GridIds() const {
        std::vector<std::string> Ids;
        // Paged, the grid may have rows for an estimate until the count is known: the
        // records' rows are compared.
        const int Records = Form->Current().Table->RecordCount();
        for (int R = 0; R < Records; ++R) {
            Ids.push_back(Form->Grid()->CellText(R, 0));
        }
        return Ids;
    }
    // The sort indicator as the header shows it: the column and the order, or -1.
    std::pair<int, Qt::SortOrder> Marker() const {
        QHeaderView* H = View()->horizontalHeader();
        return {H->isSortIndicatorShown() ? H->sortIndicatorSection() : -1,
                H->sortIndicatorOrder()};
    }
};

TEST_F(BrowserSort, TitleClicksCycleAscendingDescendingAndTheTablesOrder) {
    const std::vector<std::string> Own = EngineIds("ORDER BY id");
    ASSERT_EQ(GridIds(), Own);
    struct TStep {
        const char* Title;
        std::string OrderBy;
        int Marked;
        Qt::SortOrder Order;
    };
    const TStep Steps[] = {
        {"city", InMemoryOrder("city", false), 2, Qt::AscendingOrder},
        {"city", InMemoryOrder("city", true), 2, Qt::DescendingOrder},
        {"city", "ORDER BY id", -1, Qt::AscendingOrder},
        {"name", InMemoryOrder("name", false), 1, Qt::AscendingOrder},
        {"pay", InMemoryOrder("pay", false, false), 3, Qt::AscendingOrder},
        {"pay", InMemoryOrder("pay", true, false), 3, Qt::DescendingOrder},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.OrderBy);
        ClickTitle(S.Title);
        EXPECT_EQ(GridIds(), EngineIds(S.OrderBy));
        EXPECT_EQ(Marker().first, S.Marked);
        if (S.Marked >= 0) {
            EXPECT_EQ(Marker().second, S.Order);
        }
    }
}

TEST_F(BrowserSort, TitleClicksSortATableReadAPageAtATimeAsTheDatabaseOrdersIt) {
    ReadPaged();
    ASSERT_EQ(GridIds(), EngineIds("ORDER BY id"));
    struct TStep {
        const char* Title;
        std::string OrderBy;
    };
    // Texts by their bytes (NULL first ascending, last descending), ties by the key: the
    // order of the same table read whole.
    const TStep Steps[] = {
        {"city", InMemoryOrder("city", false)},
        {"city", InMemoryOrder("city", true)},
        {"city", "ORDER BY id"},
        {"name", InMemoryOrder("name", false)},
        {"name", InMemoryOrder("name", true)},
        {"pay", InMemoryOrder("pay", false, false)},
        {"pay", InMemoryOrder("pay", true, false)},
    };
    for (const TStep& S : Steps) {
        SCOPED_TRACE(S.OrderBy);
        ClickTitle(S.Title);
        EXPECT_TRUE(Form->Current().Table->Paging());
        EXPECT_EQ(GridIds(), EngineIds(S.OrderBy));
    }
    EXPECT_EQ(Marker(), std::make_pair(3, Qt::DescendingOrder));
    // A search on the sorted table: the database's part and its order combined.
    Press(Qt::Key_F7);
    TypeInto("city", "Oslo;lima");
    Press(Qt::Key_F8);
    EXPECT_TRUE(Form->Current().Table->Paging());
    const std::string Where = "WHERE city IN ('Oslo', 'lima') ";
    EXPECT_EQ(GridIds(), EngineIds(Where + InMemoryOrder("pay", true, false)));
    // The sort goes with a saved search, and comes back with it.
    Dialogs.QueueInputOk("by pay");
    Press(Qt::Key_S, Qt::ControlModifier);
    ClickTitle("pay"); // the table's own order
    EXPECT_EQ(GridIds(), EngineIds(Where + "ORDER BY id"));
    Press(Qt::Key_F9);
    Dialogs.QueuePopupChoice("by pay");
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(Form->Current().Table->Paging());
    EXPECT_EQ(GridIds(), EngineIds(Where + InMemoryOrder("pay", true, false)));
    EXPECT_EQ(Marker(), std::make_pair(3, Qt::DescendingOrder));
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

TEST_F(BrowserSort, ASearchIsShownInTheOrderChosenAndTheOrderGoesWithItsSave) {
    ClickTitle("name");
    Press(Qt::Key_F7);
    EXPECT_EQ(Marker().first, -1) << "the criteria row is not sorted";
    TypeInto("city", "Oslo;lima");
    Press(Qt::Key_F8);
    const std::string Where = "WHERE city IN ('Oslo', 'lima') ";
    EXPECT_EQ(GridIds(), EngineIds(Where + InMemoryOrder("name", false)));
    EXPECT_EQ(Marker().first, 1);
    ClickTitle("name"); // descending, and saved so
    Dialogs.QueueInputOk("by name");
    Press(Qt::Key_S, Qt::ControlModifier);
    ClickTitle("name"); // the table's own order
    EXPECT_EQ(GridIds(), EngineIds(Where + "ORDER BY id"));
    Press(Qt::Key_F9);
    Dialogs.QueuePopupChoice("by name");
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(GridIds(), EngineIds(Where + InMemoryOrder("name", true)));
    EXPECT_EQ(Marker(), std::make_pair(1, Qt::DescendingOrder));
    // The next run shows the table as it was last sorted.
    delete Form;
    Form = nullptr;
    RemoveAlias("CREW");
    Open();
    EXPECT_EQ(GridIds(), EngineIds(InMemoryOrder("name", true)));
    EXPECT_EQ(Marker(), std::make_pair(1, Qt::DescendingOrder));
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

} // namespace
