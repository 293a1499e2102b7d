// Filter application on a real in-memory table: typed criteria filter the target to exactly the
// matching records, the earlier filter is kept, a rejected text ends criteria mode with its
// message, and ClearFilter gives back every record and the old filter.
#include "criteria_test_support.h"

#include "forms.h"

#include <gtest/gtest.h>

namespace {

using TStrings = std::vector<std::string>;

// Each test follows the same path: GetCriteria opens a criteria row, Type and SetOperator fill it,
// SetFilter turns it into filter text on the orders table, and ClearFilter takes that back.
// Results are read from three places: the filter text, the order numbers still visible, and the
// display lines in CriteriaList. Dialogs records messages in place of a user, so a test can also
// demand that none appeared. GoogleTest builds a new fixture for each test, but cases looped
// inside one test share it and must leave criteria mode before the next round.
class SetFilter : public ::testing::Test {
  protected:
    void SetUp() override {
        // The members below, tables included, are already constructed when SetUp runs; the probe
        // is created after this call.
        EnsureQtApplication();
        Svr = new TSievoraProbe(&Owner);
        Svr->SetDataSource(Book.Source);
    }
    // Writes into the probe's criteria row and not into the orders, so tests call it after
    // GetCriteria.
    void Type(const std::string& Name, const std::string& Value) {
        Svr->FCriteriaTable->FieldByName(Name)->SetAsString(Value);
    }

