// The browser end to end, on a real window (offscreen) with real key and mouse events, over a
// database the test writes: choosing a table, the record form built for it, searching with each
// search feature (counts compared with SQLite's own), saved searches, editing and refusals.
#include "browse_test_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "browse_panes.h"
#include "browser_form.h"
#include "record_controls.h"
#include "saved_searches.h"
#include "status_text.h"

#include "database_aliases.h"
#include "db_controls.h"
#include "db_grid.h"
#include "db_memo.h"
#include "field.h"
#include "sievora.h"
#include "std_controls.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using TStrings = std::vector<std::string>;

// One database file serves the whole suite, so what a test writes is still there for the tests
// after it. Counts are therefore compared with a query on this same file rather than with fixed
// numbers.
std::string DbPath;

class Browser : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() { DbPath = MakeBrowseTestFolder("browse"); }
    static void TearDownTestSuite() { RemoveBrowseTestFolder(DbPath); }
    // The alias must exist before the window is shown, since the window opens the database by that
    // name. Every test starts on departments.
    void SetUp() override {
        DefineBrowseAlias("BROWSE", DbPath);
        ShowBrowser("BROWSE", "departments");
    }
    // Undoes SetUp in reverse: the base class finishes with the window first, and only then does
    // the alias it was opened by go.
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("BROWSE");
    }
    // ChooseTable steps on from the table now shown, so this works only from departments, where
    // SetUp leaves the window. Called from people, the same step leads to the view.
    void ChoosePeople() {
        ChooseTable(1);
        ASSERT_EQ(Form->TableName(), "people");
    }
    // The expected status line for a search on people: SQLite counts the rows matching Where, and
    // StatusText words that count out of PeopleCount. Where has to say in SQL exactly what the
    // test typed as criteria.
    std::string Counted(TQTState State, const std::string& Where) const {
        return StatusText(State, SqliteCount(DbPath, Where), PeopleCount);
    }
};

TEST_F(Browser, ChosenTableGetsARecordFormBuiltFromItsFields) {
    std::vector<std::string> Offered;
    for (int I = 0; I < Form->TableChooser()->count(); ++I) {
        Offered.push_back(Form->TableChooser()->itemText(I).toStdString());
    }
    EXPECT_EQ(Offered, (TStrings{"departments", "people", "wealthy  (view)"}));
    ChoosePeople();
    EXPECT_EQ(Status(), "All 100,000 records");
    EXPECT_EQ(Form->Grid()->RowCount(), PeopleCount);
    const TRecordControls& R = Form->Record();
    EXPECT_NE(dynamic_cast<TDBEdit*>(R.ControlOf("Name")), nullptr);
    EXPECT_NE(dynamic_cast<TDBEdit*>(R.ControlOf("Born")), nullptr);
    EXPECT_NE(dynamic_cast<TDBCheckBox*>(R.ControlOf("Active")), nullptr);
    EXPECT_NE(dynamic_cast<TDBEdit*>(R.ControlOf("Notes")), nullptr) << "long, in one line";
    auto* Dept = dynamic_cast<TDBLookupComboBox*>(R.ControlOf("DeptId"));
    ASSERT_NE(Dept, nullptr) << "a foreign key";
    // The list shows department names, not their ids, and is not sorted by name: Research comes
    // second.
    EXPECT_EQ(Dept->ListItems(),
              (TStrings{"Sales", "Research", "Études", "Müller Works", "Shipping"}));
    EXPECT_EQ(Dept->Text(), "Research") << "person 1 is in department 2";
    // The fields flow into as many columns as fit the form's width.
    for (int Width : {1100, 700, 420}) {
        SCOPED_TRACE(Width);
        Form->SetClientWidth(Width);
        // The new width reaches the form pane through the event loop, so the events run before
        // anything is measured.
        QApplication::processEvents();
        const int Room = Form->FormPane()->ViewportWidth();
        std::set<int> Columns;
        // Controls of one column share a left edge, so the number of distinct edges is the number
        // of columns.
        for (const TRecordControl& C : R.Items()) {
            // A pane narrower than 336 still holds one column, which may then reach past the
            // visible width, but no further than 336.
            EXPECT_LE(C.Control->Left() + C.Control->Width(), std::max(Room, 336));
            Columns.insert(C.Control->Left());
        }
        // A Room of 656 gives 672 / 336 = 2 columns, while 655 gives 1. Three need at least 992,
        // and a wider pane still gets no fourth.
        EXPECT_EQ(static_cast<int>(Columns.size()), std::max(1, std::min(3, (Room + 16) / 336)));
    }
    // A view opens too (read-only: it has no key to write back by).
    ChooseTable(1); // from people on
    EXPECT_EQ(Form->TableName(), "wealthy");
    EXPECT_EQ(Status(), "All " + GroupedCount(SqliteCount(DbPath, "Salary > 4900")) + " records");
}

