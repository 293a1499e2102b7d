// Field conversions: between the stored forms and the value forms of DESIGN.md, the As...
// readers and writers, and their refusals naming the value and the field.
#include "field.h"

#include "data_set.h"
#include "unicode_text.h"
#include "value_format.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace {

// Converts between what callers pass or read and the form a field type is stored in. Writers wrap
// their argument in a TValue and hand it to SetValue, while ConvertValue produces the stored form
// or throws an EConvertError naming the field. Readers fetch Value() and convert whichever
// alternative it holds, with null read as 0, false or empty text. Lengths are counted in UTF-8
// characters by skipping continuation bytes (those of the form 10xxxxxx), so "é" counts as one
// although it takes two bytes.
size_t CharacterCount(std::string_view S) {
    size_t Characters = 0;
    for (unsigned char C : S) {
        Characters += (C & 0xC0) != 0x80;
    }
    return Characters;
}

// S in quotes for a message; a long one by its first characters and its length, so that a
// refusal stays readable.
std::string QuotedStart(const std::string& S) {
    constexpr size_t Shown = 40;
    const size_t Characters = CharacterCount(S);
    // The margin of 20 avoids cutting a text for the sake of a few characters: 60 characters are
    // shown whole, 61 become the first 40 followed by "(61 characters)".
    if (Characters <= Shown + 20) {
        return "'" + S + "'";
    }
    size_t End = 0;
    for (size_t Seen = 0; End < S.size(); ++End) {
        // Stops at the first byte of the 41st character, never inside one, so the shortened text
        // remains well-formed if S was.
        if ((static_cast<unsigned char>(S[End]) & 0xC0) != 0x80 && Seen++ == Shown) {
            break;
        }
    }
    return "'" + S.substr(0, End) + "...' (" + std::to_string(Characters) + " characters)";
}

// Takes in bytes, blobs, graphics and ftUnknown as well as strings and memos, as they share the
// text storage class.
bool IsTextType(TFieldType T) {
    return StorageClassOf(T) == TStorageClass::scText;
}

// The word an error message uses for a type ("integer", "date").
const char* TypeWord(TFieldType T) {
    switch (T) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return "integer";
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return "floating point";
    case ftBoolean:
        return "Boolean";
    case ftDate:
        return "date";
    case ftTime:
        return "time";
    case ftDateTime:
        return "date and time";
    default:
        return "text";
    }
}

// The default serves ftInteger and ftAutoInc; dates and times get messages of their own in
// ConvertValue.
const char* RangeWord(TFieldType T) {
    switch (T) {
    case ftSmallint:
        return "smallint";
    case ftWord:
        return "word";
    case ftLargeint:
        return "largeint";
    default:
        return "integer";
    }
}

// Does V hold the alternative that T's storage class uses?
bool HoldsClassOf(TFieldType T, const TValue& V) {
    switch (StorageClassOf(T)) {
    case TStorageClass::scInteger:
        return std::holds_alternative<int64_t>(V);
    case TStorageClass::scFloat:
        return std::holds_alternative<double>(V);
    case TStorageClass::scText:
        return std::holds_alternative<std::string>(V);
    }
    // Null holds none of the three alternatives, so it gives false in the cases above.
    return false;
}

// Text of any value, whatever alternative it holds.
std::string GenericText(const TValue& V) {
    if (auto* I = std::get_if<int64_t>(&V)) {
        return FormatValue(ftInteger, *I);
    }
    if (auto* D = std::get_if<double>(&V)) {
        return FormatValue(ftFloat, *D);
    }
    if (auto* S = std::get_if<std::string>(&V)) {
        return *S;
    }
    return {};
}

} // namespace

// --- conversions -------------------------------------------------------------------------------

