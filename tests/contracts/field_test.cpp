// Fields: text and typed accessors of every type in the value forms, refusals that name the
// value and the field and keep the old value, read-only and lookup fields, field classes.
#include "field.h"
#include "mem_table.h"
#include "value_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

// A one-field table in dsInsert, for typed cases.
class FieldFixture {
  public:
    // The order matters: the definition has to be there before CreateTable, and the table has to
    // be open with a record inserted before F can be written. A write to a field of a closed table
    // throws EDatabaseError, as ReadingAClosedDataSetsFieldGivesNull shows. The record is never
    // posted, so cases see only the field's own checks.
    FieldFixture(TFieldType Type, uint16_t Size = 0) {
        // The field is named Value in each case, so messages quote 'Value' until a test sets a
        // display label.
        T.FieldDefs().Add("Value", Type, Size);
        T.CreateTable();
        T.Open();
        T.Insert();
        F = T.FieldByName("Value");
    }
    TkbmMemTable T;
    // Borrowed from the table: the fixture does not delete it, and it must not be used after T is
    // gone.
    TField* F = nullptr;
};

// One row of the table below. Shown decides the path: a text means the input is taken and reads
// back as that text, null means it is refused. Message is looked at only for refused rows, so
// accepted ones leave it empty.
struct TTextCase {
    TFieldType Type;
    const char* Input;
    const char* Shown;   // AsString after SetAsString; null when refused
    const char* Message; // a part of the refusal's message
};

// googletest finds this by argument-dependent lookup when it prints the parameter; without it a
// failing case would be listed as raw bytes.
inline void PrintTo(const TTextCase& C, std::ostream* Os) {
    *Os << FieldTypeName(C.Type) << " '" << C.Input << "'";
}

// A valid text of each type, to start from.
static const char* SampleText(TFieldType T) {
    // Each text has to be exactly what AsString gives back, since the calendar test compares
    // AsString with it after a refused write. That is why the Boolean is "True" and not "true",
    // and why the date-time is not at midnight, which would read back as the date alone.
    switch (T) {
    case ftDate:
        return "2000-01-01";
    case ftTime:
        return "01:02:03";
    case ftDateTime:
        return "2000-01-01 01:02:03";
    case ftBoolean:
        return "True";
    case ftString:
    case ftMemo:
        return "old";
    default:
        return "1";
    }
}

class FieldTextCase : public ::testing::TestWithParam<TTextCase> {};

TEST_P(FieldTextCase, ReadsAndShowsTheValueForm) {
    const TTextCase& C = GetParam();
    // The size is passed for every type; the string rows of the table are all shorter than 20
    // characters.
    FieldFixture X(C.Type, 20);
    // The label differs from the field's name Value, so the check for 'Amount' below proves that a
    // refusal uses the label.
    X.F->SetDisplayLabel("Amount");
    if (C.Shown) {
        X.F->SetAsString(C.Input);
        EXPECT_EQ(X.F->AsString(), C.Shown) << FieldTypeName(C.Type) << " '" << C.Input << "'";
        // ValidateText has to agree with SetAsString: it lets through what the writer takes, and
        // below it throws for what the writer refuses.
        EXPECT_NO_THROW(X.F->ValidateText(C.Input));
        return;
    }
    // A refused write must leave an earlier value alone. Starting from null would not tell a kept
    // value from a cleared one.
    X.F->SetAsString(SampleText(C.Type));
    std::string Before = X.F->AsString();
    try {
        X.F->SetAsString(C.Input);
        // This records the failure without leaving the test, so the checks after the catch still
        // run.
        ADD_FAILURE() << FieldTypeName(C.Type) << " accepted '" << C.Input << "'";
    } catch (const EConvertError& E) {
        std::string M = E.what();
        // The message must quote the input exactly as it was given, name the field by its label
        // and say what was wrong. For "32768" in a smallint field that is '32768', field 'Amount'
        // and "smallint range".
        EXPECT_NE(M.find(std::string("'") + C.Input + "'"), std::string::npos) << M;
        EXPECT_NE(M.find("field 'Amount'"), std::string::npos) << M;
        EXPECT_NE(M.find(C.Message), std::string::npos) << M;
    }
    EXPECT_EQ(X.F->AsString(), Before);
    EXPECT_THROW(X.F->ValidateText(C.Input), EConvertError);
}

