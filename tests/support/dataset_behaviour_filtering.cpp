// The dataset behaviour suite: filter text and options, a filter set while closed, and
// records posted into or out of the visible set.
#include "dataset_behaviour_suite.h"

// Drives one dataset through filter texts and switches and checks which records stay visible. Each
// case starts from a fresh dataset holding the five rows of OrdersLikeRows(), and runs once per
// dataset kind. SetFilter gives the text and SetFiltered turns it on, in either order; OrderNos()
// then reads the visible records by number, without moving the cursor. The cases that write skip
// read-only kinds first, and switch the filter off near the end to see what was stored.
TEST_P(DataSetBehaviour, RejectedFilterTextChangesNothing) {
    DS->SetFilter("[CustNo] = 1221");
    DS->SetFiltered(true);
    ASSERT_EQ(DS->RecordCount(), 2);
    // Stand on record 2 of 2: from record 1, a wrongful move to the first record would go unseen.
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
    // The star matches any ending, and case counts so far, so "a-1" matches and the "A-1" of 1001
    // does not until foCaseInsensitive is set.
    DS->SetFilter("[PO] = 'a*'");
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1005"}));
    DS->SetFilterOptions({foCaseInsensitive});
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1005"}));
    // Without partial compare the star is an ordinary character, and no PO reads "a*".
    DS->SetFilterOptions({foCaseInsensitive, foNoPartialCompare});
    EXPECT_EQ(DS->RecordCount(), 0);
    DS->SetFilter("");
    EXPECT_EQ(DS->RecordCount(), 5);
    // 1002 (120) and 1004 (1351) pass by their totals, 1003 by its blank date; 1005 misses at
    // 99.99.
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
    // A kind that comes back empty passes this loop without a check, so the exact rows are
    // compared only where KeepsRowsOverClose is set.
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
    // The cursor goes to 1003, which moved up into the hidden record's place, so the next Edit
    // changes 1003.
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
    // Insert opens the new record before the current one, 1003, so it is number 2 of 3.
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
    // Number 2 counts visible records: it is 5000 here, though 1002 is second when unfiltered.
    DS->SetRecNo(2);
    DS->Delete();
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1001", "1003"}));
    DS->SetFiltered(false);
    EXPECT_EQ(OrderNos(),
              (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005", "5001"}));
}
