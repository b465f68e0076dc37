#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace quorvane::backend::eta {

// The driver's rest on the way (Regulation (EC) No 561/2006): a 45-minute break after each 4 h 30
// of driving and an 11-hour daily rest after 9 h of daily driving. The counters are what the
// vehicle's tachograph reported (driving since the last break and today's driving); without them
// both start at zero.
struct DrivingCounters
{
    qint64 sinceBreakSeconds = 0;
    qint64 dailySeconds = 0;
};

struct RestPlan
{
    int breakCount = 0;
    qint64 dailyRestSeconds = 0;
    qint64 addedSeconds() const;
};

inline constexpr qint64 kBreakAfterSeconds = 4 * 3600 + 30 * 60;
inline constexpr qint64 kBreakSeconds = 45 * 60;
inline constexpr qint64 kDailyDrivingLimitSeconds = 9 * 3600;
inline constexpr qint64 kDailyRestSeconds = 11 * 3600;

RestPlan planRest(qint64 drivingSeconds, const DrivingCounters &counters);

// on_time, at_risk (below 30 minutes of margin), late (below 0) or no_deadline.
QString etaStatus(std::optional<qint64> marginSeconds);

// Everything a prediction is computed from, and what it comes to.
struct EtaInput
{
    qint64 nowMs = 0;
    qint64 routeSeconds = 0;          // driving time of the remaining route, traffic included
    qint64 routeDistanceMeters = 0;
    std::optional<qint64> trafficDelaySeconds;
    std::optional<DrivingCounters> counters; // none: not reported by the vehicle
    std::optional<qint64> deadlineMs;        // the stop's time (the window's opening with a window)
    std::optional<qint64> windowEndMs;       // the end of the stop's appointment window
    QString targetTimeZone;
    bool timeZoneEstimated = false;
};

struct EtaResult
{
    qint64 arrivalMs = 0;
    qint64 projectedBreakSeconds = 0;
    std::optional<qint64> marginSeconds;
    QString status;
    QString confidence;
    nlohmann::json details;
};

EtaResult computeEta(const EtaInput &input);

// The instant as ISO 8601 in UTC with milliseconds ("2025-03-04T10:00:00.000Z").
QString isoUtc(qint64 ms);

} // namespace quorvane::backend::eta
