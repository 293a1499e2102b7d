// Numbers in date and date-time columns read as SQLite's own date functions read them with
// their 'auto' modifier: a Julian day number, or else Unix seconds.
#pragma once

#include <cstdint>

// The date-time (seconds since 1970-01-01 00:00:00, whole seconds, rounded down as SQLite's
// datetime() prints them) that SQLite's datetime(Number, 'auto') gives; false where it gives
// NULL (a number beyond both ranges).
bool SecondsOfSqliteNumber(double Number, int64_t& Seconds);
