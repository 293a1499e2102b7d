// The browser over a table with generated columns, defaults and a CHECK constraint, in a real
// window on the engine under test: a generated column is shown but cannot be typed into, a new
// record left blank where the table has a default gets the database's default (a NOT NULL one
// included, which the form does not demand), and what the database computes comes back into
// the grid; a value the CHECK refuses is refused in plain words and stays in the form.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_table.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>

#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

using TRows = std::vector<std::vector<std::string>>;

class BrowserDefaults : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() { Db = std::make_unique<TBrowseEngineDb>("defaults"); }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        Db->Exec("DROP TABLE IF EXISTS parts;"
                 "CREATE TABLE parts (id integer PRIMARY KEY, qty integer, "
                 "twice integer GENERATED ALWAYS AS (qty * 2) STORED, "
                 "label varchar(20) DEFAULT 'new', "
                 "grade integer NOT NULL DEFAULT 5 CHECK (grade > 0));"
                 "INSERT INTO parts (id, qty, label, grade) VALUES (1, 10, 'first', 1), "
                 "(2, 20, NULL, 2)");
        DefineBrowseAlias("DEFAULTS", Db->Location());
        ShowBrowser("DEFAULTS", "parts");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("DEFAULTS");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    TRows Shown() const {
        QAbstractItemModel* M = View()->model();
        TRows Rows;
        for (int R = 0; R < M->rowCount(); ++R) {
            Rows.emplace_back();
            for (int C = 0; C < M->columnCount(); ++C) {
                Rows.back().push_back(M->data(M->index(R, C)).toString().toStdString());
            }
        }
        return Rows;
    }
    static TRows Stored() {
        return Db->Rows("SELECT id, qty, twice, label, grade FROM parts ORDER BY id");
    }
    void Post() { Press(Qt::Key_Return, Qt::ControlModifier); }
};

TEST_F(BrowserDefaults, AGeneratedColumnIsShownAndCannotBeTypedInto) {
    EXPECT_EQ(Stored(), (TRows{{"1", "10", "20", "first", "1"}, {"2", "20", "40", "NULL", "2"}}));
    EXPECT_EQ(Shown(), Stored());
    auto* Twice = dynamic_cast<TDBEdit*>(Form->Record().ControlOf("twice"));
    ASSERT_NE(Twice, nullptr) << "the generated column has its edit";
    EXPECT_TRUE(qobject_cast<QLineEdit*>(Twice->Widget())->isReadOnly());
    auto* Qty = dynamic_cast<TDBEdit*>(Form->Record().ControlOf("qty"));
    EXPECT_FALSE(qobject_cast<QLineEdit*>(Qty->Widget())->isReadOnly());
    // A change of what it is computed from is posted; the database computes it anew.
    TypeInto("qty", "11");
    Post();
    ASSERT_EQ(Form->Current().Table->State(), dsBrowse) << Status();
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
    EXPECT_EQ(Stored()[0], (std::vector<std::string>{"1", "11", "22", "first", "1"}));
    EXPECT_EQ(Shown(), Stored()) << "what the database computed is shown at once";
    Press(Qt::Key_F5);
    EXPECT_EQ(Shown(), Stored());
}

TEST_F(BrowserDefaults, ANewRecordLeftBlankGetsTheDatabasesDefaults) {
    Press(Qt::Key_Insert, Qt::AltModifier);
    ASSERT_EQ(Form->Current().Table->State(), dsInsert);
    TypeInto("id", "3");
    TypeInto("qty", "7");
    Post();
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
    ASSERT_EQ(Form->Current().Table->State(), dsBrowse) << Status();
    EXPECT_EQ(Stored()[2], (std::vector<std::string>{"3", "7", "14", "new", "5"}));
    // What the database gave is shown at once (the new record where it was inserted).
    const TRows Now = Shown();
    const auto New =
        std::find_if(Now.begin(), Now.end(), [](const auto& R) { return R[0] == "3"; });
    ASSERT_NE(New, Now.end());
    EXPECT_EQ(*New, Stored()[2]);
}

TEST_F(BrowserDefaults, AValueTheCheckRefusesIsRefusedAndStaysInTheForm) {
    TypeInto("grade", "0");
    Post();
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("parts"), std::string::npos) << Dialogs.Messages[0].Msg;
    EXPECT_EQ(EditText("grade"), "0");
    Press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Stored()[0], (std::vector<std::string>{"1", "10", "20", "first", "1"}));
}

} // namespace
