#include "work_orders/lists/DistanceVariance.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QSet>
#include <QStringView>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <type_traits>
#include <vector>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString kNone = u"—"_s;

// The second-to-last comma part, else the whole text; found without splitting the text, as a
// year of work orders asks this of every stop.
QString cityOf(const QString& address)
{
    const QStringView text(address);
    const qsizetype last = text.lastIndexOf(u',');
    if (last < 0)
        return text.trimmed().toString();
    const qsizetype before = last == 0 ? -1 : text.first(last).lastIndexOf(u',');
    return text.sliced(before + 1, last - before - 1).trimmed().toString();
}

// Rows by their first stop, newest first, then by work-order number.
bool newerFirstBy(const Instant& aFirstStop, const QString& aNumber, const Instant& bFirstStop, const QString& bNumber)
{
    if (aFirstStop != bFirstStop)
        return bFirstStop < aFirstStop;
    return aNumber < bNumber;
}

bool newerFirst(const TripDistanceVariance& a, const TripDistanceVariance& b)
{
    return newerFirstBy(a.firstStopAt, a.trip.tripNumber, b.firstStopAt, b.trip.tripNumber);
}

// The result-dependent fields of a row that has none yet.
void applyActualDistance(TripDistanceVariance& row, const std::optional<TripActualDistanceResult>& result)
{
    if (!result)
        return;
    row.status = result->status;
    if (result->actual_distance_meters)
        row.actualKm = *result->actual_distance_meters / 1000.0;
    row.providerLabel = result->provider_label;
    row.providerVehicleName = result->provider_vehicle_name;
    row.source = result->source;
    row.queryStartAt = result->query_start_at;
    row.queryEndAt = result->query_end_at;
    row.startOdometerKm = result->start_odometer_km;
    row.endOdometerKm = result->end_odometer_km;
    row.actualDistance = result;
    row.fuelConsumedLiters = result->fuel_consumed_liters;
    row.fuelConsumptionLPer100Km = result->fuel_consumption_l_per_100_km;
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
    applyActualDistance(next, result);
    return next;
}

QString tripRouteLabel(const Trip& trip)
{
    QString loading;
    QString unloading;
    // Only the last unloading stop's city counts: the others are not worked out.
    const QString* lastUnloading = nullptr;
    for (const TripActivity& stop : trip.activities) {
        if (QStringView(stop.address).trimmed().isEmpty())
            continue;
        if (stop.type == TripActivityType::loading) {
            if (loading.isEmpty())
                loading = cityOf(stop.address);
        } else if (stop.type == TripActivityType::unloading) {
            lastUnloading = &stop.address;
        }
    }
    if (lastUnloading)
        unloading = cityOf(*lastUnloading);
    if (loading.isEmpty() && unloading.isEmpty())
        return kNone;
    if (loading.isEmpty())
        return unloading;
    if (unloading.isEmpty())
        return loading;
    return loading + u" → "_s + unloading;
}

namespace {

// Fills a new row with the work order, copied or moved into it.
template<typename T>
void fillRow(TripDistanceVariance& row, T&& workOrder, const std::optional<TripActualDistanceResult>& result)
{
    row.trip = std::forward<T>(workOrder);
    const Trip& trip = row.trip;
    const double planned = tripPlannedDistanceKm(trip);
    row.plannedKm = std::isnan(planned) || planned > 0 ? planned : 0;
    row.firstStopAt = tripStartDate(trip);
    row.routeLabel = tripRouteLabel(trip);
    const QString plate = trip.truckPlateNumber.trimmed();
    row.truckLabel = plate.isEmpty() ? kNone : plate;
    // Filled in place: a copy of the row would copy its whole work order once more.
    applyActualDistance(row, result);
}

// The rows of the work orders `trips` points at, in the rows' order; a pointer to a work order that
// may be changed moves it into its row.
template<typename TripPointer>
QList<TripDistanceVariance> rowsInOrder(const std::vector<TripPointer>& trips,
    const QHash<QString, TripActualDistanceResult>& results, std::vector<qsizetype>* rowOfTrip)
{
    // The order is settled before any row is built, and each row is built once in its place: a
    // row holds its whole work order, and a year's rows built, sorted and moved into a second list
    // took longer than building them.
    std::vector<Instant> firstStops;
    firstStops.reserve(trips.size());
    for (const Trip* trip : trips)
        firstStops.push_back(tripStartDate(*trip));
    std::vector<qsizetype> order(trips.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return newerFirstBy(firstStops[size_t(a)], trips[size_t(a)]->tripNumber, firstStops[size_t(b)],
            trips[size_t(b)]->tripNumber);
    });
    if (rowOfTrip) {
        rowOfTrip->assign(trips.size(), 0);
        for (size_t row = 0; row < order.size(); ++row)
            (*rowOfTrip)[size_t(order[row])] = qsizetype(row);
    }
    QList<TripDistanceVariance> rows;
    rows.reserve(qsizetype(trips.size()));
    // Most work orders of a period share their route with others: the rows share its label.
    QSet<QString> routeLabels;
    for (const qsizetype at : order) {
        const auto found = results.constFind(trips[size_t(at)]->id);
        const std::optional<TripActualDistanceResult> result =
            found == results.cend() ? std::nullopt : std::optional<TripActualDistanceResult>(*found);
        // Built in its place in the list: a row moved there would move its whole work order again.
        TripDistanceVariance& row = rows.emplaceBack();
        if constexpr (std::is_const_v<std::remove_pointer_t<TripPointer>>)
            fillRow(row, *trips[size_t(at)], result);
        else
            fillRow(row, std::move(*trips[size_t(at)]), result);
        const auto known = routeLabels.constFind(row.routeLabel);
        if (known == routeLabels.cend())
            routeLabels.insert(row.routeLabel);
        else
            row.routeLabel = *known;
    }
    return rows;
}

} // namespace

TripDistanceVariance buildTripDistanceVariance(const Trip& trip, const std::optional<TripActualDistanceResult>& result)
{
    TripDistanceVariance row;
    fillRow(row, trip, result);
    return row;
}

QList<TripDistanceVariance> buildDistanceVarianceRows(const QList<Trip>& trips,
                                                      const QHash<QString, TripActualDistanceResult>& results)
{
    std::vector<const Trip*> pointers;
    pointers.reserve(size_t(trips.size()));
    for (const Trip& trip : trips)
        pointers.push_back(&trip);
    return rowsInOrder(pointers, results, nullptr);
}

QList<TripDistanceVariance> buildDistanceVarianceRows(std::vector<QList<Trip>>&& pages,
    const QHash<QString, TripActualDistanceResult>& results, std::vector<qsizetype>* rowOfTrip)
{
    std::vector<Trip*> pointers;
    for (QList<Trip>& page : pages) {
        for (Trip& trip : page)
            pointers.push_back(&trip);
    }
    QList<TripDistanceVariance> rows = rowsInOrder(pointers, results, rowOfTrip);
    pages.clear();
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
