// The dataset behaviour suite: editing, inserting, appending, cancelling and deleting records,
// the checks made on post, the events around each change and a read-only kind's refusals.
#include "dataset_behaviour_suite.h"

#include "dataset_behaviour_observers.h"

// Checks how a dataset changes its records, with the same tests run for each dataset kind given as
// the parameter. Writable kinds go through edit, insert, append, post, cancel and delete, while a
// read-only kind must refuse them all. The expectations rest on five orders, 1001 to 1005, with
// the cursor on the first at the start. Text reads the current record and TextAt a row by number,
// so a test can look at a row without moving to it.
TEST_P(DataSetBehaviour, ReadOnlyKindRefusesEveryChange) {
    if (GetParam().Writable) {
        GTEST_SKIP() << GetParam().Name << " is writable";
    }
    EXPECT_FALSE(DS->CanModify());
    ExpectThrowContaining<EDatabaseError>([&] { DS->Insert(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Append(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "read-only");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "read-only");
    // A refusal must come before any change of state, so the dataset is still browsing and holds
    // its five records.
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->RecordCount(), 5);
    EXPECT_FALSE(F("PO")->CanModify());
}

TEST_P(DataSetBehaviour, EditAndPostKeepTheNewValueAndFireEventsInOrder) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    DS->SetRecNo(2);
    // Drops whatever the move to record 2 logged, so that the list compared below holds only the
    // events of Edit and Post.
    Rec.Events.clear();
    DS->Edit();
    EXPECT_EQ(DS->State(), dsEdit);
    F("PO")->SetAsString("Z-9");
    // 7.25 is exact in binary, so the comparison with its text below meets no rounding.
    F("ItemsTotal")->SetAsFloat(7.25);
    EXPECT_EQ(Text("PO"), "Z-9");
    EXPECT_EQ(DS->TextAt(2, F("PO")), "Z-9"); // the edit buffer, as a grid shows it
    DS->Post();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(Rec.Events,
              (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"}));
    EXPECT_EQ(DS->RecNo(), 2);
    EXPECT_EQ(Text("PO"), "Z-9");
    // Row 2 is read again from row 1, when it is no longer the current record, to show that the
    // values were stored.
    DS->First();
    EXPECT_EQ(DS->TextAt(2, F("PO")), "Z-9");
    EXPECT_EQ(DS->TextAt(2, F("ItemsTotal")), "7.25");
    EXPECT_EQ(DS->RecordCount(), 5);
}

TEST_P(DataSetBehaviour, InsertFiresEventsInOrderAndOnNewRecordSetsDefaults) {
    SV_REQUIRE_WRITABLE();
    TEventRecorder Rec;
    Rec.Hook(*DS);
    // The handler logs its own name, which shows where defaults are set: after BeforeScroll and
    // before AfterInsert.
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
    // Order 2000 stays where it was inserted, between 1002 and 1003; the rows are not sorted by
    // number.
    EXPECT_EQ(OrderNos(),
              (std::vector<std::string>{"1001", "1002", "2000", "1003", "1004", "1005"}));
}

TEST_P(DataSetBehaviour, AppendAddsAfterTheLast) {
    SV_REQUIRE_WRITABLE();
    DS->SetRecNo(2);
    DS->Append();
    // The cursor stood on record 2, yet the new record is number 6, after the five present.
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
    // A refused Post leaves the insert open with everything typed, so filling in CustNo is enough
    // for the next Post to succeed.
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
    // The cleared CustNo was never stored, so Cancel brings back 1351.
    DS->Cancel();
    EXPECT_EQ(Text("CustNo"), "1351");
}

TEST_P(DataSetBehaviour, ValueThatDoesNotConvertIsRefusedAndTheFieldKeepsItsValue) {
    SV_REQUIRE_WRITABLE();
    DS->Edit();
    ExpectThrowContaining<EConvertError>([&] { F("EmpNo")->SetAsString("abc"); }, "'abc'");
    // The same text is tried twice because each check looks for one part of the message: first the
    // refused text, then the field's name.
    ExpectThrowContaining<EConvertError>([&] { F("EmpNo")->SetAsString("abc"); }, "'EmpNo'");
    // Well formed but no calendar day: February 2024 has 29 days.
    ExpectThrowContaining<EConvertError>([&] { F("SaleDate")->SetAsString("2024-02-30"); },
                                         "'SaleDate'");
    EXPECT_EQ(Text("EmpNo"), "5");
    EXPECT_EQ(Text("SaleDate"), "2024-01-15");
    EXPECT_EQ(DS->State(), dsEdit);
    // Blanks around a number are dropped, and empty text makes the field null instead of raising a
    // conversion error.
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
    // Cancelling an insert returns to the record the cursor stood on before it, number 4.
    EXPECT_EQ(DS->RecNo(), 4);
    EXPECT_EQ(Text("PO"), "O'Brien");

    DS->Append();
    DS->Cancel();
    EXPECT_EQ(DS->RecordCount(), 5);
    // Cancelling an append does not go back to record 4: the cursor ends on the last record.
    EXPECT_EQ(Text("OrderNo"), "1005");
}

TEST_P(DataSetBehaviour, MovingPostsAModifiedRecordAndCancelsAnUntouchedNewOne) {
    SV_REQUIRE_WRITABLE();
    DS->Edit();
    F("PO")->SetAsString("moved");
    // Next posts the pending edit before it moves, so row 1 holds the new text without a call to
    // Post.
    DS->Next();
    EXPECT_EQ(DS->State(), dsBrowse);
    EXPECT_EQ(DS->TextAt(1, F("PO")), "moved");
    DS->Insert();
    // Nothing was typed into the new record, so moving away drops it and the count stays 5, not 6.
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
    // With the last record gone there is no next one to take its place, so the cursor falls back
    // to the new last, 1004.
    EXPECT_EQ(DS->RecNo(), 4);
    EXPECT_EQ(Text("OrderNo"), "1004");
    DS->SetRecNo(2);
    DS->Delete();
    EXPECT_EQ(Text("OrderNo"), "1003"); // the next record takes the place
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003", "1004"}));
    DS->First();
    // The loop needs no Next: each Delete brings the following record under the cursor, and a Next
    // would skip it.
    while (!DS->Eof()) {
        DS->Delete();
    }
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    // Records count from 1, so 0 means that there is no current record.
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_TRUE(F("OrderNo")->IsNull());
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "empty dataset");
    DS->Edit(); // on an empty dataset, Edit starts a new record
    EXPECT_EQ(DS->State(), dsInsert);
    DS->Cancel();
}

TEST_P(DataSetBehaviour, EventHandlerExceptionsReachTheCaller) {
    // This part runs for read-only kinds too, since moving needs no write. The handler throws
    // before the move, so the cursor stays on record 1.
    DS->SetBeforeScroll([](TDataSet*) { throw EDatabaseError("stop here"); });
    ExpectThrowContaining<EDatabaseError>([&] { DS->Next(); }, "stop here");
    EXPECT_EQ(DS->RecNo(), 1);
    if (GetParam().Writable) {
        // Insert fires BeforeScroll as well, so the throwing handler has to go first or the Insert
        // below would stop with its message.
        DS->SetBeforeScroll(nullptr);
        DS->SetBeforeEdit([](TDataSet*) { throw EDatabaseError("no edits"); });
        ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "no edits");
        EXPECT_EQ(DS->State(), dsBrowse);
        DS->SetBeforePost([](TDataSet*) { throw EDatabaseError("no posts"); });
        DS->Insert();
        F("PO")->SetAsString("kept");
        ExpectThrowContaining<EDatabaseError>([&] { DS->Post(); }, "no posts");
        // An exception from BeforePost acts like a failed check: the insert stays open and keeps
        // the typed text.
        EXPECT_EQ(DS->State(), dsInsert);
        EXPECT_EQ(Text("PO"), "kept");
    }
}
