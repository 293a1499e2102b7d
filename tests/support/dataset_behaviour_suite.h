// The dataset behaviour suite: one set of tests that every kind of dataset must pass (the
// in-memory table, the engine's table and query), run over a factory for each kind.
//
// Use, in exactly one *_test.cpp of a test program:
//
//   #include "dataset_behaviour_suite.h"
//   INSTANTIATE_TEST_SUITE_P(MemTable, DataSetBehaviour,
//       ::testing::Values(TDataSetKind{"MemTable", [] { return MakeMyOrdersLike(); }, true}),
//       DataSetKindName);
//
// The factory returns an OPEN dataset holding exactly the rows of OrdersLikeRows(), in that
// order, with (at least) the fields of OrdersLikeColumns() under those names; the types need
// only be of the same family (OrderNo and EmpNo whole numbers, ItemsTotal a float or currency,
// SaleDate a date-time, PO a string). Each call makes a fresh dataset: tests change rows. A
// writable kind accepts Insert/Edit/Delete; a read-only one (a query result) must refuse them.
// FillOrdersLike() appends the rows to an open, writable dataset, for kinds that have no other
// way to load them. The dataset may be owned by anything that outlives the test (Owner below);
// destroying the returned object must be safe.
#pragma once

#include "data_set.h"
#include "data_source.h"
#include "field.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

struct TDataSetKind {
    std::string Name;
    std::function<std::unique_ptr<TDataSet>()> MakeOrdersLike;
    bool Writable = true;
    // Whether Close then Open gives the same rows back (an engine table re-reads them; the
    // memory table starts empty again).
    bool KeepsRowsOverClose = false;
};

inline void PrintTo(const TDataSetKind& Kind, std::ostream* Os) {
    *Os << Kind.Name;
}

inline std::string DataSetKindName(const ::testing::TestParamInfo<TDataSetKind>& Info) {
    return Info.param.Name;
}

struct TOrdersLikeColumn {
    const char* Name;
    TFieldType Type; // the memory table's type; other kinds may use one of the same family
};

inline const std::vector<TOrdersLikeColumn>& OrdersLikeColumns() {
    static const std::vector<TOrdersLikeColumn> Columns = {
        {"OrderNo", ftInteger}, {"CustNo", ftInteger}, {"SaleDate", ftDateTime},
        {"EmpNo", ftInteger},   {"PO", ftString},      {"ItemsTotal", ftCurrency},
    };
    return Columns;
}

// The rows in their value forms, "" for null; one text per column of OrdersLikeColumns().
inline const std::vector<std::vector<std::string>>& OrdersLikeRows() {
    static const std::vector<std::vector<std::string>> Rows = {
        {"1001", "1221", "2024-01-15", "5", "A-1", "4.5"},
        {"1002", "1231", "2024-02-01 10:30:00", "7", "b-2", "120"},
        {"1003", "1221", "", "5", "", "0.25"},
        {"1004", "1351", "2024-03-31", "9", "O'Brien", "1351"},
        {"1005", "1231", "2024-12-24", "7", "a-1", "99.99"},
    };
    return Rows;
}

// Appends OrdersLikeRows() to an open, writable dataset through Append/SetAsString/Post.
inline void FillOrdersLike(TDataSet& D) {
    for (const auto& Row : OrdersLikeRows()) {
        D.Append();
        for (size_t C = 0; C < Row.size(); ++C) {
            D.FieldByName(OrdersLikeColumns()[C].Name)->SetAsString(Row[C]);
        }
        D.Post();
    }
    D.First();
}

// Records the dataset's events by name, in order.
struct TEventRecorder {
    std::vector<std::string> Events;
    void Hook(TDataSet& D) {
        auto Rec = [this](const char* Name) {
            return [this, Name](TDataSet*) { Events.push_back(Name); };
        };
        D.SetBeforeInsert(Rec("BeforeInsert"));
        D.SetAfterInsert(Rec("AfterInsert"));
        D.SetBeforeEdit(Rec("BeforeEdit"));
        D.SetAfterEdit(Rec("AfterEdit"));
        D.SetBeforePost(Rec("BeforePost"));
        D.SetAfterPost(Rec("AfterPost"));
        D.SetBeforeCancel(Rec("BeforeCancel"));
        D.SetAfterCancel(Rec("AfterCancel"));
        D.SetBeforeDelete(Rec("BeforeDelete"));
        D.SetAfterDelete(Rec("AfterDelete"));
        D.SetBeforeScroll(Rec("BeforeScroll"));
        D.SetAfterScroll(Rec("AfterScroll"));
        D.SetOnNewRecord(Rec("OnNewRecord"));
        D.SetBeforeOpen(Rec("BeforeOpen"));
        D.SetAfterOpen(Rec("AfterOpen"));
        D.SetBeforeClose(Rec("BeforeClose"));
        D.SetAfterClose(Rec("AfterClose"));
    }
};