// Ranges are tried at their ends: a smallint takes -32768 and refuses 32768, a largeint takes
// 9223372036854775807 and refuses one more. Reading also normalises: " 42 " and "+7" lose the
// blanks and the sign, "4.50" shows as 4.5, "-0" as 0, and a date-time at midnight shows only its
// date. Strings keep their blanks.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldTextCase,
    ::testing::Values(
        TTextCase{ftString, "  padded ", "  padded ", ""},
        TTextCase{ftString, "O'Brien", "O'Brien", ""},
        TTextCase{ftSmallint, "-32768", "-32768", ""},
        TTextCase{ftSmallint, "32768", nullptr, "smallint range"},
        TTextCase{ftSmallint, "12a", nullptr, "valid smallint"},
        TTextCase{ftInteger, " 42 ", "42", ""}, TTextCase{ftInteger, "+7", "7", ""},
        TTextCase{ftInteger, "2147483648", nullptr, "integer range"},
        TTextCase{ftInteger, "4.5", nullptr, "integer"}, TTextCase{ftWord, "65535", "65535", ""},
        TTextCase{ftWord, "-1", nullptr, "word range"}, TTextCase{ftAutoInc, "12", "12", ""},
        TTextCase{ftLargeint, "-9000000001", "-9000000001", ""},
        TTextCase{ftLargeint, "+9223372036854775807", "9223372036854775807", ""},
        TTextCase{ftLargeint, "-9223372036854775808", "-9223372036854775808", ""},
        TTextCase{ftLargeint, "9223372036854775808", nullptr, "largeint range"},
        TTextCase{ftLargeint, "1e10", nullptr, "valid largeint"},
        TTextCase{ftBoolean, "true", "True", ""}, TTextCase{ftBoolean, "FALSE", "False", ""},
        TTextCase{ftBoolean, "yes", nullptr, "Boolean"}, TTextCase{ftFloat, "4.50", "4.5", ""},
        TTextCase{ftFloat, "1351", "1351", ""}, TTextCase{ftFloat, "0.1", "0.1", ""},
        TTextCase{ftFloat, "-0", "0", ""}, TTextCase{ftFloat, "1,5", nullptr, "floating point"},
        TTextCase{ftFloat, "inf", nullptr, "floating point"},
        TTextCase{ftCurrency, "12.34", "12.34", ""}, TTextCase{ftBCD, "-3.25", "-3.25", ""},
        TTextCase{ftDate, "2024-02-29", "2024-02-29", ""},
        TTextCase{ftDate, "2023-02-29", nullptr, "date"},
        TTextCase{ftDate, "29.02.2024", nullptr, "date"},
        TTextCase{ftTime, "23:59:59", "23:59:59", ""},
        TTextCase{ftTime, "24:00:00", nullptr, "time"},
        TTextCase{ftDateTime, "1988-07-01 00:00:00", "1988-07-01", ""},
        TTextCase{ftDateTime, "1988-07-01 08:05:09", "1988-07-01 08:05:09", ""},
        TTextCase{ftDateTime, "1988-07-01 25:00:00", nullptr, "date"},
        TTextCase{ftMemo, "line\nline", "line\nline", ""}));

TEST(FieldTest, BlankTextIsNull) {
    for (TFieldType T : {ftString, ftInteger, ftFloat, ftDate, ftBoolean, ftMemo}) {
        FieldFixture X(T, 10);
        X.F->SetAsString(SampleText(T));
        // Empty text clears the value just written, also for strings and memos, so an empty string
        // and null are the same thing when set this way.
        X.F->SetAsString("");
        EXPECT_TRUE(X.F->IsNull()) << FieldTypeName(T);
        EXPECT_EQ(X.F->AsString(), "");
        // Blanks alone are null only where the text has to be converted; in a string or memo field
        // they are content, so those two are left out.
        if (T != ftString && T != ftMemo) {
            // The field is null by now, so it needs a value again; otherwise the next check would
            // pass even if writing blanks did nothing.
            X.F->SetAsString(SampleText(T));
            X.F->SetAsString("   ");
            EXPECT_TRUE(X.F->IsNull()) << FieldTypeName(T);
        }
    }
}

