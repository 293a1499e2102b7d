// The dataset behaviour suite: Locate and Lookup by one or several fields, over the visible
// records and over records written here.
#include "dataset_behaviour_suite.h"

#include "locate_match.h"

#include <string>
#include <vector>

namespace {

struct TLocateCase {
    const char* Fields;
    std::vector<TValue> Values;
    TLocateOptions Options;
    int RecNo; // where Locate lands; 0: no record matches
};

} // namespace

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