// A link that counts what it hears.
class TCountingLink : public TDataLink {
public:
    int Active = 0, Changed = 0, Scrolled = 0, Record = 0, Layout = 0, Editing = 0, Update = 0;
    int Total() const { return Active + Changed + Scrolled + Record + Layout + Editing + Update; }
    std::function<void()> OnUpdate; // runs in UpdateData

protected:
    void ActiveChanged() override { ++Active; }
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled(int) override { ++Scrolled; }
    void RecordChanged(TField*) override { ++Record; }
    void LayoutChanged() override { ++Layout; }
    void EditingChanged() override { ++Editing; }
    void UpdateData() override {
        ++Update;
        if (OnUpdate) {
            OnUpdate();
        }
    }
};

class DataSetBehaviour : public ::testing::TestWithParam<TDataSetKind> {
protected:
    void SetUp() override {
        DS = GetParam().MakeOrdersLike();
        ASSERT_TRUE(DS);
        ASSERT_TRUE(DS->Active());
    }
    void TearDown() override {
        Source.reset();
        DS.reset();
    }
    TField* F(const char* Name) const { return DS->FieldByName(Name); }
    std::string Text(const char* Name) const { return DS->FieldByName(Name)->AsString(); }
    // The OrderNo texts of every visible record, read by number.
    std::vector<std::string> OrderNos() const {
        std::vector<std::string> R;
        for (int I = 1; I <= DS->RecordCount(); ++I) {
            R.push_back(DS->TextAt(I, F("OrderNo")));
        }
        return R;
    }
    std::unique_ptr<TDataSet> DS;
    std::unique_ptr<TDataSource> Source;
};

// Skips the rest of a test for a read-only kind (GTEST_SKIP returns from the test body only
// when written in it, hence a macro).
#define SV_REQUIRE_WRITABLE()                                                                      \
    if (!GetParam().Writable) {                                                                    \
        GTEST_SKIP() << GetParam().Name << " is read-only";                                        \
    }

// Expects Call to throw an exception of type E whose message contains Part.
template <class E, class Fn> void ExpectThrowContaining(Fn&& Call, const std::string& Part) {
    try {
        Call();
        ADD_FAILURE() << "no exception; expected one containing \"" << Part << "\"";
    } catch (const E& Ex) {
        EXPECT_NE(std::string(Ex.what()).find(Part), std::string::npos) << "message: " << Ex.what();
    }
}

TEST_P(DataSetBehaviour, OpensOnTheFirstOfTheKnownRows) {
    EXPECT_EQ(DS->State(), dsBrowse);
    ASSERT_EQ(DS->RecordCount(), 5);
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_TRUE(DS->Bof());
    EXPECT_FALSE(DS->Eof());
    const auto& Rows = OrdersLikeRows();
    for (int R = 0; R < 5; ++R) {
        for (size_t C = 0; C < OrdersLikeColumns().size(); ++C) {
            const char* Name = OrdersLikeColumns()[C].Name;
            EXPECT_EQ(DS->TextAt(R + 1, F(Name)), Rows[R][C]) << "row " << R + 1 << " " << Name;
        }
    }
    EXPECT_EQ(Text("PO"), "A-1");
    EXPECT_FALSE(F("SaleDate")->IsNull());
    DS->SetRecNo(3);
    EXPECT_TRUE(F("SaleDate")->IsNull());
    EXPECT_EQ(Text("SaleDate"), "");
}

TEST_P(DataSetBehaviour, FieldByNameIgnoresCaseAndNamesAMissingField) {
    EXPECT_EQ(DS->FieldByName("orderno"), DS->FindField("OrderNo"));
    EXPECT_EQ(DS->FindField("NoSuchField"), nullptr);
    ExpectThrowContaining<EDatabaseError>([&] { DS->FieldByName("NoSuchField"); },
                                          "Field 'NoSuchField' not found");
}

