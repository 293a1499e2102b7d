// Declared SQL types to field types, and store values to and from SQL values.
#include "field_type_map.h"

#include "sqlite_numeric_time.h"
#include "value_format.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace {

// Turns a column's declared SQL type into a field type, and carries values between SQL and the
// record store. Incoming integers, floats, texts and Qt variants each have an entry point;
// variants are sorted by their Qt type and passed to the other three, so one set of rules per
// field type decides the result. Numbers in date and time columns take their own route through
// MomentOfNumber. What does not fit a type becomes a null value, not an error. SqlParameterOf goes
// the other way, writing dates and times as text that the readers here accept again. The functions
// share no changing state, so calls need no order.
bool Contains(const std::string& Upper, const char* Word) {
    return Upper.find(Word) != std::string::npos;
}

// Length in "VARCHAR(n)"; 0 (any length) when none is given, or one longer than a field's Size
// can hold, which the database then checks itself.
uint16_t DeclaredLength(const std::string& Upper) {
    const size_t Open = Upper.find('(');
    if (Open == std::string::npos) {
        return 0;
    }
    unsigned Length = 0;
    const char* Begin = Upper.data() + Open + 1;
    while (Begin < Upper.data() + Upper.size() && *Begin == ' ') {
        ++Begin;
    }
    // Parsing stops at the first character that is no digit, so "VARCHAR(20 CHAR)" gives 20, while
    // "VARCHAR(MAX)" has no number and gives 0.
    auto [End, Ec] = std::from_chars(Begin, Upper.data() + Upper.size(), Length);
    if (Ec != std::errc() || Length == 0) {
        return 0;
    }
    // Without this test the cast would keep the low 16 bits: 70000 would become a limit of 4464.
    return Length > 65535u ? 0 : static_cast<uint16_t>(Length);
}

// Reads exactly Count decimal digits, with no sign or spaces. The bounds test lets callers probe
// past the end of short text, and Out is written only on success.
bool Digits(std::string_view S, size_t Pos, size_t Count, int& Out) {
    if (Pos + Count > S.size()) {
        return false;
    }
    int V = 0;
    for (size_t I = Pos; I < Pos + Count; ++I) {
        if (S[I] < '0' || S[I] > '9') {
            return false;
        }
        V = V * 10 + (S[I] - '0');
    }
    Out = V;
    return true;
}

// "hh:nn[:ss[.fff]]" at Pos up to the end.
bool TimeAt(std::string_view S, size_t Pos, int64_t& Seconds) {
    int H = 0, N = 0, Sec = 0;
    // The length is tested before the colon is read; the second Digits call checks its own bounds,
    // so text such as "12:" fails cleanly.
    if (!Digits(S, Pos, 2, H) || Pos + 2 >= S.size() || S[Pos + 2] != ':' ||
        !Digits(S, Pos + 3, 2, N)) {
        return false;
    }
    size_t End = Pos + 5;
    if (End < S.size() && S[End] == ':') {
        if (!Digits(S, End + 1, 2, Sec)) {
            return false;
        }
        End += 3;
        // A fraction is skipped and not rounded: "23:59:59.999" gives 86399, the last second of
        // the day.
        if (End < S.size() && S[End] == '.') {
            ++End;
            while (End < S.size() && S[End] >= '0' && S[End] <= '9') {
                ++End;
            }
        }
    }
    // The text must end here, so a zone suffix such as "Z" or "+02" makes the whole time
    // unreadable. "24:00" and a leap second of 60 are refused too.
    if (End != S.size() || H > 23 || N > 59 || Sec > 59) {
        return false;
    }
    Seconds = H * 3600 + N * 60 + Sec;
    return true;
}

// Looks at the first ten characters only and leaves what follows to the caller: ReadSqlDate allows
// nothing more, ReadSqlDateTime expects a time there.
bool DateAt(std::string_view S, int64_t& Days) {
    int Y = 0, M = 0, D = 0;
    // The size test stands before S[4] and S[7], which would otherwise be read past the end of a
    // short text.
    if (!Digits(S, 0, 4, Y) || S.size() < 10 || S[4] != '-' || !Digits(S, 5, 2, M) || S[7] != '-' ||
        !Digits(S, 8, 2, D) || !IsValidDate(Y, M, D)) {
        return false;
    }
    Days = EncodeDate(Y, M, D);
    return true;
}

