// The value forms: what each field type reads from text, stores, and prints back; and the texts
// each type refuses.
#include "value_format.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <ostream>
#include <random>

namespace {

// Checks the two directions of value conversion: ParseValue turns text into a stored variant by
// field type, and FormatValue turns the variant back into text. Two tables drive parameterized
// tests, one of texts that are accepted and must survive a second trip, one of texts that must
// raise EConvertError with an exact message. The remaining tests compare the calendar helpers with
// the stored numbers and check number printing against std::to_chars. Show labels a value with the
// variant alternative it holds, so the round-trip test can tell an integer 1 from a double 1 or a
// text '1'.
std::string Show(const TValue& V) {
    // Null has to be asked first, because the last line takes whatever is left as a string and
    // std::get throws when another alternative is held.
    if (IsNullValue(V)) {
        return "null";
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        return "int " + std::to_string(*I);
    }
    if (auto* D = std::get_if<double>(&V)) {
        char Buf[64];
        // Seventeen significant digits tell any two different doubles apart, and a negative zero
        // comes out as "-0". That is how the "-0" row of the table proves that the stored value is
        // plain 0.
        std::snprintf(Buf, sizeof Buf, "double %.17g", *D);
        return Buf;
    }
    return "text '" + std::get<std::string>(V) + "'";
}

// Text and Printed differ wherever several spellings share one value: "+7" is stored as 7 and
// prints "7", "8:30" prints "08:30:00". A new row needs the normal form in Printed, not a copy of
// the input.
struct TRoundTrip {
    TFieldType Type;
    const char* Text;    // what is read
    TValue Stored;       // what it is stored as
    const char* Printed; // what the stored value prints as
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TRoundTrip. Without it a failing case would be listed as raw bytes of the struct.
void PrintTo(const TRoundTrip& C, std::ostream* Os) {
    *Os << FieldTypeName(C.Type) << " '" << C.Text << "'";
}

// The fixture adds nothing of its own; it gives the suite its name and its parameter type, which
// the instantiation below has to match.
class ValueFormRoundTrip : public testing::TestWithParam<TRoundTrip> {};

TEST_P(ValueFormRoundTrip, ReadsStoresAndPrints) {
    const TRoundTrip& C = GetParam();
    const TValue V = ParseValue(C.Type, C.Text);
    // Both sides go through Show, so the alternative has to match as well as the value: an integer
    // field that stored 1351.0 would fail here although the numbers are equal.
    EXPECT_EQ(Show(V), Show(C.Stored));
    EXPECT_EQ(FormatValue(C.Type, V), C.Printed);
    // What is printed reads back to the same value.
    EXPECT_EQ(Show(ParseValue(C.Type, FormatValue(C.Type, V))), Show(C.Stored));
}

// A default-made TValue counts as null, and Show prints it as "null". The rows below use it for
// blank text.
const TValue Null{};

// Integer rows sit on the limits of their type, and the refusal table holds values just past
// several of them. Stored dates and times can be worked out by hand: 13:05:09 is 13 * 3600 + 5 *
// 60 + 9 = 47109. 1988-04-12 is day 6676, so its midnight is 6676 * 86400 = 576806400, and 10:30
// adds 37800 to give 576844200. Rows with a negative number are dates before 1970.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, ValueFormRoundTrip,
    testing::Values(
        // Blank text is null for every type.
        TRoundTrip{ftString, "", Null, ""}, TRoundTrip{ftString, "   ", Null, ""},
        TRoundTrip{ftInteger, " ", Null, ""}, TRoundTrip{ftDate, "", Null, ""},
        TRoundTrip{ftFloat, "\t", Null, ""}, TRoundTrip{ftBoolean, "", Null, ""},
        // Text types keep the text as it is, blanks included.
        TRoundTrip{ftString, "O'Brien", std::string("O'Brien"), "O'Brien"},
        TRoundTrip{ftString, "  A ", std::string("  A "), "  A "},
        TRoundTrip{ftMemo, "line1\r\nline2", std::string("line1\r\nline2"), "line1\r\nline2"},
        TRoundTrip{ftString, "Zürich", std::string("Zürich"), "Zürich"},
        // Whole numbers, with the limits of each type.
        TRoundTrip{ftInteger, "1351", int64_t(1351), "1351"},
        TRoundTrip{ftInteger, " -5 ", int64_t(-5), "-5"},
        TRoundTrip{ftInteger, "+7", int64_t(7), "7"},
        TRoundTrip{ftInteger, "2147483647", int64_t(2147483647), "2147483647"},
        TRoundTrip{ftInteger, "-2147483648", int64_t(-2147483648LL), "-2147483648"},
        TRoundTrip{ftSmallint, "-32768", int64_t(-32768), "-32768"},
        TRoundTrip{ftSmallint, "32767", int64_t(32767), "32767"},
        TRoundTrip{ftWord, "0", int64_t(0), "0"},
        TRoundTrip{ftWord, "65535", int64_t(65535), "65535"},
        TRoundTrip{ftAutoInc, "1001", int64_t(1001), "1001"},
        // Floating point: "." as separator, shortest exact print, no exponent for ordinary sizes.
        TRoundTrip{ftFloat, "1351", 1351.0, "1351"}, TRoundTrip{ftFloat, "4.5", 4.5, "4.5"},
        TRoundTrip{ftFloat, "1351.0", 1351.0, "1351"}, TRoundTrip{ftFloat, "0.1", 0.1, "0.1"},
        TRoundTrip{ftFloat, "-0.25", -0.25, "-0.25"}, TRoundTrip{ftFloat, "-0", 0.0, "0"},
        TRoundTrip{ftFloat, "1000000", 1e6, "1000000"}, TRoundTrip{ftFloat, "1e3", 1000.0, "1000"},
        TRoundTrip{ftFloat, "1e300", 1e300, "1e+300"},
        TRoundTrip{ftCurrency, "1234.56", 1234.56, "1234.56"},
        TRoundTrip{ftBCD, "99.95", 99.95, "99.95"},
        // Booleans in any letter case.
        TRoundTrip{ftBoolean, "True", int64_t(1), "True"},
        TRoundTrip{ftBoolean, "false", int64_t(0), "False"},
        TRoundTrip{ftBoolean, "TRUE", int64_t(1), "True"},
        // Dates as days since 1970-01-01.
        TRoundTrip{ftDate, "1970-01-01", int64_t(0), "1970-01-01"},
        TRoundTrip{ftDate, "1970-01-02", int64_t(1), "1970-01-02"},
        TRoundTrip{ftDate, "1969-12-31", int64_t(-1), "1969-12-31"},
        TRoundTrip{ftDate, "2000-02-29", int64_t(11016), "2000-02-29"},
        TRoundTrip{ftDate, "2024-03-01", int64_t(19783), "2024-03-01"},
        TRoundTrip{ftDate, "1988-7-5", int64_t(6760), "1988-07-05"},
        TRoundTrip{ftDate, "1600-01-01", int64_t(-135140), "1600-01-01"},
        // Times as seconds since midnight.
        TRoundTrip{ftTime, "00:00:00", int64_t(0), "00:00:00"},
        TRoundTrip{ftTime, "13:05:09", int64_t(47109), "13:05:09"},
        TRoundTrip{ftTime, "23:59:59", int64_t(86399), "23:59:59"},
        TRoundTrip{ftTime, "8:30", int64_t(30600), "08:30:00"},
        // Date-times as seconds since 1970-01-01 00:00:00; midnight prints without the time.
        TRoundTrip{ftDateTime, "1970-01-01", int64_t(0), "1970-01-01"},
        TRoundTrip{ftDateTime, "1970-01-01 00:00:01", int64_t(1), "1970-01-01 00:00:01"},
        TRoundTrip{ftDateTime, "1988-04-12 10:30:00", int64_t(576844200), "1988-04-12 10:30:00"},
        TRoundTrip{ftDateTime, "1988-04-12 00:00:00", int64_t(576806400), "1988-04-12"},
        TRoundTrip{ftDateTime, "1969-12-31 23:59:59", int64_t(-1), "1969-12-31 23:59:59"}));

// Message is compared in full, so the wording, the quoted input and the printed range limits are
// all part of what callers can rely on.
struct TRefusal {
    TFieldType Type;
    const char* Text;
    const char* Message; // the whole message
};

void PrintTo(const TRefusal& C, std::ostream* Os) {
    *Os << FieldTypeName(C.Type) << " '" << C.Text << "'";
}

class ValueFormRefusal : public testing::TestWithParam<TRefusal> {};

TEST_P(ValueFormRefusal, ThrowsConvertErrorSayingWhatIsWrong) {
    const TRefusal& C = GetParam();
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // does not see it. An exception of another type passes the handler and GoogleTest reports it
    // as a failure.
    try {
        ParseValue(C.Type, C.Text);
        FAIL() << "accepted '" << C.Text << "'";
    } catch (const EConvertError& E) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
        // addresses.
        EXPECT_STREQ(E.what(), C.Message);
    }
}

