/*
 * Checks date formatting, day comparison and the pruning of a time-stamped map against fixed
 * instants. Instants are written as ISO text and parsed by at, and now is passed to pruneTimedMap
 * as an argument, which keeps the results independent of the clock.
 */
#include "core/util/DateHelpers.h"
#include "core/util/TimedMap.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {
// iso must be text that parseIso accepts, because the result is dereferenced directly.
Instant at(const char* iso)
{
    return *Instant::parseIso(QString::fromUtf8(iso));
}
} // namespace

TEST(DateHelpers, FormatsFields)
{
    EXPECT_EQ(formatLocalIsoDateTime(at("2024-05-06T07:08:09.123456Z")), QStringLiteral("2024-05-06T07:08:09.123"));
    EXPECT_EQ(formatLocalIsoDateTime(at("2024-05-06T07:08:09")), QStringLiteral("2024-05-06T07:08:09.000"));
    EXPECT_EQ(formatLocalIsoDateTime(at("1969-12-31T23:59:59.999Z")), QStringLiteral("1969-12-31T23:59:59.999"));
    EXPECT_EQ(formatDateDotted(QDate(2025, 3, 5)), QStringLiteral("05.03.2025"));
    EXPECT_EQ(formatDateDotted(QDate(999, 12, 31)), QStringLiteral("31.12.999"));
}

TEST(DateHelpers, DayComparisonsIgnoreTheTimeOfDay)
{
    EXPECT_EQ(dateOnly(at("2024-02-29T17:45:12.5Z")), at("2024-02-29T00:00:00"));
    // Seven hours before the epoch is a negative time. Rounding toward zero would give 1 January
    // 1970, so the day has to be rounded down.
    EXPECT_EQ(dateOnly(at("1969-12-31T17:00:00Z")), at("1969-12-31T00:00:00"));

    const Instant start = at("2024-01-31T15:00:00Z");
    const Instant end = at("2024-03-05T08:00:00Z");
    const struct {
        const char* date;
        bool inside;
    } cases[] = {
        {"2024-01-31T00:00:00Z", true}, // first day, earlier than the start's time
        {"2024-03-05T23:59:59Z", true}, // last day, later than the end's time
        {"2024-02-15T12:00:00Z", true},
        {"2024-01-30T23:59:59Z", false},
        {"2024-03-06T00:00:00Z", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDateInRangeInclusive(at(c.date), start, end), c.inside) << c.date;
}

TEST(TimedMap, DropsExpiredThenOldestInserted)
{
    using namespace std::chrono_literals;
    const Instant now = at("2025-01-01T12:00:00Z");
    InsertionOrderedMap<QString, Instant> map;
    map.insertOrAssign(QStringLiteral("old"), now.addSecs(-301));
    map.insertOrAssign(QStringLiteral("edge"), now.addSecs(-300)); // exactly the time to live: kept
    map.insertOrAssign(QStringLiteral("a"), now.addSecs(-10));
    map.insertOrAssign(QStringLiteral("b"), now.addSecs(-20));
    map.insertOrAssign(QStringLiteral("edge"), now.addSecs(-5)); // refreshed, keeps its place
    // old goes first, as 301 s is over the limit of 300 s. Three entries are left for two places,
    // and edge goes because it was inserted first, although its time is the newest.
    pruneTimedMap(map, [](Instant stored) { return stored; }, 2, 300s, now);
    QStringList keys;
    for (const auto& [key, stored] : map)
        keys.append(key);
    EXPECT_EQ(keys, (QStringList{"a", "b"}));
}
