// NULL shown apart from an empty text in the browser's grid, in a real window over a database
// the test writes on the engine under test: the mark painted, an empty text left empty, the
// criteria row without marks, a blank criterion still finding both, and edits posted through
// the form leaving an empty text as it is while a cleared value becomes NULL.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

using TGrid = std::vector<std::vector<std::string>>;

class BrowserNulls : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() { Db = std::make_unique<TBrowseEngineDb>("nulls"); }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        // Written again for each test: the edits of one do not reach the next.
        Db->Exec("DROP TABLE IF EXISTS contacts;"
                 "CREATE TABLE contacts (id INTEGER PRIMARY KEY, name TEXT, phone TEXT, "
                 "note VARCHAR(40));"
                 "INSERT INTO contacts VALUES (1, 'Ann', NULL, '');"
                 "INSERT INTO contacts VALUES (2, 'Bob', '', NULL);"
                 "INSERT INTO contacts VALUES (3, 'Cy', '555', 'x');"
                 "INSERT INTO contacts VALUES (4, '', NULL, NULL)");
        DefineBrowseAlias("NULLS", Db->Location());
        ShowBrowser("NULLS", "contacts");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("NULLS");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    // Every cell as the grid shows it (its display text).
    TGrid Shown() const {
        QAbstractItemModel* M = View()->model();
        TGrid Rows;
        for (int R = 0; R < M->rowCount(); ++R) {
            Rows.emplace_back();
            for (int C = 0; C < M->columnCount(); ++C) {
                Rows.back().push_back(M->data(M->index(R, C)).toString().toStdString());
            }
        }
        return Rows;
    }
    // The table as the database holds it: NULL as "NULL", the empty text as "".
    TGrid Stored() const {
        return Db->Rows("SELECT id, name, phone, note FROM contacts ORDER BY id");
    }
    void PostWithKeys() { Press(Qt::Key_Return, Qt::ControlModifier); }
};

const TGrid AsWritten = {{"1", "Ann", "NULL", ""},
                         {"2", "Bob", "", "NULL"},
                         {"3", "Cy", "555", "x"},
                         {"4", "", "NULL", "NULL"}};

TEST_F(BrowserNulls, NullIsPaintedApartFromAnEmptyText) {
    EXPECT_TRUE(Form->Grid()->ShowNulls());
    EXPECT_EQ(Stored(), AsWritten);
    EXPECT_EQ(Shown(), AsWritten);
    // Copied cells hold the values, not the mark.
    EXPECT_EQ(Form->Grid()->CellText(0, 2), "");
    // Row 0 holds the cursor and may be highlighted: the rows below are compared.
    const int Background = View()->palette().color(QPalette::Base).lightness();
    EXPECT_GE(DarkestPixelIn(View(), 1, 2), Background - 2) << "an empty text paints nothing";
    const int Mark = DarkestPixelIn(View(), 1, 3);
    EXPECT_LT(Mark, Background - 40) << "NULL is painted";
    EXPECT_GT(Mark, DarkestPixelIn(View(), 2, 2) + 20)
        << "in the placeholder colour, lighter than text";
}

TEST_F(BrowserNulls, CriteriaRowHasNoMarksAndABlankCriterionFindsBoth) {
    Press(Qt::Key_F7);
    ASSERT_EQ(Form->Criteria()->State(), qsCriteria);
    EXPECT_FALSE(Form->Grid()->ShowNulls());
    for (const auto& Row : Shown()) {
        for (const std::string& Cell : Row) {
            EXPECT_EQ(Cell, "");
        }
    }
    const long long Blank = Db->Number("SELECT count(*) FROM contacts WHERE phone IS NULL OR "
                                       "phone = ''");
    ASSERT_EQ(Blank, 3);
    TypeInto("phone", "=");
    EXPECT_EQ(Status(), StatusText(qsCriteria, Blank, 4));
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), StatusText(qsFiltered, Blank, 4));
    EXPECT_TRUE(Form->Grid()->ShowNulls());
    EXPECT_EQ(Shown(), (TGrid{AsWritten[0], AsWritten[1], AsWritten[3]}));
    Press(Qt::Key_F9);
    Press(Qt::Key_F7);
    TypeInto("phone", "<>");
    EXPECT_EQ(Status(), StatusText(qsCriteria, 1, 4));
    Press(Qt::Key_F8);
    EXPECT_EQ(Shown(), (TGrid{AsWritten[2]}));
}

TEST_F(BrowserNulls, PostsLeaveEmptyTextsAndClearedValuesBecomeNull) {
    // Bob's phone is the empty text: another field changed and posted leaves it so, and the
    // post finds the record by it.
    Form->Current().Table->SetRecNo(2);
    TypeInto("name", "Bobby");
    PostWithKeys();
    ASSERT_EQ(Form->Current().Table->State(), dsBrowse) << Status();
    EXPECT_EQ(Stored()[1], (std::vector<std::string>{"2", "Bobby", "", "NULL"}));
    EXPECT_EQ(Shown()[1], (std::vector<std::string>{"2", "Bobby", "", "NULL"}));
    // Changed, then cleared: NULL.
    TypeInto("phone", "12");
    PostWithKeys();
    TypeInto("phone", "");
    PostWithKeys();
    // Cy's phone cleared: NULL, as before.
    Form->Current().Table->SetRecNo(3);
    TypeInto("phone", "");
    PostWithKeys();
    ASSERT_EQ(Form->Current().Table->State(), dsBrowse) << Status();
    const TGrid Now = {{"1", "Ann", "NULL", ""},
                       {"2", "Bobby", "NULL", "NULL"},
                       {"3", "Cy", "NULL", "x"},
                       {"4", "", "NULL", "NULL"}};
    EXPECT_EQ(Stored(), Now);
    EXPECT_EQ(Shown(), Now);
    // Another program writes both kinds; Refresh shows them apart.
    Db->Exec("UPDATE contacts SET phone = '' WHERE id = 3; UPDATE contacts SET note = NULL "
             "WHERE id = 1");
    Press(Qt::Key_F5);
    EXPECT_EQ(Shown(), (TGrid{{"1", "Ann", "NULL", "NULL"},
                              {"2", "Bobby", "NULL", "NULL"},
                              {"3", "Cy", "", "x"},
                              {"4", "", "NULL", "NULL"}}));
}

} // namespace
