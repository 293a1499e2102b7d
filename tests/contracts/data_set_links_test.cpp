// Controls disabled and enabled, data sources and their links: what a link hears, links that
// move or whose source or dataset goes, a field link following its field by name.
#include "data_set_test_support.h"

// Checks what data links hear from a dataset through their data source, and that links, sources
// and datasets let go of each other when one is moved or freed. CountingLink writes each
// notification into Heard as text, so that a test can compare the exact sequence. ControlsTest
// joins a table of three records, a source and such a link, and starts each test with an empty
// log.
class CountingLink : public TDataLink {
  public:
    std::vector<std::string> Heard;
    // Runs within UpdateData, so that a test can play a control that hands over its pending text
    // at that moment.
    std::function<void()> OnUpdate;

  protected:
    void ActiveChanged() override { Heard.push_back("Active"); }
    void DataSetChanged() override { Heard.push_back("Changed"); }
    void DataSetScrolled(int D) override { Heard.push_back("Scrolled " + std::to_string(D)); }
    void RecordChanged(TField* F) override {
        // A null field stands for the record as a whole.
        Heard.push_back(F ? "Field " + F->FieldName() : "Record");
    }
    void LayoutChanged() override { Heard.push_back("Layout"); }
    void EditingChanged() override { Heard.push_back("Editing"); }
    void UpdateData() override {
        Heard.push_back("UpdateData");
        if (OnUpdate) {
            OnUpdate();
        }
    }
};

class ControlsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        T.SetName("T");
        T.FieldDefs().Add("N", ftInteger);
        T.FieldDefs().Add("S", ftString, 10);
        T.CreateTable();
        T.Open();
        for (int I = 1; I <= 3; ++I) {
            AppendRow(&T, {{"N", std::to_string(I).c_str()}});
        }
        T.First();
        Source.SetDataSet(&T);
        Link.SetDataSource(&Source);
        // Joining the three is itself reported to the link; the tests count only from here.
        Link.Heard.clear();
    }
    // Members are destroyed in reverse order, so the link goes first, then the source, and the
    // table last.
    TkbmMemTable T;
    TDataSource Source;
    CountingLink Link;
};

TEST_F(ControlsTest, LinksHearScrollsFieldsStatesAndChanges) {
    T.Next();
    // From record 2 of 3 only one step is left, so the link hears the distance really moved, 1 and
    // not 5.
    T.MoveBy(5);
    T.Edit();
    T.FieldByName("S")->SetAsString("x");
    T.Post();
    // UpdateData comes before the second Editing: pending text is collected while the dataset is
    // still in edit state and can take it.
    EXPECT_EQ(Link.Heard,
              (std::vector<std::string>{"Scrolled 1", "Scrolled 1", "Editing", "Record", "Field S",
                                        "UpdateData", "Editing", "Changed"}));
    Link.Heard.clear();
    T.FieldByName("S")->SetVisible(false);
    T.Close();
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Layout", "Active"}));
    EXPECT_EQ(Source.State(), dsInactive);
}

TEST_F(ControlsTest, EnableControlsReportsAStateOrActiveChangeThatHappenedMeanwhile) {
    T.DisableControls();
    T.Edit();
    T.FieldByName("S")->SetAsString("y");
    EXPECT_TRUE(Link.Heard.empty());
    T.EnableControls();
    // The separate Record and Field S notices are not replayed; one Changed stands for them all.
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Editing", "Changed"}));
    T.Cancel();
    Link.Heard.clear();
    T.DisableControls();
    T.Close();
    T.Open();
    T.EnableControls();
    // The table is open before and after, yet closing and reopening in between still has to be
    // reported as Active.
    EXPECT_EQ(Link.Heard, (std::vector<std::string>{"Active", "Changed"}));
    Link.Heard.clear();
    T.EnableControls(); // unpaired: ignored
    EXPECT_TRUE(Link.Heard.empty());
}

TEST_F(ControlsTest, PendingTextIsCollectedEvenWhileControlsAreDisabled) {
    Link.OnUpdate = [&] { T.FieldByName("S")->SetAsString("typed"); };
    T.Edit();
    T.DisableControls();
    T.Post();
    T.EnableControls();
    // The test never sets S itself, so the text can only have come through OnUpdate during Post.
    EXPECT_EQ(T.FieldByName("S")->AsString(), "typed");
}

TEST_F(ControlsTest, ADataSourceThatGoesLetsItsLinksGo) {
    auto S2 = std::make_unique<TDataSource>();
    S2->SetDataSet(&T);
    TFieldDataLink FL;
    FL.SetFieldName("N");
    FL.SetDataSource(S2.get());
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    ASSERT_EQ(S2->Links().size(), 1u);
    // The source goes before its link here, and the link must drop both its source and its field.
    S2.reset();
    EXPECT_EQ(FL.DataSource(), nullptr);
    EXPECT_EQ(FL.Field(), nullptr);
    T.Next(); // no dangling source is told
}

TEST_F(ControlsTest, ALinkMovesBetweenSources) {
    TDataSource Other;
    Other.SetDataSet(&T);
    Link.SetDataSource(&Other);
    EXPECT_TRUE(Source.Links().empty());
    EXPECT_EQ(Other.Links().size(), 1u);
    Link.Heard.clear();
    T.Next();
    EXPECT_EQ(Link.Heard, std::vector<std::string>{"Scrolled 1"});
    // A link stands in the list of one source at a time, so adding it here also takes it off Other
    // and sets its DataSource.
    Source.AddLink(&Link); // the other way in
    EXPECT_EQ(Link.DataSource(), &Source);
    EXPECT_TRUE(Other.Links().empty());
}

TEST_F(ControlsTest, FieldDataLinkFollowsItsFieldByName) {
    TFieldDataLink FL;
    std::vector<std::string> Shown;
    FL.OnDataChange = [&] { Shown.push_back(FL.Field() ? FL.Field()->AsString() : "-"); };
    FL.SetDataSource(&Source);
    FL.SetFieldName("N");
    EXPECT_EQ(Shown.back(), "1");
    T.Next();
    EXPECT_EQ(Shown.back(), "2");
    FL.SetFieldName("Missing");
    EXPECT_EQ(FL.Field(), nullptr);
    // Field names are matched without regard to case.
    FL.SetFieldName("n");
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    T.Close();
    EXPECT_EQ(FL.Field(), nullptr);
    // With no field, or with a read-only one as below, Edit answers false instead of throwing, and
    // the dataset's state stays as it was.
    EXPECT_FALSE(FL.Edit());
    T.Open();
    EXPECT_EQ(FL.Field(), T.FieldByName("N"));
    T.FieldByName("N")->SetReadOnly(true);
    EXPECT_FALSE(FL.Edit());
    EXPECT_EQ(T.State(), dsBrowse);
    T.FieldByName("N")->SetReadOnly(false);
    EXPECT_TRUE(FL.Edit()); // empty after reopening: a new record
    EXPECT_EQ(T.State(), dsInsert);
    EXPECT_TRUE(FL.Editing());
}

TEST(DataSetLifetimeTest, ADataSetThatGoesLetsItsSourcesAndLookupsGo) {
    TDataSource Source;
    CountingLink Link;
    Link.SetDataSource(&Source);
    {
        TkbmMemTable T;
        T.FieldDefs().Add("N", ftInteger);
        T.Open();
        Source.SetDataSet(&T);
        EXPECT_TRUE(Link.Active());
    }
    // The table went at the end of the inner block, before the source and the link that outlive
    // it.
    EXPECT_EQ(Source.DataSet(), nullptr);
    EXPECT_FALSE(Link.Active());
}
