// Popup menus: which entries show after the automatic separator reduction, which accelerators
// the captions get, and the popup through the dialog seam and as a real QMenu.
#include "menus.h"
#include "ui_test_support.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The captions of the criteria tool's operator menu, by index.
const std::vector<std::string> OperatorCaptions = {
    "Match All",    "Match Any",   "-",  "Equal To", "Not Equal To", "Greater Than", "Lesser Than", "-",
    "Between",      "Not Between", "In", "Not In",   "-",            "Contains",     "Not Contains",
    "Like",         "Not Like",    "-",  "Is NULL",  "Is Not NULL",  "-",            "Ascending Order",
    "Descending Order", "Clear Order"};

// Fixture for the menu tests: MakeMenu builds a menu from captions and a list of visible indexes,
// each test asks it for its entries or pops it up, and Clicked records which items ran.
class MenuTest : public ::testing::Test {
protected:
    // A menu of plain items with these captions; Shown lists the indexes left visible.
    TPopupMenu* MakeMenu(const std::vector<std::string>& Captions, const std::vector<int>& Shown) {
        auto* Menu = new TPopupMenu(Owner.get());
        for (size_t I = 0; I < Captions.size(); ++I) {
            auto* Item = new TMenuItem(Owner.get());
            Item->SetCaption(Captions[I]);
            // Hidden items are still added, so an item's index in the menu equals its index in
            // Captions whatever is shown.
            Item->SetVisible(std::find(Shown.begin(), Shown.end(), static_cast<int>(I)) != Shown.end());
            // The handler captures the fixture and stores the sender itself, so tests can compare
            // pointers instead of captions.
            Item->OnClick = [this](TObject* Sender) { Clicked.push_back(dynamic_cast<TMenuItem*>(Sender)); };
            Menu->Items()->Add(Item);
        }
        return Menu;
    }
    // Gives 0 to N-1, for menus in which nothing is hidden.
    static std::vector<int> All(size_t N) {
        std::vector<int> R;
        for (size_t I = 0; I < N; ++I) {
            R.push_back(static_cast<int>(I));
        }
        return R;
    }
    static std::vector<std::string> Captions(const std::vector<TShownMenuEntry>& Entries) {
        std::vector<std::string> R;
        for (const TShownMenuEntry& E : Entries) {
            R.push_back(E.Caption);
        }
        return R;
    }

    // Members are destroyed in reverse order, so App, declared first, outlives Owner and the menus
    // and items created with it.
    TTestApplication App;
    std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
    std::vector<TMenuItem*> Clicked;
};

struct TReductionCase {
    const char* Name;
    std::vector<std::string> Items;
    std::vector<int> Shown;
    std::vector<std::string> Expected;
};

// The parameter interface is added to MenuTest, which already derives from Test, so these cases
// share its helpers.
class MenuReductionTest : public MenuTest, public ::testing::WithParamInterface<TReductionCase> {};

TEST_P(MenuReductionTest, SeparatorsNeverFirstLastOrDoubled) {
    const TReductionCase& C = GetParam();
    TPopupMenu* Menu = MakeMenu(C.Items, C.Shown);
    // With automatic accelerators left on, the captions would come back marked, as "&Match Any"
    // instead of "Match Any".
    Menu->SetAutoHotkeys(maManual);
    EXPECT_EQ(Captions(Menu->ShownEntries()), C.Expected);
}

// In EmptySet, indexes 1, 2, 3 and 7 give "Match Any", a separator, "Equal To" and a separator;
// nothing shown follows the last one, so it goes. IsNullOnly adds 18 and 20: "Is NULL" now follows
// separator 7, which stays, while 20 is dropped as the trailing one. HiddenItemsBetweenSeparators
// hides "X" at index 2, so separators 1 and 3 meet and count as a run.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuReductionTest,
    ::testing::Values(
        TReductionCase{"NewCriteriaTool",
                       OperatorCaptions,
                       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 20},
                       {"Match Any", "-", "Equal To", "Not Equal To", "Greater Than", "Lesser Than", "-",
                        "Between", "Not Between", "In", "Not In", "-", "Is NULL", "Is Not NULL"}},
        TReductionCase{"EmptySet", OperatorCaptions, {1, 2, 3, 7}, {"Match Any", "-", "Equal To"}},
        TReductionCase{"IsNullOnly",
                       OperatorCaptions,
                       {1, 2, 3, 7, 18, 20},
                       {"Match Any", "-", "Equal To", "-", "Is NULL"}},
        TReductionCase{"MatchAllShown",
                       OperatorCaptions,
                       {0, 2, 3, 7, 8, 12, 18, 19, 20},
                       {"Match All", "-", "Equal To", "-", "Between", "-", "Is NULL", "Is Not NULL"}},
        TReductionCase{"LeadingAndTrailing", {"-", "-", "A", "B", "-", "-"}, {0, 1, 2, 3, 4, 5}, {"A", "B"}},
        TReductionCase{"OnlySeparators", {"-", "-"}, {0, 1}, {}},
        TReductionCase{"HiddenItemsBetweenSeparators", {"A", "-", "X", "-", "B"}, {0, 1, 3, 4}, {"A", "-", "B"}},
        TReductionCase{"NothingShown", {"A", "-", "B"}, {}, {}}));

