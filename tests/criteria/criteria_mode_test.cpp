// Criteria mode: the state byte and its transitions with the target's filter settings before,
// during and after, the binding checks and their warnings, and the criteria table's make-up.
#include "criteria_test_support.h"

#include "db_grid.h"

#include "forms.h"

#include <gtest/gtest.h>

namespace {

struct TFilterSettings {
    std::string Filter;
    bool Filtered;
    uint8_t Options; // bits of TFilterOptions
    bool operator==(const TFilterSettings&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TFilterSettings& S) {
    return Out << "{Filter \"" << S.Filter << "\", Filtered " << S.Filtered << ", Options "
               << int(S.Options) << "}";
}

TFilterOptions OptionsFromBits(uint8_t Bits) {
    TFilterOptions R;
    if (Bits & 1) {
        R = R + foCaseInsensitive;
    }
    if (Bits & 2) {
        R = R + foNoPartialCompare;
    }
    return R;
}

TFilterSettings SettingsOf(const TDataSet* D) {
    return {D->Filter(), D->Filtered(), D->FilterOptions().Bits()};
}

class CriteriaMode : public ::testing::Test {
  protected:
    void SetUp() override {
        EnsureQtApplication();
        Svr = new TSievoraProbe(&Owner);
        Svr->SetDataSource(Book.Source);
    }
    TScriptedDialogs Dialogs; // first in, last out: the owner's teardown may still warn
    TComponent Owner;
    TOrderBook Book{&Owner};
    TSievoraProbe* Svr = nullptr;
};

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

// --- criteria fields for every kind of target field ----------------------------------------

TEST_F(CriteriaMode, CriterionKindFollowsTheFieldType) {
    struct TTypeCase {
        TFieldType Target;
        TFieldType Criteria;
        TQTOpKind Kind;
    };
    const TTypeCase Cases[] = {
        {ftString, ftString, okCompare},
        {ftSmallint, ftSmallint, okCompare},
        {ftInteger, ftInteger, okCompare},
        {ftWord, ftWord, okCompare},
        {ftBoolean, ftBoolean, okCompare},
        {ftFloat, ftFloat, okCompare},
        {ftCurrency, ftCurrency, okCompare},
        {ftBCD, ftBCD, okCompare},
        {ftDate, ftDate, okCompare},
        {ftTime, ftTime, okCompare},
        {ftDateTime, ftDateTime, okCompare},
        {ftBytes, ftBytes, okCompare},
        {ftAutoInc, ftInteger, okCompare},
        {ftMemo, ftMemo, okCompare},
        {ftBlob, ftBlob, okNone},
        {ftGraphic, ftGraphic, okNone},
    };
    std::vector<TFieldSpec> Specs;
    for (const TTypeCase& C : Cases) {
        Specs.push_back({std::string("F") + FieldTypeName(C.Target), C.Target,
                         uint16_t(C.Target == ftString || C.Target == ftBytes ? 10 : 0)});
    }
    TkbmMemTable* Target = MakeTable(&Owner, Specs, "AllTypes");
    FillTable(Target, {});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Target);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    for (size_t I = 0; I < std::size(Cases); ++I) {
        TField* F = Svr->FCriteriaTable->Fields(int(I));
        SCOPED_TRACE(F->FieldName());
        EXPECT_EQ(F->DataType(), Cases[I].Criteria);
        EXPECT_EQ(F->Size(), Target->Fields(int(I))->Size());
        EXPECT_EQ(Svr->Criterion(F->FieldName())->OpKind, Cases[I].Kind);
        EXPECT_EQ(Svr->Criterion(F->FieldName())->OpText, " = ");
    }
}

TEST_F(CriteriaMode, LookupAndHiddenFieldsAreMirrored) {
    Book.Orders->FieldByName("Company")->SetVisible(false);
    ASSERT_TRUE(Svr->GetCriteria());
    TField* Lookup = Svr->FCriteriaTable->FieldByName("Employee");
    EXPECT_EQ(Lookup->FieldKind(), fkLookup);
    EXPECT_EQ(Lookup->LookupDataSet(), Book.Employees);
    EXPECT_EQ(Lookup->KeyFields(), "EmpNo");
    EXPECT_EQ(Lookup->LookupKeyFields(), "EmpNo");
    EXPECT_EQ(Lookup->LookupResultField(), "LastName");
    EXPECT_FALSE(Svr->FCriteriaTable->FieldByName("Company")->Visible());
    EXPECT_TRUE(Svr->FCriteriaTable->FieldByName("CustNo")->Visible());
    // The lookup works in the criteria row: choosing key 4 shows Young.
    Svr->FCriteriaTable->FieldByName("EmpNo")->SetAsString("4");
    EXPECT_EQ(Lookup->AsString(), "Young");
}

TEST_F(CriteriaMode, CriteriaOnLookupAutoIncMemoAndHiddenFieldsFilter) {
    TkbmMemTable* Target = MakeTable(
        &Owner,
        {{"Id", ftAutoInc}, {"Name", ftString, 10}, {"Memo", ftMemo}, {"Secret", ftInteger}},
        "Numbered");
    Target->FieldByName("Secret")->SetVisible(false);
    FillTable(Target, {{"1", "a", "x", "7"}, {"2", "b", "y", "8"}, {"3", "c", "z", "7"}});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Target);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->FCriteriaTable->FieldByName("Id")->SetAsString("2");
    Svr->SetOperator("Id", " > ", okCompare);
    Svr->FCriteriaTable->FieldByName("Memo")->SetAsString("z");
    Svr->FCriteriaTable->FieldByName("Secret")->SetAsString("7");
    ASSERT_TRUE(Svr->SetFilter());
    EXPECT_EQ(Svr->FilterText(), "([Id] > '2') AND ([Memo] = 'z') AND ([Secret] = '7')");
    EXPECT_EQ(ColumnValues(Target, "Name"), std::vector<std::string>{"c"});
}

