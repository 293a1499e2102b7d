// The browser names its database without the password typed in its location: at start-up on a
// database without tables or one it cannot open, in the window's title and in its messages
// after Open Database; on the engine under test (the server when scripts/with-postgres runs it).
#include "browser_window.h"

#include "browse_database.h"
#include "browse_startup.h"
#include "test_database.h"

#include "database_aliases.h"
#include "database_location.h"

#include <QApplication>
#include <QWidget>

namespace {

bool Contains(const std::string& Text, const std::string& Part) {
    return Text.find(Part) != std::string::npos;
}

// Location with passwords added wherever its engine takes one: the server's URL gets one for
// its user and one among its options (the test server trusts its socket, so neither is
// checked); a file location gets one as an option its reader ignores.
std::string WithPasswords(const std::string& Location) {
    if (!TestsOnServer()) {
        return "file://" + Location + "?password=hunter3";
    }
    std::string R = Location;
    const size_t At = R.find('@');
    R.insert(At, ":hunter2");
    return R + (R.find('?') == std::string::npos ? "?" : "&") + "password=hunter3";
}

// The same place on the engine under test with another database name, one that is not there.
std::string Missing(const std::string& Location) {
    if (!TestsOnServer()) {
        return Location + ".missing";
    }
    TAliasDef Def = AliasDefOfLocation(Location);
    const std::string Name = Def.DatabaseName;
    std::string R = Location;
    R.replace(R.find("/" + Name), Name.size() + 1, "/" + Name + "_missing");
    return R;
}

// RunBrowser as the program runs it, with the messages it shows read through the dialog seam.
std::vector<TShownMessage> StartBrowser(const std::string& Location, int& Code) {
    TestQApplication();
    TScriptedDialogs Dialogs;
    std::string Program = "sievora-browse", Argument = Location;
    char* Argv[] = {Program.data(), Argument.data(), nullptr};
    Code = RunBrowser(2, Argv);
    RemoveAlias(BrowseAliasName(Location)); // the browser names its alias by the location shown
    return Dialogs.Messages;
}

TEST(BrowserStartUp, NamesTheDatabaseWithoutItsPassword) {
    SCOPED_TRACE(TestEngineName());
    TTestDatabase Empty("EMPTY_DB", TTestDatabase::tcEmpty);
    const std::string Shown = ShownLocation(AliasDefOfLocation(Empty.Location()));
    int Code = 0;
    auto Messages = StartBrowser(WithPasswords(Empty.Location()), Code);
    EXPECT_EQ(Code, 1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Msg, "The database '" + Shown + "' holds no table.");
    // A database that is not there: the refusal names it, without the password either.
    Messages = StartBrowser(WithPasswords(Missing(Empty.Location())), Code);
    EXPECT_EQ(Code, 1);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Contains(Messages[0].Msg, "cannot open the database")) << Messages[0].Msg;
    EXPECT_TRUE(Contains(Messages[0].Msg, Missing(Shown))) << Messages[0].Msg;
    EXPECT_FALSE(Contains(Messages[0].Msg, "hunter")) << Messages[0].Msg;
}

class BrowserOpenDatabase : public TBrowserWindowTest {
  protected:
    void SetUp() override {
        Db = std::make_unique<TTestDatabase>("BROWSE");
        Empty = std::make_unique<TTestDatabase>("EMPTY_DB", TTestDatabase::tcEmpty);
        ShowBrowser("BROWSE", "customer.db");
    }
    void TearDown() override {
        TBrowserWindowTest::TearDown();
        Db.reset(); // the window's alias goes first, and with it its connection to Empty
        Empty.reset();
    }
    std::unique_ptr<TTestDatabase> Db, Empty;
};

TEST_F(BrowserOpenDatabase, TitleAndMessagesNameTheDatabaseWithoutItsPassword) {
    SCOPED_TRACE(TestEngineName());
    const std::string Shown = ShownLocation(AliasDefOfLocation(Empty->Location()));
    Dialogs.QueueInputOk(WithPasswords(Empty->Location()));
    Press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Form->Caption(), "Sievora Browse - " + Shown);
    EXPECT_EQ(Form->Widget()->window()->windowTitle().toStdString(), "Sievora Browse - " + Shown);
    Dialogs.QueueInputOk(WithPasswords(Missing(Empty->Location())));
    Press(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(Dialogs.Messages.size(), 2u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "The database '" + Shown + "' holds no table.");
    EXPECT_TRUE(Contains(Dialogs.Messages[1].Msg, "Cannot open the database"))
        << Dialogs.Messages[1].Msg;
    EXPECT_TRUE(Contains(Dialogs.Messages[1].Msg, Missing(Shown))) << Dialogs.Messages[1].Msg;
    for (const TShownMessage& M : Dialogs.Messages) {
        EXPECT_FALSE(Contains(M.Msg, "hunter")) << M.Msg;
    }
    // Open Database offers the location shown, never the one typed.
    ASSERT_EQ(Dialogs.Inputs.size(), 2u);
    EXPECT_FALSE(Contains(Dialogs.Inputs[1].Value, "hunter")) << Dialogs.Inputs[1].Value;
}

} // namespace
