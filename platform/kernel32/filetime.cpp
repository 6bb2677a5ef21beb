// Time conversions: system times to FILETIME, and FILETIME to calendar fields in UTC.
#include "kernel32/filetime.h"

#include "common/errors.h"
#include "common/seams.h"

namespace kernel32 {

namespace {

constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kLargestFileTime = (uint64_t{1} << 63) - 1;  // what FileTimeToSystemTime accepts

FILETIME split(uint64_t value) {
    FILETIME time;
    time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

}  // namespace

FILETIME fileTimeFromUnix(int64_t seconds, uint32_t nanoseconds) {
    constexpr int64_t kEpochSeconds = static_cast<int64_t>(kUnixEpochFileTime / kTicksPerSecond);
    constexpr int64_t kLastSeconds = static_cast<int64_t>(kLargestFileTime / kTicksPerSecond) - kEpochSeconds;
    if (seconds < -kEpochSeconds) return split(0);
    if (seconds >= kLastSeconds) return split(kLargestFileTime);
    const auto since1601 = static_cast<uint64_t>(seconds + kEpochSeconds);
    return split(since1601 * kTicksPerSecond + nanoseconds / 100);
}

}  // namespace kernel32

BOOL FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime) {
    if (platform::seams::fails("FileTimeToSystemTime")) return FALSE;
    if (lpFileTime == nullptr || lpSystemTime == nullptr) return platform::fail(ERROR_INVALID_PARAMETER, FALSE);
    const uint64_t ticks = (static_cast<uint64_t>(lpFileTime->dwHighDateTime) << 32) | lpFileTime->dwLowDateTime;
    if (ticks > kernel32::kLargestFileTime) return platform::fail(ERROR_INVALID_PARAMETER, FALSE);

    // Pure calendar arithmetic on the proleptic Gregorian calendar, no time zone anywhere.
    const uint64_t milliseconds = ticks / 10'000;
    const auto days = static_cast<int64_t>(milliseconds / 86'400'000);
    const uint64_t ofDay = milliseconds % 86'400'000;

    // Days to year, month and day, counted from 1 March of year 0 so that the leap day comes last
    // in each year; 146097 days make a 400-year era. 1601-01-01 is day 584694 of that count.
    const int64_t z = days + 584694;
    const int64_t era = z / 146097;
    const int64_t dayOfEra = z - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
    const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    lpSystemTime->wYear = static_cast<WORD>(year);
    lpSystemTime->wMonth = static_cast<WORD>(month);
    lpSystemTime->wDay = static_cast<WORD>(day);
    lpSystemTime->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday; 0 is Sunday
    lpSystemTime->wHour = static_cast<WORD>(ofDay / 3'600'000);
    lpSystemTime->wMinute = static_cast<WORD>(ofDay / 60'000 % 60);
    lpSystemTime->wSecond = static_cast<WORD>(ofDay / 1000 % 60);
    lpSystemTime->wMilliseconds = static_cast<WORD>(ofDay % 1000);
    return TRUE;
}
