/*
 * Reduces loaded trips to smaller period records, joins each with its distance result into a row,
 * and sums the rows per truck. The builder for one trip and those for lists all fill their rows
 * through fillRow, so a row comes out alike either way. The list builder for whole trips reduces
 * them first and hands them on as a single page to the builder for pages, which moves the records
 * out. The order is settled before any record is moved, because sorting reads the records.
 * Grouping works on finished rows, and no state is kept between calls.
 */
#include "work_orders/lists/DistanceVariance.h"

#include "core/util/PlateNumbers.h"
#include "work_orders/api/TripRevenue.h"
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

// Also the marker for a missing plate: the grouping compares truck labels with it, so both places
// must use the same text.
const QString kNone = u"—"_s;

// The second-to-last comma part, else the whole text; found without splitting the text, as a
// year of work orders asks this of every stop.
QString cityOf(const QString& address)
{
    const QStringView text(address);
    const qsizetype last = text.lastIndexOf(u',');
    if (last < 0)
        return text.trimmed().toString();
    // In "Main 1, Sofia, Bulgaria" the last comma is at 13 and the one before at 6, so the six
    // characters from 7 on are taken and trimmed to "Sofia". With one comma `before` is -1, and
    // the text ahead of that comma is the city. An address whose only comma comes first gives an
    // empty city.
    const qsizetype before = last == 0 ? -1 : text.first(last).lastIndexOf(u',');
    return text.sliced(before + 1, last - before - 1).trimmed().toString();
}

// Rows by their first stop, newest first, then by work-order number.
bool newerFirstBy(const Instant& aFirstStop, const QString& aNumber, const Instant& bFirstStop, const QString& bNumber)
{
    if (aFirstStop != bFirstStop)
        return bFirstStop < aFirstStop;
    // Numbers compare as text, so "10" comes before "9".
    return aNumber < bNumber;
}

// The order for finished rows inside a truck's group; rowsInOrder applies the same rule to records
// that are not rows yet.
bool newerFirst(const TripDistanceVariance& a, const TripDistanceVariance& b)
{
    return newerFirstBy(a.firstStopAt, a.trip.tripNumber, b.firstStopAt, b.trip.tripNumber);
}

// The result-dependent fields of a row that has none yet.
void applyActualDistance(TripDistanceVariance& row, const std::optional<TripActualDistanceResult>& result)
{
    // Without a result the row keeps its defaults: the status missingGpsData and no actual
    // distance.
    if (!result)
        return;
    row.status = result->status;
    // 12500 metres become 12.5 km. A result without metres still sets the status and the other
    // fields, and leaves actualKm none.
    if (result->actual_distance_meters)
        row.actualKm = *result->actual_distance_meters / 1000.0;
    row.providerLabel = result->provider_label;
    row.providerVehicleName = result->provider_vehicle_name;
    row.source = result->source;
    row.queryStartAt = result->query_start_at;
    row.queryEndAt = result->query_end_at;
    row.startOdometerKm = result->start_odometer_km;
    row.endOdometerKm = result->end_odometer_km;
    // Copies of the row share this one read-only result instead of each holding its own.
    row.actualDistance = std::make_shared<const TripActualDistanceResult>(*result);
    row.fuelConsumedLiters = result->fuel_consumed_liters;
    row.fuelConsumptionLPer100Km = result->fuel_consumption_l_per_100_km;
}

} // namespace

bool TripDistanceVariance::isComparable() const
{
    // The planned distance needs its own finite check because periodWorkOrderOf lets NaN through.
    // A planned 0 rules the row out, while an actual 0 does not.
    return parseTripStatus(trip.status) == TripStatusEnum::completed && std::isfinite(plannedKm) && plannedKm > 0 && status == TripActualDistanceStatus::available
        && actualKm && std::isfinite(*actualKm) && *actualKm >= 0;
}

std::optional<double> TripDistanceVariance::varianceKm() const
{
    if (!isComparable())
        return std::nullopt;
    // Planned 120 and driven 132.5 give 12.5; driven 110 gives -10.
    return *actualKm - plannedKm;
}

