// The browser over a table whose name and column names need quoting (a reserved word, spaces,
// quotes, brackets, dots, an ampersand, letters beyond ASCII), in a real window: each name is
// shown as it is in the record form, the grid's headings and the menus, and a criterion typed
// into each column's edit finds exactly the rows the database's own SELECT finds, on the table
// read whole and read a page at a time.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "sievora.h"
#include "std_controls.h"

#include <QAbstractItemModel>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

using TIds = std::vector<std::string>;

// Each column, the value a criterion looks for in it, and how SQL names the column.
struct TNamedColumn {
    const char* Name;
    const char* Sought;
    const char* Sql;
};

const TNamedColumn Columns[] = {
    {"select", "b", "\"select\""}, {"a b", "o'k", "\"a b\""},    {"x\"y", "q\"", "\"x\"\"y\""},
    {"br]]k", "b]", "\"br]]k\""},  {"d.o.t", "d.", "\"d.o.t\""}, {"ünï", "ü", "\"ünï\""},
    {"R&D", "r&d", "\"R&D\""},     {"order", "a", "\"order\""},
};

class BrowserNames : public TBrowserWindowTest, public ::testing::WithParamInterface<bool> {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("names");
        std::string Create = "CREATE TABLE \"order\" (\"group\" integer PRIMARY KEY";
        for (const TNamedColumn& C : Columns) {
            Create += std::string(", ") + C.Sql + " varchar(20)";
        }
        Db->Exec(Create + ");"
                          "INSERT INTO \"order\" VALUES (1, 'a', 'o''k', 'q\"', 'b]', 'd.', 'ü', "
                          "'r&d', 'a'),"
                          "(2, 'b', 'x', 'y', 'z', 'w', 'v', 'u', 'b'),"
                          "(3, 'b', 'o''k', NULL, 'b]', 'd.', 'ü', 'r&d', NULL),"
                          "(4, NULL, '', 'q\"', 'x', 'd', 'u', 'r', 'a')");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        DefineBrowseAlias("NAMES", Db->Location());
        ShowBrowser("NAMES", "order");
        if (GetParam()) {
            ReadPaged(2);
        }
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("NAMES");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    TIds ShownKeys() const {
        TIds Keys;
        QAbstractItemModel* M = View()->model();
        for (int R = 0; R < M->rowCount(); ++R) {
            Keys.push_back(M->data(M->index(R, 0)).toString().toStdString());
        }
        return Keys;
    }
    static TIds EngineKeys(const std::string& Where) {
        TIds Keys;
        for (const auto& Row :
             Db->Rows("SELECT \"group\" FROM \"order\" WHERE " + Where + " ORDER BY \"group\"")) {
            Keys.push_back(Row.at(0));
        }
        return Keys;
    }
};

TEST_P(BrowserNames, EveryNameIsShownAsItIs) {
    QAbstractItemModel* M = View()->model();
    ASSERT_EQ(M->columnCount(), int(std::size(Columns)) + 1);
    EXPECT_EQ(M->headerData(0, Qt::Horizontal).toString().toStdString(), "group");
    for (size_t I = 0; I < std::size(Columns); ++I) {
        const std::string Name = Columns[I].Name;
        EXPECT_EQ(M->headerData(int(I) + 1, Qt::Horizontal).toString().toStdString(), Name);
        const TRecordControl* Item = nullptr;
        for (const TRecordControl& R : Form->Record().Items()) {
            Item = R.FieldName == Name ? &R : Item;
        }
        ASSERT_NE(Item, nullptr) << Name;
        // What the label shows: its caption less the accelerator marks.
        EXPECT_EQ(StripHotkey(Item->Label->Caption()), Name);
    }
    // A search saved under a name with an ampersand is listed under that name.
    Press(Qt::Key_F7);
    TypeInto("R&D", "r&d");
    Press(Qt::Key_F8);
    Dialogs.QueueInputOk("R&D found");
    Press(Qt::Key_S, Qt::ControlModifier);
    Dialogs.QueuePopupClose();
    Press(Qt::Key_L, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Popups.size(), 1u);
    ASSERT_EQ(Dialogs.Popups[0].Captions.size(), 1u);
    EXPECT_EQ(StripHotkey(Dialogs.Popups[0].Captions[0]), "R&D found");
}

TEST_P(BrowserNames, ACriterionOnEachColumnFindsWhatTheDatabaseFinds) {
    for (const TNamedColumn& C : Columns) {
        SCOPED_TRACE(C.Name);
        Press(Qt::Key_F7);
        ASSERT_EQ(Form->Criteria()->State(), qsCriteria);
        TypeInto(C.Name, C.Sought);
        Press(Qt::Key_F8);
        ASSERT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
        std::string Literal;
        for (const char* P = C.Sought; *P; ++P) {
            Literal += *P == '\'' ? "''" : std::string(1, *P);
        }
        const TIds Expected = EngineKeys(std::string(C.Sql) + " = '" + Literal + "'");
        ASSERT_FALSE(Expected.empty());
        EXPECT_EQ(ShownKeys(), Expected);
        Press(Qt::Key_F9);
        EXPECT_EQ(ShownKeys().size(), 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadWholeAndPaged, BrowserNames, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Paged" : "Whole"; });

} // namespace