namespace {

// Being [[noreturn]], it can end a branch of a function that returns a value, as at the end of
// AsDateTime.
[[noreturn]] void ConvertError(const std::string& Text, TFieldType Type, const std::string& Label) {
    throw EConvertError("'" + Text + "' is not a valid " + TypeWord(Type) + " value for field '" +
                        Label + "'");
}

// Text read as a value of Type for Field; the value form's own message, naming the field, when
// it does not convert.
TValue ParseForField(TFieldType Type, const std::string& Text, const TField& Field) {
    try {
        return ParseValue(Type, Text);
    } catch (const EConvertError& E) {
        throw EConvertError(std::string(E.what()) + " for field '" + Field.DisplayLabel() + "'");
    }
}

// Text read as a value of Type for one of the As... readers; "is not a valid ..." when it does
// not convert.
TValue ParseOrRefuse(TFieldType Type, const std::string& Text, const TField& Field) {
    try {
        return ParseValue(Type, Text);
    } catch (const EConvertError&) {
        ConvertError(Text, Type, Field.DisplayLabel());
    }
}

// Text that no engine stores as it is, refused where it is set, naming the field. A NUL
// character: PostgreSQL's text cannot hold one (SQLite can), and both engines must keep the
// same values, so neither takes it. Bytes that are not well-formed UTF-8: the database
// connection would turn them into U+FFFD, so what was posted would not be what is stored.
void RefuseUnstorableText(const std::string& Text, const std::string& Field) {
    // Checked before the NUL search, whose message counts characters and so relies on well-formed
    // text. The position reported here is a 1-based byte.
    if (const size_t Bad = IllFormedUtf8At(Text); Bad != std::string::npos) {
        char Byte[8];
        std::snprintf(Byte, sizeof Byte, "0x%02X", static_cast<unsigned char>(Text[Bad]));
        throw EConvertError("The text for field '" + Field + "' is not valid UTF-8 (byte " + Byte +
                            " at byte " + std::to_string(Bad + 1) +
                            "): a text field holds only well-formed UTF-8 text");
    }
    if (const size_t Nul = Text.find('\0'); Nul != std::string::npos) {
        throw EConvertError(
            "The text for field '" + Field + "' holds a NUL character (code 0) at character " +
            std::to_string(CharacterCount(std::string_view(Text).substr(0, Nul)) + 1) +
            ", which a text field cannot store");
    }
}

} // namespace

TValue TField::ConvertValue(const TValue& V) const {
    if (IsNullValue(V)) {
        return {};
    }
    // Empty text means null for every type, string fields included, so a converted value is never
    // an empty string passed in by the caller.
    if (auto* S = std::get_if<std::string>(&V); S && S->empty()) {
        return {};
    }
    switch (StorageClassOf(FDataType)) {
    case TStorageClass::scText: {
        TValue Text = std::holds_alternative<std::string>(V) ? V : TValue{GenericText(V)};
        // Bytes, blobs and graphics skip this check, since they may hold any byte sequence.
        if (FDataType == ftString || FDataType == ftMemo) {
            RefuseUnstorableText(std::get<std::string>(Text), DisplayLabel());
        }
        // A string field holds at most Size characters (its column's length): refused here,
        // where the user typed it, rather than by the database when the record is posted.
        if (FDataType == ftString && FSize > 0) {
            const std::string& S = std::get<std::string>(Text);
            // The limit is in characters, not bytes: with Size 20, twenty "é" (40 bytes) fit and a
            // twenty-first is refused. A Size of 0 sets no limit.
            if (CharacterCount(S) > FSize) {
                throw EConvertError(QuotedStart(S) + " is too long for field '" + DisplayLabel() +
                                    "': at most " + std::to_string(FSize) + " characters");
            }
        }
        return Text;
    }
    case TStorageClass::scFloat: {
        double D = 0;
        if (auto* F = std::get_if<double>(&V)) {
            D = *F;
        } else if (auto* I = std::get_if<int64_t>(&V)) {
            // Whole numbers beyond 2^53 may be rounded here: 9007199254740993 becomes
            // 9007199254740992.
            D = static_cast<double>(*I);
        } else {
            const std::string& Text = std::get<std::string>(V);
            const TValue R = ParseForField(FDataType, Text, *this);
            // Text that parses to null, such as blank text, clears the field instead of raising an
            // error.
            if (IsNullValue(R)) {
                return R;
            }
            if (auto* F = std::get_if<double>(&R)) {
                D = *F;
            } else if (auto* I = std::get_if<int64_t>(&R)) {
                D = static_cast<double>(*I);
            } else {
                ConvertError(Text, FDataType, DisplayLabel());
            }
        }
        // Applies to all three sources of D, so neither NaN nor an infinity is ever stored.
        if (!std::isfinite(D)) {
            ConvertError(GenericText(V), FDataType, DisplayLabel());
        }
        return D;
    }
    case TStorageClass::scInteger: {
        int64_t I = 0;
        if (auto* P = std::get_if<int64_t>(&V)) {
            I = *P;
        } else if (auto* D = std::get_if<double>(&V)) {
            // Only whole doubles pass: 3.0 becomes 3, 3.5 is refused. The bound of 9.0e18 lies
            // below 2^63 (about 9.22e18), so the cast that follows cannot overflow.
            if (!std::isfinite(*D) || std::trunc(*D) != *D || std::fabs(*D) > 9.0e18) {
                ConvertError(GenericText(V), FDataType, DisplayLabel());
            }
            I = static_cast<int64_t>(*D);
        } else {
            const std::string& Text = std::get<std::string>(V);
            const TValue R = ParseForField(FDataType, Text, *this);
            if (IsNullValue(R)) {
                return R;
            }
            if (auto* P = std::get_if<int64_t>(&R)) {
                I = *P;
            } else if (auto* D = std::get_if<double>(&R); D && std::trunc(*D) == *D) {
                I = static_cast<int64_t>(*D);
            } else {
                ConvertError(Text, FDataType, DisplayLabel());
            }
        }
        // Starts with the full 64-bit range, which ftLargeint keeps; the narrower types replace it
        // below.
        int64_t Lo = std::numeric_limits<int64_t>::min(), Hi = std::numeric_limits<int64_t>::max();
        switch (FDataType) {
        case ftSmallint:
            Lo = -32768;
            Hi = 32767;
            break;
        case ftWord:
            Lo = 0;
            Hi = 65535;
            break;
        case ftInteger:
        case ftAutoInc:
            Lo = std::numeric_limits<int32_t>::min();
            Hi = std::numeric_limits<int32_t>::max();
            break;
        case ftTime:
            Lo = 0;
            // 86399 is 23:59:59, the last second of a day; 86400 is refused rather than wrapped to
            // midnight.
            Hi = 86399;
            break;
        case ftDate:
            Lo = MinCalendarDay;
            Hi = MaxCalendarDay;
            break;
        case ftDateTime:
            Lo = MinCalendarSecond;
            Hi = MaxCalendarSecond;
            break;
        case ftBoolean:
            // Returns before the range check, because any nonzero number means true: -5 is stored
            // as 1.
            return int64_t(I != 0 ? 1 : 0);
        default:
            break;
        }
        if (I < Lo || I > Hi) {
            // Lo and Hi are counts of days or seconds here, which would tell a user little, so the
            // message gives the calendar dates instead.
            if (FDataType == ftDate || FDataType == ftDateTime) {
                throw EConvertError(
                    "'" + std::to_string(I) +
                    "' is out of the date range 0001-01-01..9999-12-31 for field '" +
                    DisplayLabel() + "'");
            }
            if (FDataType == ftTime) {
                throw EConvertError("'" + std::to_string(I) +
                                    "' is out of the time range 0..86399 seconds for field '" +
                                    DisplayLabel() + "'");
            }
            // For example, 40000 for a smallint field reads "'40000' is out of the smallint range
            // -32768..32767", followed by the field's label.
            throw EConvertError("'" + std::to_string(I) + "' is out of the " +
                                RangeWord(FDataType) + " range " + std::to_string(Lo) + ".." +
                                std::to_string(Hi) + " for field '" + DisplayLabel() + "'");
        }
        return I;
    }
    }
    return {};
}