TEST(FieldTest, TypedWritersConvertToTheFieldsType) {
    {
        FieldFixture X(ftFloat);
        X.F->SetAsInteger(70000);
        // The integer is stored as the field's own type, so code that reads Value of a float field
        // can expect a double whatever writer was used.
        EXPECT_TRUE(std::holds_alternative<double>(X.F->Value()));
        EXPECT_EQ(X.F->AsString(), "70000");
        EXPECT_EQ(X.F->AsInteger(), 70000);
        X.F->SetAsFloat(2.5);
        // The half shows which rule is used: cutting the fraction, or rounding halves to even,
        // would give 2.
        EXPECT_EQ(X.F->AsInteger(), 3); // rounded, as the platform
    }
    {
        FieldFixture X(ftSmallint);
        // 70000 is beyond the smallint limit of 32767, and it is refused instead of wrapping to a
        // wrong number.
        EXPECT_THROW(X.F->SetAsInteger(70000), EConvertError);
        // SetAsFloat rounds to the nearest whole number for an integer type, so 4.4 becomes 4.
        X.F->SetAsFloat(4.4);
        EXPECT_EQ(X.F->AsString(), "4");
        EXPECT_THROW(X.F->SetValue(TValue{4.5}), EConvertError); // a raw value is not rounded
        EXPECT_EQ(X.F->AsString(), "4");
        // A raw double is taken when it has no fraction to lose: 9.0 is stored as 9, while 4.5
        // above was refused and left the 4 in place.
        X.F->SetValue(TValue{9.0});
        EXPECT_EQ(X.F->AsString(), "9");
        EXPECT_DOUBLE_EQ(X.F->AsFloat(), 9);
    }
    {
        FieldFixture X(ftString, 20);
        // A string field stores what the typed writers give it as text, in the same forms the
        // other types show, and typed readers convert that text back.
        X.F->SetAsInteger(-12);
        EXPECT_EQ(X.F->AsString(), "-12");
        X.F->SetAsFloat(0.5);
        EXPECT_EQ(X.F->AsString(), "0.5");
        X.F->SetAsBoolean(true);
        EXPECT_EQ(X.F->AsString(), "True");
        EXPECT_TRUE(X.F->AsBoolean());
        X.F->SetAsString("abc");
        // Text that is no number throws when read as one. Only null reads quietly as 0, so bad
        // content is not mistaken for zero.
        EXPECT_THROW(X.F->AsInteger(), EConvertError);
        EXPECT_THROW(X.F->AsFloat(), EConvertError);
        X.F->SetAsString("17");
        EXPECT_EQ(X.F->AsInteger(), 17);
    }
    {
        FieldFixture X(ftBoolean);
        // A number other than 1 counts as true as well; the value kept is the Boolean, not the 5.
        X.F->SetAsInteger(5);
        EXPECT_EQ(X.F->AsString(), "True");
        X.F->SetAsBoolean(false);
        EXPECT_EQ(X.F->AsString(), "False");
        EXPECT_FALSE(X.F->AsBoolean());
    }
    {
        FieldFixture X(ftTime);
        // A time of day ends at second 86399, which is 23:59:59, so 86400 is the first value past
        // the day. It is refused, not wrapped to midnight.
        EXPECT_THROW(X.F->SetAsInteger(86400), EConvertError);
    }
}

