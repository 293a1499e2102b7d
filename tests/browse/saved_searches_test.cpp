// The browser's saved searches in the user's settings, through the window's keys: a search
// comes back with the options it was saved under and the menu shows them; an entry that the
// table can no longer take as saved is refused with its reason, and nothing is applied.
#include "browse_test_db.h"
#include "browser_window.h"

#include "browse_database.h"
#include "saved_searches.h"
#include "status_text.h"

#include "database_aliases.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

std::string DbPath;

class BrowserSavedSearches : public TBrowserWindowTest {
  protected:
    static void SetUpTestSuite() { DbPath = MakeBrowseTestFolder("saved"); }
    static void TearDownTestSuite() { RemoveBrowseTestFolder(DbPath); }
    void SetUp() override {
        DefineBrowseAlias("BROWSE", DbPath);
        ShowBrowser("BROWSE", "people");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        RemoveAlias("BROWSE");
    }
    std::string Counted(TQTState State, const std::string& Where) const {
        return StatusText(State, SqliteCount(DbPath, Where), PeopleCount);
    }
    bool Checked(const char* Option) const { return Form->Action(Option)->isChecked(); }
};

TEST_F(BrowserSavedSearches, ComeBackWithTheOptionsTheyWereSavedUnder) {
    ASSERT_TRUE(Checked("Typed Operators"));
    Press(Qt::Key_F7);
    TypeInto("Salary", ">=4500");
    Press(Qt::Key_F8);
    const std::string Where = "Salary >= 4500";
    ASSERT_EQ(Status(), Counted(qsFiltered, Where));
    Dialogs.QueueInputOk("well paid");
    Press(Qt::Key_S, Qt::ControlModifier);
    Press(Qt::Key_F9);
    Press(Qt::Key_1, Qt::ControlModifier); // Typed Operators off: ">=4500" would be no number
    ASSERT_FALSE(Checked("Typed Operators"));
    Dialogs.QueuePopupChoice("well paid");
    Press(Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(Status(), Counted(qsFiltered, Where));
    EXPECT_TRUE(Checked("Typed Operators"));
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(BrowserSavedSearches, AnEntryTheTableCannotTakeIsRefusedWithItsReason) {
    const std::string Unfiltered = StatusText(qsInactive, PeopleCount, PeopleCount);
    TSavedSearches Saved(ShownBrowseLocation("BROWSE"), "people");
    // Saved when the table had a column Wage, since renamed.
    Saved.Save("old wages", "{\"requests\":[{\"matchAny\":false,\"omit\":false,\"fields\":["
                            "{\"name\":\"Wage\",\"value\":\"4500\",\"kind\":0,\"op\":\" > \","
                            "\"chosen\":true}]}]}");
    Saved.Save("tampered", "{\"requests\":[{\"matchAny\":false,\"omit\":false,\"fields\":["
                           "{\"name\":\"Salary\",\"value\":\"1\",\"kind\":0,"
                           "\"op\":\" > 1) OR (1 = 1\",\"chosen\":true}]}]}");
    const struct {
        const char* Name;
        const char* Why;
    } Cases[] = {{"old wages", "the criterion on 'Wage': the table has no field of that name"},
                 {"tampered", "an operator the tool does not write"}};
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        Dialogs.Messages.clear();
        Dialogs.QueuePopupChoice(C.Name);
        Press(Qt::Key_L, Qt::ControlModifier);
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_NE(Dialogs.Messages[0].Msg.find(C.Why), std::string::npos)
            << Dialogs.Messages[0].Msg;
        EXPECT_EQ(Status(), Unfiltered);
    }
}

} // namespace