TEST_P(DataSetBehaviour, NavigationStopsAtBothEnds) {
    int Steps = 0;
    while (!DS->Eof()) {
        DS->Next();
        ++Steps;
        ASSERT_LE(Steps, 10);
    }
    EXPECT_EQ(Steps, 5); // four moves, then one that finds the end
    EXPECT_EQ(DS->RecNo(), 5);
    EXPECT_EQ(Text("OrderNo"), "1005");
    DS->Next();
    EXPECT_EQ(DS->RecNo(), 5);
    EXPECT_TRUE(DS->Eof());

    DS->Prior();
    EXPECT_FALSE(DS->Eof());
    EXPECT_EQ(DS->RecNo(), 4);
    EXPECT_EQ(DS->MoveBy(-10), -3);
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(DS->MoveBy(-1), 0);
    EXPECT_EQ(DS->MoveBy(2), 2);
    EXPECT_FALSE(DS->Bof());
    EXPECT_EQ(Text("OrderNo"), "1003");
    EXPECT_EQ(DS->MoveBy(100), 2);
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->MoveBy(0), 0);

    DS->First();
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(Text("OrderNo"), "1001");
    DS->Last();
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(Text("OrderNo"), "1005");
    DS->SetRecNo(99);
    EXPECT_EQ(DS->RecNo(), 5);
    DS->SetRecNo(2);
    EXPECT_EQ(Text("OrderNo"), "1002");
}

TEST_P(DataSetBehaviour, ScrollEventsSurroundEveryMove) {
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->Next();
    DS->Last();
    DS->Next(); // at the end already: the events fire, nothing moves
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{"BeforeScroll", "AfterScroll", "BeforeScroll",
                                                    "AfterScroll", "BeforeScroll", "AfterScroll"}));
}

TEST_P(DataSetBehaviour, ValueAtReadsAnyRecordWithoutMovingTheCursor) {
    DS->SetRecNo(2);
    EXPECT_EQ(DS->TextAt(4, F("PO")), "O'Brien");
    EXPECT_EQ(DS->TextAt(5, F("ItemsTotal")), "99.99");
    EXPECT_TRUE(IsNullValue(DS->ValueAt(3, F("PO"))));
    EXPECT_TRUE(IsNullValue(DS->ValueAt(0, F("PO"))));
    EXPECT_TRUE(IsNullValue(DS->ValueAt(6, F("PO"))));
    EXPECT_EQ(DS->TextAt(6, F("PO")), "");
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Text("OrderNo"), "1002");
    EXPECT_NE(DS->StoreRowOf(1), DS->StoreRowOf(2));
    EXPECT_EQ(DS->StoreRowOf(9), SIZE_MAX);
}

