// The last search's criteria in words: each operator code the criteria tool writes, and lines
// that carry no separator.
#include "criteria_lines.h"

#include <gtest/gtest.h>

namespace {

TEST(CriteriaLines, EveryOperatorReadsAsWords) {
    const std::pair<const char*, const char*> Cases[] = {
        {"Salary<|> >= <|>4500", "Salary >= 4500"},
        {"City<|> <> <|>Rome", "City <> Rome"},
        {"Born<|> B<|>2000-01-01<|>2000-01-31", "Born from 2000-01-01 to 2000-01-31"},
        {"Born<|>!B<|>1<|>5", "Born not from 1 to 5"},
        {"City<|> I<|>Oslo;Paris;Lima", "City is one of Oslo; Paris; Lima"},
        {"City<|>!I<|>'Oslo','Rome'", "City is none of 'Oslo','Rome'"},
        {"Notes<|>N", "Notes is blank"},
        {"Notes<|>!N", "Notes is not blank"},
        {"Name<|> = <|>a<|>b c", "Name = a"},
        {"Request 2", "Request 2"},
        {"Omit 3", "Omit 3"},
        {"Odd<|>?<|>x", "Odd ? x"},
    };
    for (const auto& [Line, Words] : Cases) {
        EXPECT_EQ(ReadableCriterion(Line), Words) << Line;
    }
}

} // namespace
