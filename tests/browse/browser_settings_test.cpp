// What the browser remembers per database and table between runs, in real windows: options, the
// splitter, column widths, the last search and the column a lookup shows, found again when the
// same file is opened under another spelling of its path; the window and the engine's messages
// name the database as the user gave it. On the engine under test (the server too).
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "status_text.h"

#include "database_aliases.h"
#include "database_location.h"
#include "db_controls.h"
#include "sievora.h"
#include "std_controls.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSplitter>
#include <QTableView>
#include <QTest>

#include <filesystem>
#include <memory>

namespace {

using TStrings = std::vector<std::string>;
std::unique_ptr<TBrowseEngineDb> Db;
std::string DbPath; // the location as given: a file's path, or the server database's URL

class BrowserSettings : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        Db = std::make_unique<TBrowseEngineDb>("settings");
        DbPath = Db->Location();
        Db->Exec("BEGIN; CREATE TABLE teams (code TEXT PRIMARY KEY, short TEXT, team_name TEXT);"
                 "INSERT INTO teams VALUES ('A', 'a', 'Accounts'), ('B', 'b', 'Build');"
                 "CREATE TABLE crew (id INTEGER PRIMARY KEY, name TEXT, city TEXT, "
                 "team TEXT REFERENCES teams(code));"
                 "INSERT INTO crew SELECT i, 'Crew ' || i, CASE i % 3 WHEN 0 THEN 'Zürich' "
                 "WHEN 1 THEN 'Oslo' END, " +
                 PerEngine("char", "chr") + "(65 + i % 2) FROM " + NumbersUpTo(500) + "; COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    // Each test starts as a first run.
    void SetUp() override { std::filesystem::remove_all(Db->Dir() + "/config/Sievora"); }
    // A window over Location as the program opens one: the alias named by the location.
    void Open(const std::string& Location, const std::string& Table) {
        Alias = BrowseAliasName(Location);
        DefineBrowseAlias(Alias, Location);
        ShowBrowser(Alias, Table);
    }
    // The window closed, and the program with it.
    void Quit() {
        delete Form;
        Form = nullptr;
        RemoveAlias(Alias);
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        if (AliasDefined(Alias)) {
            RemoveAlias(Alias);
        }
    }
    // The same file by a path spelled otherwise (a server database: by the same address).
    std::string OtherSpelling() const {
        const std::filesystem::path File(DbPath);
        return PerEngine(File.parent_path().string() + "/./sub/../" + File.filename().string(),
                         DbPath);
    }
    // The database as the user gave it: the file's path as typed; a server's address as
    // given, shown without a password (the test server's has none).
    static std::string Given() {
        return PerEngine(DbPath, ShownLocation(AliasDefOfLocation(DbPath)));
    }
    std::string Alias;
};

TEST_F(BrowserSettings, OptionsSplitterWidthsAndLastSearchComeBackForTheSameFile) {
    std::filesystem::create_directories(std::filesystem::path(DbPath).parent_path() / "sub");
    Open(DbPath, "crew");
    EXPECT_EQ(Form->Caption(), "crew - " + Given() + " - Sievora Browse");
    Press(Qt::Key_4, Qt::ControlModifier); // Ignore Accents on
    Press(Qt::Key_3, Qt::ControlModifier); // Modify Last Search on
    // The splitter and a column's width, moved with the mouse.
    QWidget* Handle = Form->Splitter()->handle(1);
    const QPoint Mid(Handle->width() / 2, Handle->height() / 2);
    QTest::mousePress(Handle, Qt::LeftButton, {}, Mid);
    QMouseEvent Drag(QEvent::MouseMove, QPointF(Mid.x(), Mid.y() + 40),
                     Handle->mapToGlobal(QPointF(Mid.x(), Mid.y() + 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Handle, &Drag);
    QTest::mouseRelease(Handle, Qt::LeftButton, {}, QPoint(Mid.x(), Mid.y() + 40));
    const QList<int> Sizes = Form->Splitter()->sizes();
    auto* View = qobject_cast<QTableView*>(Form->Grid()->Widget());
    // The border of the second column's heading, dragged to make it 77 wide.
    QHeaderView* Heading = View->horizontalHeader();
    const int Border = Heading->sectionViewportPosition(1) + Heading->sectionSize(1) - 1;
    const int Y = Heading->height() / 2;
    QTest::mousePress(Heading->viewport(), Qt::LeftButton, {}, QPoint(Border, Y));
    const int To = Heading->sectionViewportPosition(1) + 77 - 1;
    QMouseEvent Pull(QEvent::MouseMove, QPointF(To, Y),
                     Heading->viewport()->mapToGlobal(QPointF(To, Y)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Heading->viewport(), &Pull);
    QTest::mouseRelease(Heading->viewport(), Qt::LeftButton, {}, QPoint(To, Y));
    ASSERT_EQ(View->columnWidth(1), 77);
    Press(Qt::Key_F7);
    TypeInto("city", "zurich");
    Press(Qt::Key_F8);
    const long long Zurich = Db->Number("SELECT count(*) FROM crew WHERE city = 'Zürich'");
    EXPECT_EQ(Status(), StatusText(qsFiltered, Zurich, 500));
    Quit();

    Open(OtherSpelling(), "crew");
    EXPECT_TRUE(Form->Action("Ignore Accents")->isChecked());
    EXPECT_TRUE(Form->Action("Modify Last Search")->isChecked());
    EXPECT_FALSE(Form->Action("Case Sensitive")->isChecked());
    EXPECT_EQ(Form->Splitter()->sizes(), Sizes);
    View = qobject_cast<QTableView*>(Form->Grid()->Widget());
    EXPECT_EQ(View->columnWidth(1), 77);
    EXPECT_EQ(Form->CriteriaBox()->Items(), (TStrings{"city = zurich"}));
    Press(Qt::Key_F7); // the last search of the earlier run, to refine
    EXPECT_EQ(EditText("city"), "zurich");
    EXPECT_EQ(Status(), StatusText(qsCriteria, Zurich, 500));
    Press(Qt::Key_F9);
    // Another table of the same file keeps its own.
    ChooseTable(1);
    ASSERT_EQ(Form->TableName(), "teams");
    EXPECT_FALSE(Form->Action("Ignore Accents")->isChecked());
    EXPECT_TRUE(Form->CriteriaBox()->Items().empty());
}

TEST_F(BrowserSettings, TheLookupShowsANameAndTheColumnChosenInTheOptionsIsKept) {
    Open(DbPath, "crew");
    auto* Team = dynamic_cast<TDBLookupComboBox*>(Form->Record().ControlOf("team"));
    ASSERT_NE(Team, nullptr);
    EXPECT_EQ(Team->ListItems(), (TStrings{"Accounts", "Build"})) << "the name-like column";
    Dialogs.QueuePopupChoice("team: short (teams)");
    Press(Qt::Key_6, Qt::ControlModifier);
    EXPECT_EQ(Dialogs.Unanswered, 0);
    Team = dynamic_cast<TDBLookupComboBox*>(Form->Record().ControlOf("team"));
    ASSERT_NE(Team, nullptr);
    EXPECT_EQ(Team->ListItems(), (TStrings{"a", "b"}));
    Quit();
    Open(OtherSpelling(), "crew");
    Team = dynamic_cast<TDBLookupComboBox*>(Form->Record().ControlOf("team"));
    ASSERT_NE(Team, nullptr);
    EXPECT_EQ(Team->ListItems(), (TStrings{"a", "b"}));
    // Searching by it: the second entry chosen with the keyboard.
    Press(Qt::Key_F7);
    QTest::mouseClick(Form->Record().ControlOf("city")->Widget(), Qt::LeftButton);
    Press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Team->Widget());
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    Press(Qt::Key_F8);
    const long long B = Db->Number("SELECT count(*) FROM crew WHERE team = 'B'");
    EXPECT_EQ(Status(), StatusText(qsFiltered, B, 500));
}

TEST_F(BrowserSettings, MessagesNameTheDatabaseAsGiven) {
    Open(DbPath, "crew");
    EXPECT_FALSE(Form->OpenTable("no_such_table"));
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("'" + Given() + "'"), std::string::npos)
        << Dialogs.Messages[0].Msg;
    EXPECT_EQ(Dialogs.Messages[0].Msg.find("BROWSE"), std::string::npos);
}

} // namespace
