// The status line's wording and its grouped numbers.
#include "status_text.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of state, counts and expected wording through StatusText, first with exact totals
// and then with estimated ones. A wrong row does not stop the rows after it.
TEST(StatusText, SaysWhetherAFilterIsOnAndHowManyMatch) {
    struct TCase {
        TQTState State;
        int64_t Matching;
        int64_t Total;
        const char* Text;
    };
    // The noun follows the total and the verb the matches: 1 of 999 reads "records matches", while
    // a total of 1 reads "record". A matching count of -1 means the criteria cannot be counted
    // yet, and the total is then left out.
    const TCase Cases[] = {
        {qsInactive, 2000, 2000, "All 2,000 records"},
        {qsInactive, 1, 1, "All 1 record"},
        {qsInactive, 0, 0, "All 0 records"},
        {qsFiltered, 12, 2000, "Filtered: 12 of 2,000 records"},
        {qsFiltered, 0, 1234567, "Filtered: 0 of 1,234,567 records"},
        {qsCriteria, 1, 999, "Criteria: 1 of 999 records matches"},
        {qsCriteria, 100000, 1000000, "Criteria: 100,000 of 1,000,000 records match"},
        {qsCriteria, -1, 50, "Criteria: not valid yet"},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(StatusText(C.State, C.Matching, C.Total), C.Text);
    }
    // The sign takes no part in the grouping by threes.
    EXPECT_EQ(GroupedCount(-1234), "-1,234");
}

TEST(StatusText, SaysATotalNotKnownYetAsTheEstimateItIs) {
    struct TCase {
        TQTState State;
        int64_t Matching;
        TCountEstimate Total;
        const char* Text;
    };
    // "1+" takes the plural because there may be more than one, while "about 1" stays singular.
    // The inactive rows pass 0 matching, which must not appear in the text.
    const TCase Cases[] = {
        {qsInactive, 0, {34924, TCountEstimate::ceAbout}, "All about 34,924 records"},
        {qsInactive, 0, {200, TCountEstimate::ceAtLeast}, "All 200+ records"},
        {qsInactive, 0, {1, TCountEstimate::ceAbout}, "All about 1 record"},
        {qsInactive, 0, {1, TCountEstimate::ceAtLeast}, "All 1+ records"},
        {qsInactive, 0, {1, TCountEstimate::ceExact}, "All 1 record"},
        {qsCriteria,
         12,
         {5000000, TCountEstimate::ceAbout},
         "Criteria: 12 of about 5,000,000 records match"},
        {qsFiltered, 7, {200, TCountEstimate::ceAtLeast}, "Filtered: 7 of 200+ records"},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(StatusText(C.State, C.Matching, C.Total), C.Text);
    }
    EXPECT_EQ(CountWords({1234567, TCountEstimate::ceExact}), "1,234,567");
}

} // namespace
