// The value forms: printing stored values and reading text back into the stored form of a field
// type, with the calendar arithmetic of dates, times and date-times.
#include "value_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// Turns stored values into text and text back into stored values. A date is a count of days from
// 1970-01-01, a time a count of seconds from midnight, and a date-time a count of seconds from
// 1970-01-01 00:00:00. FormatValue goes by storage class first, splitting a date-time into its day
// and its second of the day; ParseValue goes by field type and joins the two again. The readers
// below it advance a shared position, and text left over after a value makes ParseValue throw
// EConvertError. No state is kept between calls.
constexpr int64_t SecondsPerDay = 86400;

bool IsBlankChar(char C) {
    return C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == '\f' || C == '\v';
}

// The result is a view into the caller's characters, valid only as long as they are. All-blank
// text gives an empty view.
std::string_view Trim(std::string_view S) {
    while (!S.empty() && IsBlankChar(S.front())) {
        S.remove_prefix(1);
    }
    while (!S.empty() && IsBlankChar(S.back())) {
        S.remove_suffix(1);
    }
    return S;
}

bool IsLeapYear(int64_t Y) {
    return (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
}

// M indexes the table, so it must be 1 to 12; IsValidDate tests the month before it calls this.
int DaysInMonth(int64_t Y, int M) {
    static const int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return M == 2 && IsLeapYear(Y) ? 29 : Days[M - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date (the era-based algorithm, exact for
// every year).
int64_t DaysFromCivil(int64_t Y, int M, int D) {
    // Years run from March here, which puts the leap day at the very end of a year: 2000-02-29
    // counts in year 1999.
    Y -= M <= 2;
    // Division truncates toward zero, so a negative year is shifted first to round down: -1 gives
    // era -1, and Yoe stays within 0 to 399.
    const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64_t Yoe = Y - Era * 400;
    // The fraction gives the days before a month counted from March as 0: April (1) gives 155 / 5
    // = 31, May (2) gives 308 / 5 = 61.
    const int64_t Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64_t Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
    // An era of 400 years has 146097 days, and 719468 is the day number of 1970-01-01 counted from
    // 0000-03-01. For that date Era is 4 and Doe 135080, so 584388 + 135080 - 719468 = 0.
    return Era * 146097 + Doe - 719468;
}

struct TCivil {
    int64_t Year;
    int Month;
    int Day;
};

// The inverse of DaysFromCivil: the same shift to March years and the same eras, undone step by
// step.
TCivil CivilFromDays(int64_t Z) {
    Z += 719468;
    const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64_t Doe = Z - Era * 146097;
    // Leap days are taken out before dividing by 365. The last term matters on the final day of an
    // era: 146096 gives 145999 / 365 = 399, where without it the year would come out as 400.
    const int64_t Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
    const int64_t Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
    // Inverts the month formula: day 30 gives 152 / 153 = 0 (March), day 31 gives 157 / 153 = 1
    // (April).
    const int64_t Mp = (5 * Doy + 2) / 153;
    const int D = int(Doy - (153 * Mp + 2) / 5 + 1);
    const int M = int(Mp < 10 ? Mp + 3 : Mp - 9);
    // January and February move back to the calendar year that began with them.
    return {Yoe + Era * 400 + (M <= 2), M, D};
}

// Rounds down where the built-in division rounds toward zero: -1 by 86400 gives -1, not 0. B must
// not be zero.
int64_t FloorDiv(int64_t A, int64_t B) {
    int64_t Q = A / B;
    if ((A % B != 0) && ((A < 0) != (B < 0))) {
        --Q;
    }
    return Q;
}

// Writes V as exactly Width decimal digits at At (V from 0 to 10^Width - 1): a grid formats
// these for every date it paints, where snprintf would cost more than reading the record.
void PutDigits(char* At, int64_t V, int Width) {
    // Fills from the last digit backwards, so short numbers get leading zeros: 7 in width 2
    // becomes "07".
    for (int I = Width - 1; I >= 0; --I) {
        At[I] = char('0' + V % 10);
        V /= 10;
    }
}

std::string FormatDate(int64_t Days) {
    const TCivil C = CivilFromDays(Days);
    // PutDigits has room for four digits without a sign; other years take the slower writer.
    if (C.Year < 0 || C.Year > 9999) {
        char Buf[32];
        std::snprintf(Buf, sizeof Buf, "%04lld-%02d-%02d", static_cast<long long>(C.Year), C.Month,
                      C.Day);
        return Buf;
    }
    // The string starts as all dashes and the digits overwrite everything but positions 4 and 7.
    std::string Text(10, '-');
    PutDigits(&Text[0], C.Year, 4);
    PutDigits(&Text[5], C.Month, 2);
    PutDigits(&Text[8], C.Day, 2);
    return Text;
}

std::string FormatTime(int64_t Seconds) {
    const int64_t Hours = Seconds / 3600;
    if (Seconds < 0 || Hours > 99) {
        char Buf[32];
        std::snprintf(Buf, sizeof Buf, "%02lld:%02lld:%02lld", static_cast<long long>(Hours),
                      static_cast<long long>(Seconds / 60 % 60),
                      static_cast<long long>(Seconds % 60));
        return Buf;
    }
    std::string Text(8, ':');
    PutDigits(&Text[0], Hours, 2);
    PutDigits(&Text[3], Seconds / 60 % 60, 2);
    PutDigits(&Text[6], Seconds % 60, 2);
    return Text;
}

std::string FormatFloat(double D) {
    if (D == 0) {
        return "0"; // also for -0
    }
    char Buf[400];
    const double A = std::fabs(D);
    // Whole cents below 10^12 (amounts, most stored numbers): no shorter text reads back as
    // the same double there, so the cents written out with trailing zeros dropped are what
    // the general writer below gives, at a fraction of its cost.
    if (A >= 0.01 && A < 1e12) {
        // The exact comparison after rounding decides: 12.5 gives 1250 cents and 1250 / 100 equals
        // it, so "12.5" is written; 1.005 equals no whole number of cents and goes on to the
        // general writer.
        const double Cents = std::round(A * 100);
        if (Cents / 100 == A) {
            const auto Whole = static_cast<int64_t>(Cents) / 100;
            const auto Part = static_cast<int>(static_cast<int64_t>(Cents) % 100);
            std::string Text = D < 0 ? "-" : "";
            Text += std::to_string(Whole);
            if (Part != 0) {
                Text += '.';
                // The tens digit is written even when zero, so 5 cents become ".05", while 50
                // cents become ".5".
                Text += char('0' + Part / 10);
                if (Part % 10 != 0) {
                    Text += char('0' + Part % 10);
                }
            }
            return Text;
        }
    }
    // Fixed notation for ordinary magnitudes (1000000, not 1e+06); scientific only where fixed
    // would be a long run of zeros.
    const auto Fmt =
        (A >= 1e-6 && A < 1e21) ? std::chars_format::fixed : std::chars_format::general;
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // It adds no terminating zero, so R.ptr marks the end.
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, D, Fmt);
    return std::string(Buf, R.ptr);
}

double AsDouble(const TValue& V) {
    if (auto* D = std::get_if<double>(&V)) {
        return *D;
    }
    if (auto* I = std::get_if<int64_t>(&V)) {
        return static_cast<double>(*I);
    }
    // Text is read as far as it is a number: "12ab" gives 12, and text that does not start with
    // one leaves 0.
    const std::string& S = std::get<std::string>(V);
    double D = 0;
    std::from_chars(S.data(), S.data() + S.size(), D);
    return D;
}

int64_t AsInt(const TValue& V) {
    if (auto* I = std::get_if<int64_t>(&V)) {
        return *I;
    }
    if (auto* D = std::get_if<double>(&V)) {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return static_cast<int64_t>(std::llround(*D));
    }
    const std::string& S = std::get<std::string>(V);
    int64_t I = 0;
    std::from_chars(S.data(), S.data() + S.size(), I);
    return I;
}

// Being noreturn lets a case of ParseValue end in this call without a return or a break.
[[noreturn]] void Refuse(std::string_view Text, const char* What) {
    throw EConvertError("'" + std::string(Text) + "' is not a valid " + What);
}

// Reads exactly N1..N2 decimal digits at S[Pos], advancing Pos.
bool ReadDigits(std::string_view S, size_t& Pos, size_t MinDigits, size_t MaxDigits, int64_t& Out) {
    size_t Start = Pos;
    Out = 0;
    // Stops after MaxDigits even when more digits follow; the caller then finds a digit where it
    // wants a separator, which is how "20240-01-01" is refused. Pos has moved even when the result
    // is false.
    while (Pos < S.size() && Pos - Start < MaxDigits && S[Pos] >= '0' && S[Pos] <= '9') {
        Out = Out * 10 + (S[Pos] - '0');
        ++Pos;
    }
    return Pos - Start >= MinDigits;
}

// "yyyy-mm-dd" at the start of S; Pos is left after it. False when not a calendar date.
bool ReadDate(std::string_view S, size_t& Pos, int64_t& Days) {
    int64_t Y = 0;
    int64_t M = 0;
    int64_t D = 0;
    if (!ReadDigits(S, Pos, 4, 4, Y) || Pos >= S.size() || S[Pos] != '-') {
        return false;
    }
    ++Pos;
    if (!ReadDigits(S, Pos, 1, 2, M) || Pos >= S.size() || S[Pos] != '-') {
        return false;
    }
    ++Pos;
    if (!ReadDigits(S, Pos, 1, 2, D)) {
        return false;
    }
    // Four digits can spell year 0, which is refused here. The calendar check must come before
    // DaysFromCivil, which would count 2023-02-31 on into March.
    if (Y < 1 || !IsValidDate(int(Y), int(M), int(D))) {
        return false;
    }
    Days = DaysFromCivil(Y, int(M), int(D));
    return true;
}

// "hh:nn:ss" (or "hh:nn") at S[Pos]; Pos is left after it.
bool ReadTime(std::string_view S, size_t& Pos, int64_t& Seconds) {
    int64_t H = 0;
    int64_t N = 0;
    int64_t Sec = 0;
    // The hour may have one digit but minutes and seconds need two: "9:05" is read, "9:5" is not.
    if (!ReadDigits(S, Pos, 1, 2, H) || Pos >= S.size() || S[Pos] != ':') {
        return false;
    }
    ++Pos;
    if (!ReadDigits(S, Pos, 2, 2, N)) {
        return false;
    }
    // Without a second colon the seconds stay 0; with one, two digits must follow, so "12:30:" is
    // refused.
    if (Pos < S.size() && S[Pos] == ':') {
        ++Pos;
        if (!ReadDigits(S, Pos, 2, 2, Sec)) {
            return false;
        }
    }
    // "24:00" is refused, which keeps the result within 0 to 86399 and so within the day it is
    // added to.
    if (H > 23 || N > 59 || Sec > 59) {
        return false;
    }
    Seconds = H * 3600 + N * 60 + Sec;
    return true;
}

// Strips one leading '+', which from_chars does not read; "+-5" stays refused.
bool StripPlus(std::string_view& Digits) {
    // A lone "+" returns true with nothing left in Digits; the callers refuse it because no number
    // can be read.
    if (!Digits.empty() && Digits.front() == '+') {
        Digits.remove_prefix(1);
        return Digits.empty() || Digits.front() != '-';
    }
    return true;
}

TValue ParseWhole(std::string_view T, int64_t Min, int64_t Max, const char* What) {
    std::string_view Digits = T;
    int64_t V = 0;
    const bool SignOk = StripPlus(Digits);
    const auto R = std::from_chars(Digits.data(), Digits.data() + Digits.size(), V);
    const bool Whole = SignOk && R.ptr == Digits.data() + Digits.size() && !Digits.empty();
    // On overflow from_chars still moves past all the digits but leaves V at 0, which may lie
    // within the range, so the error code is tested too. "40000" as a smallint is reported as out
    // of range, "12x" as not valid.
    if (Whole && (R.ec == std::errc::result_out_of_range || V < Min || V > Max)) {
        throw EConvertError("'" + std::string(T) + "' is out of the " + What + " range " +
                            std::to_string(Min) + ".." + std::to_string(Max));
    }
    if (!Whole || R.ec != std::errc()) {
        Refuse(T, (std::string(What) + " value").c_str());
    }
    return V;
}

} // namespace

// Does not check its arguments; IsValidDate does that.
int64_t EncodeDate(int Year, int Month, int Day) {
    return DaysFromCivil(Year, Month, Day);
}

int64_t EncodeDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second) {
    return DaysFromCivil(Year, Month, Day) * SecondsPerDay + EncodeTime(Hour, Minute, Second);
}

int64_t EncodeTime(int Hour, int Minute, int Second) {
    return int64_t(Hour) * 3600 + int64_t(Minute) * 60 + Second;
}

// The order of the tests keeps a wrong month from reaching the table in DaysInMonth. The year
// itself is not limited here.
bool IsValidDate(int Year, int Month, int Day) {
    return Month >= 1 && Month <= 12 && Day >= 1 && Day <= DaysInMonth(Year, Month);
}

// Rounds down, so that the second before 1970 (-1) belongs to day -1; TimeOfDateTime gives 86399
// for it, and day * 86400 + time is the value again.
int64_t DateOfDateTime(int64_t DateTime) {
    return FloorDiv(DateTime, SecondsPerDay);
}

int64_t TimeOfDateTime(int64_t DateTime) {
    return (DateTime % SecondsPerDay + SecondsPerDay) % SecondsPerDay; // no overflow at the ends
}

std::string FormatValue(TFieldType Type, const TValue& Value) {
    // Null prints as empty text, which ParseValue reads back as null.
    if (IsNullValue(Value)) {
        return {};
    }
    switch (StorageClassOf(Type)) {
    case TStorageClass::scText:
        if (auto* S = std::get_if<std::string>(&Value)) {
            return *S;
        }
        if (auto* I = std::get_if<int64_t>(&Value)) {
            return std::to_string(*I);
        }
        return FormatFloat(std::get<double>(Value));
    case TStorageClass::scFloat:
        return FormatFloat(AsDouble(Value));
    case TStorageClass::scInteger:
        break;
    }
    const int64_t I = AsInt(Value);
    // A field never holds such a value; any other caller gets an error instead of a calendar
    // computed beyond its range.
    if ((Type == ftDate && (I < MinCalendarDay || I > MaxCalendarDay)) ||
        (Type == ftDateTime && (I < MinCalendarSecond || I > MaxCalendarSecond))) {
        throw EConvertError("'" + std::to_string(I) + "' is out of the date range " +
                            "0001-01-01..9999-12-31");
    }
    switch (Type) {
    case ftBoolean:
        return I != 0 ? "True" : "False";
    case ftDate:
        return FormatDate(I);
    case ftTime:
        // The value is wrapped into one day first: 90000 prints as "01:00:00".
        return FormatTime(TimeOfDateTime(I));
    case ftDateTime: {
        const int64_t Days = DateOfDateTime(I);
        const int64_t Secs = TimeOfDateTime(I);
        // Midnight prints as the date alone; ParseValue reads that back with a time of 0, so
        // nothing is lost.
        if (Secs == 0) {
            return FormatDate(Days);
        }
        return FormatDate(Days) + " " + FormatTime(Secs);
    }
    default:
        return std::to_string(I);
    }
}

TValue ParseValue(TFieldType Type, std::string_view Text) {
    const std::string_view T = Trim(Text);
    if (T.empty()) {
        return {};
    }
    if (StorageClassOf(Type) == TStorageClass::scText) {
        return std::string(Text); // text keeps its blanks: only all-blank text is null
    }
    switch (Type) {
    case ftSmallint:
        return ParseWhole(T, -32768, 32767, "smallint");
    case ftWord:
        return ParseWhole(T, 0, 65535, "word");
    case ftInteger:
    case ftAutoInc:
        return ParseWhole(T, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max(), "integer");
    case ftLargeint:
        return ParseWhole(T, std::numeric_limits<int64_t>::min(),
                          std::numeric_limits<int64_t>::max(), "largeint");
    case ftFloat:
    case ftCurrency:
    case ftBCD: {
        std::string_view Digits = T;
        const bool SignOk = StripPlus(Digits);
        double D = 0;
        const auto R = std::from_chars(Digits.data(), Digits.data() + Digits.size(), D,
                                       std::chars_format::general);
        // from_chars also reads "inf" and "nan", which are no values of ours.
        if (!SignOk || R.ec != std::errc() || R.ptr != Digits.data() + Digits.size() ||
            !std::isfinite(D)) {
            Refuse(T, Type == ftCurrency ? "currency value" : "floating point value");
        }
        return D == 0 ? 0.0 : D; // no negative zero
    }
    case ftBoolean: {
        // Only T is lowered, so Word must be given in lower case. "TRUE" matches; "1" and "yes" do
        // not.
        auto Is = [&](std::string_view Word) {
            if (T.size() != Word.size()) {
                return false;
            }
            for (size_t I = 0; I < T.size(); ++I) {
                char C = T[I];
                if (C >= 'A' && C <= 'Z') {
                    C = char(C - 'A' + 'a');
                }
                if (C != Word[I]) {
                    return false;
                }
            }
            return true;
        };
        if (Is("true")) {
            return int64_t(1);
        }
        if (Is("false")) {
            return int64_t(0);
        }
        Refuse(T, "Boolean value (True or False)");
    }
    case ftDate: {
        size_t Pos = 0;
        int64_t Days = 0;
        if (!ReadDate(T, Pos, Days) || Pos != T.size()) {
            Refuse(T, "date (yyyy-mm-dd)");
        }
        return Days;
    }
    case ftTime: {
        size_t Pos = 0;
        int64_t Secs = 0;
        if (!ReadTime(T, Pos, Secs) || Pos != T.size()) {
            Refuse(T, "time (hh:nn or hh:nn:ss)");
        }
        return Secs;
    }
    case ftDateTime: {
        size_t Pos = 0;
        int64_t Days = 0;
        int64_t Secs = 0;
        bool Ok = ReadDate(T, Pos, Days);
        if (Ok && Pos < T.size()) {
            // At least one blank must part date and time, and more are skipped; "2024-01-01T10:00"
            // is refused because P has not moved.
            size_t P = Pos;
            while (P < T.size() && T[P] == ' ') {
                ++P;
            }
            Ok = P > Pos && ReadTime(T, P, Secs);
            Pos = P;
        }
        if (!Ok || Pos != T.size()) {
            Refuse(T, "date and time (yyyy-mm-dd, yyyy-mm-dd hh:nn or yyyy-mm-dd hh:nn:ss)");
        }
        // The time counts forward from midnight before 1970 too: 1969-12-31 23:59:59 is -86400 +
        // 86399 = -1.
        return Days * SecondsPerDay + Secs;
    }
    default:
        break;
    }
    Refuse(T, "value of an unknown type");
}