TripDistanceVariance TripDistanceVariance::withActualDistance(const std::optional<TripActualDistanceResult>& result) const
{
    // Starts from a fresh row rather than a copy, so nothing of an earlier result survives where
    // the new one has no value. A new field that does not depend on the result has to be carried
    // over here as well.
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
        // Stops without an address are passed over, so a blank last unloading does not displace an
        // earlier one that has an address.
        if (QStringView(stop.address).trimmed().isEmpty())
            continue;
        if (stop.type == TripActivityType::loading) {
            // The first loading stop that yields a city wins; one whose city comes out empty
            // leaves the place to the next.
            if (loading.isEmpty())
                loading = cityOf(stop.address);
        } else if (stop.type == TripActivityType::unloading) {
            // Points into the trip's own stops, which stay unchanged while the label is made.
            // Loading in Sofia, then unloading in Plovdiv and Varna, leaves it at Varna.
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

PeriodWorkOrder periodWorkOrderOf(const Trip& trip, std::optional<Instant> stopsFrom)
{
    PeriodWorkOrder kept;
    kept.id = trip.id;
    kept.tripNumber = trip.tripNumber;
    kept.customerName = trip.customerName;
    kept.truckId = trip.truckId;
    kept.truckPlateNumber = trip.truckPlateNumber;
    kept.status = trip.status;
    kept.createdAt = trip.createdAt;
    kept.updatedAt = trip.updatedAt;
    kept.estimatedCompletion = trip.estimatedCompletion;
    kept.stopTimes.reserve(trip.activities.size());
    for (const TripActivity& stop : trip.activities) {
        // The times of all stops are kept, whatever their kind or date; `stopsFrom` limits only
        // laterStops.
        kept.stopTimes.append(stop.dateTime);
        const bool unloading = isUnloadingStop(stop);
        // The latest by time, not by position, since stops need not be listed in time order.
        if (unloading && (!kept.latestUnloadingAt || *kept.latestUnloadingAt < stop.dateTime))
            kept.latestUnloadingAt = stop.dateTime;
        // Written as "not before", so a stop exactly at `stopsFrom` is kept.
        if ((isLoadingStop(stop) || unloading) && (!stopsFrom || !(stop.dateTime < *stopsFrom)))
            kept.laterStops.append(stop);
    }
    kept.clientAmount = trip.clientPrice.value_or(0);
    // A client price of 0 counts as missing here and gives way to the price of the pricing
    // configuration.
    if (kept.clientAmount == 0 && trip.pricingConfiguration)
        kept.clientAmount = trip.pricingConfiguration->clientPrice;
    // The currency comes from the pricing configuration even when the amount came from the trip
    // itself; a missing or blank one becomes EUR.
    kept.clientCurrency = trip.pricingConfiguration ? trip.pricingConfiguration->currency.trimmed() : QString();
    if (kept.clientCurrency.isEmpty())
        kept.clientCurrency = u"EUR"_s;
    const double planned = tripPlannedDistanceKm(trip);
    // NaN is let through on purpose of the first test, as `planned > 0` alone would turn it into
    // 0. Negative distances do become 0.
    kept.plannedKm = std::isnan(planned) || planned > 0 ? planned : 0;
    kept.firstStopAt = tripStartDate(trip);
    kept.routeLabel = tripRouteLabel(trip);
    return kept;
}

namespace {

// Fills a new row with what is kept of the work order, copied or moved into it.
template<typename T>
void fillRow(TripDistanceVariance& row, T&& workOrder, const std::optional<TripActualDistanceResult>& result)
{
    // The source may have been moved from after this line, so everything below reads the row's own
    // record.
    row.trip = std::forward<T>(workOrder);
    // The row's result stands for it.
    row.trip.storedDistance.reset();
    const PeriodWorkOrder& trip = row.trip;
    row.plannedKm = trip.plannedKm;
    row.firstStopAt = trip.firstStopAt;
    row.routeLabel = trip.routeLabel;
    const QString plate = trip.truckPlateNumber.trimmed();
    row.truckLabel = plate.isEmpty() ? kNone : plate;
    // Filled in place: a copy of the row would copy its work order once more.
    applyActualDistance(row, result);
}

// The rows of the work orders `trips` points at, in the rows' order; a pointer to a work order that
// may be changed moves it into its row.
template<typename TripPointer>
QList<TripDistanceVariance> rowsInOrder(const std::vector<TripPointer>& trips,
    const QHash<QString, TripActualDistanceResult>& results, std::vector<qsizetype>* rowOfTrip)
{
    // The order is settled before any row is built, and each row is built once in its place.
    std::vector<qsizetype> order(trips.size());
    // Holds positions in `trips`; sorting these moves small numbers about instead of whole
    // records.
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Stable, so records with equal first stop and equal number stay in the order they were given.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return newerFirstBy(trips[size_t(a)]->firstStopAt, trips[size_t(a)]->tripNumber, trips[size_t(b)]->firstStopAt,
            trips[size_t(b)]->tripNumber);
    });
    if (rowOfTrip) {
        rowOfTrip->assign(trips.size(), 0);
        // Inverts the order: with {2, 0, 1} the third record is in row 0, so rowOfTrip becomes {1,
        // 2, 0}.
        for (size_t row = 0; row < order.size(); ++row)
            (*rowOfTrip)[size_t(order[row])] = qsizetype(row);
    }
    QList<TripDistanceVariance> rows;
    rows.reserve(qsizetype(trips.size()));
    // Most work orders of a period share their route, customer, status and currency with others:
    // the rows share those texts.
    QSet<QString> routeLabels;
    QSet<QString> shared;
    // Assigning a QString shares its buffer, so a repeated text lets go of its own copy. The
    // content stays equal, which is why one set can serve customers, truck ids, statuses,
    // currencies and plates together.
    const auto share = [&shared](QString& text) {
        const auto known = shared.constFind(text);
        if (known == shared.cend())
            shared.insert(text);
        else
            text = *known;
    };
    for (const qsizetype at : order) {
        // Looked up before fillRow, because the id is read from a record that fillRow may move
        // away.
        const auto found = results.constFind(trips[size_t(at)]->id);
        const std::optional<TripActualDistanceResult> result =
            found == results.cend() ? std::nullopt : std::optional<TripActualDistanceResult>(*found);
        // Built in its place in the list: a row moved there would move its whole work order again.
        TripDistanceVariance& row = rows.emplaceBack();
        // The pointer type decides: records behind a const pointer are copied, others are moved
        // and must not be read afterwards.
        if constexpr (std::is_const_v<std::remove_pointer_t<TripPointer>>)
            fillRow(row, *trips[size_t(at)], result);
        else
            fillRow(row, std::move(*trips[size_t(at)]), result);
        const auto known = routeLabels.constFind(row.routeLabel);
        if (known == routeLabels.cend())
            routeLabels.insert(row.routeLabel);
        else
            row.routeLabel = *known;
        // The record carries the label too, so it is pointed at the same shared text; otherwise it
        // would keep its own copy alive.
        row.trip.routeLabel = row.routeLabel;
        // The texts of each row made afresh here: those the decoding threads made lie among the
        // freed pages of the whole work orders, which their arenas could not give back.
        row.trip.id = QString(row.trip.id.constData(), row.trip.id.size());
        row.trip.tripNumber = QString(row.trip.tripNumber.constData(), row.trip.tripNumber.size());
        row.trip.stopTimes = QList<Instant>(row.trip.stopTimes.cbegin(), row.trip.stopTimes.cend());
        if (row.trip.customerName)
            share(*row.trip.customerName);
        if (row.trip.truckId)
            share(*row.trip.truckId);
        share(row.trip.status);
        share(row.trip.clientCurrency);
        share(row.trip.truckPlateNumber);
        share(row.truckLabel);
    }
    return rows;
}

} // namespace

