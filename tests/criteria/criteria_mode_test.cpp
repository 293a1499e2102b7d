// Criteria mode: the state byte and its transitions with the target's filter settings before,
// during and after, the order of their writes, and a GetCriteria that fails half way.
#include "criteria_mode_fixture.h"

namespace {

// --- the state table, for every combination of CaseSensitive and AsteriskAsWildCard ----------

struct TOptionCase {
    bool CaseSensitive;
    bool AsteriskAsWildCard;
    TFilterOptions During; // the target's options while criteria mode is on
};

const TOptionCase OptionCases[] = {
    {false, true, {foCaseInsensitive}},
    {false, false, {foCaseInsensitive, foNoPartialCompare}},
    {true, true, {}},
    {true, false, {foNoPartialCompare}},
};

enum TExpectFilter : uint8_t { efSaved, efBuilt };

struct TStep {
    const char* Title;
    std::function<bool(TSievoraProbe*)>
        Action; // returns the operation's result (true for ClearFilter)
    bool Result;
    TQTState State;
    bool Saved;           // the target has its own settings back (else criteria settings)
    TExpectFilter Filter; // with criteria settings: the saved text or the built one
    bool ShowsCriteria;   // the data source shows the criteria table
    size_t Messages;      // messages shown by this step
};

TEST_F(CriteriaMode, StateTableWithTheTargetsFilterSettings) {
    const std::string SavedText = "[EmpNo] <> '99'";
    const std::string BuiltText = "(" + SavedText + ") AND (([CustNo] = '1351'))";
    auto Get = [](TSievoraProbe* S) { return S->GetCriteria(); };
    auto Set = [](TSievoraProbe* S) { return S->SetFilter(); };
    auto Clear = [](TSievoraProbe* S) {
        S->ClearFilter();
        return true;
    };
    auto TypeAndSet = [](TSievoraProbe* S) {
        S->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
        return S->SetFilter();
    };
    auto RejectedSet = [](TSievoraProbe* S) {
        S->SetOperator("ShipVIA", " I", okInList); // "([ShipVIA]=)" does not parse
        return S->SetFilter();
    };
    const std::vector<TStep> Steps = {
        {"inactive: ClearFilter changes nothing", Clear, true, qsInactive, true, efSaved, false, 0},
        {"inactive: SetFilter does nothing", Set, false, qsInactive, true, efSaved, false, 0},
        {"inactive: GetCriteria", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: GetCriteria again", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: SetFilter accepted", TypeAndSet, true, qsFiltered, false, efBuilt, false, 0},
        {"filtered: SetFilter does nothing", Set, false, qsFiltered, false, efBuilt, false, 0},
        {"filtered: GetCriteria", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: ClearFilter", Clear, true, qsInactive, true, efSaved, false, 0},
        {"inactive: GetCriteria", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: SetFilter with nothing built", Set, false, qsInactive, true, efSaved, false, 0},
        {"inactive: GetCriteria", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: SetFilter rejected", RejectedSet, false, qsInactive, true, efSaved, false, 1},
        {"inactive: GetCriteria", Get, true, qsCriteria, false, efSaved, true, 0},
        {"criteria: SetFilter accepted", TypeAndSet, true, qsFiltered, false, efBuilt, false, 0},
        {"filtered: ClearFilter", Clear, true, qsInactive, true, efSaved, false, 0},
    };
    for (const TOptionCase& Case : OptionCases) {
        SCOPED_TRACE(::testing::Message() << "CaseSensitive " << Case.CaseSensitive
                                          << ", AsteriskAsWildCard " << Case.AsteriskAsWildCard);
        // The target's own options are the opposite of those criteria mode sets, so that a
        // missing restore shows.
        const TFilterOptions Own = OptionsFromBits(uint8_t(~Case.During.Bits() & 3));
        Book.Orders->SetFilter(SavedText);
        Book.Orders->SetFilterOptions(Own);
        Book.Orders->SetFiltered(false);
        const TFilterSettings Before = SettingsOf(Book.Orders);
        Svr->SetCaseSensitive(Case.CaseSensitive);
        Svr->SetAsteriskAsWildCard(Case.AsteriskAsWildCard);
        Dialogs.Messages.clear();
        for (const TStep& Step : Steps) {
            SCOPED_TRACE(Step.Title);
            const size_t MessagesBefore = Dialogs.Messages.size();
            EXPECT_EQ(Step.Action(Svr), Step.Result);
            EXPECT_EQ(Svr->State(), Step.State);
            const TFilterSettings Expected =
                Step.Saved ? Before
                           : TFilterSettings{Step.Filter == efBuilt ? BuiltText : SavedText, true,
                                             Case.During.Bits()};
            EXPECT_EQ(SettingsOf(Book.Orders), Expected);
            EXPECT_EQ(Book.Source->DataSet(), Step.ShowsCriteria
                                                  ? static_cast<TDataSet*>(Svr->FCriteriaTable)
                                                  : Book.Orders);
            EXPECT_EQ(Dialogs.Messages.size() - MessagesBefore, Step.Messages);
        }
    }
}

// Every write of Filter, FilterOptions or Filtered on the open, filtered target moves it to its
// first record, so its AfterScroll sees the settings after each write in turn.
struct TWriteOrderCase {
    bool CaseSensitive;
    bool AsteriskAsWildCard;
    TFilterOptions Own;                // the target's options before criteria mode
    std::vector<uint8_t> EnterOptions; // options seen at each write of GetCriteria
};

TEST_F(CriteriaMode, FilterSettingsAreWrittenOneAfterAnotherInTheirOrder) {
    const std::string SavedText = "[EmpNo] <> '99'";
    const std::string BuiltText = "(" + SavedText + ") AND (([CustNo] = '1351'))";
    const uint8_t Ci = TFilterOptions{foCaseInsensitive}.Bits();
    const uint8_t Np = TFilterOptions{foNoPartialCompare}.Bits();
    // Filtered first, then the options emptied, then the case option, then the partial one.
    const TWriteOrderCase Cases[] = {
        {false, true, {foNoPartialCompare}, {Np, 0, Ci}},
        {false, false, {}, {0, 0, Ci, uint8_t(Ci | Np)}},
        {true, true, {foCaseInsensitive}, {Ci, 0}},
        {true, false, {foCaseInsensitive}, {Ci, 0, Np}},
    };
    std::vector<TFilterSettings> Seen;
    Book.Orders->SetAfterScroll([&Seen](TDataSet* D) { Seen.push_back(SettingsOf(D)); });
    for (const TWriteOrderCase& Case : Cases) {
        SCOPED_TRACE(::testing::Message() << "CaseSensitive " << Case.CaseSensitive
                                          << ", AsteriskAsWildCard " << Case.AsteriskAsWildCard);
        Book.Orders->SetFiltered(false);
        Book.Orders->SetFilter(SavedText);
        Book.Orders->SetFilterOptions(Case.Own);
        Svr->SetCaseSensitive(Case.CaseSensitive);
        Svr->SetAsteriskAsWildCard(Case.AsteriskAsWildCard);
        const uint8_t During = Case.EnterOptions.back();

        Seen.clear();
        ASSERT_TRUE(Svr->GetCriteria());
        std::vector<TFilterSettings> Expected;
        for (uint8_t Options : Case.EnterOptions) {
            Expected.push_back({SavedText, true, Options});
        }
        EXPECT_EQ(Seen, Expected);

        Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
        ASSERT_TRUE(Svr->SetFilter());
        ASSERT_EQ(SettingsOf(Book.Orders), (TFilterSettings{BuiltText, true, During}));

        // Leaving: the text first, then the options, then Filtered.
        Seen.clear();
        Svr->ClearFilter();
        EXPECT_EQ(Seen, (std::vector<TFilterSettings>{{SavedText, true, During},
                                                      {SavedText, true, Case.Own.Bits()},
                                                      {SavedText, false, Case.Own.Bits()}}));
    }
    Book.Orders->SetAfterScroll(nullptr);
}

TEST_F(CriteriaMode, EnteringShowsOneEmptyRowWithTheTargetsFields) {
    ASSERT_TRUE(Svr->GetCriteria());
    TDataSet* Criteria = Book.Source->DataSet();
    ASSERT_EQ(Criteria, Svr->FCriteriaTable);
    EXPECT_EQ(Criteria->RecordCount(), 1);
    EXPECT_EQ(Criteria->State(), dsEdit);
    ASSERT_EQ(Criteria->FieldCount(), Book.Orders->FieldCount());
    for (int I = 0; I < Criteria->FieldCount(); ++I) {
        SCOPED_TRACE(Book.Orders->Fields(I)->FieldName());
        EXPECT_EQ(Criteria->Fields(I)->FieldName(), Book.Orders->Fields(I)->FieldName());
        if (Criteria->Fields(I)->FieldKind() == fkData) {
            EXPECT_TRUE(Criteria->Fields(I)->IsNull());
        }
        const auto* Record = reinterpret_cast<const TSvkData*>(Criteria->Fields(I)->Tag());
        ASSERT_NE(Record, nullptr);
        EXPECT_EQ(Record->OpText, " = ");
    }
    EXPECT_TRUE(Book.Orders->Filtered());
    EXPECT_EQ(Book.Orders->FilterOptions(), TFilterOptions{foCaseInsensitive});
}

TEST_F(CriteriaMode, GetCriteriaAgainStartsAFreshRowAndFreshOperators) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->SetOperator("CustNo", " > ", okCompare);
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->Criterion("CustNo")->OpText, " = ");
    EXPECT_EQ(Svr->Criterion("CustNo")->OpKind, okCompare);
    EXPECT_TRUE(Svr->FCriteriaTable->FieldByName("CustNo")->IsNull());
    EXPECT_EQ(Svr->FCriteriaTable->RecordCount(), 1);
}

TEST_F(CriteriaMode, ClearFilterReleasesTheCriteriaTable) {
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->ClearFilter();
    EXPECT_FALSE(Svr->FCriteriaTable->Active());
    EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
    EXPECT_FALSE(Svr->FCriteriaTable->AfterInsert());
    EXPECT_FALSE(Svr->FCriteriaTable->AfterDelete());
    EXPECT_EQ(Svr->CriteriaList()->Count(), 0);
}

// An error raised by the target while GetCriteria changes its filter settings (its AfterScroll,
// or a pending edit that the Filtered write posts and that is refused) reaches the caller, and
// the component is left inactive with the target as it was: the next GetCriteria works.
TEST_F(CriteriaMode, FailedGetCriteriaUndoesWhatItDid) {
    struct TFailCase {
        const char* Title;
        int FailAtScroll; // the write whose AfterScroll raises; 0: none, -1: every one
        bool PendingEdit; // the target is in dsEdit with a post that is refused
    };
    const TFailCase Cases[] = {
        {"Filtered := True raises", 1, false},
        {"FilterOptions := [] raises", 2, false},
        {"FilterOptions := [foCaseInsensitive] raises", 3, false},
        {"the partial-compare option raises", 4, false},
        {"every scroll raises", -1, false},
        {"the pending edit is refused", 0, true},
    };
    Book.Orders->SetFilter("[CustNo] > '0'");
    Book.Orders->SetFilterOptions(TFilterOptions{foNoPartialCompare});
    Svr->SetAsteriskAsWildCard(false); // four writes of the target's settings
    const TFilterSettings Before = SettingsOf(Book.Orders);
    for (const TFailCase& Case : Cases) {
        SCOPED_TRACE(Case.Title);
        int Scrolls = 0;
        Book.Orders->SetAfterScroll([&](TDataSet*) {
            ++Scrolls;
            if (Case.FailAtScroll == -1 || Scrolls == Case.FailAtScroll) {
                throw EDatabaseError("scroll refused");
            }
        });
        if (Case.PendingEdit) {
            Book.Orders->SetBeforePost([](TDataSet*) { throw EDatabaseError("post refused"); });
            Book.Orders->Edit();
            Book.Orders->FieldByName("ShipVIA")->SetAsString("FedEx");
        }
        EXPECT_THROW(Svr->GetCriteria(), EDatabaseError);
        Book.Orders->SetAfterScroll(nullptr);
        if (Case.PendingEdit) {
            Book.Orders->Cancel();
            Book.Orders->SetBeforePost(nullptr);
        }
        EXPECT_EQ(Svr->State(), qsInactive);
        EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
        EXPECT_FALSE(Svr->FCriteriaTable->Active());
        EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
        if (Case.FailAtScroll != -1) {
            EXPECT_EQ(SettingsOf(Book.Orders), Before);
        }
        // Usable again, and leaving gives the target's own settings back.
        ASSERT_TRUE(Svr->GetCriteria());
        EXPECT_EQ(Book.Source->DataSet(), Svr->FCriteriaTable);
        Svr->ClearFilter();
        EXPECT_EQ(Svr->State(), qsInactive);
        EXPECT_EQ(SettingsOf(Book.Orders), Before);
    }
    EXPECT_TRUE(Dialogs.Messages.empty());
}

} // namespace
