// Texts the filter refuses: every kind of fault, with its message and the 1-based character
// position where it lies.
#include "filter_test_fixture.h"

namespace {

// One refused text with the full message and the position. The position is given twice, in the
// message and as a number, because callers may use the field of the exception without parsing its
// text.
struct TErrorCase {
    // A std::string and not a character pointer, so that a text with a NUL in the middle keeps all
    // its characters.
    std::string Text;
    std::string Message;
    // Counted from 1 in characters. A fault at the end of the text lies one past the last
    // character, so "NOT" gives 4.
    int Position;
};

// Lets googletest show the filter text itself when a case fails, and not the bytes of the struct.
void PrintTo(const TErrorCase& C, std::ostream* Os) {
    *Os << C.Text;
}

// WithParamInterface adds the parameter to a fixture that is already a googletest fixture.
// TestWithParam would bring in testing::Test a second time.
class FilterRefuses : public FilterFixture, public testing::WithParamInterface<TErrorCase> {};

TEST_P(FilterRefuses, WithMessageAndPosition) {
    const TErrorCase& C = GetParam();
    try {
        // Compile has to throw already here: every fault in the tables is found without a row of
        // data being read.
        Compile(C.Text);
        // Leaves the test at once, since there is no exception to look at.
        FAIL() << "accepted: " << C.Text;
    } catch (const EFilterError& E) {
        // The whole message is compared, so a change of wording in the filter needs the same
        // change in the tables.
        EXPECT_EQ(std::string(E.what()), C.Message);
        // Checked on its own, because the number in the message and the one in the exception could
        // drift apart.
        EXPECT_EQ(E.Position, C.Position);
    }
}

// The position tells where to look. A missing value is reported at what stands in its place: in
// "([X]=)" that is the ')' at 6. An unclosed parenthesis or string is reported where it opens; in
// "((([Qty] = 5))" the two closing ones match the inner pairs, so the outermost at 1 is left. A
// doubled quote is part of the string and does not end it, so 'it''s is still open. Bytes that are
// not UTF-8 are refused at the first bad one, also inside quotes or brackets.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FilterRefuses,
    testing::Values(
        // What the criteria tool writes for an empty In list, a trailing comma, an empty
        // to-value.
        TErrorCase{"([X]=)", "Filter: missing value after '=', found ')' at position 6", 6},
        TErrorCase{"([CustNo]=1221) or ([CustNo]=)",
                   "Filter: missing value after '=', found ')' at position 30", 30},
        TErrorCase{"([CustNo] >= '1000' And [CustNo] <= )",
                   "Filter: missing value after '<=', found ')' at position 37", 37},
        // Parentheses.
        TErrorCase{"([CustNo] = '1351'", "Filter: unclosed '(' at position 1", 1},
        TErrorCase{"((([Qty] = 5))", "Filter: unclosed '(' at position 1", 1},
        TErrorCase{"([Qty] = 5 [Qty] = 6)", "Filter: expected ')' but found '[Qty]' at position 12",
                   12},
        TErrorCase{"[CustNo] = '1351')", "Filter: unexpected ')' at position 18", 18},
        TErrorCase{"()", "Filter: expected a condition but found ')' at position 2", 2},
        // Quotes and brackets.
        TErrorCase{"[Company] = 'abc", "Filter: unterminated string at position 13", 13},
        TErrorCase{"[Company] = 'it''s", "Filter: unterminated string at position 13", 13},
        // Bytes that are not UTF-8: a character cut in two, a lone continuation byte, an
        // overlong form, in a constant or a field name.
        TErrorCase{"[Company] = '\xC3*'", "Filter: bytes that are not UTF-8 at position 14", 14},
        TErrorCase{"[Company] = '\xC3\xA9\x80'",
                   "Filter: bytes that are not UTF-8 at position 15", 15},
        TErrorCase{"[Co\xC0\xAF] = 'x'", "Filter: bytes that are not UTF-8 at position 4", 4},
        TErrorCase{"[Company = 'a'", "Filter: missing ']' after field name at position 1", 1},
        TErrorCase{"[Qty] = 1 AND [ ] = 2", "Filter: empty field name at position 15", 15},
        // Operands and operators.
        TErrorCase{"[Qty] == 5", "Filter: missing value after '=', found '=' at position 8", 8},
        TErrorCase{"[Qty] = 5 AND",
                   "Filter: expected a condition but found the end of the text at position 14", 14},
        TErrorCase{"NOT",
                   "Filter: expected a condition but found the end of the text at position 4", 4},
        TErrorCase{"[Qty] = 5 OR OR [Qty] = 6",
                   "Filter: expected a condition but found 'OR' at position 14", 14},
        TErrorCase{"AND [Qty] = 5", "Filter: expected a condition but found 'AND' at position 1",
                   1},
        TErrorCase{"[Qty] 5", "Filter: expected a comparison operator but found '5' at position 7",
                   7},
        TErrorCase{"[Qty]",
                   "Filter: expected a comparison operator but found the end of the text "
                   "at position 6",
                   6},
        TErrorCase{"[Qty] = 5 [Qty] = 6", "Filter: unexpected '[Qty]' at position 11", 11},
        TErrorCase{"[Qty] = 5 'x'", "Filter: unexpected string 'x' at position 11", 11},
        TErrorCase{"[Qty] = 1 = 2", "Filter: unexpected '=' at position 11", 11},
        // Characters and words outside the language.
        TErrorCase{"[Qty] = 5 & [Qty] = 6", "Filter: unexpected character '&' at position 11", 11},
        TErrorCase{"[Company] = \"Unisco\"", "Filter: unexpected character '\"' at position 13",
                   13},
        TErrorCase{"[Qty] != 5", "Filter: unexpected character '!' at position 7", 7},
        TErrorCase{"[Qty] = - 5", "Filter: unexpected character '-' at position 9", 9},
        TErrorCase{"Qty = 5",
                   "Filter: unknown word 'Qty' (field names go in square brackets) at position 1",
                   1},
        TErrorCase{"[Qty] = 5 ANDNOT [Qty] = 6",
                   "Filter: unknown word 'ANDNOT' (field names go in square brackets) at "
                   "position 11",
                   11},
        // Positions count characters, not bytes.
        TErrorCase{"[AltName] = 'Übersee' x",
                   "Filter: unknown word 'x' (field names go in square brackets) at position 23",
                   23},
        TErrorCase{"[AltName] = 'Ü' § 1", "Filter: unexpected character '§' at position 17", 17},
        // Any other control character is no separator: most likely text pasted from a binary
        // source, named by its code since it shows as nothing.
        TErrorCase{std::string("[Qty] =\0 5", 10), "Filter: unexpected character U+0000 at position 8",
                   8},
        TErrorCase{"[Qty] = 5\x1b", "Filter: unexpected character U+001B at position 10", 10},
        TErrorCase{"[Qty]\x7f= 5", "Filter: unexpected character U+007F at position 6", 6},
        // Nesting deeper than any real text.
        TErrorCase{std::string(300, '(') + "[Qty] = 1" + std::string(300, ')'),
                   "Filter: expression nested too deeply at position 201", 201},
        TErrorCase{[] {
                       // The limit counts NOT like a parenthesis: 200 levels pass and the next one
                       // is refused. Each "NOT " is four characters, so the 201st starts at 200 *
                       // 4 + 1 = 801, just as the 201st '(' above stands at 201.
                       std::string S;
                       for (int I = 0; I < 300; ++I) {
                           S += "NOT ";
                       }
                       // The condition at the end is valid, so the depth is the only thing left to
                       // refuse.
                       return S + "[Qty] = 1";
                   }(),
                   "Filter: expression nested too deeply at position 801", 801}));