TripDistanceVariance buildTripDistanceVariance(const Trip& trip, const std::optional<TripActualDistanceResult>& result)
{
    TripDistanceVariance row;
    // No `stopsFrom` is given, so the row keeps each loading and unloading stop whole.
    fillRow(row, periodWorkOrderOf(trip), result);
    return row;
}

QList<TripDistanceVariance> buildDistanceVarianceRows(const QList<Trip>& trips,
                                                      const QHash<QString, TripActualDistanceResult>& results)
{
    std::vector<QList<PeriodWorkOrder>> kept(1);
    kept.front().reserve(trips.size());
    // Only these reduced records are moved into rows; the caller's trips stay as they were.
    for (const Trip& trip : trips)
        kept.front().append(periodWorkOrderOf(trip));
    return buildDistanceVarianceRows(std::move(kept), results, nullptr);
}

QList<TripDistanceVariance> buildDistanceVarianceRows(std::vector<QList<PeriodWorkOrder>>&& pages,
    const QHash<QString, TripActualDistanceResult>& results, std::vector<qsizetype>* rowOfTrip)
{
    std::vector<PeriodWorkOrder*> pointers;
    for (QList<PeriodWorkOrder>& page : pages) {
        // Iterating a non-const QList detaches it first, so a page shared with another list is
        // copied before its records are moved out. The pointers hold only while no page grows or
        // shrinks. Positions run on across pages: after a page of three, the next page starts at
        // 3.
        for (PeriodWorkOrder& trip : page)
            pointers.push_back(&trip);
    }
    QList<TripDistanceVariance> rows = rowsInOrder(pointers, results, rowOfTrip);
    // Must follow the building of the rows, as the pointers lead into these pages.
    pages.clear();
    return rows;
}