// --- the binding checks ------------------------------------------------------------------------

TEST_F(CriteriaMode, EachRefusedBindingShowsItsWarningAndTouchesNothing) {
    struct TRefusal {
        const char* Message;
        std::function<void(TSievoraProbe*, TOrderBook&, TComponent&)> Arrange;
    };
    const TRefusal Refusals[] = {
        {"No Grid Selected",
         [](TSievoraProbe* S, TOrderBook&, TComponent&) { S->SetGrid(nullptr); }},
        {"No DataSource Selected",
         [](TSievoraProbe* S, TOrderBook&, TComponent&) { S->SetDataSource(nullptr); }},
        {"No DataSource Selected",
         [](TSievoraProbe* S, TOrderBook&, TComponent& O) { S->SetGrid(new TDBGrid(&O)); }},
        {"No Table/Query Selected in the DataSource DataSet",
         [](TSievoraProbe* S, TOrderBook&, TComponent& O) {
             auto* Empty = new TDataSource(&O);
             S->SetDataSource(Empty);
         }},
        {"Table/Query should be Active",
         [](TSievoraProbe*, TOrderBook& B, TComponent&) { B.Orders->Close(); }},
    };
    for (const TRefusal& R : Refusals) {
        SCOPED_TRACE(R.Message);
        TComponent Local;
        TOrderBook Book2(&Local);
        Book2.Orders->SetFilter("[CustNo] > '0'");
        auto* S = new TSievoraProbe(&Local);
        S->SetDataSource(Book2.Source);
        R.Arrange(S, Book2, Local);
        const TFilterSettings Before = SettingsOf(Book2.Orders);
        Dialogs.Messages.clear();
        EXPECT_FALSE(S->GetCriteria());
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Msg, R.Message);
        EXPECT_EQ(Dialogs.Messages[0].DlgType, mtWarning);
        EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(Dialogs.Messages[0].HelpCtx, 0);
        EXPECT_EQ(S->State(), qsInactive);
        EXPECT_EQ(SettingsOf(Book2.Orders), Before);
        EXPECT_EQ(Book2.Source->DataSet(), Book2.Orders);
        EXPECT_FALSE(S->FCriteriaTable->Active());
        EXPECT_EQ(S->FCriteriaTable->FieldCount(), 0);
    }
}

TEST_F(CriteriaMode, BindingIsRefusedOutsideInactive) {
    auto* Other = new TDataSource(&Owner);
    for (bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "criteria");
        ASSERT_TRUE(Svr->GetCriteria());
        if (Filtered) {
            Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
            ASSERT_TRUE(Svr->SetFilter());
        }
        Dialogs.Messages.clear();
        Svr->SetDataSource(Other);
        Svr->SetGrid(nullptr);
        EXPECT_EQ(Dialogs.MessageTexts(),
                  (std::vector<std::string>{"Sievora should be in InActive State",
                                            "Sievora should be in InActive State"}));
        EXPECT_EQ(Svr->DataSource(), Book.Source);
        EXPECT_EQ(Svr->Grid(), nullptr);
        EXPECT_EQ(Svr->FSourceKind, 1);
        Svr->ClearFilter();
    }
    Dialogs.Messages.clear();
    Svr->SetDataSource(Other);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Svr->DataSource(), Other);
}