TEST_P(DataSetBehaviour, WrongStateIsRefusedWithAClearMessage) {
    ExpectThrowContaining<EDatabaseError>([&] { DS->Post(); }, "not in edit or insert mode");
    ExpectThrowContaining<EDatabaseError>([&] { F("PO")->SetAsString("X"); },
                                          "not in edit or insert mode");
    EXPECT_EQ(Text("PO"), "A-1");
    DS->Cancel(); // nothing to cancel: no error
    EXPECT_EQ(DS->State(), dsBrowse);
    DS->Close();
    EXPECT_FALSE(DS->Active());
    EXPECT_EQ(DS->RecordCount(), 0);
    ExpectThrowContaining<EDatabaseError>([&] { DS->Next(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Insert(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "closed dataset");
}

TEST_P(DataSetBehaviour, ReadOnlyKindRefusesEveryChange) {
    if (GetParam().Writable) {
        GTEST_SKIP() << GetParam().Name << " is writable";
    }
    EXPECT_FALSE(DS->CanModify());
    ExpectThrowContaining<EDatabaseError>([&] { DS->Insert(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Append(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "read-only");
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 5);
    EXPECT_FALSE(F("PO")->CanModify());
}

TEST_P(DataSetBehaviour, EditAndPostKeepTheNewValueAndFireEventsInOrder) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->SetRecNo(2);
    Rec.Events.clear();
    DS->Edit();
    EXPECT_EQ(DS->State(), dsEdit);
    F("PO")->SetAsString("Z-9");
    F("ItemsTotal")->SetAsFloat(7.25);
    EXPECT_EQ(Text("PO"), "Z-9");
    EXPECT_EQ(DS->TextAt(2, F("PO")), "Z-9"); // the edit buffer, as a grid shows it
    DS->Post();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(Rec.Events,
              (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Text("PO"), "Z-9");
    DS->First();
    EXPECT_EQ(DS->TextAt(2, F("PO")), "Z-9");
    EXPECT_EQ(DS->TextAt(2, F("ItemsTotal")), "7.25");
    EXPECT_EQ(DS->RecordCount(), 5);
}

TEST_P(DataSetBehaviour, InsertFiresEventsInOrderAndOnNewRecordSetsDefaults) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->SetOnNewRecord([&](TDataSet* D) {
        Rec.Events.push_back("OnNewRecord");
        D->FieldByName("PO")->SetAsString("NEW");
    });
    DS->SetRecNo(3);
    Rec.Events.clear();
    DS->Insert();
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord",
                                                    "AfterInsert", "AfterScroll"}));
    EXPECT_EQ(DS->State(), dsInsert);
    EXPECT_EQ(Text("PO"), "NEW");
    EXPECT_TRUE(F("OrderNo")->IsNull());
    // The new record stands at the cursor; the following ones move up by one.
    EXPECT_EQ(DS->RecNo(), 3);
    EXPECT_EQ(DS->RecordCount(), 6);
    EXPECT_EQ(DS->TextAt(3, F("PO")), "NEW");
    EXPECT_EQ(DS->TextAt(4, F("OrderNo")), "1003");
    F("OrderNo")->SetAsInteger(2000);
    F("CustNo")->SetAsString("1221");
    F("EmpNo")->SetAsString("5");
    Rec.Events.clear();
    DS->Post();
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{"BeforePost", "AfterPost"}));
    EXPECT_EQ(DS->RecordCount(), 6);
    EXPECT_EQ(Text("OrderNo"), "2000");
    EXPECT_EQ(OrderNos(),
              (std::vector<std::string>{"1001", "1002", "2000", "1003", "1004", "1005"}));
}

TEST_P(DataSetBehaviour, AppendAddsAfterTheLast) {
    SV_REQUIRE_WRITABLE();
    DS->SetRecNo(2);
    DS->Append();
    EXPECT_EQ(DS->RecNo(), 6);
    F("OrderNo")->SetAsString("3000");
    DS->Post();
    EXPECT_EQ(Text("OrderNo"), "3000");
    EXPECT_EQ(OrderNos().back(), "3000");
}

TEST_P(DataSetBehaviour, RequiredFieldRefusesPostAndKeepsTypedValues) {
    SV_REQUIRE_WRITABLE();
    F("CustNo")->SetRequired(true);
    DS->Insert();
    F("OrderNo")->SetAsString("4000");
    F("PO")->SetAsString("typed");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Post(); }, "Field 'CustNo' must have a value");
    EXPECT_EQ(DS->State(), dsInsert);
    EXPECT_EQ(Text("PO"), "typed");
    EXPECT_EQ(Text("OrderNo"), "4000");
    F("CustNo")->SetAsString("1351");
    DS->Post();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 6);

    DS->Edit();
    F("CustNo")->Clear();
    ExpectThrowContaining<EDatabaseError>([&] { DS->Post(); }, "Field 'CustNo' must have a value");
    EXPECT_EQ(DS->State(), dsEdit);
    DS->Cancel();
    EXPECT_EQ(Text("CustNo"), "1351");
}

TEST_P(DataSetBehaviour, ValueThatDoesNotConvertIsRefusedAndTheFieldKeepsItsValue) {
    SV_REQUIRE_WRITABLE();
    DS->Edit();
    ExpectThrowContaining<EConvertError>([&] { F("EmpNo")->SetAsString("abc"); }, "'abc'");
    ExpectThrowContaining<EConvertError>([&] { F("EmpNo")->SetAsString("abc"); }, "'EmpNo'");
    ExpectThrowContaining<EConvertError>([&] { F("SaleDate")->SetAsString("2024-02-30"); },
                                         "'SaleDate'");
    EXPECT_EQ(Text("EmpNo"), "5");
    EXPECT_EQ(Text("SaleDate"), "2024-01-15");
    EXPECT_EQ(DS->State(), dsEdit);
    F("EmpNo")->SetAsString(" 6 ");
    EXPECT_EQ(Text("EmpNo"), "6");
    F("EmpNo")->SetAsString("");
    EXPECT_TRUE(F("EmpNo")->IsNull());
}