    // Members are destroyed in reverse order: Dialogs comes first so that it outlasts Owner, and
    // Owner precedes Book because Book is given its address.
    TScriptedDialogs Dialogs;
    TComponent Owner;
    TOrderBook Book{&Owner};
    TSievoraProbe* Svr = nullptr;
};

struct TCriterion {
    const char* Field;
    const char* Typed;
    const char* OpText = " = ";
    TQTOpKind OpKind = okCompare;
};

// Text is compared character for character, spaces and parentheses included. Orders lists the
// order numbers left visible, and Lines the display lines, whose parts are separated by <|>.
struct TFilterCase {
    const char* Title;
    std::vector<TCriterion> Criteria;
    TQTMatchMode Mode;
    const char* Text;
    TStrings Orders;
    TStrings Lines;
};

// The expected orders follow from the six rows of TOrderBook. CustNo 1351 is on 1001 and 1003, and
// DHL on 1002 and 1006, so matching any keeps all four. Between 1000 and 2000 includes both ends
// (1005 and 1006), so only 1004 with 2156 falls out, and the negated form keeps just that one. A
// quote in a typed value is doubled, so the text meant to widen the filter stays a single literal
// that equals no company.
const TFilterCase FilterCases[] = {
    {"one number",
     {{"CustNo", "1351"}},
     mmMatchAll,
     "([CustNo] = '1351')",
     {"1001", "1003"},
     {"CustNo<|> = <|>1351"}},
    {"two conditions, all",
     {{"CustNo", "1351"}, {"ShipVIA", "UPS"}},
     mmMatchAll,
     "([CustNo] = '1351') AND ([ShipVIA] = 'UPS')",
     {"1001"},
     {"CustNo<|> = <|>1351", "ShipVIA<|> = <|>UPS"}},
    {"two conditions, any",
     {{"CustNo", "1351"}, {"ShipVIA", "DHL"}},
     mmMatchAny,
     "([CustNo] = '1351') OR ([ShipVIA] = 'DHL')",
     {"1001", "1002", "1003", "1006"},
     {"CustNo<|> = <|>1351", "ShipVIA<|> = <|>DHL"}},
    {"between",
     {{"CustNo", "1000", " B2000", okBetween}},
     mmMatchAll,
     "([CustNo] >= '1000' And [CustNo] <= 2000)",
     {"1001", "1002", "1003", "1005", "1006"},
     {"CustNo<|> B<|>1000<|>2000"}},
    {"not between",
     {{"CustNo", "1000", "!B2000", okBetween}},
     mmMatchAll,
     "( NOT([CustNo] >= '1000' And [CustNo] <= 2000))",
     {"1004"},
     {"CustNo<|>!B<|>1000<|>2000"}},
    {"not in",
     {{"ShipVIA", "", "!I'UPS','DHL'", okInList}},
     mmMatchAll,
     "((Not (([ShipVIA]='UPS') or ([ShipVIA]='DHL'))))",
     {"1003", "1005"},
     {"ShipVIA<|>!I<|>'UPS','DHL'"}},
    {"in numbers",
     {{"CustNo", "", " I1000,2156", okInList}},
     mmMatchAll,
     "((([CustNo]=1000) or ([CustNo]=2156)))",
     {"1004", "1005"},
     {"CustNo<|> I<|>1000,2156"}},
    {"is null",
     {{"ShipDate", "", "N", okNull}},
     mmMatchAll,
     "([ShipDate] = NULL)",
     {"1002", "1004"},
     {"ShipDate<|>N"}},
    {"greater than a date",
     {{"SaleDate", "2024-02-10", " > "}},
     mmMatchAll,
     "([SaleDate] > '2024-02-10')",
     {"1005", "1006"},
     {"SaleDate<|> > <|>2024-02-10"}},
    // The employee's key gives a criterion for EmpNo and one for the lookup field on its key.
    {"lookup",
     {{"EmpNo", "5"}},
     mmMatchAll,
     "([EmpNo] = '5') AND ([EmpNo] = '5')",
     {"1003", "1006"},
     {"EmpNo<|> = <|>5", "Employee<|> = <|>5"}},
    {"an apostrophe in the value",
     {{"Company", "O'Brien Diving"}},
     mmMatchAll,
     "([Company] = 'O''Brien Diving')",
     {"1002"},
     {"Company<|> = <|>O'Brien Diving"}},
    {"a value that tries to widen the filter",
     {{"Company", "x') OR ([CustNo] <> '0"}},
     mmMatchAll,
     "([Company] = 'x'') OR ([CustNo] <> ''0')",
     {},
     {"Company<|> = <|>x') OR ([CustNo] <> '0"}},
    {"letter case ignored by default",
     {{"Company", "BLUE JACK AQUA"}},
     mmMatchAll,
     "([Company] = 'BLUE JACK AQUA')",
     {"1005", "1006"},
     {"Company<|> = <|>BLUE JACK AQUA"}},
    {"a final asterisk",
     {{"Company", "Kauai*"}},
     mmMatchAll,
     "([Company] = 'Kauai*')",
     {"1001", "1003"},
     {"Company<|> = <|>Kauai*"}},
};

TEST_F(SetFilter, TypedCriteriaFilterToExactlyTheMatchingRecords) {
    for (const TFilterCase& C : FilterCases) {
        SCOPED_TRACE(C.Title);
        Svr->SetMatchMode(C.Mode);
        // Fatal on failure, since the typing below depends on an open criteria row.
        ASSERT_TRUE(Svr->GetCriteria());
        for (const TCriterion& K : C.Criteria) {
            Type(K.Field, K.Typed);
            Svr->SetOperator(K.Field, K.OpText, K.OpKind);
        }
        EXPECT_TRUE(Svr->SetFilter());
        EXPECT_EQ(Svr->State(), qsFiltered);
        EXPECT_EQ(Svr->FilterText(), C.Text);
        // With no earlier filter on the table, its text equals the probe's own text, without an
        // added AND part.
        EXPECT_EQ(Book.Orders->Filter(), C.Text);
        EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
        EXPECT_EQ(Book.OrderNos(), C.Orders);
        EXPECT_EQ(Svr->CriteriaList()->Items(), C.Lines);
        // Ends this round so that the next GetCriteria starts afresh; six is the full table, which
        // shows that no condition lingers.
        Svr->ClearFilter();
        EXPECT_EQ(Book.Orders->RecordCount(), 6);
    }
    // Checked once after the loop, so a message from any case fails the test.
    EXPECT_TRUE(Dialogs.Messages.empty());
}

TEST_F(SetFilter, CaseSensitiveAndAsteriskReachTheTarget) {
    struct TCase {
        bool CaseSensitive;
        bool Asterisk;
        const char* Typed;
        TStrings Orders;
    };
    // The data holds "Blue Jack Aqua" on 1005 and "blue jack aqua" on 1006. Ignoring case finds
    // both, and respecting it finds only 1006. With the wildcard off the asterisk is an ordinary
    // character, which no company name contains, so nothing matches.
    const TCase Cases[] = {
        {false, true, "blue jack*", {"1005", "1006"}},
        {false, false, "blue jack*", {}},
        {true, true, "blue jack*", {"1006"}},
        {true, false, "blue jack*", {}},
        {false, true, "blue jack aqua", {"1005", "1006"}},
        {true, true, "blue jack aqua", {"1006"}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(::testing::Message()
                     << C.CaseSensitive << " " << C.Asterisk << " " << C.Typed);
        Svr->SetCaseSensitive(C.CaseSensitive);
        Svr->SetAsteriskAsWildCard(C.Asterisk);
        ASSERT_TRUE(Svr->GetCriteria());
        Type("Company", C.Typed);
        EXPECT_TRUE(Svr->SetFilter());
        EXPECT_EQ(Book.OrderNos(), C.Orders);
        Svr->ClearFilter();
    }
}

// Match mode any applies among the typed criteria only. They select 1001, 1002, 1003 and 1006; the
// saved condition then removes 1003 and 1006, which belong to employee 5.
TEST_F(SetFilter, SavedFilterAlwaysBindsWithAnd) {
    Book.Orders->SetFilter("[EmpNo] <> '5'");
    Book.Orders->SetFiltered(true);
    Svr->SetMatchMode(mmMatchAny);
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    Type("ShipVIA", "DHL");
    ASSERT_TRUE(Svr->SetFilter());
    // The parentheses around the OR group matter: AND binds tighter, so without them 1006 would
    // pass on DHL alone despite its employee 5.
    EXPECT_EQ(Book.Orders->Filter(),
              "([EmpNo] <> '5') AND (([CustNo] = '1351') OR ([ShipVIA] = 'DHL'))");
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1001", "1002"}));
    Svr->ClearFilter();
    // The old text comes back exactly as it was, without the parentheses added for combining, and
    // is still active.
    EXPECT_EQ(Book.Orders->Filter(), "[EmpNo] <> '5'");
    EXPECT_TRUE(Book.Orders->Filtered());
    EXPECT_EQ(Book.OrderNos(), (TStrings{"1001", "1002", "1004", "1005"}));
}

// Text in Filter counts even while Filtered is false. CustNo 1351 alone would give 1001 and 1003,
// and the dormant condition drops 1003. ClearFilter then restores the inactive flag, so all six
// records show again.
TEST_F(SetFilter, SavedTextIsCombinedEvenWhenItWasNotActive) {
    Book.Orders->SetFilter("[EmpNo] <> '5'");
    ASSERT_FALSE(Book.Orders->Filtered());
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Book.OrderNos(), TStrings{"1001"});
    Svr->ClearFilter();
    EXPECT_FALSE(Book.Orders->Filtered());
    EXPECT_EQ(Book.Orders->RecordCount(), 6);
}

TEST_F(SetFilter, RejectedTextShowsTheFilterErrorAndEndsCriteriaMode) {
    Book.Orders->SetFilter("[EmpNo] <> '5'");
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    Svr->SetOperator("ShipVIA", " I'UPS',", okInList); // an empty item
    // Without this flag the checks inside the hook could be skipped unnoticed if no message came.
    bool Seen = false;
    // The hook runs inside SetFilter, at the moment of the message, so it sees the state before
    // the clean-up that is checked after the call.
    Dialogs.OnMessage = [&] {
        Seen = true;
        // The target keeps the text it had; controls are still held and the cursor busy.
        EXPECT_EQ(Book.Orders->Filter(), "[EmpNo] <> '5'");
        EXPECT_TRUE(Book.Orders->ControlsDisabled());
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(Svr->State(), qsCriteria);
    };
    EXPECT_FALSE(Svr->SetFilter());
    EXPECT_TRUE(Seen);
    ASSERT_EQ(Dialogs.Messages.size(), 1u);
    EXPECT_EQ(Dialogs.Messages[0].Msg, "Filter Error\r\n\r\nCriteria entered does not seem to be "
                                       "valid\r\nCriteria to be entered again.");
    EXPECT_EQ(Dialogs.Messages[0].DlgType, mtWarning);
    EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons{mbOK});
    EXPECT_EQ(Dialogs.Messages[0].HelpCtx, 0);
    // ClearFilter is not called here: the failed SetFilter itself has to drop the criteria and
    // give back the text, flag, options, controls and cursor.
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(Svr->CriteriaList()->Count(), 0);
    EXPECT_EQ(Book.Orders->Filter(), "[EmpNo] <> '5'");
    EXPECT_FALSE(Book.Orders->Filtered());
    EXPECT_TRUE(Book.Orders->FilterOptions().Empty());
    EXPECT_FALSE(Book.Orders->ControlsDisabled());
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
}