std::string DateText(int64_t Days) {
    return FormatValue(ftDate, TValue{Days});
}

// The SQL form of a time: unlike a time field's text, it does not wrap at midnight.
std::string TimeText(int64_t Seconds) {
    char Buf[32];
    // Hours are not reduced to a day: 90061 seconds are written as "25:01:01".
    std::snprintf(Buf, sizeof Buf, "%02d:%02d:%02d", int(Seconds / 3600), int(Seconds / 60 % 60),
                  int(Seconds % 60));
    return Buf;
}

std::string Upper(std::string S) {
    // The unsigned char parameter matters, since std::toupper is undefined for negative values,
    // which bytes above 127 can be as plain char.
    std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return std::toupper(C); });
    return S;
}

bool IsIntegerFamily(TFieldType T) {
    return T == ftSmallint || T == ftInteger || T == ftWord || T == ftAutoInc || T == ftLargeint;
}
bool IsFloatFamily(TFieldType T) {
    return T == ftFloat || T == ftCurrency || T == ftBCD;
}
bool IsStringFamily(TFieldType T) {
    return T == ftString || T == ftMemo;
}
// ftMemo belongs to this family and to the string family, so a memo column can serve string fields
// as well as binary ones.
bool IsBinaryFamily(TFieldType T) {
    return T == ftBytes || T == ftBlob || T == ftGraphic || T == ftMemo;
}

} // namespace

TColumnType FieldTypeOfDeclared(std::string_view Declared) {
    std::string U(Declared);
    std::transform(U.begin(), U.end(), U.begin(), [](unsigned char C) { return std::toupper(C); });
    if (U.find_first_not_of(' ') == std::string::npos) {
        return {ftString, DefaultStringSize};
    }
    struct TRule {
        const char* Word;
        TFieldType Type;
    };
    // The order decides, because words contain each other: "BIGINT" and "SMALLINT" must come
    // before "INT", and "DATETIME" and "TIMESTAMP" before "DATE" and "TIME". A new word has to go
    // above any shorter word it contains.
    static const TRule Rules[] = {
        {"AUTOINC", ftAutoInc},   {"SMALLINT", ftSmallint}, {"WORD", ftWord},
        {"BOOL", ftBoolean},      {"BIGINT", ftLargeint},   {"BIG INT", ftLargeint},
        {"INT8", ftLargeint},     {"INT", ftInteger},       {"MONEY", ftCurrency},
        {"CURRENCY", ftCurrency}, {"BCD", ftBCD},           {"DECIMAL", ftBCD},
        {"FLOAT", ftFloat},       {"REAL", ftFloat},        {"DOUB", ftFloat},
        {"NUMERIC", ftFloat},     {"DATETIME", ftDateTime}, {"TIMESTAMP", ftDateTime},
        {"DATE", ftDate},         {"TIME", ftTime},         {"MEMO", ftMemo},
        {"CLOB", ftMemo},         {"LONGTEXT", ftMemo},     {"GRAPHIC", ftGraphic},
        {"IMAGE", ftGraphic},     {"BYTES", ftBytes},       {"BINARY", ftBytes},
        {"BLOB", ftBlob},         {"BYTEA", ftBlob},
    };
    for (const TRule& R : Rules) {
        if (!Contains(U, R.Word)) {
            continue;
        }
        if (R.Type == ftFloat && Contains(U, "NUMERIC")) {
            const size_t Comma = U.find(',');
            // The opening parenthesis lets DeclaredLength read the scale as if it were a length:
            // "NUMERIC(12,2)" gives "(2)", hence 2 and ftCurrency. "NUMERIC(10,6)" gives 6 and
            // stays ftFloat, as does a NUMERIC without a comma.
            std::string AfterComma(1, '(');
            if (Comma != std::string::npos) {
                AfterComma.append(U, Comma + 1);
            }
            const uint16_t Scale = Comma == std::string::npos ? 0 : DeclaredLength(AfterComma);
            if (Scale >= 1 && Scale <= 4) {
                return {ftCurrency, 0};
            }
        }
        return {R.Type, 0};
    }
    return {ftString, DeclaredLength(U)}; // no length declared: DefaultStringSize, any length
}

