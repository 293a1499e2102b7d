// The operator menu: its 24 items, which of them show for a set of operators and how the menu
// reads on screen after separator reduction, the match-mode toggle, and what each item hands to
// SetRelOp (with the input box answered or cancelled).
#include "criteria_test_support.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using TStrings = std::vector<std::string>;

// The base class with SetRelOp recorded instead of ignored.
class TRecordingTools : public TCustQueryTools {
  public:
    using TCustQueryTools::FRelOpItems;
    using TCustQueryTools::FRelOpMenu;
    using TCustQueryTools::FSourceKind;
    using TCustQueryTools::TCustQueryTools;
    // OpText is held as a string of its own, so the record stays valid after the call that made
    // it.
    struct TCall {
        int Index;
        std::string OpText;
        TQTOpKind OpKind;
    };
    std::vector<TCall> Calls;

  protected:
    // RelOpMenuClick reaches this override through virtual dispatch, which lets a test see the
    // exact arguments without a data source or a filter.
    void SetRelOp(int MenuIndex, const std::string& OpText, TQTOpKind OpKind) override {
        Calls.push_back({MenuIndex, OpText, OpKind});
    }
};

// Indexes of the items that are visible.
std::set<int> VisibleItems(TMenuItem* const (&Items)[TCustQueryTools::RelOpItemCount]) {
    // Reads each item's own flag, before separator reduction, so a separator can be in this set
    // and still be missing on screen.
    std::set<int> R;
    for (int I = 0; I < TCustQueryTools::RelOpItemCount; ++I) {
        if (Items[I]->Visible()) {
            R.insert(I);
        }
    }
    return R;
}

// The menu as it shows: captions of the shown entries, separators as "-".
TStrings OnScreen(const TPopupMenu* Menu) {
    // Takes the caption from the item and not from the shown entry, whose caption can carry
    // accelerator marks.
    TStrings R;
    for (const TShownMenuEntry& E : Menu->ShownEntries()) {
        R.push_back(E.Item->Caption());
    }
    return R;
}

// Components made in a test belong to Owner. Dialogs records the input boxes that open and
// supplies their scripted answers.
class OperatorMenu : public ::testing::Test {
  protected:
    void SetUp() override { EnsureQtApplication(); }
    TScriptedDialogs Dialogs;
    TComponent Owner;
};

TEST_F(OperatorMenu, ItemsInOrderWithTheirCaptions) {
    auto* S = new TSievoraProbe(&Owner);
    const TStrings Captions = {"Match All",
                               "Match Any",
                               "-",
                               "Equal To",
                               "Not Equal To",
                               "Greater Than",
                               "Lesser Than",
                               "-",
                               "Between",
                               "Not Between",
                               "In",
                               "Not In",
                               "-",
                               "Contains",
                               "Not Contains",
                               "Like",
                               "Not Like",
                               "-",
                               "Is NULL",
                               "Is Not NULL",
                               "-",
                               "Ascending Order",
                               "Descending Order",
                               "Clear Order"};
    TMenuItem* Root = S->FRelOpMenu->Items();
    ASSERT_EQ(Root->Count(), 24);
    // An item's position in the menu, its slot in FRelOpItems and its MenuIndex must be the same
    // number, since the tests below pick items by that index alone.
    for (int I = 0; I < 24; ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Root->Items(I), S->FRelOpItems[I]);
        EXPECT_EQ(S->FRelOpItems[I]->Caption(), Captions[I]);
        EXPECT_EQ(S->FRelOpItems[I]->MenuIndex(), I);
        EXPECT_TRUE(static_cast<bool>(S->FRelOpItems[I]->OnClick));
    }
    // The tests that read the menu on screen depend on both settings: one adds the accelerator
    // marks, the other drops surplus separators.
    EXPECT_EQ(S->FRelOpMenu->AutoHotkeys(), maAutomatic);
    EXPECT_EQ(S->FRelOpMenu->AutoLineReduction(), maAutomatic);
}

// One set of operators followed through three stages: what the component keeps of it, which item
// flags that sets, and what remains on screen after separator reduction.
struct TVisibilityCase {
    const char* Title;
    TQTRelOps Ops;
    uint16_t Stored;       // what VisibleRelOps reads back
    std::set<int> Visible; // items shown
    TStrings Screen;       // the menu on screen
};