TEST_F(SetFilter, RejectedValuesOfEveryKind) {
    struct TBad {
        const char* Title;
        TCriterion Criterion;
    };
    // Each entry breaks one operand. The upper bound goes into the text without quotes, as in "<=
    // 2000" above, so zz would stand there as a bare word and not as a number.
    const TBad Cases[] = {
        {"empty upper bound", {"CustNo", "1000", " B", okBetween}},
        {"empty list", {"CustNo", "", " I", okInList}},
        {"trailing comma", {"CustNo", "", " I1,", okInList}},
        {"unbalanced quote in a list", {"ShipVIA", "", " I'UPS", okInList}},
        {"upper bound not a number", {"CustNo", "1", " Bzz", okBetween}},
    };
    for (const TBad& C : Cases) {
        SCOPED_TRACE(C.Title);
        // Emptied each round so that the count of one below belongs to this case alone.
        Dialogs.Messages.clear();
        ASSERT_TRUE(Svr->GetCriteria());
        Type(C.Criterion.Field, C.Criterion.Typed);
        Svr->SetOperator(C.Criterion.Field, C.Criterion.OpText, C.Criterion.OpKind);
        EXPECT_FALSE(Svr->SetFilter());
        EXPECT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Svr->State(), qsInactive);
        EXPECT_EQ(Book.Orders->RecordCount(), 6);
    }
}