// These texts are well formed, and the fault appears when names and constants meet the fields. An
// unknown or unusable field is reported at its own bracket, a constant that does not convert at
// the constant, and two fields that do not compare, or a NULL with the wrong operator, at the
// operator. In "[Qty] = 'abc'" the constant starts at 9, in "[Notes] = [Qty]" the operator stands
// at 9. The constant may be on either side: "'x1' < [Qty]" is still checked as an integer and
// reported at 1.
INSTANTIATE_TEST_SUITE_P(
    Binding, FilterRefuses,
    testing::Values(
        TErrorCase{"[Foo] = 1", "Filter: unknown field 'Foo' at position 1", 1},
        TErrorCase{"([Foo] = 1)", "Filter: unknown field 'Foo' at position 2", 2},
        TErrorCase{"[Qty] = 1 OR 5 < [Qtx]", "Filter: unknown field 'Qtx' at position 18", 18},
        TErrorCase{"[Foo] = NULL", "Filter: unknown field 'Foo' at position 1", 1},
        TErrorCase{"([Employee] = 'Nelson')",
                   "Filter: lookup field 'Employee' cannot be used in a filter at position 2", 2},
        TErrorCase{"[Employee] = NULL",
                   "Filter: lookup field 'Employee' cannot be used in a filter at position 1", 1},
        TErrorCase{"[Total] > 5",
                   "Filter: calculated field 'Total' cannot be used in a filter at position 1", 1},
        TErrorCase{"[Notes] = [Qty]",
                   "Filter: fields 'Notes' (ftMemo) and 'Qty' (ftInteger) cannot be compared "
                   "at position 9",
                   9},
        TErrorCase{"[Code] = 'x'",
                   "Filter: field 'Code' of type ftBytes cannot be compared at position 1", 1},
        TErrorCase{"'x' < [Data]",
                   "Filter: field 'Data' of type ftBlob cannot be compared at position 7", 7},
        TErrorCase{"[Picture] <> [Notes]",
                   "Filter: field 'Picture' of type ftGraphic cannot be compared at position 1", 1},
        // NULL only with = and <>, and only against a field.
        TErrorCase{"[Qty] > NULL", "Filter: NULL can only be compared with = or <> at position 7",
                   7},
        TErrorCase{"NULL <= [Qty]", "Filter: NULL can only be compared with = or <> at position 6",
                   6},
        TErrorCase{"NULL = NULL", "Filter: NULL must be compared with a field at position 6", 6},
        TErrorCase{"'x' = NULL", "Filter: NULL must be compared with a field at position 5", 5},
        TErrorCase{"[Qty] > ''",
                   "Filter: an empty value can only be compared with = or <> at position 7", 7},
        TErrorCase{"'1' = 1", "Filter: a comparison needs a field at position 1", 1},
        // Constants that do not convert to their field's type.
        TErrorCase{"[Qty] = 'abc'",
                   "Filter: 'abc' is not a valid integer value for field 'Qty' at position 9", 9},
        TErrorCase{"[Qty] = 4.5",
                   "Filter: '4.5' is not a valid integer value for field 'Qty' at position 9", 9},
        TErrorCase{"'x1' < [Qty]",
                   "Filter: 'x1' is not a valid integer value for field 'Qty' at position 1", 1},
        TErrorCase{"[Items] = 40000",
                   "Filter: '40000' is out of the smallint range -32768..32767 for field 'Items' "
                   "at position 11",
                   11},
        TErrorCase{"[CustNo] = '12*'",
                   "Filter: '12*' is not a valid floating point value for field 'CustNo' at "
                   "position 12",
                   12},
        TErrorCase{"[Limit] = '4,5'",
                   "Filter: '4,5' is not a valid currency value for field 'Limit' at position 11",
                   11},
        TErrorCase{"[ShipDate] = '2023-02-30'",
                   "Filter: '2023-02-30' is not a valid date and time (yyyy-mm-dd, yyyy-mm-dd hh:nn or yyyy-mm-dd hh:nn:ss) for "
                   "field 'ShipDate' at position 14",
                   14},
        TErrorCase{"[SaleDay] < '12/05/1988'",
                   "Filter: '12/05/1988' is not a valid date (yyyy-mm-dd) for field 'SaleDay' at "
                   "position 13",
                   13},
        // Forms that are not the written one nor a shorter one of it.
        TErrorCase{"[SaleDay] = '88-04-12'",
                   "Filter: '88-04-12' is not a valid date (yyyy-mm-dd) for field 'SaleDay' at "
                   "position 13",
                   13},
        TErrorCase{"[SaleDay] = '1988/04/12'",
                   "Filter: '1988/04/12' is not a valid date (yyyy-mm-dd) for field 'SaleDay' at "
                   "position 13",
                   13},
        TErrorCase{"[ShipDate] = '1988-04-12T10:30:00'",
                   "Filter: '1988-04-12T10:30:00' is not a valid date and time (yyyy-mm-dd, "
                   "yyyy-mm-dd hh:nn or yyyy-mm-dd hh:nn:ss) for field 'ShipDate' at position 14",
                   14},
        TErrorCase{"[OrderTime] = '8:0'",
                   "Filter: '8:0' is not a valid time (hh:nn or hh:nn:ss) for field 'OrderTime' "
                   "at position 15",
                   15},
        TErrorCase{"[SaleDay] = 1988",
                   "Filter: '1988' is not a valid date (yyyy-mm-dd) for field 'SaleDay' at "
                   "position 13",
                   13},
        TErrorCase{"[OrderTime] = '25:00:00'",
                   "Filter: '25:00:00' is not a valid time (hh:nn or hh:nn:ss) for field 'OrderTime' at "
                   "position 15",
                   15},
        TErrorCase{"[Paid] = 'yes'",
                   "Filter: 'yes' is not a valid Boolean value (True or False) for field 'Paid' "
                   "at position 10",
                   10},
        // Two fields of types that do not compare.
        TErrorCase{"[Company] = [Qty]",
                   "Filter: fields 'Company' (ftString) and 'Qty' (ftInteger) cannot be compared "
                   "at position 11",
                   11},
        TErrorCase{"[Paid] = [Qty]",
                   "Filter: fields 'Paid' (ftBoolean) and 'Qty' (ftInteger) cannot be compared "
                   "at position 8",
                   8},
        TErrorCase{"[OrderTime] < [ShipDate]",
                   "Filter: fields 'OrderTime' (ftTime) and 'ShipDate' (ftDateTime) cannot be "
                   "compared at position 13",
                   13}));

