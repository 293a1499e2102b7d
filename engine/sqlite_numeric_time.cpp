// SQLite's 'auto' reading of a number as a time value (lang_datefunc.html, "The 'auto'
// modifier"): a value from 0.0 to 5373484.499999 is a Julian day number (dates from
// -4713-11-24 12:00:00 to 9999-12-31 23:59:59); outside that range, one from -210866760000 to
// 253402300799 is a Unix timestamp; any other is out of range and gives NULL. SQLite holds the
// result as milliseconds since the Julian epoch, rounded half up; so do we, to agree with it to
// the second.
#include "sqlite_numeric_time.h"

#include <cmath>

namespace {

constexpr double LastJulianDay = 5373484.5;         // below this (9999-12-31 23:59:59.999...)
constexpr double UnixEpochMs = 210866760000000.0;   // 1970-01-01 00:00:00 as Julian day ms
constexpr double FirstUnixSecond = -210866760000.0; // -4713-11-24 12:00:00
constexpr double LastUnixSecond = 253402300799.0;   // 9999-12-31 23:59:59

} // namespace

bool SecondsOfSqliteNumber(double Number, int64_t& Seconds) {
    if (!std::isfinite(Number)) {
        return false;
    }
    int64_t JulianMs = 0;
    if (Number >= 0.0 && Number < LastJulianDay) {
        JulianMs = static_cast<int64_t>(Number * 86400000.0 + 0.5);
    } else if (Number >= FirstUnixSecond && Number <= LastUnixSecond) {
        JulianMs = static_cast<int64_t>(Number * 1000.0 + UnixEpochMs + 0.5);
    } else {
        return false;
    }
    const int64_t UnixMs = JulianMs - static_cast<int64_t>(UnixEpochMs);
    Seconds = UnixMs >= 0 ? UnixMs / 1000 : -((-UnixMs + 999) / 1000);
    return true;
}