TEST_F(Browser, TypedOperatorsAreCountedAsTypedAndExecuted) {
    ChoosePeople();
    Press(Qt::Key_F7);
    EXPECT_EQ(Form->Criteria()->State(), qsCriteria);
    TypeInto("Salary", ">4000");
    EXPECT_EQ(Status(), Counted(qsCriteria, "Salary > 4000"));
    TypeInto("City", "Oslo;Paris");
    const std::string Where = "Salary > 4000 AND City IN ('Oslo', 'Paris')";
    // The semicolon means either value, while criteria in different fields must all hold.
    EXPECT_EQ(Status(), Counted(qsCriteria, Where));
    TypeInto("Id", "10..");
    EXPECT_EQ(Status(), "Criteria: not valid yet") << "an unfinished range on a number";
    // The unfinished range is emptied before executing, so that only the Salary and City criteria
    // remain to be compared with Where.
    TypeInto("Id", "");
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), Counted(qsFiltered, Where));
    EXPECT_EQ(Form->Grid()->RowCount(), SqliteCount(DbPath, Where));
    // Salary was typed first but City is listed first: the list does not follow the order of
    // typing.
    EXPECT_EQ(Form->CriteriaBox()->Items(),
              (TStrings{"City is one of Oslo; Paris", "Salary > 4000"}));
    Press(Qt::Key_F9);
    EXPECT_EQ(Status(), "All 100,000 records");
    EXPECT_EQ(Form->Grid()->RowCount(), PeopleCount);
}

TEST_F(Browser, RequestsJoinAndOmitTakesOut) {
    ChoosePeople();
    Press(Qt::Key_F7);
    TypeInto("City", "Rome");
    Press(Qt::Key_N, Qt::ControlModifier);
    // A new request starts with empty fields. Rome stays in the first request and does not carry
    // over into the second.
    EXPECT_EQ(Form->Record().ControlOf("City")->Widget()->property("text").toString(), "");
    TypeInto("City", "Lima");
    Press(Qt::Key_N, Qt::ControlModifier);
    TypeInto("Salary", "<100");
    Press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(Form->Criteria()->Omit());
    EXPECT_TRUE(Form->Action("Omit This Request")->isChecked());
    // Requests widen the result, so Rome and Lima are joined by OR. The omitted request then takes
    // its matches out of that union, whichever request found them.
    const std::string Where = "City IN ('Rome', 'Lima') AND NOT (Salary < 100)";
    // The omit switch changes the search without any typing, so the event loop gets a moment to
    // run before the status line is read.
    QTest::qWait(5);
    EXPECT_EQ(Status(), Counted(qsCriteria, Where) + "  (request 3)  [Omit]");
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), Counted(qsFiltered, Where));
    EXPECT_EQ(Form->CriteriaBox()->Items(), (TStrings{"Request 1", "City = Rome", "Request 2",
                                                      "City = Lima", "Omit 3", "Salary < 100"}));
}

