/*
 * Turns a period's odometer readings into one checked distance, or none when a reading or step
 * fails a check. The summary feeds the points' times and readings through the distance check, then
 * sorts the points the same way to take its two ends. Both sorts are stable and by time, so both
 * pick the same first and last sample.
 */
#include "gps/providers/GpsHistorySummaries.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

std::optional<double> odometerPlausibleDistance(QList<std::pair<Instant, std::optional<double>>> samples)
{
    if (samples.size() < 2)
        return std::nullopt;
    std::stable_sort(samples.begin(), samples.end(), [](const auto& a, const auto& b) {
        return a.first.toUtc().microsSinceEpoch() < b.first.toUtc().microsSinceEpoch();
    });
    // Both ends need a reading, because the distance is their difference; a gap between them is
    // allowed and skipped below.
    const auto usable = [](const std::optional<double>& km) { return km && std::isfinite(*km) && *km >= 0; };
    if (!usable(samples.first().second) || !usable(samples.last().second))
        return std::nullopt;
    std::optional<std::pair<std::int64_t, double>> previous;
    for (const auto& [at, km] : samples) {
        if (!km)
            continue;
        if (!usable(km))
            return std::nullopt;
        const std::int64_t micros = at.toUtc().microsSinceEpoch();
        if (previous) {
            if (*km < previous->second)
                return std::nullopt;
            // Microseconds to hours. 100 km followed by 350 km an hour later implies 250 km/h and
            // gives none; 100 to 250 km passes.
            const double hours = double(micros - previous->first) / 3.6e9;
            const double change = *km - previous->second;
            if (change > 0 && hours <= 0)
                return std::nullopt;
            if (change > 0 && change / hours > 200)
                return std::nullopt;
        }
        previous = std::pair{micros, *km};
    }
    // Samples that share one moment and one reading pass the loop, so they are refused here.
    if (samples.last().first.toUtc().microsSinceEpoch() <= samples.first().first.toUtc().microsSinceEpoch())
        return std::nullopt;
    // To the metre: the odometers count metres, and the difference of two readings in kilometres
    // would otherwise carry the rest of their binary fractions (25690.979999999998 km).
    return std::round((*samples.last().second - *samples.first().second) * 1000.0) / 1000.0;
}

std::optional<GpsOdometerSummary> odometerSummaryOf(const QList<GpsHistoryPoint>& points)
{
    QList<std::pair<Instant, std::optional<double>>> samples;
    for (const GpsHistoryPoint& p : points)
        samples.append({p.happens, p.cbKmmeter});
    const std::optional<double> distance = odometerPlausibleDistance(samples);
    if (!distance)
        return std::nullopt;
    QList<GpsHistoryPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return a.happens.toUtc().microsSinceEpoch() < b.happens.toUtc().microsSinceEpoch();
    });
    // The zeros are never used: a distance exists only when both ends have a reading.
    return GpsOdometerSummary{sorted.first().cbKmmeter.value_or(0), sorted.last().cbKmmeter.value_or(0), *distance,
        sorted.first().happens, sorted.last().happens};
}

} // namespace quorvane
