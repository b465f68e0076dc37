/*
 * Gathers the figures and map items of a stored work order in one pass without calculating a
 * route. Line, markers and legs are built independently, so a stop without a position loses its
 * marker but still takes part in its legs.
 */
#include "routing/planning/SavedRouteSummary.h"

#include "routing/planning/RouteComparison.h"

#include <cmath>

namespace quorvane {

SavedRouteSummary savedRouteSummary(const Trip& trip)
{
    SavedRouteSummary summary;
    for (const TrackPoint& point : storedPlannedRouteGeometry(trip).points)
        summary.routeLine.append(LatLng{point.latitude, point.longitude});
    const int count = int(trip.activities.size());
    for (int i = 0; i < count; ++i) {
        const TripActivity& stop = trip.activities[i];
        // A skipped stop still uses up its number: if the second of three has no position, the
        // markers read 1 and 3 of 3.
        if (!stop.lat || !stop.lng || !std::isfinite(*stop.lat) || !std::isfinite(*stop.lng) || std::abs(*stop.lat) > 90
            || std::abs(*stop.lng) > 180)
            continue;
        summary.markers.append(RouteMapMarker{LatLng{*stop.lat, *stop.lng}, false, i + 1, count});
    }
    for (int i = 0; i + 1 < count; ++i)
        summary.legs.append(legSummaryBetween(trip.activities[i], trip.activities[i + 1]));
    // With fewer than two stops there is no leg to sum, and no figure.
    const RouteLegSummary total = summary.legs.isEmpty() ? RouteLegSummary{} : sumRouteLegSummaries(summary.legs);
    // The stored total wins when it is finite and above zero; otherwise the sum of the legs is
    // used. The duration follows the same pattern from one second up.
    summary.distanceMeters = trip.totalDistance && std::isfinite(*trip.totalDistance) && *trip.totalDistance > 0 ? trip.totalDistance
                                                                                                                 : total.distanceMeters;
    summary.durationSeconds = trip.totalDuration && *trip.totalDuration >= 1 ? trip.totalDuration : total.drivingSeconds;
    summary.tollEuro = total.tollEuro;
    return summary;
}

} // namespace quorvane