// 64-bit values: a largeint field holds them whole, AsLargeInt reads them, and AsInteger (32
// bits) refuses what it cannot give instead of cutting it; an integer field keeps its range.
TEST(FieldTest, LargeintFieldHoldsSixtyFourBitsAndAsIntegerRefusesWhatItCannotGive) {
    // Write is a function because the rows differ in the writer they use as well as in the value.
    // In refused rows Large and FitsInteger are fillers: the loop goes on to the next row before
    // it reads them.
    struct TCase {
        TFieldType Type;
        std::function<void(TField*)> Write;
        const char* Shown; // AsString after the write; null when the write is refused
        int64_t Large;     // AsLargeInt
        bool FitsInteger;  // AsInteger gives it (else refuses)
    };
    // The 32-bit edge is tried on both sides: -2147483648 still fits AsInteger, 2147483648 is one
    // too many. 1e19 is above the 64-bit maximum of about 9.22e18, so even a largeint field
    // refuses it. The float and string rows show that AsLargeInt also converts from fields that do
    // not store integers.
    const TCase Cases[] = {
        {ftLargeint, [](TField* F) { F->SetAsLargeInt(9000000000); }, "9000000000", 9000000000,
         false},
        {ftLargeint, [](TField* F) { F->SetAsLargeInt(-2147483648LL); }, "-2147483648",
         -2147483648LL, true},
        {ftLargeint, [](TField* F) { F->SetAsLargeInt(2147483648LL); }, "2147483648", 2147483648LL,
         false},
        {ftLargeint, [](TField* F) { F->SetAsFloat(1e10); }, "10000000000", 10000000000, false},
        {ftLargeint, [](TField* F) { F->SetAsFloat(1e19); }, nullptr, 0, true},
        {ftLargeint, [](TField* F) { F->SetAsString("4.5"); }, nullptr, 0, true},
        {ftFloat, [](TField* F) { F->SetAsFloat(1e12); }, "1000000000000", 1000000000000, false},
        {ftString, [](TField* F) { F->SetAsString("-9000000001"); }, "-9000000001", -9000000001,
         false},
        {ftInteger, [](TField* F) { F->SetAsLargeInt(9000000000); }, nullptr, 0, true},
        {ftInteger, [](TField* F) { F->SetAsString("-9000000001"); }, nullptr, 0, true},
    };
    for (const TCase& C : Cases) {
        FieldFixture X(C.Type, 20);
        X.F->SetDisplayLabel("Big");
        SCOPED_TRACE(std::string(FieldTypeName(C.Type)) + " " + (C.Shown ? C.Shown : "refused"));
        if (!C.Shown) {
            EXPECT_THROW(C.Write(X.F), EConvertError);
            // The fixture is new for each row, so a refused write must leave the field as null as
            // it was.
            EXPECT_TRUE(X.F->IsNull());
            continue;
        }
        C.Write(X.F);
        EXPECT_EQ(X.F->AsString(), C.Shown);
        EXPECT_EQ(X.F->AsLargeInt(), C.Large);
        if (C.FitsInteger) {
            EXPECT_EQ(X.F->AsInteger(), C.Large);
            continue;
        }
        // EXPECT_THROW would not give access to the text, so the exception is caught by hand to
        // compare the whole message.
        try {
            (void)X.F->AsInteger();
            ADD_FAILURE() << "AsInteger gave a value beyond 32 bits";
        } catch (const EConvertError& E) {
            // The value is quoted as AsString shows it, so the float row must say '1000000000000'
            // with no exponent, and the message points the caller to the reader that works.
            EXPECT_STREQ(E.what(), ("'" + std::string(C.Shown) +
                                    "' of field 'Big' is out of the integer range "
                                    "-2147483648..2147483647; AsLargeInt reads it")
                                       .c_str());
        }
    }
    FieldFixture X(ftLargeint);
    // IsValidChar judges a single character, not a whole text: a sign is allowed here although it
    // would be wrong in the middle of a number.
    for (char32_t C : {U'0', U'9', U'-', U'+'}) {
        EXPECT_TRUE(X.F->IsValidChar(C)) << char(C);
    }
    // The point and the exponent letter belong to floating point input, and the field refuses
    // "4.5" as text as well.
    for (char32_t C : {U'.', U'e', U'a', U' '}) {
        EXPECT_FALSE(X.F->IsValidChar(C)) << char(C);
    }
}