TEST_P(DataSetBehaviour, CancelDropsTheChangesAndTheNewRecord) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->SetRecNo(4);
    DS->Edit();
    F("PO")->SetAsString("changed");
    Rec.Events.clear();
    DS->Cancel();
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{"BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(Text("PO"), "O'Brien");
    EXPECT_EQ(DS->RecNo(), 4);

    DS->Insert();
    F("PO")->SetAsString("new");
    DS->Cancel();
    EXPECT_EQ(DS->RecordCount(), 5);
    EXPECT_EQ(DS->RecNo(), 4);
    EXPECT_EQ(Text("PO"), "O'Brien");

    DS->Append();
    DS->Cancel();
    EXPECT_EQ(DS->RecordCount(), 5);
    EXPECT_EQ(Text("OrderNo"), "1005");
}

TEST_P(DataSetBehaviour, MovingPostsAModifiedRecordAndCancelsAnUntouchedNewOne) {
    SV_REQUIRE_WRITABLE();
    DS->Edit();
    F("PO")->SetAsString("moved");
    DS->Next();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->TextAt(1, F("PO")), "moved");
    DS->Insert();
    DS->Next();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 5);
}

TEST_P(DataSetBehaviour, DeleteAtTheEndAndUntilEmpty) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->Last();
    Rec.Events.clear();
    DS->Delete();
    EXPECT_EQ(Rec.Events, (std::vector<std::string>{"BeforeDelete", "BeforeScroll", "AfterDelete",
                                                    "AfterScroll"}));
    EXPECT_EQ(DS->RecordCount(), 4);
    EXPECT_EQ(DS->RecNo(), 4);
    EXPECT_EQ(Text("OrderNo"), "1004");
    DS->SetRecNo(2);
    DS->Delete();
    EXPECT_EQ(Text("OrderNo"), "1003"); // the next record takes the place
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003", "1004"}));
    DS->First();
    while (!DS->Eof()) {
        DS->Delete();
    }
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_TRUE(F("OrderNo")->IsNull());
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "empty dataset");
    DS->Edit(); // on an empty dataset, Edit starts a new record
    EXPECT_EQ(DS->State(), dsInsert);
    DS->Cancel();
}

TEST_P(DataSetBehaviour, EmptyVisibleSetHasBothEndsAndNoValues) {
    DS->SetFilter("[OrderNo] > 99999");
    DS->SetFiltered(true);
    EXPECT_EQ(DS->RecordCount(), 0);
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_EQ(DS->MoveBy(1), 0);
    DS->Last();
    DS->First();
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_TRUE(F("OrderNo")->IsNull());
    EXPECT_EQ(Text("PO"), "");
    EXPECT_TRUE(IsNullValue(DS->ValueAt(1, F("PO"))));
}

TEST_P(DataSetBehaviour, EventHandlerExceptionsReachTheCaller) {
    DS->SetBeforeScroll([](TDataSet*) { throw EDatabaseError("stop here"); });
    ExpectThrowContaining<EDatabaseError>([&] { DS->Next(); }, "stop here");
    EXPECT_EQ(DS->RecNo(), 1);
    if (GetParam().Writable) {
        DS->SetBeforeScroll(nullptr);
        DS->SetBeforeEdit([](TDataSet*) { throw EDatabaseError("no edits"); });
        ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "no edits");
        EXPECT_EQ(DS->State(), dsBrowse);
        DS->SetBeforePost([](TDataSet*) { throw EDatabaseError("no posts"); });
        DS->Insert();
        F("PO")->SetAsString("kept");
        ExpectThrowContaining<EDatabaseError>([&] { DS->Post(); }, "no posts");
        EXPECT_EQ(DS->State(), dsInsert);
        EXPECT_EQ(Text("PO"), "kept");
    }
}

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

TEST_P(DataSetBehaviour, RejectedFilterTextChangesNothing) {
    DS->SetFilter("[CustNo] = 1221");
    DS->SetFiltered(true);
    ASSERT_EQ(DS->RecordCount(), 2);
    DS->Next();
    const char* Bad[] = {"[CustNo] = ", "[NoSuchField] = 1", "[CustNo] = 'abc'", "([CustNo] = 1",
                         "[PO] = 'x' AND"};
    for (const char* Text : Bad) {
        EXPECT_THROW(DS->SetFilter(Text), EDatabaseError) << Text;
        EXPECT_EQ(DS->Filter(), "[CustNo] = 1221");
        EXPECT_EQ(DS->RecordCount(), 2);
        EXPECT_EQ(DS->RecNo(), 2) << "a rejected text must not move the cursor";
    }
    EXPECT_THROW(DS->SetFilter("[SaleDate] = 'soon'"), EFilterError);
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003"}));
}

