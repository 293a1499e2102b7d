// The filter grammar: the texts the criteria tool writes, precedence of NOT, AND and OR,
// keywords, names, constants and operators as the parser reads them.
#include "filter_test_fixture.h"

namespace {

struct TSelectCase {
    const char* Text;
    TRows Expected;
};

void PrintTo(const TSelectCase& C, std::ostream* Os) {
    *Os << C.Text;
}

class FilterSelects : public FilterFixture, public testing::WithParamInterface<TSelectCase> {};

TEST_P(FilterSelects, TheExpectedRows) {
    EXPECT_EQ(Select(GetParam().Text), GetParam().Expected) << GetParam().Text;
}

// Exactly as the criteria tool builds them: compare, between, not between, in, not in, null
// tests, the match modes and the saved filter around them.
INSTANTIATE_TEST_SUITE_P(
    CriteriaToolTexts, FilterSelects,
    testing::Values(
        TSelectCase{"([CustNo] = '1351')", {2}},
        TSelectCase{"([CustNo] <> '1351')", {0, 1, 3, 4, 6, 7}},
        TSelectCase{"([CustNo] > '1351')", {3, 4, 6}}, TSelectCase{"([CustNo] < '1231')", {0, 7}},
        TSelectCase{"([CustNo] >= '1000' And [CustNo] <= 2000)", {0, 1, 2, 3, 4, 6, 7}},
        TSelectCase{"([CustNo] >= '1222' And [CustNo] <= 1354)", {1, 2, 3}},
        TSelectCase{"( NOT([CustNo] >= '1222' And [CustNo] <= 1354))", {0, 4, 5, 6, 7}},
        TSelectCase{"( NOT([CustNo] >= '1000' And [CustNo] <= 2000))", {5}},
        TSelectCase{"((([ShipVIA]='UPS') or ([ShipVIA]='DHL')))", {0, 1}},
        TSelectCase{"((Not (([ShipVIA]='UPS') or ([ShipVIA]='DHL'))))", {2, 3, 4, 5, 6, 7}},
        TSelectCase{"((([CustNo]=1221) or ([CustNo]=1351) or ([CustNo]=2000)))", {0, 2, 6}},
        TSelectCase{"([ShipDate] = NULL)", {2, 7}},
        TSelectCase{"([ShipDate] <> NULL)", {0, 1, 3, 4, 5, 6}},
        TSelectCase{"([CustNo] > '1300') AND ([ShipVIA] = 'ups')", {3}},
        TSelectCase{"([CustNo] = '1221') OR ([ShipVIA] = 'DHL')", {0, 1}},
        TSelectCase{"([Qty] > 0) AND (([CustNo] = '1221') OR ([ShipVIA] = 'DHL'))", {0, 1}},
        TSelectCase{"(([Qty] > 0)) AND (([ShipVIA] = 'US Mail') OR ([Paid] = 'True'))", {0, 6}},
        TSelectCase{"([Company] = 'O''Brien Divers')", {5}},
        TSelectCase{"([Company] = '  A ')", {}}));

// The blanks that separate tokens: space, tab, CR, LF, FF and VT, as in C and SQL.
INSTANTIATE_TEST_SUITE_P(
    Separators, FilterSelects,
    testing::Values(TSelectCase{"[Qty]\t=\r\n5", {0}}, TSelectCase{"\f[Qty]\v=\v5\f", {0}},
                    TSelectCase{"[Qty]=5\nOR\t[Qty]=12", {0, 1}}));

// Dates and times are read as AsString writes them and in the shorter forms that can mean
// one thing only: one-digit months, days and hours, and a time without its seconds.
INSTANTIATE_TEST_SUITE_P(
    ShortDateForms, FilterSelects,
    testing::Values(TSelectCase{"[SaleDay] = '1988-4-12'", {0}},
                    TSelectCase{"[ShipDate] = '1988-5-1 10:30'", {1}},
                    TSelectCase{"[ShipDate] < '1988-4-12 0:00'", {6}},
                    TSelectCase{"[OrderTime] = '8:00'", {0}},
                    TSelectCase{"[OrderTime] = '08:00:00'", {0}}));

INSTANTIATE_TEST_SUITE_P(
    Precedence, FilterSelects,
    testing::Values(
        // A OR B AND C is A OR (B AND C): row 0 has A but not C.
        TSelectCase{"[Qty] = 5 OR [Qty] = 12 AND [Paid] = 'False'", {0, 1}},
        TSelectCase{"([Qty] = 5 OR [Qty] = 12) AND [Paid] = 'False'", {1}},
        // A AND B OR C is (A AND B) OR C: row 4 has C but not A.
        TSelectCase{"[Paid] = 'True' AND [Qty] = 5 OR [Qty] = 40", {0, 4}},
        TSelectCase{"[Paid] = 'True' AND ([Qty] = 5 OR [Qty] = 40)", {0}},
        // NOT takes the comparison after it only.
        TSelectCase{"NOT [Qty] = 5 AND [Paid] = 'True'", {3, 6}},
        TSelectCase{"NOT ([Qty] = 5 AND [Paid] = 'True')", {1, 2, 3, 4, 5, 6, 7}},
        TSelectCase{"NOT [Qty] = 5 OR [Qty] = 5", {0, 1, 2, 3, 4, 5, 6, 7}},
        TSelectCase{"NOT ([Qty] = 5 OR [Qty] = 5)", {1, 2, 3, 4, 5, 6, 7}},
        TSelectCase{"NOT NOT [Qty] = 5", {0}},
        TSelectCase{"NOT NOT NOT [Qty] = 5", {1, 2, 3, 4, 5, 6, 7}},
        TSelectCase{"[Qty] = 1 OR NOT [Qty] > 0 AND [Qty] <> NULL", {2, 3, 7}},
        TSelectCase{"[Qty] = 5 OR [Qty] = 12 OR [Qty] = 40 AND [Paid] = 'True'", {0, 1}},
        TSelectCase{"(((([Qty] = 5))))", {0}}));

INSTANTIATE_TEST_SUITE_P(
    Lexical, FilterSelects,
    testing::Values(
        // Keywords in any letter case.
        TSelectCase{"[Qty] = 5 oR [Qty] = 12 aNd [Paid] = 'false'", {0, 1}},
        // Two-valued: the blank Qty of row 5 fails <> 5, so NOT holds there.
        TSelectCase{"not [Qty] <> 5", {0, 5}}, TSelectCase{"[ShipDate] = null", {2, 7}},
        TSelectCase{"[ShipDate] = Null Or [Qty] = 5", {0, 2, 7}},
        // Names: any letter case, blanks inside the brackets.
        TSelectCase{"[shipvia] = 'DHL'", {1}}, TSelectCase{"[Ship Name] = 'Dock 7'", {2}},
        // Blanks between tokens are optional; tabs and line breaks are blanks too.
        TSelectCase{"[Qty]>=5AND[Qty]<=7", {0, 6}}, TSelectCase{"[Qty]\t=\r\n5", {0}},
        TSelectCase{"(([Qty]=5)or([Qty]=7))", {0, 6}},
        // Numbers: whole, negative, with decimals; quoted or not.
        TSelectCase{"[Qty] = -3", {2}}, TSelectCase{"[Qty] > -1", {0, 1, 3, 4, 6, 7}},
        TSelectCase{"[Qty] >= '5'", {0, 1, 4, 6}}, TSelectCase{"[Limit] = 4.5", {5}},
        TSelectCase{"[Limit] = .5 OR [Limit] = 500.5", {1}}, TSelectCase{"[CustNo] = 1351.0", {2}},
        // Quotes: doubled inside, and strings holding the language's own characters.
        TSelectCase{"[AltName] = 'O''Brien'", {5}},
        TSelectCase{"[Company] = 'a AND [b] = ''(c)'", {}},
        // Every operator, with the constant on either side.
        TSelectCase{"[Qty] = 7", {6}}, TSelectCase{"[Qty] <> 7", {0, 1, 2, 3, 4, 7}},
        TSelectCase{"[Qty] < 1", {2, 3}}, TSelectCase{"[Qty] > 12", {4}},
        TSelectCase{"[Qty] <= 1", {2, 3, 7}}, TSelectCase{"[Qty] >= 12", {1, 4}},
        TSelectCase{"7 = [Qty]", {6}}, TSelectCase{"7 <> [Qty]", {0, 1, 2, 3, 4, 7}},
        TSelectCase{"'1300' < [CustNo]", {2, 3, 4, 6}}, TSelectCase{"1231 >= [CustNo]", {0, 1, 7}},
        TSelectCase{"12 > [Qty]", {0, 2, 3, 6, 7}}, TSelectCase{"12 <= [Qty]", {1, 4}},
        TSelectCase{"NULL = [ShipDate]", {2, 7}},
        TSelectCase{"NULL <> [ShipDate]", {0, 1, 3, 4, 5, 6}}));

// Empty text, or text of blanks only, is no filter at all.
TEST_F(FilterFixture, BlankTextIsNoFilter) {
    EXPECT_EQ(Compile(""), nullptr);
    EXPECT_EQ(Compile("   "), nullptr);
    EXPECT_EQ(Compile(" \t\r\n "), nullptr);
    EXPECT_NE(Compile(" [Qty] = 1 "), nullptr);
}

// A compiled filter holds no reference to the resolver or the text.
TEST_F(FilterFixture, CompiledFilterOutlivesItsResolverAndText) {
    std::shared_ptr<const TCompiledFilter> F;
    {
        std::string Text = "[Company] = 'Unisco' OR [Qty] = 40";
        TFilterResolver R = FixtureResolver();
        F = TCompiledFilter::Compile(Text, {}, R);
        Text.assign(Text.size(), 'x');
    }
    TRows Rows;
    F->SelectRows(Store, Rows);
    EXPECT_EQ(Rows, (TRows{1, 4}));
}

// SelectRows appends: rows already in the vector stay in front.
TEST_F(FilterFixture, SelectRowsAppends) {
    TRows Rows = {99};
    Compile("[Qty] = 5")->SelectRows(Store, Rows);
    EXPECT_EQ(Rows, (TRows{99, 0}));
}

} // namespace