TColumnType FieldTypeOfValueClass(int SqliteClass) {
    switch (SqliteClass) {
    case SQLITE_INTEGER:
        return {ftInteger, 0};
    case SQLITE_FLOAT:
        return {ftFloat, 0};
    case SQLITE_BLOB:
        return {ftBlob, 0};
    // Text and NULL both end here; a NULL value tells nothing about the column, so it is treated
    // as text.
    default:
        return {ftString, DefaultStringSize};
    }
}

// The test has a direction: a float field accepts an integer column, but an integer field refuses
// a float column, whose fractions it could not show. A time field passes only through the equality
// test.
bool FieldTypeCompatible(TFieldType FieldType, TFieldType ColumnType) {
    if (FieldType == ColumnType) {
        return true;
    }
    if (IsIntegerFamily(FieldType)) {
        return IsIntegerFamily(ColumnType);
    }
    if (IsFloatFamily(FieldType)) {
        return IsFloatFamily(ColumnType) || IsIntegerFamily(ColumnType);
    }
    switch (FieldType) {
    case ftBoolean:
        return IsIntegerFamily(ColumnType);
    case ftDate:
    case ftDateTime:
        return ColumnType == ftDate || ColumnType == ftDateTime;
    case ftString:
        return IsStringFamily(ColumnType);
    case ftMemo:
        return IsStringFamily(ColumnType) || IsBinaryFamily(ColumnType);
    case ftBytes:
    case ftBlob:
    case ftGraphic:
        return IsBinaryFamily(ColumnType);
    default:
        return false;
    }
}

bool ReadSqlDate(std::string_view Text, int64_t& Days) {
    // The exact length keeps a date-time from passing as a date; StoreValueOfText then tries the
    // date-time form itself.
    return Text.size() == 10 && DateAt(Text, Days);
}

bool ReadSqlTime(std::string_view Text, int64_t& Seconds) {
    return TimeAt(Text, 0, Seconds);
}

bool ReadSqlDateTime(std::string_view Text, int64_t& Seconds) {
    int64_t Days = 0;
    if (!DateAt(Text, Days)) {
        return false;
    }
    int64_t Time = 0;
    // A date alone is accepted and means midnight. Once anything follows the date, it must be a
    // separator and a complete time.
    if (Text.size() > 10) {
        if ((Text[10] != ' ' && Text[10] != 'T') || !TimeAt(Text, 11, Time)) {
            return false;
        }
    }
    Seconds = Days * 86400 + Time;
    return true;
}

namespace {

// A number in a date, date-time or time column, read as SQLite's date functions read one
// (sqlite_numeric_time.h): its day, its moment or its time of day; null where SQLite gives
// none, or (for a date) a day beyond the calendar that a date field can hold (nor print).
TValue MomentOfNumber(TFieldType Type, double Number) {
    int64_t Seconds = 0;
    if (!SecondsOfSqliteNumber(Number, Seconds)) {
        return {};
    }
    // The time of day is taken before the calendar check, so a moment whose day is out of range
    // can still give a time.
    if (Type == ftTime) {
        return TimeOfDateTime(Seconds);
    }
    if (Seconds < MinCalendarSecond || Seconds > MaxCalendarSecond) {
        return {};
    }
    return Type == ftDate ? DateOfDateTime(Seconds) : Seconds;
}

bool IsMomentType(TFieldType T) {
    return T == ftDate || T == ftDateTime || T == ftTime;
}

} // namespace

TValue StoreValueOfInteger(TFieldType Type, int64_t V) {
    // Must come before the switch: dates and times have integer storage, so the raw number would
    // otherwise be kept as if it were already a day or second count.
    if (IsMomentType(Type)) {
        return MomentOfNumber(Type, static_cast<double>(V)); // SQLite reads it as a double too
    }
    switch (StorageClassOf(Type)) {
    case TStorageClass::scInteger:
        if (Type == ftBoolean) {
            return int64_t(V != 0);
        }
        return V;
    case TStorageClass::scFloat:
        return static_cast<double>(V);
    case TStorageClass::scText:
        return std::to_string(V);
    }
    return {};
}

