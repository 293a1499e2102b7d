// Start-up of the program: with the database missing or its alias unknown it says why in a
// message box and ends with a non-zero code without showing the launcher; with the database
// there it shows the launcher at its stored place, and its Close button ends the program.
#include "demo_startup.h"

#include "Unit2.h"
#include "Unit5.h"
#include "database_aliases.h"
#include "std_controls.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <string>

namespace {

class Startup : public ::testing::Test {
  protected:
    void SetUp() override { TestQApplication(); }
    void TearDown() override { DefineSQLiteAlias("DBDEMOS", DefaultDbDemosPath()); }
    TScriptedDialogs Dialogs;
};

TEST_F(Startup, AMissingDatabaseIsReportedAndTheLauncherNeverShows) {
    QTemporaryDir Dir;
    const std::string Missing = Dir.filePath("dbdemos.sqlite").toStdString();
    DefineSQLiteAlias("DBDEMOS", Missing);
    bool LauncherShown = false;
    Dialogs.OnMessage = [&](const TShownMessage&) {
        LauncherShown = Form5 && Form5->Widget()->isVisible();
    };
    EXPECT_NE(RunDemo(), 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].DlgType, mtError);
    EXPECT_NE(Dialogs.Messages[0].Msg.find(Missing), std::string::npos) << Dialogs.Messages[0].Msg;
    EXPECT_FALSE(LauncherShown);
    EXPECT_EQ(Form5, nullptr);
    EXPECT_EQ(dmDemo, nullptr);
}

TEST_F(Startup, AnUnknownAliasIsReported) {
    RemoveAlias("DBDEMOS");
    EXPECT_NE(RunDemo(), 0);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_NE(Dialogs.Messages[0].Msg.find("DBDEMOS"), std::string::npos)
        << Dialogs.Messages[0].Msg;
}

TEST_F(Startup, TheLauncherShowsAtItsPlaceAndCloseEndsTheProgram) {
    QTemporaryDir Dir;
    const QString Copy = Dir.filePath("dbdemos.sqlite");
    ASSERT_TRUE(QFile::copy(SIEVORA_SAMPLE_DB, Copy));
    DefineSQLiteAlias("DBDEMOS", Copy.toStdString());
    bool Shown = false;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(Form5, nullptr);
        ASSERT_NE(dmDemo, nullptr);
        Shown = Form5->Widget()->isVisible();
        EXPECT_EQ(Form5->Widget()->windowTitle().toStdString(), "Sievora Demos");
        EXPECT_EQ(Form5->Left(), 4);
        EXPECT_EQ(Form5->Top(), 2);
        EXPECT_EQ(Form5->ClientWidth(), 221);
        EXPECT_EQ(Form5->ClientHeight(), 551);
        EXPECT_EQ(StripHotkey(Form5->BitBtn1->Caption()), "Close");
        EXPECT_FALSE(Form5->Widget()->windowIcon().isNull());
        QTest::mouseClick(Form5->BitBtn1->Widget(), Qt::LeftButton);
    });
    EXPECT_EQ(RunDemo(), 0);
    EXPECT_TRUE(Shown);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

} // namespace