// Gives Part written Times times in a row, and an empty text when Times is zero or less.
std::string Repeated(const std::string& Part, int Times) {
    std::string R;
    for (int I = 0; I < Times; ++I) {
        R += Part;
    }
    return R;
}

// Positions count characters, not bytes, also far into a long text: each repeated part is 23
// characters, one of them two bytes long.
const std::string LongPrefix = Repeated("[Company] = '\u00c9mile' OR ", 5000);

// The prefix is 5000 * 23 = 115000 characters, so the ')' right after it is at 115001; counting
// bytes would give 120001. In the other two the faulty part follows the 12 characters of
// "[Company] = ", hence 115013. The cases also show that a long chain of OR is not taken for deep
// nesting: 5000 terms are read to the end, although more than 200 nested levels are refused.
INSTANTIATE_TEST_SUITE_P(
    LongTexts, FilterRefuses,
    testing::Values(
        TErrorCase{LongPrefix + ")",
                   "Filter: expected a condition but found ')' at position 115001", 115001},
        TErrorCase{LongPrefix + "[Company] = 'open",
                   "Filter: unterminated string at position 115013", 115013},
        TErrorCase{LongPrefix + "[Company] = \u00e9",
                   "Filter: unexpected character '\u00e9' at position 115013", 115013}));