TEST_F(Browser, DatesStandForTheWholeDayAndTheMenuOperatorWins) {
    ChoosePeople();
    Press(Qt::Key_F7);
    TypeInto("Born", "2000-01-05");
    // With whole-day dates on, a date typed without a time matches any time on that day. With the
    // option off, further down, the same text matches midnight alone.
    EXPECT_EQ(Status(), Counted(qsCriteria, "date(Born) = '2000-01-05'"));
    Press(Qt::Key_F9);
    Press(Qt::Key_2, Qt::ControlModifier); // Whole-Day Dates off
    EXPECT_FALSE(Form->Action("Whole-Day Dates")->isChecked());
    Press(Qt::Key_F7);
    TypeInto("Born", "2000-01-05");
    EXPECT_EQ(Status(), Counted(qsCriteria, "Born = '2000-01-05 00:00:00'"));
    // Left in place, the date would narrow the Salary search that follows.
    TypeInto("Born", "");
    // Ctrl+Alt with a key in the Salary edit opens the operator menu (a key that types
    // nothing: the key goes on to the edit afterwards).
    TypeInto("Salary", "4990");
    // The choice is queued before the key press because the menu opens, and needs its answer,
    // while that press is being handled. The value has no typed operator, so the "greater than" in
    // the expected count can come only from the menu.
    Dialogs.QueuePopupChoice("Greater Than");
    Press(Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_FALSE(Dialogs.Popups.empty());
    Press(Qt::Key_F8);
    EXPECT_EQ(Status(), Counted(qsFiltered, "Salary > 4990"));
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(Browser, IgnoreAccentsFindsTheAccentedSpelling) {
    ChoosePeople();
    // Each round ends by switching the option, so the first must begin with it off, which the
    // check at the top of the loop confirms.
    for (bool Accents : {false, true}) {
        SCOPED_TRACE(Accents);
        EXPECT_EQ(Form->Action("Ignore Accents")->isChecked(), Accents);
        Press(Qt::Key_F7);
        // Both spellings differ from the stored ones in case as well as accents, so a match needs
        // both to be ignored. With accents respected nothing matches, and the condition "0", false
        // for every row, gives the expected count of none.
        TypeInto("City", "zurich;EMILE TOWN");
        EXPECT_EQ(Status(),
                  Counted(qsCriteria, Accents ? "City IN ('Zürich', 'Émile Town')" : "0"));
        Press(Qt::Key_F8);
        Press(Qt::Key_F9);
        Press(Qt::Key_4, Qt::ControlModifier); // Ignore Accents on for the next round
    }
}

TEST_F(Browser, LastSearchComesBackAndSavedSearchesApplyAgain) {
    ChoosePeople();
    Press(Qt::Key_3, Qt::ControlModifier); // Modify Last Search on
    Press(Qt::Key_F7);
    TypeInto("City", "Lima");
    TypeInto("Salary", ">=4500");
    Press(Qt::Key_F8);
    const std::string Where = "City = 'Lima' AND Salary >= 4500";
    EXPECT_EQ(Status(), Counted(qsFiltered, Where));
    Press(Qt::Key_F7);
    EXPECT_EQ(EditText("Salary"), ">=4500");
    EXPECT_EQ(Status(), Counted(qsCriteria, Where));
    // Only City is replaced. The Salary criterion is the one brought back from the last search, so
    // the refined result shows that it is still in force.
    TypeInto("City", "Oslo"); // refined, not retyped
    Press(Qt::Key_F8);
    const std::string Refined = "City = 'Oslo' AND Salary >= 4500";
    EXPECT_EQ(Status(), Counted(qsFiltered, Refined));

    Dialogs.QueueInputOk("rich in Oslo");
    Press(Qt::Key_S, Qt::ControlModifier);
    // The filter is cleared before the saved search is loaded. Otherwise the check after loading
    // would pass on the filter still standing.
    Press(Qt::Key_F9);
    EXPECT_EQ(TSavedSearches(DbPath, "people").Names(), (TStrings{"rich in Oslo"}));
    // Saved searches are kept per table: one saved on people is not offered for departments of the
    // same database.
    EXPECT_TRUE(TSavedSearches(DbPath, "departments").Names().empty());
    Dialogs.QueuePopupChoice("rich in Oslo");
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Status(), Counted(qsFiltered, Refined));
    EXPECT_EQ(Dialogs.Unanswered, 0);
}

TEST_F(Browser, EditsWriteBackAndARefusedEditSaysWhyAndKeepsTheValues) {
    ChoosePeople();
    Press(Qt::Key_Home, Qt::AltModifier);
    TypeInto("Name", "Renamed Person");
    QWidget* Box = Form->Record().ControlOf("Active")->Widget();
    QTest::mouseClick(Box, Qt::LeftButton, {}, QPoint(8, Box->height() / 2)); // on its square
    Press(Qt::Key_Return, Qt::ControlModifier);
    // Read from the file itself, not from the window's table, so it proves that one save wrote
    // both the typed name and the clicked check box.
    EXPECT_EQ(SqliteText(DbPath, "SELECT Name || '/' || Active FROM people WHERE Id = 1"),
              "Renamed Person/0");
    EXPECT_TRUE(Dialogs.Messages.empty());

    struct TCase {
        const char* Field;
        const char* Typed;
        const char* Says;
    };
    // One refusal by the database's own constraint, one for a required field left empty, and one
    // for text that cannot be converted to a number.
    const TCase Refusals[] = {{"Salary", "-5", "CHECK constraint failed"},
                              {"Name", "", "Field 'Name' must have a value"},
                              {"Salary", "1-2", "'1-2' is not a valid"}};
    for (const TCase& C : Refusals) {
        SCOPED_TRACE(C.Field + std::string(" ") + C.Typed);
        // Emptied for each case so that exactly one message can be expected from each refusal.
        Dialogs.Messages.clear();
        TypeInto(C.Field, C.Typed);
        Press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_NE(Dialogs.Messages[0].Msg.find(C.Says), std::string::npos)
            << Dialogs.Messages[0].Msg;
        // After a refusal the typed text stays in the control and the record stays in edit, so the
        // user can correct it. Cancelling then restores the record for the next case.
        EXPECT_EQ(EditText(C.Field), C.Typed);
        EXPECT_EQ(Form->Current().Table->State(), dsEdit);
        Press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier); // Cancel Changes
        EXPECT_EQ(Form->Current().Table->State(), dsBrowse);
    }
    // No refused value reached the file, and the name saved earlier in this test is still there.
    EXPECT_EQ(SqliteText(DbPath, "SELECT Salary || '/' || Name FROM people WHERE Id = 1"),
              "1.0/Renamed Person");
}

