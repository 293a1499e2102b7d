// The record form on schemas of any size, in real windows: text of any declared length gets a
// one-line edit (a memo only for values in several lines), the form scrolls, the grid and the
// status line stay in view at every window size, and Tab reaches every control.
#include "browse_engine_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "browse_panes.h"
#include "record_controls.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_memo.h"
#include "std_controls.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <memory>
#include <set>

namespace {

// Writes one database for the whole suite, then drives a browser window over it with mouse clicks
// and key presses. SetUp points the BROWSE alias at that database before a test opens a table, and
// TearDown takes the alias away again. Db lives from the first test to the last, so a record
// posted by one test stays changed for those after it. The checks read control classes, widget
// rectangles, focus and, for the edited record, the database itself.
std::unique_ptr<TBrowseEngineDb> Db;

// A table of Columns TEXT columns without a declared length (as most SQLite files have), the
// first one a key, with a few rows.
std::string TextTable(const std::string& Name, int Columns) {
    // With Columns = 2 the text is a CREATE TABLE with "field_0 TEXT PRIMARY KEY, field_1 TEXT",
    // then five INSERTs from ('0-0', '0-1') to ('4-0', '4-1').
    std::string Create = "CREATE TABLE " + Name + " (";
    std::string Values;
    for (int C = 0; C < Columns; ++C) {
        Create += (C ? ", " : "") + std::string("field_") + std::to_string(C) + " TEXT" +
                  (C == 0 ? " PRIMARY KEY" : "");
    }
    std::string Sql = Create + ");";
    // Five rows, because the layout test looks for "5 records" in the status line.
    for (int R = 0; R < 5; ++R) {
        std::string Row;
        for (int C = 0; C < Columns; ++C) {
            // Row number first, so that the values of the key column differ from row to row.
            Row += (C ? ", '" : "'") + std::to_string(R) + "-" + std::to_string(C) + "'";
        }
        Sql += "INSERT INTO " + Name + " VALUES (" + Row + ");";
    }
    return Sql;
}

class BrowserLayout : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() {
        // In notes, only body gets a line break: title has a long declared length, and remark
        // holds just 'no break' and an empty text. These differences are what the choice of
        // control is tested on.
        Db = std::make_unique<TBrowseEngineDb>("layout");
        // CLOB: a type name of other programs' SQLite files; the server's own is text.
        Db->Exec("BEGIN;" + TextTable("one_column", 1) + TextTable("fourteen_columns", 14) +
                 TextTable("sixty_columns", 60) +
                 "CREATE TABLE notes (id INTEGER PRIMARY KEY, title VARCHAR(500), body TEXT, "
                 "remark " +
                 PerEngine("CLOB", "TEXT") +
                 ");INSERT INTO notes VALUES (1, 'first', 'line one' || " +
                 PerEngine("char", "chr") +
                 "(10) || 'line two', 'no break'), (2, 'second', NULL, ''); COMMIT");
    }
    static void TearDownTestSuite() { Db.reset(); }
    void SetUp() override { DefineBrowseAlias("BROWSE", Db->Location()); }
    // The base teardown goes first, so the alias is still defined while it runs.
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("BROWSE");
    }
    // Where W lies within the window.
    QRect InWindow(const QWidget* W) const {
        // The size is the widget's own, not clipped to the window, so a widget that is cut off
        // gives a rectangle reaching past the window's and fails the contains() checks.
        return QRect(W->mapTo(W->window(), QPoint(0, 0)), W->size());
    }
};

TEST_F(BrowserLayout, TextOfAnyLengthGetsAOneLineEditAndOnlyLineBreaksAMemo) {
    ShowBrowser("BROWSE", "notes");
    const TRecordControls& R = Form->Record();
    EXPECT_NE(dynamic_cast<TDBEdit*>(R.ControlOf("title")), nullptr) << "VARCHAR(500)";
    EXPECT_NE(dynamic_cast<TDBEdit*>(R.ControlOf("remark")), nullptr) << "no value needs lines";
    auto* Body = dynamic_cast<TDBMemo*>(R.ControlOf("body"));
    ASSERT_NE(Body, nullptr) << "a value holds a line break";
    // The break written as character 10 must come back as "\n"; the form stands on note 1 after
    // opening.
    EXPECT_EQ(Body->Text(), "line one\nline two");
}

