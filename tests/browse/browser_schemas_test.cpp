// The browser over a server database that keeps tables in schemas beside the search path, in a
// real window: the table chooser offers them by their schema's name, a table whose foreign key
// refers to one opens with that key's lookup showing the referenced rows (a self reference and
// a reference to a table without rows beside it), and such a table opens from the chooser.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QTableView>

#include <memory>

namespace {

// Runs the browser's grid against a server database and checks it cell by cell with what the
// engine's own SELECT returns. The suite setup fills one database that both tests share and only
// read, and each test opens its own window over it through the alias SCHEMAS. Where the tests do
// not run on a server this pointer stays null, so each test is skipped before its body can use it.
std::unique_ptr<TBrowseEngineDb> Db;

using TCells = std::vector<std::string>;

class BrowserSchemas : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        if (!TestsOnServer()) {
            return;
        }
        Db = std::make_unique<TBrowseEngineDb>("schemas");
        // The order matters: a REFERENCES clause needs its table to exist, so items and nobody
        // come before staff. No search path is set here, so stock.items is written with its schema
        // throughout.
        Db->Exec("CREATE SCHEMA stock;"
                 "CREATE TABLE stock.items (id int PRIMARY KEY, name text);"
                 "INSERT INTO stock.items VALUES (1, 'bolt'), (2, 'nut'), (3, 'washer');"
                 "CREATE TABLE nobody (code int PRIMARY KEY, title text);"
                 "CREATE TABLE staff (id int PRIMARY KEY, name text, boss int REFERENCES "
                 "staff (id), item int REFERENCES stock.items (id), ref int REFERENCES nobody "
                 "(code));"
                 "INSERT INTO staff VALUES (1, 'Ann', NULL, 1, NULL), (2, 'Bob', 1, 2, NULL), "
                 "(3, 'Cy', 2, NULL, NULL), (4, 'Di', 1, 2, NULL)");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        if (!TestsOnServer()) {
            GTEST_SKIP() << "schemas are the server's";
        }
        DefineBrowseAlias("SCHEMAS", Db->Location());
    }
    // GoogleTest calls this after a skipped SetUp too, when neither a window nor the alias was
    // made.
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("SCHEMAS");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    TCells Column(const std::string& Title) const {
        QAbstractItemModel* M = View()->model();
        int C = 0;
        // An unknown title leaves C at columnCount(), so the loop below reads nothing and the
        // result is empty.
        while (C < M->columnCount() &&
               M->headerData(C, Qt::Horizontal).toString().toStdString() != Title) {
            ++C;
        }
        TCells Out;
        for (int R = 0; R < M->rowCount() && C < M->columnCount(); ++R) {
            Out.push_back(M->data(M->index(R, C)).toString().toStdString());
        }
        return Out;
    }
    // Takes only the first field of each row. Callers compare by position, so their queries need
    // an ORDER BY.
    static TCells Engine(const std::string& Sql) {
        TCells Out;
        for (const auto& Row : Db->Rows(Sql)) {
            Out.push_back(Row.at(0));
        }
        return Out;
    }
};

TEST_F(BrowserSchemas, AForeignKeyToATableOfAnotherSchemaShowsItsLookup) {
    ShowBrowser("SCHEMAS", "staff");
    EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
    // The LEFT JOIN keeps Cy, who has no item: bolt, nut, NULL, nut.
    EXPECT_EQ(Column("item: name"),
              Engine("SELECT i.name FROM staff s LEFT JOIN stock.items i ON i.id = s.item "
                     "ORDER BY s.id"));
    EXPECT_EQ(Column("boss: name"),
              Engine("SELECT b.name FROM staff s LEFT JOIN staff b ON b.id = s.boss "
                     "ORDER BY s.id"));
    EXPECT_EQ(Column("ref: title"), (TCells{"NULL", "NULL", "NULL", "NULL"}));
    Press(Qt::Key_F7);
    TypeInto("name", "<C");
    Press(Qt::Key_F8);
    // The comparison is by character code, where "Cy" sorts after "C" because it is longer, so
    // only Ann and Bob (ids 1 and 2) remain.
    EXPECT_EQ(Column("id"),
              Engine("SELECT id FROM staff WHERE name COLLATE \"C\" < 'C' ORDER BY id"));
    EXPECT_EQ(Column("item: name"), (TCells{"bolt", "nut"}));
}

TEST_F(BrowserSchemas, TheChooserOffersTablesOfOtherSchemasByTheirSchemasName) {
    ShowBrowser("SCHEMAS", "staff");
    std::vector<std::string> Offered;
    for (int I = 0; I < Form->TableChooser()->count(); ++I) {
        Offered.push_back(Form->TableChooser()->itemData(I).toString().toStdString());
    }
    // Those the search path sees first, then the others by schema.
    EXPECT_EQ(Offered, (std::vector<std::string>{"nobody", "staff", "stock.items"}));
    // Position 2 is stock.items only in the order checked just above.
    ChooseTable(2);
    ASSERT_EQ(Form->TableName(), "stock.items");
    EXPECT_EQ(Column("name"), Engine("SELECT name FROM stock.items ORDER BY id"));
    Press(Qt::Key_F7);
    TypeInto("name", ">nut");
    Press(Qt::Key_F8);
    // The bound itself is excluded, which leaves washer, id 3.
    EXPECT_EQ(Column("id"), Engine("SELECT id FROM stock.items WHERE name COLLATE \"C\" > 'nut' "
                                   "ORDER BY id"));
}

} // namespace