std::string TField::FormatText(const TValue& V) const {
    if (IsNullValue(V)) {
        return {};
    }
    // A value of another storage class than the field's, such as text in a date field, cannot take
    // the type's own form and is shown as it is.
    if (HoldsClassOf(FDataType, V)) {
        return FormatValue(FDataType, V);
    }
    return GenericText(V);
}

std::string TField::AsString() const {
    return FormatText(Value());
}

void TField::SetAsString(const std::string& Text) {
    if (FFieldKind == fkLookup || IsTextType(FDataType)) {
        // Makes "" null already here; for the remaining types ConvertValue does the same.
        SetValue(Text.empty() ? TValue{} : TValue{Text});
        return;
    }
    SetValue(TValue{Text}); // ConvertValue reads the value form and names the field on failure
}

void TField::ValidateText(const std::string& Text) const {
    // Any text already is a value of a text type, so there is nothing to parse.
    if (IsTextType(FDataType)) {
        return;
    }
    (void)ConvertValue(TValue{Text});
}

int32_t TField::AsInteger() const {
    const int64_t I = AsLargeInt();
    // A largeint of 3000000000 is refused here instead of being cut to 32 bits.
    if (I < std::numeric_limits<int32_t>::min() || I > std::numeric_limits<int32_t>::max()) {
        throw EConvertError(
            "'" + std::to_string(I) + "' of field '" + DisplayLabel() +
            "' is out of the integer range " + std::to_string(std::numeric_limits<int32_t>::min()) +
            ".." + std::to_string(std::numeric_limits<int32_t>::max()) + "; AsLargeInt reads it");
    }
    return static_cast<int32_t>(I);
}

