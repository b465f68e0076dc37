/*
 * Integer conversions between day or microsecond counts and calendar fields, usable in constant
 * expressions. fieldsFromMicros splits off whole days and hands them to civilFromDays, the inverse
 * of daysFromCivil. Divisions that may meet a negative value go through floorDiv, so moments
 * before 1970 work too. Months and days are not range-checked.
 */
#pragma once

#include <cstdint>

namespace quorvane::civil {

// Calendar arithmetic on the proleptic Gregorian calendar, counted in days and microseconds
// from 1970-01-01 (H. Hinnant's days_from_civil / civil_from_days), without QDate round trips.

inline constexpr std::int64_t kMicrosPerSecond = 1'000'000;
inline constexpr std::int64_t kMicrosPerDay = 86'400 * kMicrosPerSecond;

struct Date {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
};

struct Fields {
    Date date;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
};

// Rounds towards negative infinity, where plain division rounds towards zero: floorDiv(-1, 7) is
// -1, not 0.
constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

constexpr std::int64_t daysFromCivil(int y, int m, int d)
{
    // The year is counted from March, which puts the leap day last. 1970-01-01 becomes year 1969,
    // era 4, yoe 369, doy 306, and the sum comes to 0.
    const std::int64_t year = std::int64_t(y) - (m <= 2);
    const std::int64_t era = floorDiv(year, 400);
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr Date civilFromDays(std::int64_t z)
{
    z += 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    return Date{int(yoe + era * 400 + (m <= 2)), m, d};
}

constexpr bool isLeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int daysInMonth(int y, int m)
{
    // `m` must be 1..12, since it indexes the table directly.
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

// ISO weekday: Monday = 1 ... Sunday = 7.
constexpr int weekday(std::int64_t days)
{
    return int(days - floorDiv(days + 3, 7) * 7 + 3) + 1;
}

constexpr Fields fieldsFromMicros(std::int64_t micros)
{
    const std::int64_t days = floorDiv(micros, kMicrosPerDay);
    // Never negative: -1 gives day -1 and 23:59:59.999999.
    std::int64_t rest = micros - days * kMicrosPerDay;
    Fields f;
    f.date = civilFromDays(days);
    f.microsecond = int(rest % kMicrosPerSecond);
    rest /= kMicrosPerSecond;
    f.second = int(rest % 60);
    rest /= 60;
    f.minute = int(rest % 60);
    f.hour = int(rest / 60);
    return f;
}

} // namespace quorvane::civil