// An empty result differs from a rejected one: SetFilter still returns false and ends criteria
// mode, but shows no message.
TEST_F(SetFilter, NothingBuiltEndsCriteriaModeSilently) {
    for (bool WithContains : {false, true}) {
        SCOPED_TRACE(WithContains ? "only contains" : "nothing typed");
        ASSERT_TRUE(Svr->GetCriteria());
        if (WithContains) {
            Type("ShipVIA", "UPS");
            // A contains criterion adds nothing to the filter text, so even with UPS typed there
            // is nothing to apply.
            Svr->SetOperator("ShipVIA", "C", okContains);
        }
        EXPECT_FALSE(Svr->SetFilter());
        EXPECT_EQ(Svr->State(), qsInactive);
        EXPECT_TRUE(Dialogs.Messages.empty());
        EXPECT_EQ(Book.Orders->Filter(), "");
        EXPECT_FALSE(Book.Orders->Filtered());
        EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
    }
}

TEST_F(SetFilter, TargetWorkIsBracketedByTheBusyCursorAndDisabledControls) {
    // Every move of the target's cursor while the filter is set or taken back happens with
    // the busy cursor shown and the target's controls held.
    struct TSeen {
        TCursor Cursor;
        bool Disabled;
    };
    std::vector<TSeen> Seen;
    // Samples the cursor and the control lock on every scroll of the orders table, which catches
    // states that are gone again once the call returns.
    Book.Orders->SetAfterScroll([&Seen](TDataSet* D) {
        Seen.push_back({Screen->Cursor(), D->ControlsDisabled()});
    });
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    // Drops samples taken while criteria mode was opened and filled; only moves made by SetFilter
    // are judged.
    Seen.clear();
    ASSERT_TRUE(Svr->SetFilter());
    // An empty list would let the loop below pass without checking anything.
    ASSERT_FALSE(Seen.empty());
    for (const TSeen& S : Seen) {
        EXPECT_EQ(S.Cursor, crHourGlass);
        EXPECT_TRUE(S.Disabled);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Book.Orders->ControlsDisabled());
    Seen.clear();
    Svr->ClearFilter();
    ASSERT_FALSE(Seen.empty());
    for (const TSeen& S : Seen) {
        EXPECT_EQ(S.Cursor, crHourGlass);
        EXPECT_TRUE(S.Disabled);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(Book.Orders->ControlsDisabled());
    // The handler refers to the local Seen, while the table lives on until the fixture is
    // destroyed, so it is removed here.
    Book.Orders->SetAfterScroll(nullptr);
}

// The label is changed before criteria mode starts, yet the line must still begin with CustNo.
TEST_F(SetFilter, DisplayLinesNameTheFieldNotTheTargetsLabel) {
    Book.Orders->FieldByName("CustNo")->SetDisplayLabel("Customer number");
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Svr->CriteriaList()->Items(), TStrings{"CustNo<|> = <|>1351"});
}

TEST_F(SetFilter, CriteriaRowStaysOpenWhileFiltered) {
    ASSERT_TRUE(Svr->GetCriteria());
    Type("CustNo", "1351");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_TRUE(Svr->FCriteriaTable->Active());
    EXPECT_EQ(Svr->FCriteriaTable->FieldByName("CustNo")->AsString(), "1351");
    EXPECT_FALSE(Svr->SetFilter()); // a second SetFilter does nothing
    // Still one line: the refused second call must not add the criterion again.
    EXPECT_EQ(Svr->CriteriaList()->Items(), TStrings{"CustNo<|> = <|>1351"});
    Svr->ClearFilter();
    // ClearFilter, and not SetFilter, is what closes the row and empties the list.
    EXPECT_FALSE(Svr->FCriteriaTable->Active());
    EXPECT_EQ(Svr->CriteriaList()->Count(), 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

} // namespace
