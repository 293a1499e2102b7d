// Binding the criteria component: its grid or data source, the checks and their warnings,
// its properties after construction, and what happens when its partners go.
#include "criteria_mode_fixture.h"

#include "db_grid.h"
#include "forms.h"

namespace {

// Each case starts from a valid binding and breaks one thing, then expects GetCriteria to return
// false with exactly one warning. A single message shows that the first failed check ends the
// call: a null data source reports "No DataSource Selected" and not the missing DataSet as well.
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
        // Declared before the book and the probe and passed to both as owner, so each case has its
        // own components and nothing it arranged reaches the next one.
        TComponent Local;
        TOrderBook Book2(&Local);
        // A filter text of its own gives the target something to lose: a refusal that had already
        // written or cleared the filter would show in the comparison below.
        Book2.Orders->SetFilter("[CustNo] > '0'");
        auto* S = new TSievoraProbe(&Local);
        S->SetDataSource(Book2.Source);
        R.Arrange(S, Book2, Local);
        // Taken after Arrange, because closing the table is part of the last case. The comparison
        // then covers GetCriteria alone.
        const TFilterSettings Before = SettingsOf(Book2.Orders);
        Dialogs.Messages.clear();
        EXPECT_FALSE(S->GetCriteria());
        // An ASSERT, since the next lines index Messages[0] and would read past the end of an
        // empty vector.
        ASSERT_EQ(Dialogs.Messages.size(), 1u);
        EXPECT_EQ(Dialogs.Messages[0].Msg, R.Message);
        EXPECT_EQ(Dialogs.Messages[0].DlgType, mtWarning);
        EXPECT_EQ(Dialogs.Messages[0].Buttons, TMsgDlgButtons{mbOK});
        EXPECT_EQ(Dialogs.Messages[0].HelpCtx, 0);
        EXPECT_EQ(S->State(), qsInactive);
        EXPECT_EQ(SettingsOf(Book2.Orders), Before);
        // Checked through the book's own source, which must still show the orders even where
        // Arrange has bound the component to something else.
        EXPECT_EQ(Book2.Source->DataSet(), Book2.Orders);
        EXPECT_FALSE(S->FCriteriaTable->Active());
        EXPECT_EQ(S->FCriteriaTable->FieldCount(), 0);
    }
}

// Both setters are tried in criteria mode and again with the filter applied. Each attempt must
// show the warning and leave the old binding; the same SetDataSource call is then accepted once
// the component is inactive.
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
        // The grid is null already, yet the call is not a no-op: when inactive it would drop the
        // data source and change FSourceKind to 3. The value 1 expected below shows that it
        // stopped before that.
        Svr->SetGrid(nullptr);
        EXPECT_EQ(Dialogs.MessageTexts(),
                  (std::vector<std::string>{"Sievora should be in InActive State",
                                            "Sievora should be in InActive State"}));
        EXPECT_EQ(Svr->DataSource(), Book.Source);
        EXPECT_EQ(Svr->Grid(), nullptr);
        EXPECT_EQ(Svr->FSourceKind, 1);
        // Returns to inactive, so that the second pass enters criteria mode afresh and the binding
        // after the loop is allowed.
        Svr->ClearFilter();
    }
    Dialogs.Messages.clear();
    Svr->SetDataSource(Other);
    EXPECT_TRUE(Dialogs.Messages.empty());
    EXPECT_EQ(Svr->DataSource(), Other);
}

// GetCriteria in the filtered state first undoes the running filter and then checks the binding,
// so even a refused call leaves the component inactive. The target must have "[CustNo] > '0'"
// back, not that text combined with the CustNo = '1351' condition.
TEST_F(CriteriaMode, RefusedGetCriteriaWhileFilteredClearsTheFilterFirst) {
    Book.Orders->SetFilter("[CustNo] > '0'");
    const TFilterSettings Before = SettingsOf(Book.Orders);
    ASSERT_TRUE(Svr->GetCriteria());
    Svr->FCriteriaTable->FieldByName("CustNo")->SetAsString("1351");
    ASSERT_TRUE(Svr->SetFilter());
    // Closing the table while the filter is applied makes the coming check fail, and also means
    // that the settings are restored on a closed table.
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
    // Binding a grid clears the data source set by the fixture. The grid's own source is not
    // copied into this property; GetCriteria looks it up and keeps it in FActiveSource.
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
    // Losing the grid does not switch the component back to binding by data source, so the next
    // GetCriteria asks for a grid.
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"No Grid Selected"});
}