TEST_P(DataSetBehaviour, FilteredSwitchesTheFilterAndMovesFirst) {
    DS->SetFilter("[CustNo] = 1231");
    EXPECT_EQ(DS->RecordCount(), 5); // not yet filtered
    DS->Last();
    DS->SetFiltered(true);
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1002", "1005"}));
    DS->Next();
    DS->SetFilter("[EmpNo] = 5"); // re-selects at once and goes first
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003"}));
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_TRUE(DS->Bof());
    DS->SetFilter("[PO] = 'a*'");
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1005"}));
    DS->SetFilterOptions({foCaseInsensitive});
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1005"}));
    DS->SetFilterOptions({foCaseInsensitive, foNoPartialCompare});
    EXPECT_EQ(DS->RecordCount(), 0);
    DS->SetFilter("");
    EXPECT_EQ(DS->RecordCount(), 5);
    DS->SetFilter("[ItemsTotal] >= 100 OR [SaleDate] = NULL");
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1002", "1003", "1004"}));
    DS->Last();
    DS->SetFiltered(false);
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(DS->RecordCount(), 5);
    // Filtering never changes stored data.
    for (int R = 0; R < 5; ++R) {
        for (size_t C = 0; C < OrdersLikeColumns().size(); ++C) {
            EXPECT_EQ(DS->TextAt(R + 1, F(OrdersLikeColumns()[C].Name)), OrdersLikeRows()[R][C]);
        }
    }
}

TEST_P(DataSetBehaviour, FilterTextSetWhileClosedIsCompiledAtOpen) {
    DS->Close();
    DS->SetFilter("[NoSuchField] = 1"); // not checked while closed
    DS->SetFiltered(true);
    EXPECT_EQ(DS->Filter(), "[NoSuchField] = 1");
    EXPECT_THROW(DS->Open(), EFilterError);
    EXPECT_FALSE(DS->Active());
    DS->SetFilter("[CustNo] = 1221");
    DS->Open();
    ASSERT_TRUE(DS->Active());
    EXPECT_TRUE(DS->Filtered());
    for (int R = 1; R <= DS->RecordCount(); ++R) {
        EXPECT_EQ(DS->TextAt(R, F("CustNo")), "1221");
    }
    if (GetParam().KeepsRowsOverClose) {
        EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003"}));
    }
}

TEST_P(DataSetBehaviour, PostOfARecordThatNoLongerMatchesHidesIt) {
    SV_REQUIRE_WRITABLE();
    DS->SetFilter("[CustNo] = 1221");
    DS->SetFiltered(true);
    ASSERT_EQ(DS->RecordCount(), 2);
    DS->Edit();
    F("CustNo")->SetAsString("1351");
    EXPECT_EQ(DS->RecordCount(), 2); // still shown while editing
    DS->Post();
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1003"}));
    EXPECT_EQ(Text("OrderNo"), "1003");
    DS->Edit();
    F("PO")->SetAsString("still 1221");
    DS->Post();
    EXPECT_EQ(DS->RecordCount(), 1);
    DS->SetFiltered(false);
    EXPECT_EQ(DS->TextAt(1, F("CustNo")), "1351");
}