TValue StoreValueOfFloat(TFieldType Type, double V) {
    if (IsMomentType(Type)) {
        return MomentOfNumber(Type, V);
    }
    switch (StorageClassOf(Type)) {
    case TStorageClass::scInteger:
        if (!std::isfinite(V)) {
            return {};
        }
        // Tested before rounding, so 0.4 counts as true; rounded first, it would be 0 and false.
        if (Type == ftBoolean) {
            return int64_t(V != 0);
        }
        // The limit lies just below 2^63 (about 9.22e18), so llround cannot overflow.
        if (std::fabs(V) >= 9.0e18) {
            return {};
        }
        return StoreValueOfInteger(Type, static_cast<int64_t>(std::llround(V)));
    case TStorageClass::scFloat:
        return V;
    case TStorageClass::scText: {
        char Buf[32];
        // Gives the shortest text that reads back as the same double, so 0.1 becomes "0.1". No
        // terminating zero is written, hence the string is bounded by End.
        auto [End, Ec] = std::to_chars(Buf, Buf + sizeof Buf, V);
        return std::string(Buf, Ec == std::errc() ? End : Buf);
    }
    }
    return {};
}

TValue StoreValueOfText(TFieldType Type, std::string_view Text) {
    if (Text.empty()) {
        return {}; // an empty string is a blank value
    }
    int64_t I = 0;
    switch (Type) {
    case ftDate:
        if (ReadSqlDate(Text, I)) {
            return I;
        }
        // A date-time in a date field keeps its day and drops the time.
        if (ReadSqlDateTime(Text, I)) {
            return DateOfDateTime(I);
        }
        return {};
    case ftTime:
        if (ReadSqlTime(Text, I)) {
            return I;
        }
        // The length test keeps a bare date such as "2024-02-01" from being read as midnight;
        // ReadSqlDateTime would accept it.
        if (Text.size() > 11 && ReadSqlDateTime(Text, I)) {
            return TimeOfDateTime(I);
        }
        return {};
    case ftDateTime:
        if (ReadSqlDateTime(Text, I)) {
            return I;
        }
        return {};
    case ftBoolean: {
        std::string U(Text);
        std::transform(U.begin(), U.end(), U.begin(),
                       [](unsigned char C) { return std::toupper(C); });
        if (U == "TRUE" || U == "T" || U == "1" || U == "YES" || U == "Y") {
            return int64_t(1);
        }
        if (U == "FALSE" || U == "F" || U == "0" || U == "NO" || U == "N") {
            return int64_t(0);
        }
        // Stricter than the number paths: the text "2" gives null here, while the integer 2 gives
        // true.
        return {};
    }
    default:
        break;
    }
    switch (StorageClassOf(Type)) {
    case TStorageClass::scInteger: {
        auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), I);
        // The whole text must be the number, so "12 ", "+12" and "12.0" give null, as does a value
        // beyond 64 bits.
        if (Ec == std::errc() && End == Text.data() + Text.size()) {
            return I;
        }
        return {};
    }
    case TStorageClass::scFloat: {
        double D = 0;
        auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), D);
        if (Ec == std::errc() && End == Text.data() + Text.size()) {
            return D;
        }
        return {};
    }
    case TStorageClass::scText:
        return std::string(Text);
    }
    return {};
}