TEST(FieldTest, DateTimesAreSecondsSince1970WhateverTheType) {
    // Both the date and the time part are non-zero, so it shows when a field type drops one of
    // them.
    const int64_t Noon = EncodeDateTime(2024, 3, 1, 12, 30, 15);
    {
        FieldFixture X(ftDateTime);
        X.F->SetAsDateTime(Noon);
        EXPECT_EQ(X.F->AsString(), "2024-03-01 12:30:15");
        EXPECT_EQ(X.F->AsDateTime(), Noon);
    }
    {
        FieldFixture X(ftDate);
        X.F->SetAsDateTime(Noon);
        EXPECT_EQ(X.F->AsString(), "2024-03-01");
        // The time part is gone after the write, so reading gives midnight of that day in seconds,
        // not the 12:30:15 that was set.
        EXPECT_EQ(X.F->AsDateTime(), EncodeDateTime(2024, 3, 1));
        // This is second -3600. Plain integer division by 86400 would cut it to day 0, 1970-01-01;
        // the day has to be rounded down to -1 to stay in 1969.
        X.F->SetAsDateTime(EncodeDateTime(1969, 12, 31, 23, 0, 0)); // before 1970: the day is kept
        EXPECT_EQ(X.F->AsString(), "1969-12-31");
    }
    {
        FieldFixture X(ftTime);
        X.F->SetAsDateTime(Noon);
        EXPECT_EQ(X.F->AsString(), "12:30:15");
        // Only the seconds since midnight are left, here 12 * 3600 + 30 * 60 + 15 = 45015.
        EXPECT_EQ(X.F->AsDateTime(), EncodeTime(12, 30, 15));
    }
    {
        FieldFixture X(ftInteger);
        // An integer field has no date form, so the write is refused instead of storing the bare
        // count of seconds.
        EXPECT_THROW(X.F->SetAsDateTime(Noon), EConvertError);
    }
}

TEST(FieldTest, NullReadsAsZeroFalseAndEmpty) {
    FieldFixture X(ftInteger);
    // The readers below give the same results for a stored zero, so IsNull is the only way to tell
    // the two apart.
    EXPECT_TRUE(X.F->IsNull());
    EXPECT_EQ(X.F->AsInteger(), 0);
    EXPECT_EQ(X.F->AsFloat(), 0);
    EXPECT_FALSE(X.F->AsBoolean());
    EXPECT_EQ(X.F->AsString(), "");
    EXPECT_EQ(X.F->DisplayText(), "");
}

TEST(FieldTest, ReadOnlyFieldRefusesWritesAndControls) {
    FieldFixture X(ftInteger);
    // The value is written before the field becomes read-only, since afterwards the setter would
    // refuse it too.
    X.F->SetAsInteger(1);
    X.F->SetReadOnly(true);
    EXPECT_FALSE(X.F->CanModify());
    try {
        X.F->SetAsInteger(2);
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& E) {
        // The refusal is an EDatabaseError about the field, not an EConvertError about the value:
        // 2 itself would be valid.
        EXPECT_STREQ(E.what(), "Field 'Value' cannot be modified");
    }
    EXPECT_EQ(X.F->AsInteger(), 1);
}

TEST(FieldTest, DisplayLabelDefaultsToTheNameAndNamesTheFieldInMessages) {
    TkbmMemTable T;
    // The last argument makes the field required, which is what Post complains about below.
    T.FieldDefs().Add("CustNo", ftFloat, 0, true);
    T.CreateTable();
    T.Open();
    TField* F = T.FieldByName("CustNo");
    EXPECT_EQ(F->DisplayLabel(), "CustNo");
    F->SetDisplayLabel("Customer");
    EXPECT_EQ(F->DisplayLabel(), "Customer");
    EXPECT_EQ(F->FieldName(), "CustNo");
    // CustNo is left unset on purpose, so Post meets a required field that is null.
    T.Insert();
    try {
        T.Post();
        ADD_FAILURE() << "no exception";
    } catch (const EDatabaseError& E) {
        EXPECT_STREQ(E.what(), "Field 'Customer' must have a value");
    }
    // An empty label does not show as empty; it brings back the field's name.
    F->SetDisplayLabel("");
    EXPECT_EQ(F->DisplayLabel(), "CustNo");
}

