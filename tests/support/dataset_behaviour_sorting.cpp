// The dataset behaviour suite: sorting by one field, either way, whatever reads the records
// (in memory, or a page at a time by the database): blanks lowest, text by character code,
// ties in the records' own order; kept with a filter and over Refresh.
#include "dataset_behaviour_suite.h"

#include <string>
#include <vector>

namespace {

struct TSortCase {
    const char* Field;
    bool Descending;
    std::vector<std::string> OrderNos;
};

} // namespace

TEST_P(DataSetBehaviour, SortingOrdersTheRecordsAsTheInMemorySortDoes) {
    const TSortCase Cases[] = {
        // Blank first; capitals before small letters, as their codes are.
        {"PO", false, {"1003", "1001", "1004", "1005", "1002"}},
        {"PO", true, {"1002", "1005", "1004", "1001", "1003"}},
        // Ties in the records' own order, both ways.
        {"CustNo", false, {"1001", "1003", "1002", "1005", "1004"}},
        {"CustNo", true, {"1004", "1002", "1005", "1001", "1003"}},
        {"SaleDate", false, {"1003", "1001", "1002", "1004", "1005"}},
        {"ItemsTotal", true, {"1004", "1002", "1005", "1001", "1003"}},
        {"", false, {"1001", "1002", "1003", "1004", "1005"}},
    };
    for (const TSortCase& C : Cases) {
        SCOPED_TRACE(std::string(C.Field) + (C.Descending ? " descending" : ""));
        DS->SetSortOrder(C.Field, C.Descending);
        EXPECT_EQ(OrderNos(), C.OrderNos);
        EXPECT_EQ(DS->RecNo(), 1);
        DS->Last();
        EXPECT_EQ(Text("OrderNo"), C.OrderNos.back());
    }
    EXPECT_THROW(DS->SetSortOrder("Nothing", false), EDatabaseError);
}

TEST_P(DataSetBehaviour, ASortCombinesWithAFilterAndStaysOverRefresh) {
    DS->SetSortOrder("PO", true);
    DS->SetFilter("[CustNo] <> 1351");
    DS->SetFiltered(true);
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1002", "1005", "1001", "1003"}));
    DS->SetFiltered(false);
    DS->Refresh();
    EXPECT_EQ(DS->SortField(), "PO");
    EXPECT_EQ(OrderNos(), (std::vector<std::string>{"1002", "1005", "1004", "1001", "1003"}));
    // Located in the order shown: the first of the sorted records that matches.
    EXPECT_TRUE(DS->Locate("CustNo", {int64_t(1231)}));
    EXPECT_EQ(Text("OrderNo"), "1002");
    EXPECT_TRUE(DS->Locate("CustNo", {int64_t(1221)}));
    EXPECT_EQ(DS->RecNo(), 4);
}