TValue StoreValueOfVariant(TFieldType Type, const QVariant& V) {
    if (V.isNull() || !V.isValid()) {
        return {};
    }
    switch (V.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return StoreValueOfInteger(Type, V.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return StoreValueOfFloat(Type, V.toDouble());
    case QMetaType::QDate:
        // Dates and times go through text so that the field type's own rules apply: a QDate for a
        // date-time field becomes midnight of that day.
        return StoreValueOfText(Type, V.toDate().toString(Qt::ISODate).toStdString());
    case QMetaType::QTime:
        return StoreValueOfText(Type,
                                V.toTime().toString(QStringLiteral("hh:mm:ss")).toStdString());
    case QMetaType::QDateTime:
        // The pattern has no fraction and no zone, so milliseconds are dropped and the clock time
        // is taken as the value holds it.
        return StoreValueOfText(
            Type, V.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString());
    case QMetaType::QByteArray: {
        const QByteArray B = V.toByteArray();
        return StoreValueOfText(Type, std::string_view(B.constData(), size_t(B.size())));
    }
    default: {
        // B must stay alive while the view into it is used, so the conversion result is held in a
        // local.
        const QByteArray B = V.toString().toUtf8();
        return StoreValueOfText(Type, std::string_view(B.constData(), size_t(B.size())));
    }
    }
}

QVariant SqlParameterOf(TFieldType Type, const TValue& V) {
    if (IsNullValue(V)) {
        // A null is given the Qt type that a filled value of the field would be bound with, so
        // dates and times are typed as text although they are stored as integers.
        switch (StorageClassOf(Type)) {
        case TStorageClass::scInteger:
            if (Type == ftDate || Type == ftTime || Type == ftDateTime) {
                return QVariant(QMetaType::fromType<QString>());
            }
            return QVariant(QMetaType::fromType<qlonglong>());
        case TStorageClass::scFloat:
            return QVariant(QMetaType::fromType<double>());
        case TStorageClass::scText:
            if (Type == ftBytes || Type == ftBlob || Type == ftGraphic) {
                return QVariant(QMetaType::fromType<QByteArray>());
            }
            return QVariant(QMetaType::fromType<QString>());
        }
    }
    if (const auto* I = std::get_if<int64_t>(&V)) {
        switch (Type) {
        case ftDate:
            return QString::fromStdString(DateText(*I));
        case ftTime:
            return QString::fromStdString(TimeText(*I));
        case ftDateTime: {
            return QString::fromStdString(DateText(DateOfDateTime(*I)) + " " +
                                          TimeText(TimeOfDateTime(*I)));
        }
        case ftBoolean:
            return qlonglong(*I != 0);
        default:
            if (StorageClassOf(Type) == TStorageClass::scFloat) {
                return static_cast<double>(*I);
            }
            return qlonglong(*I);
        }
    }
    if (const auto* D = std::get_if<double>(&V)) {
        if (StorageClassOf(Type) == TStorageClass::scInteger) {
            // Rounds half away from zero, as StoreValueOfFloat does when reading.
            return qlonglong(std::llround(*D));
        }
        return *D;
    }
    const std::string& S = std::get<std::string>(V);
    // Binary values leave before the empty-string test and keep their bytes undecoded; an empty
    // one that gets here is bound as an empty byte array, not as NULL.
    if (Type == ftBytes || Type == ftBlob || Type == ftGraphic) {
        return QByteArray(S.data(), qsizetype(S.size()));
    }
    // Matches StoreValueOfText, which reads an empty string as null.
    if (S.empty()) {
        return QVariant(QMetaType::fromType<QString>());
    }
    return QString::fromStdString(S);
}

std::vector<std::string> DistinctColumnNames(const std::vector<std::string>& Names) {
    // Collects every original name first, so that a made-up name cannot collide with a later
    // column. For "ID", "id", "ID_1" the second skips "id_1" and becomes "id_2", and the third
    // stays as it is.
    std::set<std::string> Taken;
    for (const std::string& N : Names) {
        Taken.insert(Upper(N));
    }
    std::set<std::string> Used;
    std::vector<std::string> Result;
    for (const std::string& N : Names) {
        std::string Name = N;
        if (Used.count(Upper(Name))) {
            // Counting restarts at 1 for each repeat, and Used rules out suffixes already given:
            // "A", "A", "A" becomes "A", "A_1", "A_2".
            for (int I = 1;; ++I) {
                char Suffix[16];
                std::snprintf(Suffix, sizeof Suffix, "_%d", I);
                Name = N + Suffix;
                if (!Taken.count(Upper(Name)) && !Used.count(Upper(Name))) {
                    break;
                }
            }
        }
        Used.insert(Upper(Name));
        Result.push_back(Name);
    }
    return Result;
}