TEST_F(MenuTest, OfARunOfSeparatorsTheLastOneBeforeAShownItemRemains) {
    TPopupMenu* Menu = MakeMenu({"A", "-", "-", "B"}, {0, 1, 2, 3});
    std::vector<TShownMenuEntry> Shown = Menu->ShownEntries();
    ASSERT_EQ(Shown.size(), 3u);
    // Both separators have the caption "-", so only the item pointer tells which survived: index
    // 2, not index 1.
    EXPECT_EQ(Shown[1].Item, Menu->Items()->Items(2));
}

TEST_F(MenuTest, ManualLineReductionKeepsEverySeparator) {
    TPopupMenu* Menu = MakeMenu({"-", "A", "-", "-", "B", "-"}, All(6));
    Menu->SetAutoHotkeys(maManual);
    // Switches off the reduction itself; the accelerator setting above only keeps the captions
    // plain.
    Menu->SetAutoLineReduction(maManual);
    EXPECT_EQ(Captions(Menu->ShownEntries()), (std::vector<std::string>{"-", "A", "-", "-", "B", "-"}));
}

struct THotkeyCase {
    const char* Name;
    std::vector<std::string> Items;
    std::vector<std::string> Expected;
};

class MenuHotkeyTest : public MenuTest, public ::testing::WithParamInterface<THotkeyCase> {};

TEST_P(MenuHotkeyTest, EachCaptionGetsADistinctAccelerator) {
    const THotkeyCase& C = GetParam();
    TPopupMenu* Menu = MakeMenu(C.Items, All(C.Items.size()));
    // Hotkeys are left at their default here, and the marks are expected in the shown entries
    // only.
    EXPECT_EQ(Captions(Menu->ShownEntries()), C.Expected);
    // The items themselves keep their captions.
    for (size_t I = 0; I < C.Items.size(); ++I) {
        EXPECT_EQ(Menu->Items()->Items(static_cast<int>(I))->Caption(), C.Items[I]);
    }
}

// Letters are taken in menu order: "Not Equal To" has N, so "Not Between" takes O, and "Not In"
// finds N and O gone and takes T. "Is Not NULL" comes last, with I, S, N, O and T used, and gets
// U. Existing marks count before new ones are given: "Sample" gets A because the later "&Save"
// holds S. In "A-B" both letters are taken and the hyphen is no candidate, so it stays unmarked.
INSTANTIATE_TEST_SUITE_P(
    Menus, MenuHotkeyTest,
    ::testing::Values(
        THotkeyCase{"OperatorMenu",
                    {"Match Any", "-", "Equal To", "Not Equal To", "Greater Than", "Lesser Than", "-", "Between",
                     "Not Between", "In", "Not In", "-", "Is NULL", "Is Not NULL"},
                    {"&Match Any", "-", "&Equal To", "&Not Equal To", "&Greater Than", "&Lesser Than", "-",
                     "&Between", "N&ot Between", "&In", "No&t In", "-", "I&s NULL", "Is Not N&ULL"}},
        THotkeyCase{"MarkedCaptionsKeepTheirs", {"Sample", "&Save"}, {"S&ample", "&Save"}},
        THotkeyCase{"ATakenMarkMoves", {"&Open", "&Other"}, {"&Open", "O&ther"}},
        THotkeyCase{"DoubledAmpersandIsNoMark", {"&&Fish"}, {"&&&Fish"}},
        THotkeyCase{"NoFreeLetterLeavesTheCaption", {"Ab", "ba", "A-B"}, {"&Ab", "&ba", "A-B"}},
        THotkeyCase{"CaseDoesNotMatter", {"abc", "ABC"}, {"&abc", "A&BC"}}));

