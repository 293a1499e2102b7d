// The dataset behaviour suite: opening, reading values, moving between records and the
// states in which nothing may be changed.
#include "dataset_behaviour_suite.h"

#include "dataset_behaviour_observers.h"

// Checks how the cursor of an open dataset moves and what is refused in browse or closed state.
// Record numbers run from 1, and 0 stands for no current record. Bof and Eof are flags separate
// from the number: reaching the last record by Next leaves Eof false until one more Next finds
// nothing, while Last sets it at once. Reads by number (TextAt, ValueAt) leave the cursor alone,
// whereas Text() and F() work on the current record.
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
    // Record 3 is order 1003, whose date is blank: the field is null and its text is empty.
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
        // Stops the test if Eof never comes, since the loop would otherwise run forever.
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
    // MoveBy returns the signed distance really moved: from record 4 only three steps back exist,
    // so -10 gives -3.
    EXPECT_EQ(DS->MoveBy(-10), -3);
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(DS->RecNo(), 1);
    EXPECT_EQ(DS->MoveBy(-1), 0);
    EXPECT_EQ(DS->MoveBy(2), 2);
    EXPECT_FALSE(DS->Bof());
    EXPECT_EQ(Text("OrderNo"), "1003");
    // From record 3 only two records lie ahead, so 100 gives 2 and sets Eof.
    EXPECT_EQ(DS->MoveBy(100), 2);
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->MoveBy(0), 0);

    DS->First();
    EXPECT_TRUE(DS->Bof());
    EXPECT_EQ(Text("OrderNo"), "1001");
    DS->Last();
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(Text("OrderNo"), "1005");
    // A number past the end is cut to the last record, 5, with no exception.
    DS->SetRecNo(99);
    EXPECT_EQ(DS->RecNo(), 5);
    DS->SetRecNo(2);
    EXPECT_EQ(Text("OrderNo"), "1002");
}

TEST_P(DataSetBehaviour, ScrollEventsSurroundEveryMove) {
    TEventRecorder Rec;
    // Hooked after SetUp obtained the open dataset, so the list holds no open events.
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
    // Numbers outside 1 to 5 read as null instead of throwing, just as the blank PO of record 3
    // does.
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
    // A closed dataset still answers a count, 0, but refuses moves and changes.
    EXPECT_EQ(DS->RecordCount(), 0);
    ExpectThrowContaining<EDatabaseError>([&] { DS->Next(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Insert(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Edit(); }, "closed dataset");
    ExpectThrowContaining<EDatabaseError>([&] { DS->Delete(); }, "closed dataset");
}

TEST_P(DataSetBehaviour, EmptyVisibleSetHasBothEndsAndNoValues) {
    // The highest OrderNo is 1005, so nothing matches.
    DS->SetFilter("[OrderNo] > 99999");
    DS->SetFiltered(true);
    EXPECT_EQ(DS->RecordCount(), 0);
    EXPECT_TRUE(DS->IsEmpty());
    EXPECT_TRUE(DS->Bof());
    EXPECT_TRUE(DS->Eof());
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_EQ(DS->MoveBy(1), 0);
    // On an empty set both moves pass quietly and RecNo stays 0.
    DS->Last();
    DS->First();
    EXPECT_EQ(DS->RecNo(), 0);
    EXPECT_TRUE(F("OrderNo")->IsNull());
    EXPECT_EQ(Text("PO"), "");
    EXPECT_TRUE(IsNullValue(DS->ValueAt(1, F("PO"))));
}