// The first fault in the text is the one reported, even when a later one is of another kind.
TEST_F(FilterFixture, ReportsTheFirstFault) {
    try {
        // Both faults are of the binding kind: the unknown field at 1 and the constant 'abc' at
        // 23. The one further left must win.
        Compile("[Foo] = 1 AND [Qty] = 'abc'");
        FAIL();
    } catch (const EFilterError& E) {
        // Only the position is compared, which is enough to tell the two faults apart.
        EXPECT_EQ(E.Position, 1);
    }
    // A syntax fault anywhere is found before any name is looked up.
    try {
        // The missing value lies behind the unknown field, yet it is the one reported. If names
        // were looked up while the text is being read, the error would be at position 1.
        Compile("[Foo] = 1 AND [Qty] = ");
        FAIL();
    } catch (const EFilterError& E) {
        // The text is 22 characters long with its final blank, so its end is at 23.
        EXPECT_EQ(E.Position, 23);
    }
}

// The filter error is a database error, so a caller that catches those catches it too.
TEST_F(FilterFixture, FilterErrorIsADatabaseError) {
    // An unknown field stands for the rest here: the tables above expect the same EFilterError for
    // each of their faults.
    EXPECT_THROW(Compile("[Foo] = 1"), EDatabaseError);
}

// A store that lacks the compiled columns is refused rather than read out of bounds.
TEST_F(FilterFixture, RefusesAStoreWithoutTheColumns) {
    // The filter itself is valid and compiles; the refusal below comes from the store it is run
    // on.
    auto F = Compile("[Company] = 'Unisco'");
    TRecordStore Other;
    // Two integer columns and nothing else, while the filter was compiled for the string field
    // Company.
    Other.Reset({TStorageClass::scInteger, TStorageClass::scInteger});
    // With no row in the store, a selection could end without looking at a column, and the missing
    // check would go unnoticed.
    Other.InsertRow(0);
    TRows Rows;
    // Selecting rows and testing a single row are separate ways into the filter, so each has to
    // check the store before it reads a value.
    EXPECT_THROW(F->SelectRows(Other, Rows), EDatabaseError);
    EXPECT_THROW(F->Matches(Other, 0), EDatabaseError);
}

} // namespace
