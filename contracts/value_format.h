// The value forms of the data layer: how each field type prints and how text is read back.
// Blank text is null; numbers use "." and print shortest-exact; dates "yyyy-mm-dd",
// times "hh:nn:ss", date-times "yyyy-mm-dd hh:nn:ss" (time left out at midnight);
// Booleans "True"/"False".
#pragma once

#include "db_types.h"

#include <string>
#include <string_view>

// Text of a stored value of the given type; "" for null.
std::string FormatValue(TFieldType Type, const TValue& Value);

// Reads text in the form FormatValue writes (surrounding blanks ignored; blank text gives
// null), and the shorter date and time forms that can mean one thing only: one-digit months,
// days and hours, a time without seconds ("2020-1-5", "8:00"). Any other form is refused, since
// "05/01/2020" would mean another day in another country. Throws EConvertError naming the text
// and the type when it does not convert.
TValue ParseValue(TFieldType Type, std::string_view Text);

// The calendar's range: the days of the years 0001 to 9999, which the date form can show. A
// date field holds one of these days, a date-time field a second of one of them.
inline constexpr int64_t MinCalendarDay = -719162; // 0001-01-01, in days since 1970-01-01
inline constexpr int64_t MaxCalendarDay = 2932896; // 9999-12-31
inline constexpr int64_t MinCalendarSecond = MinCalendarDay * 86400;
inline constexpr int64_t MaxCalendarSecond = MaxCalendarDay * 86400 + 86399;

// Calendar helpers for the stored forms.
int64_t EncodeDate(int Year, int Month, int Day); // days since 1970-01-01
int64_t EncodeDateTime(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0);
int64_t EncodeTime(int Hour, int Minute, int Second); // seconds since midnight
// Whether Year-Month-Day is a day of the (proleptic Gregorian) calendar.
bool IsValidDate(int Year, int Month, int Day);
int64_t DateOfDateTime(int64_t DateTime); // its day: days since 1970-01-01, rounded down
int64_t TimeOfDateTime(int64_t DateTime); // its time of day: seconds since that day's midnight
