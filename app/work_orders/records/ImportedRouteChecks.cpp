/*
 * Judges whether a list of stops makes a usable route, with a valid loading and a valid unloading
 * stop, and sums up a trip by the labels of its two ends.
 */
#include "work_orders/records/ImportedRouteChecks.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

bool validStop(const TripActivity& stop, TripActivityType type)
{
    if (stop.type != type || stop.address.trimmed().isEmpty() || !stop.lat || !stop.lng)
        return false;
    const double lat = *stop.lat;
    const double lng = *stop.lng;
    // The limits themselves count as valid; NaN and infinity do not.
    return std::isfinite(lat) && std::isfinite(lng) && lat >= -90 && lat <= 90 && lng >= -180 && lng <= 180;
}

QString stopLabel(const TripActivity& stop)
{
    if (stop.companyName && !stop.companyName->isEmpty())
        return *stop.companyName;
    if (stop.address.isEmpty())
        return u"Unknown"_s;
    // "Main St 1, Sofia, Bulgaria" and "Sofia, Bulgaria" both give Sofia; an address without a
    // comma is used whole.
    const QStringList parts = stop.address.split(u',');
    // Street, city, country: the city.
    return (parts.size() == 1 ? parts.first() : parts[parts.size() - 2]).trimmed();
}

} // namespace

bool hasCompleteRoute(const QList<TripActivity>& stops)
{
    if (stops.size() < 2)
        return false;
    bool loading = false;
    bool unloading = false;
    for (const TripActivity& stop : stops) {
        // The order of the stops does not matter, and an invalid stop does no harm while each kind
        // has a valid one.
        loading = loading || validStop(stop, TripActivityType::loading);
        unloading = unloading || validStop(stop, TripActivityType::unloading);
    }
    return loading && unloading;
}

QString routeSummary(const Trip& trip)
{
    if (trip.activities.isEmpty())
        return u"No activities"_s;
    const QString first = stopLabel(trip.activities.first());
    const QString last = stopLabel(trip.activities.last());
    // Equal labels, as with a single stop, are shown once.
    return first == last ? first : first + u" -> "_s + last;
}

} // namespace quorvane