int64_t TField::AsLargeInt() const {
    TValue V = Value();
    if (IsNullValue(V)) {
        return 0;
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        return *I;
    }
    if (auto* D = std::get_if<double>(&V)) {
        // Beyond 64 bits there is no whole number to give.
        if (!std::isfinite(*D) || std::fabs(*D) >= 9.0e18) {
            ConvertError(GenericText(V), ftLargeint, DisplayLabel());
        }
        // llround takes halves away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<int64_t>(std::llround(*D));
    }
    const std::string& Text = std::get<std::string>(V);
    // The text is parsed as a largeint whatever the field's own type, and a blank one reads as 0,
    // like null.
    const TValue R = ParseOrRefuse(ftLargeint, Text, *this);
    return IsNullValue(R) ? 0 : std::get<int64_t>(R);
}

void TField::SetAsInteger(int64_t V) {
    SetValue(TValue{V});
}

double TField::AsFloat() const {
    TValue V = Value();
    if (IsNullValue(V)) {
        return 0;
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        return static_cast<double>(*I);
    }
    if (auto* D = std::get_if<double>(&V)) {
        return *D;
    }
    const std::string& Text = std::get<std::string>(V);
    const TValue R = ParseOrRefuse(ftFloat, Text, *this);
    if (IsNullValue(R)) {
        return 0;
    }
    // The parser's result may hold either number alternative, so both are accepted.
    if (auto* I = std::get_if<int64_t>(&R)) {
        return static_cast<double>(*I);
    }
    return std::get<double>(R);
}

// Rounds for fields stored as integers, as ConvertValue would refuse a fraction: 2.7 is written as
// 3. Booleans are left out, because rounding would turn 0.4 into false; it goes on unrounded and
// is refused as not whole.
void TField::SetAsFloat(double V) {
    // Beyond 64 bits the double goes on as it is, for ConvertValue to refuse.
    if (StorageClassOf(FDataType) == TStorageClass::scInteger && std::isfinite(V) &&
        std::fabs(V) < 9.0e18 && FDataType != ftBoolean) {
        SetValue(TValue{static_cast<int64_t>(std::llround(V))}); // as the platform: rounded
        return;
    }
    SetValue(TValue{V});
}

bool TField::AsBoolean() const {
    TValue V = Value();
    if (IsNullValue(V)) {
        return false;
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        return *I != 0;
    }
    if (auto* D = std::get_if<double>(&V)) {
        return *D != 0;
    }
    const std::string& Text = std::get<std::string>(V);
    const TValue R = ParseOrRefuse(ftBoolean, Text, *this);
    return !IsNullValue(R) && std::get<int64_t>(R) != 0;
}

void TField::SetAsBoolean(bool V) {
    // A text field gets the Boolean's value form; for the other types 1 or 0 goes on, which
    // ConvertValue turns into 1.0 or 0.0 for a float field.
    if (IsTextType(FDataType)) {
        SetValue(TValue{FormatValue(ftBoolean, TValue{int64_t(V ? 1 : 0)})});
        return;
    }
    SetValue(TValue{int64_t(V ? 1 : 0)});
}

int64_t TField::AsDateTime() const {
    TValue V = Value();
    if (IsNullValue(V)) {
        // Null gives the same 0 as 1970-01-01 00:00:00; IsNull tells them apart.
        return 0;
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        switch (FDataType) {
        case ftDate:
            // Days become seconds: day 1 gives 86400, which is 1970-01-02 00:00:00.
            return *I * 86400;
        case ftTime:
        case ftDateTime:
            return *I;
        default:
            break;
        }
        // An integer in a field of any other type is a plain number, not a point in time, and is
        // refused rather than read as seconds.
        ConvertError(GenericText(V), ftDateTime, DisplayLabel());
    }
    if (auto* S = std::get_if<std::string>(&V)) {
        const TValue R = ParseOrRefuse(ftDateTime, *S, *this);
        return IsNullValue(R) ? 0 : std::get<int64_t>(R);
    }
    // Only a double is left at this point, and it has no date meaning either.
    ConvertError(GenericText(V), ftDateTime, DisplayLabel());
}

void TField::SetAsDateTime(int64_t V) {
    // A date and a time field each keep their part: 90000 seconds is day 1 plus 3600 seconds, so a
    // date field gets 1 and a time field 3600.
    switch (FDataType) {
    case ftDate:
        SetValue(TValue{DateOfDateTime(V)});
        return;
    case ftTime:
        SetValue(TValue{TimeOfDateTime(V)});
        return;
    case ftDateTime:
        SetValue(TValue{V});
        return;
    default:
        break;
    }
    if (IsTextType(FDataType)) {
        SetValue(TValue{FormatValue(ftDateTime, TValue{V})});
        return;
    }
    // Numeric and Boolean fields end here, matching AsDateTime, which refuses to read a moment
    // from them.
    ConvertError(std::to_string(V), FDataType, DisplayLabel());
}
