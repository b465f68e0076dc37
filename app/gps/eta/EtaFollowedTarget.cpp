/*
 * Builds the key that names one prediction from a trip and the index of its target stop, and reads
 * the live route's state back out of a prediction. The stop's time is resolved on the way into the
 * key, so that a wall clock written without a zone becomes one fixed moment.
 */
#include "gps/eta/EtaFollowedTarget.h"

#include <QTimeZone>

namespace quorvane {

std::optional<Instant> etaStopDeadline(const TripActivity& stop)
{
    // A stop without a time reads as the epoch.
    if (stop.dateTime.microsSinceEpoch() == 0)
        return std::nullopt;
    if (stop.dateTime.isUtc())
        return stop.dateTime;
    // A local instant keeps the wall clock as it was written.
    const QDateTime wall = stop.dateTime.toDateTime();
    // QDateTime holds milliseconds, so the microseconds below that are kept apart and added back
    // at the end. The second modulo keeps them in 0 to 999 before 1970 too: -1 gives 999.
    const std::int64_t subMilli = ((stop.dateTime.microsSinceEpoch() % 1000) + 1000) % 1000;
    const QString zoneName = stop.timeZone.value_or(QString()).trimmed();
    const QTimeZone zone(zoneName.toUtf8());
    // A blank or unknown zone name falls back to UTC. With Europe/Sofia in winter, a wall clock of
    // 14:00 becomes 12:00 UTC.
    const QDateTime at = !zoneName.isEmpty() && zone.isValid() ? QDateTime(wall.date(), wall.time(), zone)
                                                               : QDateTime(wall.date(), wall.time(), Qt::UTC);
    return Instant::fromDateTime(at.toUTC()).addMicros(subMilli);
}

std::optional<EtaPredictionKey> etaPredictionKeyFor(const Trip& trip, std::optional<int> targetIndex)
{
    const QString truckId = trip.truckId.value_or(QString()).trimmed();
    if (trip.id.trimmed().isEmpty() || truckId.isEmpty() || !targetIndex || *targetIndex < 0
        || *targetIndex >= trip.activities.size())
        return std::nullopt;
    EtaPredictionKey key;
    key.tripId = trip.id;
    key.truckId = truckId;
    key.targetActivityIndex = *targetIndex;
    // May be none; the key still stands, and the stored row is then accepted whatever its
    // deadline.
    key.expectedDeadline = etaStopDeadline(trip.activities.at(*targetIndex));
    return key;
}

GpsRoutePreviewStatus liveRouteStatusOf(const EtaPrediction& prediction)
{
    const QString text = prediction.detailText("liveRouteStatus").value_or(QString());
    static const std::pair<const char*, GpsRoutePreviewStatus> known[] = {
        {"following_planned_route", GpsRoutePreviewStatus::followingPlannedRoute},
        {"maybe_off_route", GpsRoutePreviewStatus::maybeOffRoute},
        {"rerouting", GpsRoutePreviewStatus::rerouting},
        {"live_rerouted", GpsRoutePreviewStatus::liveRerouted},
        {"reroute_failed", GpsRoutePreviewStatus::rerouteFailed},
        {"saved_plan", GpsRoutePreviewStatus::savedPlan},
    };
    for (const auto& [name, status] : known)
        if (text == QLatin1String(name))
            return status;
    return GpsRoutePreviewStatus::savedPlan;
}

} // namespace quorvane