TEST(FieldTest, FieldClassesFixTheirTypes) {
    // Declared before the fields made for it, and the test deletes none of them itself.
    TComponent Owner;
    for (TFieldType T :
         {ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
          ftTime, ftDateTime, ftBytes, ftAutoInc, ftMemo, ftBlob, ftGraphic, ftLargeint}) {
        TField* F = CreateFieldOfType(&Owner, T);
        EXPECT_EQ(F->DataType(), T);
        EXPECT_EQ(F->Owner(), &Owner);
    }
    // DataType alone would not show which class was made, so the casts check that the factory
    // picks the class belonging to the type.
    EXPECT_NE(dynamic_cast<TDateTimeField*>(CreateFieldOfType(&Owner, ftDateTime)), nullptr);
    EXPECT_NE(dynamic_cast<TCurrencyField*>(CreateFieldOfType(&Owner, ftCurrency)), nullptr);
    EXPECT_NE(dynamic_cast<TLargeintField*>(CreateFieldOfType(&Owner, ftLargeint)), nullptr);
    EXPECT_STREQ(FieldTypeName(ftLargeint), "ftLargeint");
    EXPECT_EQ(TStringField().Size(), 20);
    // A field that belongs to no dataset has number 0 and index -1. It can still be read, as null,
    // but a write throws because there is no record to hold the value.
    TField* Detached = CreateFieldOfType(&Owner, ftInteger);
    EXPECT_EQ(Detached->FieldNo(), 0);
    EXPECT_EQ(Detached->Index(), -1);
    EXPECT_TRUE(Detached->IsNull());
    EXPECT_THROW(Detached->SetAsInteger(1), EDatabaseError);
    Detached->SetLookup(true);
    EXPECT_EQ(Detached->FieldKind(), fkLookup);
    // The kind follows the flag both ways, so clearing it makes the field a data field again.
    Detached->SetLookup(false);
    EXPECT_EQ(Detached->FieldKind(), fkData);
}

TEST(FieldTest, ReadingAClosedDataSetsFieldGivesNull) {
    TkbmMemTable T;
    T.FieldDefs().Add("N", ftInteger);
    T.CreateTable();
    // CreateTable is enough for the field object to exist, but without Open there is no record
    // behind it: reading is harmless and writing throws.
    EXPECT_TRUE(T.Fields(0)->IsNull());
    EXPECT_EQ(T.Fields(0)->AsString(), "");
    EXPECT_THROW(T.Fields(0)->SetAsInteger(1), EDatabaseError);
}

// Dates and date-times hold days of years 0001 to 9999, the years their text form can show;
// any other value is refused where it is set (by every writer), and the old value stays.
TEST(FieldTest, DatesOutsideTheCalendarAreRefusedWhereTheyAreSet) {
    // EncodeDate counts days from 1970-01-01, so the first day is -719162 and the last 2932896.
    const int64_t First = EncodeDate(1, 1, 1);
    const int64_t Last = EncodeDate(9999, 12, 31);
    EXPECT_EQ(First, MinCalendarDay);
    EXPECT_EQ(Last, MaxCalendarDay);
    const int64_t Big = std::numeric_limits<int64_t>::max();
    const int64_t Low = std::numeric_limits<int64_t>::min();
    // The same values go through each writer, because a range check in only one of them would let
    // the others store a date that has no text form.
    struct TWrite {
        const char* Title;
        std::function<void(TField*, int64_t)> Write;
    };
    const TWrite Writers[] = {
        {"SetAsInteger", [](TField* F, int64_t V) { F->SetAsInteger(V); }},
        {"SetValue", [](TField* F, int64_t V) { F->SetValue(TValue{V}); }},
        {"SetAsFloat", [](TField* F, int64_t V) { F->SetAsFloat(double(V)); }},
    };
    struct TRangeCase {
        TFieldType Type;
        int64_t Value;
        const char* Shown; // null: refused
    };
    // A date holds days and a date-time seconds, hence the factor 86400. The last valid date-time
    // is the last day plus 86399 seconds, and each limit has a neighbour one unit outside. The two
    // 64-bit extremes show that the check itself does not overflow.
    const TRangeCase Cases[] = {
        {ftDate, First, "0001-01-01"},
        {ftDate, Last, "9999-12-31"},
        {ftDate, First - 1, nullptr},
        {ftDate, Last + 1, nullptr},
        {ftDate, Big, nullptr},
        {ftDate, Low, nullptr},
        {ftDateTime, First * 86400, "0001-01-01"},
        {ftDateTime, Last * 86400 + 86399, "9999-12-31 23:59:59"},
        {ftDateTime, First * 86400 - 1, nullptr},
        {ftDateTime, (Last + 1) * 86400, nullptr},
        {ftDateTime, Big, nullptr},
        {ftDateTime, Low, nullptr},
    };
    for (const TWrite& W : Writers) {
        for (const TRangeCase& C : Cases) {
            SCOPED_TRACE(::testing::Message()
                         << W.Title << " " << FieldTypeName(C.Type) << " " << C.Value);
            // A new field for each pair of writer and value, so no case depends on what an earlier
            // one stored.
            FieldFixture X(C.Type);
            X.F->SetAsString(SampleText(C.Type));
            if (C.Shown) {
                W.Write(X.F, C.Value);
                EXPECT_EQ(X.F->AsString(), C.Shown);
                continue;
            }
            try {
                W.Write(X.F, C.Value);
                ADD_FAILURE() << "accepted, reads " << X.F->AsString();
            } catch (const EConvertError& E) {
                // Beyond 64 bits a float is no whole number of days at all.
                const bool Beyond = C.Value == Big || C.Value == Low;
                const char* Says = Beyond && std::string(W.Title) == "SetAsFloat"
                                       ? "is not a valid date"
                                       : "is out of the date range 0001-01-01..9999-12-31";
                EXPECT_NE(std::string(E.what()).find(Says), std::string::npos) << E.what();
                EXPECT_NE(std::string(E.what()).find("'Value'"), std::string::npos) << E.what();
            }
            // The refused value replaced nothing: the field still shows the sample text written
            // before.
            EXPECT_EQ(X.F->AsString(), SampleText(C.Type));
        }
    }
    // SetAsDateTime on a date field keeps the day of any second in range, and refuses others.
    FieldFixture D(ftDate);
    // The argument is seconds here although the field stores days, so the last second of the last
    // day still gives 9999-12-31.
    D.F->SetAsDateTime(Last * 86400 + 86399);
    EXPECT_EQ(D.F->AsString(), "9999-12-31");
    EXPECT_THROW(D.F->SetAsDateTime(Big), EConvertError);
    // The text form reads no year outside them either.
    EXPECT_THROW(D.F->SetAsString("0000-12-31"), EConvertError);
}

