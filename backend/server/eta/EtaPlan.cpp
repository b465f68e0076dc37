/*
 * Turns a route's driving time into an arrival, a margin and a status. computeEta has planRest
 * walk the drive against the break and daily limits, adds that rest to the route time, measures
 * the margin and lets etaStatus name it. Nothing here reads a clock or keeps state, so equal input
 * gives equal results.
 */
#include "eta/EtaPlan.h"

#include <QDateTime>

#include <algorithm>

namespace quorvane::backend::eta {

qint64 RestPlan::addedSeconds() const
{
    return breakCount * kBreakSeconds + dailyRestSeconds;
}

// Drives from limit to limit until the remaining time fits. Ten hours from zero counters: a break
// at 4 h 30, a daily rest at 9 h, then the last hour fits, so 2700 + 39600 = 42300 s are added.
RestPlan planRest(qint64 drivingSeconds, const DrivingCounters &counters)
{
    RestPlan plan;
    // A counter already past its limit leaves zero seconds, so the rest falls due before any
    // further driving.
    qint64 untilBreak = std::max<qint64>(0, kBreakAfterSeconds - counters.sinceBreakSeconds);
    qint64 untilDailyLimit = std::max<qint64>(0, kDailyDrivingLimitSeconds - counters.dailySeconds);
    qint64 left = std::max<qint64>(0, drivingSeconds);
    while (left > 0) {
        // On a tie the daily rest wins and also restarts the break counter, so no 45-minute break
        // is added beside it.
        if (untilDailyLimit <= untilBreak) {
            // Arriving exactly on the limit needs no rest.
            if (left <= untilDailyLimit)
                break;
            left -= untilDailyLimit;
            plan.dailyRestSeconds += kDailyRestSeconds;
            untilBreak = kBreakAfterSeconds;
            untilDailyLimit = kDailyDrivingLimitSeconds;
        } else {
            if (left <= untilBreak)
                break;
            left -= untilBreak;
            untilDailyLimit -= untilBreak;
            ++plan.breakCount;
            untilBreak = kBreakAfterSeconds;
        }
    }
    return plan;
}

QString etaStatus(std::optional<qint64> marginSeconds)
{
    if (!marginSeconds)
        return QStringLiteral("no_deadline");
    if (*marginSeconds < 0)
        return QStringLiteral("late");
    if (*marginSeconds < 30 * 60)
        return QStringLiteral("at_risk");
    return QStringLiteral("on_time");
}

QString isoUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

EtaResult computeEta(const EtaInput &input)
{
    EtaResult result;
    const DrivingCounters counters = input.counters.value_or(DrivingCounters{});
    const RestPlan rest = planRest(input.routeSeconds, counters);
    result.projectedBreakSeconds = rest.addedSeconds();
    result.arrivalMs = input.nowMs + (input.routeSeconds + result.projectedBreakSeconds) * 1000;
    result.confidence = input.counters ? QStringLiteral("tacho_counter_estimated") : QStringLiteral("traffic_only");

    nlohmann::json details{{"routeDistanceMeters", input.routeDistanceMeters},
        {"routeArrivalAt", isoUtc(result.arrivalMs).toStdString()}, {"breakCount", rest.breakCount},
        {"dailyRestSeconds", rest.dailyRestSeconds}, {"usedShortDailyRest", false},
        {"restInProgressAtCalculation", false}, {"countersResetBeforeDeparture", false},
        {"timezoneFallbackUsed", input.timeZoneEstimated}};
    if (!input.targetTimeZone.isEmpty())
        details["targetTimeZone"] = input.targetTimeZone.toStdString();
    if (input.counters) {
        details["currentDailyDrivingSeconds"] = input.counters->dailySeconds;
        details["dailyDrivingLimitSeconds"] = kDailyDrivingLimitSeconds;
    }
    // The window's end outranks the deadline. With a window from 10:00 to 12:00 and arrival at
    // 09:30, the margin is 9000 s and the 1800 s until opening are noted as waiting.
    if (input.windowEndMs) {
        details["marginBasis"] = "window_end";
        details["appointmentWindowEndAt"] = isoUtc(*input.windowEndMs).toStdString();
        result.marginSeconds = (*input.windowEndMs - result.arrivalMs) / 1000;
        if (input.deadlineMs && *input.deadlineMs > result.arrivalMs)
            details["appointmentWaitingSeconds"] = (*input.deadlineMs - result.arrivalMs) / 1000;
    } else if (input.deadlineMs) {
        details["marginBasis"] = "deadline";
        result.marginSeconds = (*input.deadlineMs - result.arrivalMs) / 1000;
    }
    result.status = etaStatus(result.marginSeconds);
    result.details = std::move(details);
    return result;
}

} // namespace quorvane::backend::eta
