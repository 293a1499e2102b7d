// The dataset behaviour suite: what data links and data sources hear and write (controls
// disabled and enabled, a source moved to another dataset, a control's pending text).
#include "dataset_behaviour_suite.h"

#include "dataset_behaviour_observers.h"

TEST_P(DataSetBehaviour, DisabledControlsHearOneChangeAtTheLastEnable) {
    Source = std::make_unique<TDataSource>();
    Source->SetDataSet(DS.get());
    TCountingLink Link;
    Link.SetDataSource(Source.get());
    EXPECT_GE(Link.Active, 1);
    int Before = Link.Total();
    int ChangedBefore = Link.Changed;
    DS->DisableControls();
    DS->DisableControls();
    EXPECT_TRUE(DS->ControlsDisabled());
    DS->Next();
    DS->Last();
    DS->SetFilter("[CustNo] = 1221");
    DS->SetFiltered(true);
    DS->SetFiltered(false);
    EXPECT_EQ(Link.Total(), Before);
    DS->EnableControls();
    EXPECT_EQ(Link.Total(), Before);
    EXPECT_TRUE(DS->ControlsDisabled());
    DS->EnableControls();
    EXPECT_FALSE(DS->ControlsDisabled());
    EXPECT_EQ(Link.Changed, ChangedBefore + 1);
    EXPECT_EQ(Link.Total(), Before + 1);
    DS->Next();
    EXPECT_EQ(Link.Scrolled, 1);
    Link.SetDataSource(nullptr);
}

TEST_P(DataSetBehaviour, DataSourceRebindsItsLinksToTheNewDataSet) {
    std::unique_ptr<TDataSet> Other = GetParam().MakeOrdersLike();
    Other->Last();
    Source = std::make_unique<TDataSource>();
    TFieldDataLink Link;
    int DataChanges = 0;
    Link.OnDataChange = [&] { ++DataChanges; };
    Link.SetFieldName("PO");
    Link.SetDataSource(Source.get());
    EXPECT_EQ(Link.Field(), nullptr);
    Source->SetDataSet(DS.get());
    EXPECT_EQ(Link.Field(), DS->FieldByName("PO"));
    EXPECT_EQ(Link.Field()->AsString(), "A-1");
    int Seen = DataChanges;
    Source->SetDataSet(Other.get());
    EXPECT_EQ(Link.Field(), Other->FieldByName("PO"));
    EXPECT_EQ(Link.Field()->AsString(), "a-1");
    EXPECT_GT(DataChanges, Seen);
    Seen = DataChanges;
    DS->Next(); // the old dataset no longer reaches the link
    EXPECT_EQ(DataChanges, Seen);
    Other->Prior();
    EXPECT_GT(DataChanges, Seen);
    Other.reset(); // free notification: the source lets go of a dataset that goes
    EXPECT_EQ(Source->DataSet(), nullptr);
    EXPECT_EQ(Link.Field(), nullptr);
    EXPECT_FALSE(Link.Active());
}

TEST_P(DataSetBehaviour, FieldDataLinkWritesPendingTextOnPost) {
    SV_REQUIRE_WRITABLE();
    Source = std::make_unique<TDataSource>();
    Source->SetDataSet(DS.get());
    TFieldDataLink Link;
    Link.SetDataSource(Source.get());
    Link.SetFieldName("CustNo");
    std::string Pending;
    Link.OnUpdateData = [&] { Link.Field()->SetAsString(Pending); };
    F("CustNo")->SetRequired(true);
    ASSERT_TRUE(Link.Edit());
    EXPECT_EQ(DS->State(), dsEdit);
    F("CustNo")->Clear();
    Pending = "1351"; // typed into the control, not yet written
    Link.Modified();
    DS->Post(); // the control writes its text before Required is checked
    EXPECT_EQ(Text("CustNo"), "1351");
    ASSERT_TRUE(Link.Edit());
    Pending = "not a number";
    Link.Modified();
    EXPECT_THROW(Link.UpdateRecord(), EConvertError);
    EXPECT_EQ(Text("CustNo"), "1351");
    EXPECT_EQ(DS->State(), dsEdit);
    Link.Reset();
    DS->Cancel();
}