TEST_P(DataSetBehaviour, InsertIntoAFilteredDataSet) {
    SV_REQUIRE_WRITABLE();
    DS->SetFilter("[CustNo] = 1221");
    DS->SetFiltered(true);
    DS->Last();
    DS->Insert();
    EXPECT_EQ(DS->RecordCount(), 3);
    EXPECT_EQ(DS->RecNo(), 2);
    F("OrderNo")->SetAsString("5000");
    F("CustNo")->SetAsString("1221");
    DS->Post();
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "5000", "1003"}));
    EXPECT_EQ(Text("OrderNo"), "5000");
    DS->Append();
    F("OrderNo")->SetAsString("5001");
    F("CustNo")->SetAsString("9999");
    DS->Post(); // posted, but outside the filter
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "5000", "1003"}));
    DS->SetFiltered(false);
    EXPECT_EQ(DS->RecordCount(), 7);
    EXPECT_EQ(OrderNos(),
              (std::vector<std::string>{"1001", "1002", "5000", "1003", "1004", "1005", "5001"}));
    DS->SetFiltered(true);
    DS->SetRecNo(2);
    DS->Delete();
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003"}));
    DS->SetFiltered(false);
    EXPECT_EQ(OrderNos(),
              (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005", "5001"}));
}

struct TLocateCase {
    const char* Fields;
    std::vector<TValue> Values;
    TLocateOptions Options;
    int RecNo; // where Locate lands; 0: no record matches
};

TEST_P(DataSetBehaviour, LocateFindsTheFirstMatchingRecordByOneOrSeveralFields) {
    const TLocateCase Cases[] = {
        {"PO", {std::string("a-1")}, {}, 5}, // letter case counts unless ignored
        {"PO", {std::string("a-1")}, {loCaseInsensitive}, 1},
        {"po", {std::string("O'")}, {loPartialKey}, 4},
        {"PO", {std::string("B")}, {loPartialKey}, 0},
        {"PO", {std::string("B")}, {loPartialKey, loCaseInsensitive}, 2},
        {"PO", {std::string("a-")}, {loPartialKey}, 5},
        {"PO", {TValue{}}, {}, 3}, // blank matches blank
        {"CustNo;EmpNo", {int64_t(1231), int64_t(7)}, {}, 2},
        {" CustNo ; EmpNo ", {int64_t(1221), int64_t(9)}, {}, 0},
        {"ItemsTotal", {0.25}, {}, 3},
        {"OrderNo", {std::string("1004")}, {}, 4}, // converted to the field's type
        {"OrderNo;PO", {int64_t(1005), std::string("A-1")}, {loCaseInsensitive}, 5},
    };
    for (const TLocateCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Fields) + " case " + std::to_string(&C - Cases));
        DS->SetRecNo(3);
        EXPECT_EQ(DS->Locate(C.Fields, C.Values, C.Options), C.RecNo > 0);
        EXPECT_EQ(DS->RecNo(), C.RecNo > 0 ? C.RecNo : 3); // no match: the cursor stays
        EXPECT_FALSE(DS->Eof());
    }
    EXPECT_THROW(DS->Locate("Nothing", {int64_t(1)}), EDatabaseError);
    EXPECT_THROW(DS->Locate("OrderNo;PO", {int64_t(1)}), EDatabaseError);
    EXPECT_THROW(DS->Locate("OrderNo", {std::string("not a number")}), std::exception);
}

TEST_P(DataSetBehaviour, LocateAndLookupSeeOnlyTheVisibleRecords) {
    DS->SetFilter("[CustNo] = 1231");
    DS->SetFiltered(true);
    EXPECT_TRUE(DS->Locate("PO", {std::string("A-1")}, {loCaseInsensitive}));
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Text("OrderNo"), "1005");
    EXPECT_FALSE(DS->Locate("OrderNo", {int64_t(1001)}));
    EXPECT_TRUE(DS->Lookup("OrderNo", {int64_t(1001)}, "PO").empty());
    DS->SetFiltered(false);
    DS->First();
    const std::vector<TValue> Found = DS->Lookup("OrderNo", {int64_t(1004)}, "PO;CustNo");
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0], TValue(std::string("O'Brien")));
    EXPECT_EQ(Found[1], TValue(int64_t(1351)));
    EXPECT_EQ(DS->RecNo(), 1); // Lookup does not move
}

TEST_P(DataSetBehaviour, LocatePostsFirstAndFindsRecordsWrittenHere) {
    SV_REQUIRE_WRITABLE();
    DS->SetRecNo(2);
    DS->Insert();
    F("OrderNo")->SetAsString("900");
    F("PO")->SetAsString("new one");
    DS->Post(); // stands where it was inserted, before 1002, as any table keeps it
    DS->Last();
    DS->Edit();
    F("PO")->SetAsString("edited");
    EXPECT_TRUE(DS->Locate("PO", {std::string("NEW")}, {loCaseInsensitive, loPartialKey}));
    EXPECT_EQ(DS->State(), dsBrowse); // the edit was posted first
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Text("OrderNo"), "900");
    EXPECT_TRUE(DS->Locate("PO", {std::string("edited")}));
    EXPECT_EQ(DS->RecNo(), 6);
    EXPECT_EQ(DS->Lookup("PO", {std::string("new one")}, "OrderNo"),
              std::vector<TValue>{TValue(int64_t(900))});
}