// Fourteen entries for fifteen visible items: separator 20 is visible, but nothing is shown after
// it, so it is dropped from the end.
const TStrings FullScreen = {"Match Any",   "-", "Equal To", "Not Equal To", "Greater Than",
                             "Lesser Than", "-", "Between",  "Not Between",  "In",
                             "Not In",      "-", "Is NULL",  "Is Not NULL"};

TEST_F(OperatorMenu, VisibleItemsAndScreenForEachSetOfOperators) {
    // Separator 12 comes with the between and in operators, 20 with the null tests, while 2 and 7
    // stay visible throughout. With only roIsNull, items 7, 18 and 20 are visible: 7 divides
    // "Equal To" from "Is NULL", and 20 falls away at the end. In the last case roContains and
    // roAscOrder are dropped, which leaves bits 0 to 2, or 0b111.
    const TVisibilityCase Cases[] = {
        {"all sixteen keep only the nine",
         TQTRelOps::All(),
         511,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 20},
         FullScreen},
        {"the nine",
         TQTRelOps::FromBits(511),
         511,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 18, 19, 20},
         FullScreen},
        {"empty", TQTRelOps{}, 0, {1, 2, 3, 7}, {"Match Any", "-", "Equal To"}},
        {"only is null",
         TQTRelOps{roIsNull},
         1u << roIsNull,
         {1, 2, 3, 7, 18, 20},
         {"Match Any", "-", "Equal To", "-", "Is NULL"}},
        {"only not in",
         TQTRelOps{roNotIn},
         1u << roNotIn,
         {1, 2, 3, 7, 11, 12},
         {"Match Any", "-", "Equal To", "-", "Not In"}},
        {"comparisons only",
         TQTRelOps{roNotEqual, roGreaterThan, roLesserThan, roContains, roAscOrder},
         0b111,
         {1, 2, 3, 4, 5, 6, 7},
         {"Match Any", "-", "Equal To", "Not Equal To", "Greater Than", "Lesser Than"}},
    };
    for (const TVisibilityCase& C : Cases) {
        SCOPED_TRACE(C.Title);
        // A new component for each case, so every assignment starts from the default nine. The
        // first two cases therefore assign what is already set and check the state the constructor
        // left.
        auto* S = new TSievoraProbe(&Owner);
        S->SetVisibleRelOps(C.Ops);
        EXPECT_EQ(S->VisibleRelOps().Bits(), C.Stored);
        EXPECT_EQ(VisibleItems(S->FRelOpItems), C.Visible);
        EXPECT_EQ(OnScreen(S->FRelOpMenu), C.Screen);
        delete S;
    }
}

TEST_F(OperatorMenu, NewComponentShowsTheNineOperators) {
    auto* S = new TSievoraProbe(&Owner);
    EXPECT_EQ(S->VisibleRelOps().Bits(), 511);
    EXPECT_EQ(OnScreen(S->FRelOpMenu), FullScreen);
    // Shown captions carry accelerator marks that the items themselves do not have.
    for (const TShownMenuEntry& E : S->FRelOpMenu->ShownEntries()) {
        // Separators are skipped, as they have no accelerator to strip.
        if (!E.Item->IsLine()) {
            std::string Plain = E.Caption;
            std::erase(Plain, '&');
            EXPECT_EQ(Plain, E.Item->Caption());
            EXPECT_EQ(E.Item->Caption().find('&'), std::string::npos);
        }
    }
}

TEST_F(OperatorMenu, BaseClassWithoutBindingShowsEveryGroup) {
    // Unlike TSievoraProbe, this class keeps operators beyond the nine. Contains brings item 13
    // and separator 17, "Is Not NULL" brings 19 and 20, and "Ascending Order" brings 21.
    auto* T = new TRecordingTools(&Owner);
    EXPECT_EQ(T->FSourceKind, 0);
    T->SetVisibleRelOps(TQTRelOps{roContains, roAscOrder, roIsNotNull});
    // The extra parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the commas inside the braces.
    EXPECT_EQ(T->VisibleRelOps(), (TQTRelOps{roContains, roAscOrder, roIsNotNull}));
    EXPECT_EQ(VisibleItems(T->FRelOpItems), (std::set<int>{1, 2, 3, 7, 13, 17, 19, 20, 21}));
    EXPECT_EQ(OnScreen(T->FRelOpMenu), (TStrings{"Match Any", "-", "Equal To", "-", "Contains", "-",
                                                 "Is Not NULL", "-", "Ascending Order"}));
}