TEST_F(MenuTest, PopupThroughTheSeamRunsTheChosenItem) {
    TScriptedDialogs Dialogs;
    TPopupMenu* Menu = MakeMenu(OperatorCaptions, {1, 2, 3, 4, 5, 6, 7, 18, 19, 20});
    // The answer is queued before Popup asks for it, and names the caption without its accelerator
    // mark.
    Dialogs.QueuePopupChoice("Greater Than");
    Menu->Popup(120, 80);
    ASSERT_EQ(Dialogs.Popups.size(), 1u);
    EXPECT_EQ(Dialogs.Popups[0].X, 120);
    EXPECT_EQ(Dialogs.Popups[0].Y, 80);
    // Index 0 is hidden, so the first entry offered is index 1, with its mark.
    EXPECT_EQ(Dialogs.Popups[0].Captions.front(), "&Match Any");
    ASSERT_EQ(Clicked.size(), 1u);
    // Index 5 counts the hidden "Match All" at 0; among the shown entries the item is at position
    // 4.
    EXPECT_EQ(Clicked[0], Menu->Items()->Items(5));
    EXPECT_EQ(Clicked[0]->MenuIndex(), 5);

    // A hidden item cannot be chosen, and closing the menu chooses nothing.
    Dialogs.QueuePopupChoice("Between");
    Dialogs.QueuePopupClose();
    Menu->Popup(0, 0);
    Menu->Popup(0, 0);
    // Still the single click from the first popup; neither later answer added one.
    EXPECT_EQ(Clicked.size(), 1u);
    // Both answers were used up, so the refused "Between" did not stay queued for the second
    // popup.
    EXPECT_EQ(Dialogs.PendingAnswers(), 0u);
}

TEST_F(MenuTest, RealMenuShowsTheEntriesAtThePointAndRunsTheChoice) {
    TPopupMenu* Menu = MakeMenu(OperatorCaptions, {1, 2, 3, 4, 5, 6, 7, 18, 19, 20});
    QStringList Texts;
    int Separators = 0;
    QPoint Where;
    bool Seen = false;
    // Popup does not return until the menu closes, so the answer has to come from a timer set
    // beforehand. It is a named std::function because it schedules itself again until the popup is
    // up.
    std::function<void()> Answer = [&]() {
        auto* Shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!Shown) {
            QTimer::singleShot(10, Answer);
            return;
        }
        Seen = true;
        Where = Shown->pos();
        QAction* Target = nullptr;
        for (QAction* A : Shown->actions()) {
            if (A->isSeparator()) {
                ++Separators;
                continue;
            }
            Texts << A->text();
            // The text of the real action carries the accelerator mark, so the search must include
            // it.
            if (A->text() == "&Lesser Than") {
                Target = A;
            }
        }
        if (Target) {
            QTest::mouseClick(Shown, Qt::LeftButton, {}, Shown->actionGeometry(Target).center());
        } else {
            // Without the entry the menu is closed anyway, so Popup returns and the checks fail
            // instead of the test hanging.
            Shown->close();
        }
    };
    QTimer::singleShot(0, Answer);
    Menu->Popup(50, 60);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Where, QPoint(50, 60));
    EXPECT_EQ(Texts, (QStringList{"&Match Any", "&Equal To", "&Not Equal To", "&Greater Than", "&Lesser Than",
                                  "&Is NULL", "I&s Not NULL"}));
    // Separators 2 and 7 remain; 20 has no shown item after it and is dropped.
    EXPECT_EQ(Separators, 2);
    ASSERT_EQ(Clicked.size(), 1u);
    EXPECT_EQ(Clicked[0], Menu->Items()->Items(6));
}

TEST_F(MenuTest, RealMenuClosedWithEscapeRunsNothing) {
    TPopupMenu* Menu = MakeMenu({"One", "Two"}, {0, 1});
    // Polls like the test above, then sends Escape to the popup itself.
    std::function<void()> Answer = [&]() {
        QWidget* Shown = QApplication::activePopupWidget();
        if (!Shown) {
            QTimer::singleShot(10, Answer);
            return;
        }
        QTest::keyClick(Shown, Qt::Key_Escape);
    };
    QTimer::singleShot(0, Answer);
    Menu->Popup(10, 10);
    EXPECT_TRUE(Clicked.empty());
}

TEST_F(MenuTest, ItemsLeaveTheirParentWhenFreed) {
    TPopupMenu* Menu = MakeMenu({"A", "B", "C"}, {0, 1, 2});
    TMenuItem* B = Menu->Items()->Items(1);
    // Deletes the middle item directly, while both the menu and Owner are still alive.
    delete B;
    ASSERT_EQ(Menu->Items()->Count(), 2);
    EXPECT_EQ(Menu->Items()->Items(1)->Caption(), "C");
    // "C" moves from index 2 to 1, so its own index must follow the removal.
    EXPECT_EQ(Menu->Items()->Items(1)->MenuIndex(), 1);
}

} // namespace
