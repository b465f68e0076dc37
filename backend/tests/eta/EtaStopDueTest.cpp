// When a work order's stop is due, as a prediction's margin and its late alert measure it.

#include "eta/EtaStopFields.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace quorvane::backend::eta;
using Json = nlohmann::json;

// Checks how a stop's stored times become the instants a prediction is measured against. Each case
// gives stopDueMs a stop as JSON and the zone Europe/Sofia, and compares the deadline and the
// window end with UTC instants made by this helper. An empty optional means that the stop sets no
// such instant.
std::optional<qint64> utc(const char* iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate).toMSecsSinceEpoch();
}

TEST(EtaStopDue, ADateOnlyStopIsDueOnNoHourAndATimedOneOnItsStopsClock)
{
    struct Case {
        const char* name;
        Json stop;
        std::optional<qint64> deadline;
        std::optional<qint64> windowEnd;
    };
    // Sofia is two hours ahead of UTC in January, so the slot from 12:00 to 15:00 is due at 10:00Z
    // and closes at 13:00Z. A time with its own offset ignores the zone: 15:00+01:00 is 14:00Z. A
    // slot needs an end after its start to have a window end.
    const Case cases[] = {
        {"a fixed time, Sofia's wall clock", {{"timeType", "fixed"}, {"dateTime", "2027-01-04T10:00:00"}}, utc("2027-01-04T08:00:00Z"),
            std::nullopt},
        {"a date only, written at the day's midnight", {{"timeType", "none"}, {"dateTime", "2027-01-04T00:00:00"}}, std::nullopt,
            std::nullopt},
        {"a date only, in the stored form", {{"time_type", "none"}, {"dateTime", "2027-01-04T00:00:00"}}, std::nullopt, std::nullopt},
        {"a date only with a slot's end left over",
            {{"timeType", "none"}, {"dateTime", "2027-01-04T00:00:00"}, {"slotEndTime", "2027-01-04T15:00:00"}}, std::nullopt,
            std::nullopt},
        {"a slot", {{"timeType", "slot"}, {"dateTime", "2027-01-04T12:00:00"}, {"slotEndTime", "2027-01-04T15:00:00"}},
            utc("2027-01-04T10:00:00Z"), utc("2027-01-04T13:00:00Z")},
        {"a slot ending at its start", {{"timeType", "slot"}, {"dateTime", "2027-01-04T12:00:00"}, {"slotEndTime", "2027-01-04T12:00:00"}},
            utc("2027-01-04T10:00:00Z"), std::nullopt},
        {"a deadline with its offset", {{"timeType", "deadline"}, {"dateTime", "2027-01-04T15:00:00+01:00"}}, utc("2027-01-04T14:00:00Z"),
            std::nullopt},
        {"no time at all", {{"timeType", "fixed"}}, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const StopDue due = stopDueMs(c.stop, QStringLiteral("Europe/Sofia"));
        EXPECT_EQ(due.deadlineMs, c.deadline) << c.name;
        EXPECT_EQ(due.windowEndMs, c.windowEnd) << c.name;
    }
}

} // namespace