TEST_F(OperatorMenu, AssigningTheCurrentSetTouchesNoItem) {
    auto* S = new TSievoraProbe(&Owner);
    // Hiding "Not Equal To" directly plants a marker: roNotEqual is in the current set, so any
    // pass over the items would make this one visible again.
    S->FRelOpItems[4]->SetVisible(false);
    S->SetVisibleRelOps(TQTRelOps::FromBits(511));
    EXPECT_FALSE(S->FRelOpItems[4]->Visible());
    // Members 9 to 15 are dropped before the comparison, so this is the same set too.
    S->SetVisibleRelOps(TQTRelOps::All());
    EXPECT_FALSE(S->FRelOpItems[4]->Visible());
    // A set that really differs does run over the items, and the marker is undone.
    S->SetVisibleRelOps(TQTRelOps{roNotEqual});
    EXPECT_TRUE(S->FRelOpItems[4]->Visible());
}

TEST_F(OperatorMenu, OperatorSetLeavesMatchItemsEqualToAndFirstSeparatorAlone) {
    auto* S = new TSievoraProbe(&Owner);
    // Turns the usual state of these five items around: 0 becomes visible and 1, 2, 3 and 7
    // hidden. If an assignment wrote to one of them, it would show.
    for (int Index : {0, 1, 2, 3, 7}) {
        S->FRelOpItems[Index]->SetVisible(Index == 0);
    }
    // Two assignments, each different from the set before it, so neither is skipped as unchanged.
    // The first shows the "Is NULL" item and its separator, the second hides them again, which
    // leaves item 0 alone.
    S->SetVisibleRelOps(TQTRelOps{roIsNull});
    S->SetVisibleRelOps(TQTRelOps{});
    EXPECT_EQ(VisibleItems(S->FRelOpItems), (std::set<int>{0}));
}

TEST_F(OperatorMenu, MatchModeToggles) {
    auto* S = new TSievoraProbe(&Owner);
    EXPECT_EQ(S->MatchMode(), mmMatchAll);
    // The menu offers the mode to switch to, not the one in force: in mmMatchAll only "Match Any"
    // is visible, and clicking it swaps the two items.
    S->FRelOpItems[1]->Click(); // "Match Any"
    EXPECT_EQ(S->MatchMode(), mmMatchAny);
    EXPECT_TRUE(S->FRelOpItems[0]->Visible());
    EXPECT_FALSE(S->FRelOpItems[1]->Visible());
    EXPECT_EQ(OnScreen(S->FRelOpMenu).front(), "Match All");
    S->FRelOpItems[0]->Click(); // "Match All"
    EXPECT_EQ(S->MatchMode(), mmMatchAll);
    EXPECT_FALSE(S->FRelOpItems[0]->Visible());
    EXPECT_TRUE(S->FRelOpItems[1]->Visible());
    // Setting the mode from code must swap the items just as a click does.
    S->SetMatchMode(mmMatchAny);
    EXPECT_EQ(OnScreen(S->FRelOpMenu).front(), "Match All");
}