TEST_F(CriteriaMode, RefusedGetCriteriaWhileFilteredClearsTheFilterFirst) {
    Book.Orders->SetFilter("[CustNo] > '0'");
    const TFilterSettings Before = SettingsOf(Book.Orders);
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    ASSERT_TRUE(Svr->SetFilter());
    Book.Orders->Close();
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"Table/Query should be Active"});
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(SettingsOf(Book.Orders), Before);
}

TEST_F(CriteriaMode, BoundThroughAGridItsDataSourceIsUsed) {
    TComponent Other;
    auto* Grid = new TDBGrid(&Other);
    Grid->SetDataSource(Book.Source);
    Svr->SetGrid(Grid);
    EXPECT_EQ(Svr->DataSource(), nullptr);
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->FActiveSource, Book.Source);
    EXPECT_EQ(Book.Source->DataSet(), Svr->FCriteriaTable);
    // The grid goes while criteria mode is on: the refusal is shown, the reference dropped,
    // and criteria mode goes on through the data source that was found.
    delete Grid;
    EXPECT_EQ(Dialogs.MessageTexts(),
              std::vector<std::string>{"Sievora should be in InActive State"});
    EXPECT_EQ(Svr->Grid(), nullptr);
    EXPECT_EQ(Svr->State(), qsCriteria);
    Svr->ClearFilter();
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
    Dialogs.Messages.clear();
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"No Grid Selected"});
}

TEST_F(CriteriaMode, SameOwnerRemovalDropsTheReference) {
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Book.Orders);
    Svr->SetDataSource(Source);
    delete Source;
    EXPECT_EQ(Svr->DataSource(), nullptr);
    auto* Grid = new TDBGrid(&Owner);
    Svr->SetGrid(Grid);
    delete Grid;
    EXPECT_EQ(Svr->Grid(), nullptr);
    EXPECT_EQ(Svr->FSourceKind, 3);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

// --- the one-row guard --------------------------------------------------------------------------

TEST_F(CriteriaMode, CriteriaTableKeepsExactlyOneRow) {
    ASSERT_TRUE(Svr->GetCriteria());
    TkbmMemTable* T = Svr->FCriteriaTable;
    T->FieldByName("CustNo")->SetAsString("1351");
    Svr->SetOperator("ShipVIA", " <> ", okCompare);

    T->Append();
    EXPECT_EQ(T->RecordCount(), 1);
    EXPECT_NE(T->State(), dsInsert);
    EXPECT_EQ(T->FieldByName("CustNo")->AsString(), "1351"); // the typed row was kept

    T->Insert();
    EXPECT_EQ(T->RecordCount(), 1);
    EXPECT_NE(T->State(), dsInsert);

    T->Delete();
    EXPECT_EQ(T->RecordCount(), 1);
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_TRUE(T->FieldByName("CustNo")->IsNull());
    EXPECT_EQ(Svr->Criterion("ShipVIA")->OpText, " <> ");
    // The guard is still in place after a deletion.
    T->Append();
    EXPECT_EQ(T->RecordCount(), 1);
}

// --- properties ---------------------------------------------------------------------------------

TEST(SievoraProperties, ValuesAfterConstruction) {
    EnsureQtApplication();
    TComponent Owner;
    auto* S = new TSievoraProbe(&Owner);
    EXPECT_EQ(S->Grid(), nullptr);
    EXPECT_EQ(S->DataSource(), nullptr);
    EXPECT_TRUE(S->AsteriskAsWildCard());
    EXPECT_FALSE(S->CaseSensitive());
    EXPECT_EQ(S->MatchMode(), mmMatchAll);
    EXPECT_EQ(S->VisibleRelOps().Bits(), 511);
    EXPECT_EQ(S->Version(), "1.0, Updated on 26Sep2000");
    EXPECT_EQ(S->State(), qsInactive);
    EXPECT_EQ(S->FSourceKind, 1);
    S->SetVersion("2.0");
    EXPECT_EQ(S->Version(), "1.0, Updated on 26Sep2000");
}

TEST(SievoraProperties, GridAndDataSourceExcludeEachOther) {
    EnsureQtApplication();
    TComponent Owner;
    TScriptedDialogs Dialogs;
    TOrderBook Book(&Owner);
    auto* S = new TSievoraProbe(&Owner);
    S->SetDataSource(Book.Source);
    S->SetGrid(nullptr);
    EXPECT_EQ(S->DataSource(), nullptr);
    EXPECT_EQ(S->FSourceKind, 3);
    // Bound through a missing grid: the data source is not used.
    EXPECT_FALSE(S->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"No Grid Selected"});
    S->SetDataSource(Book.Source);
    EXPECT_EQ(S->FSourceKind, 1);
    EXPECT_TRUE(S->GetCriteria());
}