QList<TruckDistanceVarianceSummary> groupDistanceVarianceByTruck(const QList<TripDistanceVariance>& rows)
{
    QList<TruckDistanceVarianceSummary> groups;
    QHash<QString, qsizetype> byKey;
    for (const TripDistanceVariance& row : rows) {
        const QString truckId = row.trip.truckId.value_or(QString()).trimmed();
        // Keeps the dash from being normalised as if it were a plate.
        const QString plateSource = row.truckLabel == kNone ? row.trip.truckPlateNumber : row.truckLabel;
        const QString plate = normalizePlateNumber(plateSource);
        if (truckId.isEmpty() && plate.isEmpty())
            continue;
        // The prefixes keep a truck id apart from a plate with the same text. A row with an id
        // goes by that id alone, even if its plate matches a plate group.
        const QString key = truckId.isEmpty() ? u"plate:"_s + plate : u"id:"_s + truckId;
        auto at = byKey.constFind(key);
        if (at == byKey.cend()) {
            TruckDistanceVarianceSummary group;
            group.key = key;
            const QString label = row.truckLabel.trimmed();
            // The first row met for a truck names its group; later rows do not change the label.
            group.label = !label.isEmpty() && label != kNone ? label : row.trip.truckPlateNumber.trimmed();
            groups.append(group);
            // The map holds positions rather than pointers, since appending may move the groups in
            // memory.
            at = byKey.insert(key, groups.size() - 1);
        }
        TruckDistanceVarianceSummary& group = groups[*at];
        group.rows.append(row);
        // Other rows are still listed in the group but add nothing to its count or sums.
        if (row.isComparable()) {
            ++group.comparableCount;
            group.comparablePlannedKm += row.plannedKm;
            group.comparableActualKm += *row.actualKm;
            // Signed, so a trip 10 km over and one 10 km under cancel out to 0.
            group.varianceKm += *row.varianceKm();
        }
    }
    for (TruckDistanceVarianceSummary& group : groups)
        std::stable_sort(group.rows.begin(), group.rows.end(), newerFirst);
    std::stable_sort(groups.begin(), groups.end(), [](const TruckDistanceVarianceSummary& a, const TruckDistanceVarianceSummary& b) {
        // Sorted by size regardless of sign: a group at -50 comes before one at +30.
        const double left = std::abs(a.varianceKm);
        const double right = std::abs(b.varianceKm);
        if (left != right)
            return left > right;
        return a.label < b.label;
    });
    return groups;
}

} // namespace quorvane