// Malformed text and numbers out of range get different messages. Twenty nines exceed even 64 bits
// and still have to be reported as out of range, not as an invalid integer. Blanks around a number
// are accepted in the table above, but a blank inside it, as in "1 2", is refused. A plain date
// refuses a time after it, while a date-time accepts a date alone and needs the blank between the
// two parts.
INSTANTIATE_TEST_SUITE_P(
    AllTypes, ValueFormRefusal,
    testing::Values(
        TRefusal{ftInteger, "abc", "'abc' is not a valid integer value"},
        TRefusal{ftInteger, "12x", "'12x' is not a valid integer value"},
        TRefusal{ftInteger, "4.5", "'4.5' is not a valid integer value"},
        TRefusal{ftInteger, "1 2", "'1 2' is not a valid integer value"},
        TRefusal{ftInteger, "+-5", "'+-5' is not a valid integer value"},
        TRefusal{ftInteger, "-", "'-' is not a valid integer value"},
        TRefusal{ftInteger, "2147483648",
                 "'2147483648' is out of the integer range -2147483648..2147483647"},
        TRefusal{ftInteger, "99999999999999999999",
                 "'99999999999999999999' is out of the integer range -2147483648..2147483647"},
        TRefusal{ftSmallint, "32768", "'32768' is out of the smallint range -32768..32767"},
        TRefusal{ftSmallint, "-32769", "'-32769' is out of the smallint range -32768..32767"},
        TRefusal{ftWord, "-1", "'-1' is out of the word range 0..65535"},
        TRefusal{ftWord, "65536", "'65536' is out of the word range 0..65535"},
        TRefusal{ftAutoInc, "x1", "'x1' is not a valid integer value"},
        TRefusal{ftFloat, "abc", "'abc' is not a valid floating point value"},
        TRefusal{ftFloat, "4,5", "'4,5' is not a valid floating point value"},
        TRefusal{ftFloat, "inf", "'inf' is not a valid floating point value"},
        TRefusal{ftFloat, "nan", "'nan' is not a valid floating point value"},
        TRefusal{ftFloat, "1e999", "'1e999' is not a valid floating point value"},
        TRefusal{ftCurrency, "$5", "'$5' is not a valid currency value"},
        TRefusal{ftBoolean, "T", "'T' is not a valid Boolean value (True or False)"},
        TRefusal{ftBoolean, "yes", "'yes' is not a valid Boolean value (True or False)"},
        TRefusal{ftDate, "2023-02-30", "'2023-02-30' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "2023-02-29", "'2023-02-29' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "1900-02-29", "'1900-02-29' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "2023-13-01", "'2023-13-01' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "2023-00-10", "'2023-00-10' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "2023-04-31", "'2023-04-31' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "12/05/2023", "'12/05/2023' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "2023-01-05 10:00:00",
                 "'2023-01-05 10:00:00' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftDate, "1351", "'1351' is not a valid date (yyyy-mm-dd)"},
        TRefusal{ftTime, "24:00:00", "'24:00:00' is not a valid time (hh:nn or hh:nn:ss)"},
        TRefusal{ftTime, "10:60:00", "'10:60:00' is not a valid time (hh:nn or hh:nn:ss)"},
        TRefusal{ftTime, "10:00:61", "'10:00:61' is not a valid time (hh:nn or hh:nn:ss)"},
        TRefusal{ftTime, "10", "'10' is not a valid time (hh:nn or hh:nn:ss)"},
        TRefusal{ftDateTime, "2023-02-30 10:00:00",
                 "'2023-02-30 10:00:00' is not a valid date and time (yyyy-mm-dd, yyyy-mm-dd hh:nn "
                 "or yyyy-mm-dd hh:nn:ss)"},
        TRefusal{ftDateTime, "2023-01-05 25:00:00",
                 "'2023-01-05 25:00:00' is not a valid date and time (yyyy-mm-dd, yyyy-mm-dd hh:nn "
                 "or yyyy-mm-dd hh:nn:ss)"},
        TRefusal{ftDateTime, "2023-01-0510:00:00",
                 "'2023-01-0510:00:00' is not a valid date and time (yyyy-mm-dd, yyyy-mm-dd hh:nn "
                 "or yyyy-mm-dd hh:nn:ss)"},
        TRefusal{ftDateTime, "2023-01-05 10:00:00 x",
                 "'2023-01-05 10:00:00 x' is not a valid date and time (yyyy-mm-dd, yyyy-mm-dd "
                 "hh:nn or yyyy-mm-dd hh:nn:ss)"}));

TEST(ValueFormEncode, CalendarHelpersMatchTheStoredForms) {
    EXPECT_EQ(EncodeDate(1970, 1, 1), 0);
    // Encoding from numbers and parsing from text must agree, so values made either way can be
    // compared directly.
    EXPECT_EQ(EncodeDate(2000, 3, 1), std::get<int64_t>(ParseValue(ftDate, "2000-03-01")));
    EXPECT_EQ(EncodeTime(13, 5, 9), 47109);
    EXPECT_EQ(EncodeDateTime(1988, 4, 12, 10, 30, 0),
              std::get<int64_t>(ParseValue(ftDateTime, "1988-04-12 10:30:00")));
    // Left out, the time arguments mean midnight, which makes the result the day number times the
    // 86400 seconds of a day.
    EXPECT_EQ(EncodeDateTime(1988, 4, 12), EncodeDate(1988, 4, 12) * 86400);
}

// Every day over four centuries, around the leap-year rules, prints as it was read.
TEST(ValueFormEncode, EveryDayOfFourCenturiesRoundTrips) {
    // Expected is the number the next existing day must get. It grows by one for each accepted
    // day, so a gap or a repeat in the numbering fails at the first date it touches.
    int64_t Expected = EncodeDate(1800, 1, 1);
    for (int Y = 1800; Y < 2200; ++Y) {
        for (int M = 1; M <= 12; ++M) {
            // Each month is tried up to day 31, so days that do not exist are offered too. If one
            // were accepted, Expected would run one ahead and the next real day would fail at the
            // latest.
            for (int D = 1; D <= 31; ++D) {
                char Buf[16];
                std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", Y, M, D);
                try {
                    const TValue V = ParseValue(ftDate, Buf);
                    ASSERT_EQ(std::get<int64_t>(V), Expected) << Buf;
                    ASSERT_EQ(FormatValue(ftDate, V), Buf);
                    ++Expected;
                } catch (const EConvertError&) {
                    // A refusal is right only past the end of the month. For February 1900 Leap is
                    // false and the limit is 28, so refusing the 29th passes; for February 2000
                    // the limit is 29, and only the 30th and 31st may be refused.
                    const bool Leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
                    const int Days[] = {31, Leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
                    ASSERT_GT(D, Days[M - 1]) << Buf << " refused";
                }
            }
        }
    }
    // The span has 400 * 365 + 97 = 146097 days, since 1800, 1900 and 2100 are not leap years but
    // 2000 is.
    EXPECT_EQ(Expected, EncodeDate(2200, 1, 1));
}

// The date test and the split of a date-time that the engine's SQL forms use as well.
TEST(ValueFormEncode, ValidDatesAndTheSplitOfADateTime) {
    EXPECT_TRUE(IsValidDate(2024, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 2, 29));
    // 1900 divides by 100 but not by 400, so it is a common year; 2000 divides by 400 and keeps
    // its 29th of February.
    EXPECT_FALSE(IsValidDate(1900, 2, 29));
    EXPECT_TRUE(IsValidDate(2000, 2, 29));
    EXPECT_FALSE(IsValidDate(2023, 4, 31));
    EXPECT_FALSE(IsValidDate(2023, 0, 1));
    EXPECT_FALSE(IsValidDate(2023, 13, 1));
    EXPECT_FALSE(IsValidDate(2023, 1, 0));
    const int64_t Noon = EncodeDateTime(1988, 4, 12, 12, 0, 0);
    EXPECT_EQ(DateOfDateTime(Noon), EncodeDate(1988, 4, 12));
    EXPECT_EQ(TimeOfDateTime(Noon), 43200);
    // Before 1970 the day is rounded down, so the time of day stays within 0..86399.
    const int64_t Evening = EncodeDateTime(1969, 12, 31, 23, 0, 0);
    // One hour before the epoch is -3600 = -1 * 86400 + 82800. Division that truncates toward zero
    // would give day 0 and a time of -3600 instead.
    EXPECT_EQ(Evening, -3600);
    EXPECT_EQ(DateOfDateTime(Evening), -1);
    EXPECT_EQ(TimeOfDateTime(Evening), 82800);
    // An exact multiple of a day must not be rounded down once more: -86400 is midnight of day -1,
    // not a moment of day -2.
    EXPECT_EQ(DateOfDateTime(-86400), -1);
    EXPECT_EQ(TimeOfDateTime(-86400), 0);
}

// Values handed over in another variant alternative print in the field's form.
TEST(ValueFormFormat, PrintsOtherAlternativesInTheTypesForm) {
    // The field type decides the form, not the alternative held: the integer 12 in a float field
    // and the double 12.0 in an integer field both print "12".
    EXPECT_EQ(FormatValue(ftFloat, int64_t(12)), "12");
    EXPECT_EQ(FormatValue(ftInteger, 12.0), "12");
    EXPECT_EQ(FormatValue(ftString, int64_t(5)), "5");
    EXPECT_EQ(FormatValue(ftBoolean, int64_t(0)), "False");
    EXPECT_EQ(FormatValue(ftCurrency, TValue{}), "");
}

// Numbers print as the shortest text that reads back as the same double, in fixed notation
// for ordinary magnitudes: the same text as the standard library's shortest fixed writer, for
// whole cents (printed by a quicker path) and for any other double, seeded and random.
TEST(ValueFormFormat, NumbersPrintAsTheShortestExactFixedText) {
    std::mt19937_64 Random(20261225);
    // Without a precision argument, to_chars writes the fewest digits that read back exactly. It
    // adds no terminating zero, so the string is built up to R.ptr.
    auto Shortest = [](double D) {
        char Buf[400];
        const auto R = std::to_chars(Buf, Buf + sizeof Buf, D, std::chars_format::fixed);
        return std::string(Buf, R.ptr);
    };
    for (int I = 0; I < 200000; ++I) {
        // The random shift of 0 to 39 bits spreads the sizes: amounts reach almost 10^14 cents
        // unshifted, but at most 181 cents after a shift of 39.
        const int64_t Cents = int64_t(Random() % 100000000000000ull) >> (Random() % 40);
        const double Amount = double(Cents) / 100 * (I % 2 ? -1 : 1);
        // Dropping 11 of 64 bits leaves 53, which a double holds exactly; ldexp then scales by a
        // power of two from 2^-60 to 2^-1, giving values with many binary places.
        const double Any = std::ldexp(double(Random() >> 11), int(Random() % 60) - 60);
        // The neighbour of Amount one step nearer zero lies just off the whole cents, so printing
        // it as if it were the rounded amount would lose digits and fail.
        for (const double D : {Amount, Any, std::nextafter(Amount, 0.0)}) {
            if (D != 0 && std::fabs(D) >= 1e-6 && std::fabs(D) < 1e21) {
                ASSERT_EQ(FormatValue(ftFloat, D), Shortest(D)) << Cents << " " << I;
            }
        }
    }
}

} // namespace