TEST_F(BrowserLayout, AOneLineFieldIsEditedInSeveralLinesOnDemand) {
    ShowBrowser("BROWSE", "notes");
    QTest::mouseClick(Form->Record().ControlOf("title")->Widget(), Qt::LeftButton);
    bool Shown = false;
    // Queued before the key press, because the modal editor holds up Press until it closes; the
    // timer fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QWidget* Dialog = QApplication::activeModalWidget();
        auto* Text = Dialog ? Dialog->findChild<QPlainTextEdit*>("Text") : nullptr;
        // Shown stays false when no editor is found, which the check after the key press reports.
        if (!Text) {
            return;
        }
        Shown = Text->toPlainText() == "first";
        // With all selected, the first key typed replaces "first" instead of adding to it.
        Text->selectAll();
        QTest::keyClicks(Text, "first line");
        QTest::keyClick(Text, Qt::Key_Return);
        QTest::keyClicks(Text, "second line");
        // Accepting the dialog ends its event loop, and Press returns to the test.
        QTest::mouseClick(Dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    Press(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_TRUE(Shown) << "the field's value in the editor";
    // The dialog had the activation; the window needs it back before the save keys are sent.
    Form->Widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
    Press(Qt::Key_Return, Qt::ControlModifier); // Save Record
    EXPECT_TRUE(Dialogs.Messages.empty());
    // Asks the database, not the form, so the count is 1 only if the post was stored with both
    // lines and one line feed between them.
    EXPECT_EQ(Db->Number("SELECT count(*) FROM notes WHERE id = 1 AND title = 'first line' || " +
                         PerEngine("char", "chr") + "(10) || 'second line'"),
              1);
}

// Nine rounds, three tables at three window sizes; the window is kept while the sizes change and
// made anew for the next table.
TEST_F(BrowserLayout, GridAndStatusLineStayInViewAndTabReachesEveryControl) {
    struct TCase {
        const char* Table;
        int Fields;
    };
    const TCase Tables[] = {{"one_column", 1}, {"fourteen_columns", 14}, {"sixty_columns", 60}};
    const QSize Sizes[] = {{1100, 720}, {760, 560}, {420, 360}};
    for (const TCase& T : Tables) {
        ShowBrowser("BROWSE", T.Table);
        for (const QSize& Size : Sizes) {
            SCOPED_TRACE(std::string(T.Table) + " at " + std::to_string(Size.width()) + "x" +
                         std::to_string(Size.height()));
            Form->SetClientWidth(Size.width());
            Form->SetClientHeight(Size.height());
            // Lets the resize and layout events run, so that the rectangles below are the new
            // ones.
            QApplication::processEvents();
            // Taken from the widget, not from Size, so the checks hold against the size the window
            // really got.
            const QRect Window(QPoint(0, 0), Form->Widget()->size());
            const QRect Grid = InWindow(Form->Grid()->Widget());
            const QRect Status = InWindow(Form->StatusLabel()->Widget());
            const QRect Split = InWindow(Form->Splitter());
            EXPECT_TRUE(Form->Grid()->Widget()->isVisible());
            EXPECT_TRUE(Window.contains(Grid)) << "the grid is cut off";
            // A grid squeezed to almost nothing would still lie within the window, hence the least
            // height.
            EXPECT_GE(Grid.height(), 80) << "room for a heading and a few rows";
            EXPECT_TRUE(Window.contains(Status)) << "the status line is cut off";
            // QRect::bottom() is the last pixel row inside: a splitter at y 0 and 600 high ends at
            // 599, and a status line starting at 600 passes.
            EXPECT_LE(Split.bottom(), Status.top()) << "the status line is covered";
            EXPECT_NE(Form->StatusLine().find("5 records"), std::string::npos);
            // Every control of the form, by Tab from the first one, each scrolled into view.
            const std::vector<TRecordControl>& Items = Form->Record().Items();
            // Fatal, since the loop below presses Tab by T.Fields and front() needs at least one
            // control.
            ASSERT_EQ(static_cast<int>(Items.size()), T.Fields);
            QTest::mouseClick(Items.front().Control->Widget(), Qt::LeftButton);
            // A set, so a Tab that stays put or goes back adds nothing and some control is then
            // missing at the end.
            std::set<QWidget*> Reached{QApplication::focusWidget()};
            QWidget* Viewport = Form->FormPane()->ScrollArea()->viewport();
            // The click gave the first control, so sixty fields take 59 Tabs and one field takes
            // none.
            for (int I = 1; I < T.Fields; ++I) {
                Press(Qt::Key_Tab);
                QWidget* Focused = QApplication::focusWidget();
                Reached.insert(Focused);
                const QRect Seen(Focused->mapTo(Viewport, QPoint(0, 0)), Focused->size());
                // Partly in view is enough: the rectangles need only overlap.
                EXPECT_TRUE(Viewport->rect().intersects(Seen)) << "field " << I << " not shown";
            }
            // Looks at which controls were reached, not in what order.
            for (const TRecordControl& C : Items) {
                EXPECT_TRUE(Reached.count(C.Control->Widget())) << C.FieldName;
            }
        }
        // Deleted here because the next table opens a window of its own; the null keeps a pointer
        // to the deleted one from reaching the teardown.
        delete Form;
        Form = nullptr;
    }
}

TEST_F(BrowserLayout, TheSplitterMovesWithTheMouse) {
    ShowBrowser("BROWSE", "sixty_columns");
    Form->SetClientWidth(900);
    Form->SetClientHeight(640);
    QApplication::processEvents();
    QSplitter* S = Form->Splitter();
    const QList<int> Before = S->sizes();
    // Handle 1 lies between the first two panes; QSplitter keeps handle 0 hidden.
    QWidget* Handle = S->handle(1);
    const QPoint Mid(Handle->width() / 2, Handle->height() / 2);
    QTest::mousePress(Handle, Qt::LeftButton, {}, Mid);
    // Built by hand to carry the left button as held during the move, which makes it a drag;
    // QTest::mouseMove takes no button.
    QMouseEvent Move(QEvent::MouseMove, QPointF(Mid.x(), Mid.y() - 60),
                     Handle->mapToGlobal(QPointF(Mid.x(), Mid.y() - 60)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Handle, &Move);
    QTest::mouseRelease(Handle, Qt::LeftButton, {}, QPoint(Mid.x(), Mid.y() - 60));
    const QList<int> After = S->sizes();
    // Up by 60 pixels: panes of 400 and 200 would become 340 and 260, their sum unchanged.
    EXPECT_EQ(After[0], Before[0] - 60);
    EXPECT_EQ(After[1], Before[1] + 60);
}

} // namespace