// Here the partners share the component's owner and go while it is inactive. The references must
// be dropped without the warning that a grid's removal shows in criteria mode.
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
    // The kind stays 3, bound through a grid, although the grid is gone; it does not fall back to
    // 1.
    EXPECT_EQ(Svr->FSourceKind, 3);
    EXPECT_TRUE(Dialogs.Messages.empty());
}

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
    // The same value that SetDataSource leaves, so a new component counts as bound through a data
    // source before one is set.
    EXPECT_EQ(S->FSourceKind, 1);
    // The setter can be called but changes nothing; the getter keeps returning the built-in text.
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
    // Even a null grid counts as choosing the grid: the data source is dropped and the kind
    // becomes 3.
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

// The second component shares Book.Source with the fixture's Svr, which stays inactive. Before is
// taken once, outside the loop, so settings left over from the first pass would also fail the
// second.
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
        // No ClearFilter comes first, so the destructor itself has to reconnect the orders to the
        // source and restore their filter settings.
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
    // FActiveSource points to the same object as the DataSource property, so both must be reset or
    // one would dangle.
    EXPECT_EQ(Svr->FActiveSource, nullptr);
    EXPECT_EQ(Svr->State(), qsInactive);
    EXPECT_EQ(SettingsOf(Book.Orders), Before);
    EXPECT_FALSE(Svr->FCriteriaTable->Active());
    EXPECT_FALSE(Svr->GetCriteria());
    // Messages was not cleared after the deletion, so this single text also proves that losing the
    // source showed no warning, unlike losing the grid.
    EXPECT_EQ(Dialogs.MessageTexts(), std::vector<std::string>{"No DataSource Selected"});
}

TEST_F(CriteriaMode, TargetGoingInCriteriaModeEndsItWithoutTouchingIt) {
    TComponent Other;
    TkbmMemTable* Target = MakeTable(&Other, {{"A", ftInteger}}, "Gone");
    FillTable(Target, {{"1"}});
    Book.Source->SetDataSet(Target);
    for (bool Filtered : {false, true}) {
        SCOPED_TRACE(Filtered ? "filtered" : "criteria");
        // The first pass deletes Target, so the second needs a table of its own.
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
        // In the first pass the source was showing the criteria table when the target went, in the
        // second the target itself. Both must end at null, since there is no target left to
        // reconnect.
        EXPECT_EQ(Book.Source->DataSet(), nullptr);
        EXPECT_FALSE(Svr->FCriteriaTable->Active());
        EXPECT_EQ(Svr->FCriteriaTable->FieldCount(), 0);
    }
    Dialogs.Messages.clear();
    EXPECT_FALSE(Svr->GetCriteria());
    EXPECT_EQ(Dialogs.MessageTexts(),
              std::vector<std::string>{"No Table/Query Selected in the DataSource DataSet"});
}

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
    // Set only after GetCriteria, whose writes to the filter settings also scroll the target; an
    // earlier handler would make that call throw.
    Book.Orders->SetAfterScroll([](TDataSet*) { throw EDatabaseError("scroll handler failed"); });
    delete S;
    // Removed before the fixture is torn down, so that a later scroll of the orders cannot raise
    // again.
    Book.Orders->SetAfterScroll(nullptr);
    EXPECT_EQ(Reported, std::vector<std::string>{"scroll handler failed"});
    // The failed scroll must not keep the destructor from giving the source its data set back.
    EXPECT_EQ(Book.Source->DataSet(), Book.Orders);
}

} // namespace