TEST_F(OperatorMenu, EachItemHandsItsOperatorToSetRelOp) {
    // A null Caption marks an item that opens no input box; the loop below branches on it.
    struct TItemCase {
        int Index;
        bool Answered; // for the four items with an input box
        const char* OpText;
        TQTOpKind OpKind;
        const char* Caption = nullptr;
        const char* Prompt = nullptr;
    };
    const char* Range = "FROM Entered in the Field. TO to be Entered Here";
    // For the items with a box, OpText is a blank or "!" for the negated form, then B or I, then
    // the answer. A cancelled box still leads to a call, with the text ending after the letter: "
    // B100" when answered with 100, " B" when cancelled.
    const TItemCase Cases[] = {
        {3, false, " = ", okCompare},
        {4, false, " <> ", okCompare},
        {5, false, " > ", okCompare},
        {6, false, " < ", okCompare},
        {8, true, " B100", okBetween, "Between", Range},
        {8, false, " B", okBetween, "Between", Range},
        {9, true, "!B100", okBetween, "Not Between", Range},
        {9, false, "!B", okBetween, "Not Between", Range},
        {10, true, " I 'UPS', 'DHL' ", okInList, "In : Enter List Seperated by Comma",
         "Strings in Quotes"},
        {10, false, " I", okInList, "In : Enter List Seperated by Comma", "Strings in Quotes"},
        {11, true, "!I1,2", okInList, "Not In : Enter List Seperated by Comma",
         "Strings in Quotes"},
        {11, false, "!I", okInList, "Not In : Enter List Seperated by Comma", "Strings in Quotes"},
        {13, false, "C", okContains},
        {14, false, "!C", okContains},
        {15, false, "L", okLike},
        {16, false, "!L", okLike},
        {18, false, "N", okNull},
        {19, false, "!N", okNull},
    };
    auto* T = new TRecordingTools(&Owner);
    for (const TItemCase& C : Cases) {
        SCOPED_TRACE(::testing::Message() << "item " << C.Index << (C.Answered ? " answered" : ""));
        T->Calls.clear();
        // Answers left over from one case would be given to the next one's box, so both lists are
        // emptied each time.
        Dialogs.Inputs.clear();
        Dialogs.InputAnswers.clear();
        if (C.Caption && C.Answered) {
            const std::string Full = C.OpText;
            // The answer is the expected text without its two-character prefix: " B100" gives
            // "100". For the list in item 10 the blanks around the answer remain, so the check
            // also shows that the answer is passed on untrimmed.
            Dialogs.InputAnswers.push_back({true, Full.substr(2)});
        }
        T->RelOpMenuClick(T->FRelOpItems[C.Index]);
        // Stops the test unless there was exactly one call, since the next lines read element 0.
        ASSERT_EQ(T->Calls.size(), 1u);
        EXPECT_EQ(T->Calls[0].Index, C.Index);
        EXPECT_EQ(T->Calls[0].OpText, C.OpText);
        EXPECT_EQ(T->Calls[0].OpKind, C.OpKind);
        if (C.Caption) {
            ASSERT_EQ(Dialogs.Inputs.size(), 1u);
            EXPECT_EQ(Dialogs.Inputs[0].Caption, C.Caption);
            EXPECT_EQ(Dialogs.Inputs[0].Prompt, C.Prompt);
            EXPECT_EQ(Dialogs.Inputs[0].Default, "");
        } else {
            EXPECT_TRUE(Dialogs.Inputs.empty());
        }
    }
    // Match items, separators and the order items hand nothing on.
    T->Calls.clear();
    // These ten indexes and the fourteen in the table above make up all 24 items.
    for (int Index : {0, 1, 2, 7, 12, 17, 20, 21, 22, 23}) {
        T->RelOpMenuClick(T->FRelOpItems[Index]);
    }
    EXPECT_TRUE(T->Calls.empty());
    EXPECT_TRUE(Dialogs.Inputs.empty());
}

TEST(RelOpSet, BitNStandsForOrdinalN) {
    const TQTRelOps Nine{roNotEqual, roGreaterThan, roLesserThan, roBetween, roNotBetween,
                         roIsNull,   roIsNotNull,   roIn,         roNotIn};
    EXPECT_EQ(Nine.Bits(), 511);
    // roClearOrder has ordinal 15, and 1 << 15 is 0x8000, the top bit of a 16-bit set.
    EXPECT_EQ(TQTRelOps{roClearOrder}.Bits(), 0x8000);
    EXPECT_TRUE(Nine.Contains(roIsNull));
    EXPECT_FALSE(Nine.Contains(roContains));
    // roIsNull has ordinal 5, so removing it clears bit 5, worth 32, and leaves 479.
    EXPECT_EQ((Nine - roIsNull).Bits(), 511 - 32);
    // The product is the intersection: of all sixteen operators only those in bits 0 to 8 remain.
    EXPECT_EQ(TQTRelOps::All() * TQTRelOps::FromBits(511), Nine);
    // Sixteen operators at one bit each fill the two bytes exactly, so a seventeenth would need a
    // wider type.
    EXPECT_EQ(sizeof(TQTRelOps), 2u);
}

} // namespace