// --- what the owner leaves undone ---------------------------------------------------------------

TEST_F(CriteriaMode, DestroyingTheComponentInCriteriaModeGivesTheTargetBack) {
    Book.Orders->SetFilter("[CustNo] > '0'");
    const TFilterSettings Before = SettingsOf(Book.Orders);
    for (bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "criteria");
        auto* S = new TSievoraProbe(&Owner);
        S->SetDataSource(Book.Source);
        ASSERT_TRUE(S->GetCriteria());
        if (Filtered) {
            S->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
            ASSERT_TRUE(S->SetFilter());
        }
        delete S;
        EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
        EXPECT_EQ(SettingsOf(Book.Orders), Before);
    }
}

TEST_F(CriteriaMode, DataSourceGoingInCriteriaModeEndsItAndGivesTheTargetBack) {
    TComponent Other;
    auto* Source = new TDataSource(&Other); // another owner: only free notification tells
    Source->SetDataSet(Book.Orders);
    Svr->SetDataSource(Source);
    Book.Orders->SetFilter("[CustNo] > '0'");
    const TFilterSettings Before = SettingsOf(Book.Orders);
    ASSERT_TRUE(Svr->GetCriteria());
    delete Source;
    EXPECT_EQ(Svr->DataSource(), nullptr);
    EXPECT_EQ(Svr->FActiveSource, nullptr);
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(SettingsOf(Book.Orders), Before);
    EXPECT_FALSE(Svr->FCriteriaTable->Active());
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"No DataSource Selected"});
}

TEST_F(CriteriaMode, TargetGoingInCriteriaModeEndsItWithoutTouchingIt) {
    TComponent Other;
    TkbmMemTable* Target = MakeTable(&Other, {{"A", ftInteger}}, "Gone");
    FillTable(Target, {{"1"}});
    Book.Source->SetDataSet(Target);
    for (bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "criteria");
        TkbmMemTable* T = Filtered ? MakeTable(&Other, {{"A", ftInteger}}, "Gone2") : Target;
        if (Filtered) {
            FillTable(T, {{"1"}, {"2"}});
            Book.Source->SetDataSet(T);
        }
        ASSERT_TRUE(Svr->GetCriteria());
        if (Filtered) {
            Svr->FCriteriaTable->FieldByName("A")->SetAsString("2");
            ASSERT_TRUE(Svr->SetFilter());
        }
        delete T;
        EXPECT_EQ(Svr->State(), qsInactive);
        EXPECT_EQ(Svr->FTargetDataSet, nullptr);
        EXPECT_EQ(Book.Source->DataSet(), nullptr);
        EXPECT_FALSE(Svr->FCriteriaTable->Active());
        EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
    }
    Dialogs.Messages.clear();
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(),
              std::vector<std::string>{"No Table/Query Selected in the DataSource DataSet"});
}

} // namespace

namespace {

// A target without fields gives a criteria row without fields: nothing to build, so SetFilter
// ends criteria mode without a filter.
TEST_F(CriteriaMode, TargetWithoutFields) {
    TkbmMemTable* Empty = MakeTable(&Owner, {}, "NoFields");
    Empty->Open();
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(Empty);
    Svr->SetDataSource(Source);
    ASSERT_TRUE(Svr->GetCriteria());
    EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
    EXPECT_FALSE(Svr->SetFilter());
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(Source->DataSet(), Empty);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

} // namespace

// Leaving criteria mode from the destructor moves the target back to its first record; a
// handler of the target that raises there is reported as any handler's error instead of ending
// the program from inside a destructor.
TEST_F(CriteriaMode, DestructorReportsAnErrorOfTheTargetsHandlers) {
    TApplication App;
    std::vector<std::string> Reported;
    App.OnException = [&](const std::string& Message) { Reported.push_back(Message); };
    auto* S = new TSievoraProbe(&Owner);
    S->SetDataSource(Book.Source);
    ASSERT_TRUE(S->GetCriteria());
    Book.Orders->SetAfterScroll([](TDataSet*) { throw EDatabaseError("scroll handler failed"); });
    delete S;
    Book.Orders->SetAfterScroll(nullptr);
    EXPECT_EQ(Reported, std::vector<std::string>{"scroll handler failed"});
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
}

namespace {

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
