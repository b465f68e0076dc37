#include "work_orders/lists/DistanceVariance.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kNone = u"—"_s;

QString cityOf(const QString& address)
{
    const QStringList parts = address.split(u',');
    return (parts.size() >= 2 ? parts[parts.size() - 2] : parts.first()).trimmed();
}

bool newerFirst(const TripDistanceVariance& a, const TripDistanceVariance& b)
{
    if (a.firstStopAt != b.firstStopAt)
        return b.firstStopAt < a.firstStopAt;
    return a.trip.tripNumber < b.trip.tripNumber;
}

} // namespace

bool TripDistanceVariance::isComparable() const
{
    return isTripCompleted(trip) && std::isfinite(plannedKm) && plannedKm > 0 && status == TripActualDistanceStatus::available
        && actualKm && std::isfinite(*actualKm) && *actualKm >= 0;
}

std::optional<double> TripDistanceVariance::varianceKm() const
{
    if (!isComparable())
        return std::nullopt;
    return *actualKm - plannedKm;
}

TripDistanceVariance TripDistanceVariance::withActualDistance(const std::optional<TripActualDistanceResult>& result) const
{
    TripDistanceVariance next;
    next.trip = trip;
    next.plannedKm = plannedKm;
    next.firstStopAt = firstStopAt;
    next.routeLabel = routeLabel;
    next.truckLabel = truckLabel;
    if (!result)
        return next;
    next.status = result->status;
    if (result->actual_distance_meters)
        next.actualKm = *result->actual_distance_meters / 1000.0;
    next.providerLabel = result->provider_label;
    next.providerVehicleName = result->provider_vehicle_name;
    next.source = result->source;
    next.queryStartAt = result->query_start_at;
    next.queryEndAt = result->query_end_at;
    next.startOdometerKm = result->start_odometer_km;
    next.endOdometerKm = result->end_odometer_km;
    next.actualDistance = result;
    next.fuelConsumedLiters = result->fuel_consumed_liters;
    next.fuelConsumptionLPer100Km = result->fuel_consumption_l_per_100_km;
    return next;
}

QString tripRouteLabel(const Trip& trip)
{
    QString loading;
    QString unloading;
    for (const TripActivity& stop : trip.activities) {
        const QString address = stop.address.trimmed();
        if (address.isEmpty())
            continue;
        if (stop.type == TripActivityType::loading) {
            if (loading.isEmpty())
                loading = cityOf(address);
        } else if (stop.type == TripActivityType::unloading) {
            unloading = cityOf(address);
        }
    }
    if (loading.isEmpty() && unloading.isEmpty())
        return kNone;
    if (loading.isEmpty())
        return unloading;
    if (unloading.isEmpty())
        return loading;
    return loading + u" → "_s + unloading;
}

TripDistanceVariance buildTripDistanceVariance(const Trip& trip, const std::optional<TripActualDistanceResult>& result)
{
    TripDistanceVariance row;
    row.trip = trip;
    const double planned = tripPlannedDistanceKm(trip);
    row.plannedKm = std::isnan(planned) || planned > 0 ? planned : 0;
    row.firstStopAt = tripStartDate(trip);
    row.routeLabel = tripRouteLabel(trip);
    const QString plate = trip.truckPlateNumber.trimmed();
    row.truckLabel = plate.isEmpty() ? kNone : plate;
    return row.withActualDistance(result);
}

QList<TripDistanceVariance> buildDistanceVarianceRows(const QList<Trip>& trips,
                                                      const QHash<QString, TripActualDistanceResult>& results)
{
    QList<TripDistanceVariance> built;
    built.reserve(trips.size());
    for (const Trip& trip : trips) {
        const auto found = results.constFind(trip.id);
        built.append(buildTripDistanceVariance(trip, found == results.cend() ? std::nullopt
                                                                             : std::optional<TripActualDistanceResult>(*found)));
    }
    // The positions are sorted, not the rows: a row holds its whole work order, and a year's rows
    // moved about by the sort cost more than building them.
    std::vector<qsizetype> order(size_t(built.size()));
    std::iota(order.begin(), order.end(), qsizetype(0));
    const QList<TripDistanceVariance>& view = built;
    std::stable_sort(order.begin(), order.end(), [&view](qsizetype a, qsizetype b) { return newerFirst(view[a], view[b]); });
    QList<TripDistanceVariance> rows;
    rows.reserve(built.size());
    for (const qsizetype at : order)
        rows.append(std::move(built[at]));
    return rows;
}

QList<TruckDistanceVarianceSummary> groupDistanceVarianceByTruck(const QList<TripDistanceVariance>& rows)
{
    QList<TruckDistanceVarianceSummary> groups;
    QHash<QString, qsizetype> byKey;
    for (const TripDistanceVariance& row : rows) {
        const QString truckId = row.trip.truckId.value_or(QString()).trimmed();
        const QString plateSource = row.truckLabel == kNone ? row.trip.truckPlateNumber : row.truckLabel;
        const QString plate = normalizePlateNumber(plateSource);
        if (truckId.isEmpty() && plate.isEmpty())
            continue;
        const QString key = truckId.isEmpty() ? u"plate:"_s + plate : u"id:"_s + truckId;
        auto at = byKey.constFind(key);
        if (at == byKey.cend()) {
            TruckDistanceVarianceSummary group;
            group.key = key;
            const QString label = row.truckLabel.trimmed();
            group.label = !label.isEmpty() && label != kNone ? label : row.trip.truckPlateNumber.trimmed();
            groups.append(group);
            at = byKey.insert(key, groups.size() - 1);
        }
        TruckDistanceVarianceSummary& group = groups[*at];
        group.rows.append(row);
        if (row.isComparable()) {
            ++group.comparableCount;
            group.comparablePlannedKm += row.plannedKm;
            group.comparableActualKm += *row.actualKm;
            group.varianceKm += *row.varianceKm();
        }
    }
    for (TruckDistanceVarianceSummary& group : groups)
        std::stable_sort(group.rows.begin(), group.rows.end(), newerFirst);
    std::stable_sort(groups.begin(), groups.end(), [](const TruckDistanceVarianceSummary& a, const TruckDistanceVarianceSummary& b) {
        const double left = std::abs(a.varianceKm);
        const double right = std::abs(b.varianceKm);
        if (left != right)
            return left > right;
        return a.label < b.label;
    });
    return groups;
}

} // namespace quorvane
