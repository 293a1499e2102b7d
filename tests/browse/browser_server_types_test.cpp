// The browser over a server table of the types people use beside text and numbers (enum, uuid,
// json, jsonb, arrays, inet, interval, bit, tsvector) and columns whose names differ only in
// letter case, in a real window: each column shows its own values, a criterion typed into the
// form finds exactly the rows the server's own SELECT finds by the value's text, and a click on
// a heading sorts as the server orders that text, on the table read a page at a time as well
// as whole.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"

#include "database_aliases.h"
#include "db_grid.h"
#include "db_table.h"
#include "sievora.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

namespace {

std::unique_ptr<TBrowseEngineDb> Db;

using TIds = std::vector<std::string>;

// A criterion typed into Column's edit and the server's condition on the column's text that
// finds the same rows.
struct TTypedCase {
    const char* Column;
    const char* Typed;
    const char* Where;
};

// The server's text of a value is its type's output, which concat() gives (a cast to text may
// differ: inet's shows the netmask).
const TTypedCase TypedCases[] = {
    {"mood", "happy", "concat(mood) = 'happy'"},
    {"mood", ">ok", "mood IS NOT NULL AND concat(mood) COLLATE \"C\" > 'ok'"},
    {"mood", "<>", "mood IS NOT NULL"},
    {"tag", "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11",
     "concat(tag) = 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'"},
    {"tag", "=", "tag IS NULL"},
    {"doc", "{\"a\": 1}", "concat(doc) = '{\"a\": 1}'"},
    {"doc", ">{", "doc IS NOT NULL AND concat(doc) COLLATE \"C\" > '{'"},
    {"bdoc", "[]", "concat(bdoc) = '[]'"},
    {"nums", "{1,2,3}", "concat(nums) = '{1,2,3}'"},
    {"nums", "<{2", "nums IS NOT NULL AND concat(nums) COLLATE \"C\" < '{2'"},
    {"addr", "::1", "concat(addr) = '::1'"},
    {"addr", "10.0.0.1/24", "concat(addr) = '10.0.0.1/24'"},
    {"span", "1 day 02:00:00", "concat(span) = '1 day 02:00:00'"},
    {"flags", "1010", "concat(flags) = '1010'"},
    {"flags", "<1", "flags IS NOT NULL AND concat(flags) COLLATE \"C\" < '1'"},
    {"words", "'cat' 'fat'", "concat(words) = '''cat'' ''fat'''"},
};

const char* const SortedColumns[] = {"mood", "tag", "doc", "bdoc", "nums", "addr", "flags"};

class BrowserServerTypes : public TBrowserWindowTest, public ::testing::WithParamInterface<bool> {
  protected:
    static void SetUpTestSuite() {
        if (!TestsOnServer()) {
            return;
        }
        Db = std::make_unique<TBrowseEngineDb>("server_types");
        Db->Exec(
            "CREATE TYPE feeling AS ENUM ('sad', 'ok', 'happy');"
            "CREATE TABLE kinds (id integer PRIMARY KEY, mood feeling, tag uuid, doc json, "
            "bdoc jsonb, nums int[], addr inet, span interval, flags bit(4), words tsvector, "
            "\"Name\" text, name text);"
            "INSERT INTO kinds VALUES "
            "(1, 'happy', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{\"a\": 1}', '{\"b\": [1, 2]}', "
            "'{1,2,3}', '10.0.0.1/24', '1 day 02:00', B'1010', 'fat cat', 'Upper', 'lower'),"
            "(2, 'sad', NULL, NULL, '[]', '{}', '::1', '-3 months', B'0000', '', 'U2', 'l2'),"
            "(3, 'ok', '00000000-0000-0000-0000-000000000001', '[1]', '{}', '{2}', "
            "'192.168.1.1', '00:00:01', B'1111', 'a', NULL, 'lower'),"
            "(4, NULL, 'ffffffff-0000-0000-0000-000000000000', '{}', NULL, NULL, NULL, NULL, "
            "NULL, NULL, 'Upper', NULL),"
            "(5, 'happy', 'b0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '\"x\"', '1', '{10,2}', "
            "'10.0.0.2', '2 days', B'0110', 'b c', 'x', 'y');"
            "ANALYZE kinds"); // the estimate a paged grid shows its rows by
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override {
        if (!TestsOnServer()) {
            GTEST_SKIP() << "these types are the server's";
        }
        DefineBrowseAlias("KINDS", Db->Location());
        ShowBrowser("KINDS", "kinds");
        if (GetParam()) {
            ReadPaged(2);
        }
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("KINDS");
    }
    QTableView* View() const { return qobject_cast<QTableView*>(Form->Grid()->Widget()); }
    int ColumnOf(const std::string& Title) const {
        QAbstractItemModel* M = View()->model();
        for (int C = 0; C < M->columnCount(); ++C) {
            if (M->headerData(C, Qt::Horizontal).toString().toStdString() == Title) {
                return C;
            }
        }
        return -1;
    }
    // The cells of a column from top to bottom, as the grid shows them.
    TIds Cells(const std::string& Title) const {
        QAbstractItemModel* M = View()->model();
        const int C = ColumnOf(Title);
        TIds Out;
        for (int R = 0; R < M->rowCount(); ++R) {
            Out.push_back(M->data(M->index(R, C)).toString().toStdString());
        }
        return Out;
    }
    static TIds EngineIds(const std::string& Rest) {
        TIds Ids;
        for (const auto& Row : Db->Rows("SELECT id FROM kinds " + Rest)) {
            Ids.push_back(Row.at(0));
        }
        return Ids;
    }
    void ClickHeading(const std::string& Title) {
        QHeaderView* H = View()->horizontalHeader();
        const int C = ColumnOf(Title);
        ASSERT_GE(C, 0) << Title;
        QTest::mouseClick(
            H->viewport(), Qt::LeftButton, {},
            QPoint(H->sectionViewportPosition(C) + H->sectionSize(C) / 2, H->height() / 2));
        QApplication::processEvents();
    }
};

TEST_P(BrowserServerTypes, ACriterionOnAValueReadAsTextFindsWhatTheServerFindsByItsText) {
    for (const TTypedCase& Case : TypedCases) {
        SCOPED_TRACE(std::string(Case.Column) + " " + Case.Typed);
        Press(Qt::Key_F7);
        ASSERT_EQ(Form->Criteria()->State(), qsCriteria);
        TypeInto(Case.Column, Case.Typed);
        Press(Qt::Key_F8);
        EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
        Dialogs.Messages.clear();
        EXPECT_EQ(Cells("id"), EngineIds(std::string("WHERE ") + Case.Where + " ORDER BY id"));
        Press(Qt::Key_F9);
        ASSERT_EQ(Cells("id").size(), 5u);
    }
}

TEST_P(BrowserServerTypes, AHeadingSortsByTheValuesTextAsTheServerOrdersIt) {
    for (const char* Column : SortedColumns) {
        SCOPED_TRACE(Column);
        const std::string C = Column;
        ClickHeading(C);
        EXPECT_TRUE(Dialogs.Messages.empty()) << Dialogs.Messages.front().Msg;
        Dialogs.Messages.clear();
        EXPECT_EQ(Cells("id"), EngineIds("ORDER BY concat(" + C + ") COLLATE \"C\", id"));
        ClickHeading(C);
        EXPECT_EQ(Cells("id"), EngineIds("ORDER BY concat(" + C + ") COLLATE \"C\" DESC, id"));
        ClickHeading(C); // the table's own order again
        EXPECT_EQ(Cells("id"), EngineIds("ORDER BY id"));
    }
}

TEST_P(BrowserServerTypes, ColumnsDifferingOnlyInCaseShowSearchAndSaveTheirOwnValues) {
    EXPECT_EQ(Cells("Name"), (TIds{"Upper", "U2", "NULL", "Upper", "x"}));
    EXPECT_EQ(Cells("name"), (TIds{"lower", "l2", "lower", "NULL", "y"}));
    Press(Qt::Key_F7);
    TypeInto("name", "lower");
    Press(Qt::Key_F8);
    EXPECT_EQ(Cells("id"), EngineIds("WHERE \"name\" = 'lower' ORDER BY id"));
    Press(Qt::Key_F9);
    Press(Qt::Key_F7);
    TypeInto("Name", "Upper");
    Press(Qt::Key_F8);
    EXPECT_EQ(Cells("id"), EngineIds("WHERE \"Name\" = 'Upper' ORDER BY id"));
    Press(Qt::Key_F9);
    // An edit of one is written to that column only.
    Form->Current().Table->SetRecNo(2);
    TypeInto("name", "changed");
    Press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(Form->Current().Table->State(), dsBrowse) << Status();
    EXPECT_EQ(Db->Rows("SELECT \"Name\", \"name\" FROM kinds WHERE id = 2"),
              (std::vector<TIds>{{"U2", "changed"}}));
    Db->Exec("UPDATE kinds SET \"name\" = 'l2' WHERE id = 2");
}

INSTANTIATE_TEST_SUITE_P(ReadWholeAndPaged, BrowserServerTypes, ::testing::Bool(),
                         [](const auto& Info) { return Info.param ? "Paged" : "Whole"; });

} // namespace