TEST(FieldTest, TextFieldsRefuseNulAndIllFormedUtf8ButBinaryFieldsTakeAnyBytes) {
    // The length is given because the constructor would otherwise stop at the NUL and hold only
    // "a".
    const std::string Nul("a\0b", 3);
    // The byte FF cannot occur in UTF-8 at all.
    const std::string IllFormed = "a\xFF";
    for (TFieldType Type : {ftString, ftMemo}) {
        FieldFixture X(Type);
        X.F->SetAsString("kept");
        // Both the text writer and the raw value writer are tried, so the check cannot be passed
        // by going round SetAsString.
        EXPECT_THROW(X.F->SetAsString(Nul), EConvertError) << FieldTypeName(Type);
        EXPECT_THROW(X.F->SetValue(TValue{IllFormed}), EConvertError) << FieldTypeName(Type);
        EXPECT_EQ(X.F->AsString(), "kept");
    }
    for (TFieldType Type : {ftBlob, ftBytes, ftGraphic}) {
        FieldFixture X(Type);
        for (const std::string& Bytes : {Nul, IllFormed}) {
            X.F->SetValue(TValue{Bytes});
            // The stored bytes are compared instead of AsString, so the test shows that nothing
            // was changed or cut at the NUL.
            EXPECT_EQ(std::get<std::string>(X.F->Value()), Bytes) << FieldTypeName(Type);
        }
    }
}

// A refusal of a value too long for its field quotes a long value by its start and its length,
// so that the message stays readable.
TEST(FieldTest, TooLongRefusalQuotesALongValueByItsStart) {
    FieldFixture X(ftString, 5);
    // The six characters are one too many and short enough to quote whole. The long value changes
    // from a to b after 40 characters, so a cut at another place would show up in the quoted part.
    const std::pair<std::string, std::string> Cases[] = {
        {"abcdef", "'abcdef'"},
        {std::string(40, 'a') + std::string(60, 'b'),
         "'" + std::string(40, 'a') + "...' (100 characters)"},
    };
    for (const auto& [Value, Quoted] : Cases) {
        try {
            X.F->SetAsString(Value);
            ADD_FAILURE() << Value << " taken";
        } catch (const EConvertError& E) {
            EXPECT_EQ(std::string(E.what()),
                      Quoted + " is too long for field 'Value': at most 5 characters");
        }
    }
}