TEST_F(Browser, AnotherDatabaseIsOpenedAndOneThatFailsLeavesTheWindowAsItWas) {
    ChoosePeople();
    const std::string Missing = DbPath + ".missing";
    Dialogs.QueueInputOk(Missing);
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("Cannot open the database"), std::string::npos);
    // SQLite by default creates a database file that does not exist, so a mistyped path could
    // leave an empty one behind.
    EXPECT_FALSE(std::filesystem::exists(Missing)) << "no empty file is made";
    EXPECT_EQ(Form->TableName(), "people");
    EXPECT_EQ(Status(), "All 100,000 records");
    // A copy of the database, through the same menu entry: its first table is shown.
    const std::string Copy = DbPath + ".copy.sqlite";
    // Overwriting lets the test run even if a copy is already there.
    std::filesystem::copy_file(DbPath, Copy, std::filesystem::copy_options::overwrite_existing);
    Dialogs.QueueInputOk(Copy);
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Form->TableName(), "departments");
    EXPECT_EQ(Form->Caption(), "departments - " + Copy + " - Sievora Browse");
    // Still the single message from the failed attempt: opening the copy added none.
    EXPECT_EQ(Dialogs.Messages.size(), 1u);
}

TEST_F(Browser, EveryActionShowsItsShortcutAndNoneTakesCtrlAlt) {
    for (const char* Name :
         {"Open Database...", "Choose Table...", "Get Criteria", "Execute", "Clear", "New Request",
          "Omit This Request", "Save Search...", "Saved Searches...", "Save Record",
          "Cancel Changes", "First Record", "Typed Operators"}) {
        SCOPED_TRACE(Name);
        QAction* A = Form->Action(Name);
        ASSERT_NE(A, nullptr);
        EXPECT_FALSE(A->shortcut().isEmpty());
        // The first key combination of the shortcut. Ctrl or Alt alone is allowed, but not both
        // together, because Ctrl+Alt with a key opens the operator menu in an edit.
        const QKeyCombination K = A->shortcut()[0];
        EXPECT_FALSE((K.keyboardModifiers() & Qt::ControlModifier) &&
                     (K.keyboardModifiers() & Qt::AltModifier));
    }
    // Qt shows the text after a tab in a menu's shortcut column, so the entry can display a hint
    // that stands for any key.
    EXPECT_TRUE(Form->Action("Operator Menu")->text().endsWith("\tCtrl+Alt+Key"));
}

} // namespace
