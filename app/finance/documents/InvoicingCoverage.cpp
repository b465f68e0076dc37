/*
 * Splits the revenue of work orders into invoiced and uninvoiced for a period, and sorts the
 * uninvoiced ones into age buckets. Both passes share the day test and the truck filter, and take
 * amounts from the caller's revenue function, leaving out a work order it prices at zero or less.
 * They differ on a missing loading time: the summary skips such a work order, the ageing falls
 * back to its creation time.
 */
#include "finance/api/InvoicingCoverage.h"

#include "core/util/SofiaTime.h"
#include "finance/api/FinanceLedger.h"
#include "finance/api/FinanceSummary.h"
#include "work_orders/api/TripRevenue.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// Compares Sofia calendar days, so both ends of the period count in full: with an end of 31 March
// 00:00 Sofia time, a loading at 18:00 that day is still inside.
bool dayWithinPeriod(const Instant& at, const DateTimeRange& period)
{
    const QDate day = sofiaCalendarDay(at);
    return !(day < sofiaCalendarDay(period.start)) && !(sofiaCalendarDay(period.end) < day);
}

// An absent or blank id becomes an empty string, which both callers read as no truck filter.
QString wantedTruck(const std::optional<QString>& truckId)
{
    return truckId.value_or(QString()).trimmed();
}

} // namespace

TripInvoicingSummary summarizeTripInvoicing(const QList<Trip>& workOrders, const QSet<QString>& invoicedTripIds,
    const DateTimeRange& period, const std::optional<QString>& truckId, const QString& currency, const ScopeTripRevenue& revenue)
{
    const QString truck = wantedTruck(truckId);
    TripInvoicingSummary summary;
    for (const Trip& trip : workOrders) {
        if (isTripCancelled(trip))
            continue;
        if (!truck.isEmpty() && trip.truckId.value_or(QString()) != truck)
            continue;
        const std::optional<Instant> loading = workOrderLoadingTime(trip);
        if (!loading || !dayWithinPeriod(*loading, period))
            continue;
        // Without a revenue function the amount is 0 and the work order is skipped; the negated
        // test below also drops a NaN before it can spoil the sums.
        const double amount = revenue ? revenue(trip, currency) : 0.0;
        if (!(amount > 0))
            continue;
        if (invoicedTripIds.contains(trip.id)) {
            summary.invoicedCount += 1;
            summary.invoicedRevenue += amount;
        } else {
            summary.uninvoicedCount += 1;
            summary.uninvoicedRevenue += amount;
        }
    }
    return summary;
}

UninvoicedTripAging ageUninvoicedTrips(const QList<Trip>& workOrders, const QSet<QString>& invoicedTripIds,
    const QSet<QString>& fleetVehicleIds, const DateTimeRange& period, const std::optional<QString>& truckId,
    const QString& currency, const Instant& now, const ScopeTripRevenue& revenue)
{
    const QString truck = wantedTruck(truckId);
    UninvoicedTripAging aging;
    // The order matters: buckets are picked by index below.
    aging.buckets = {{u"0-7"_s, 0, 0}, {u"8-30"_s, 0, 0}, {u"31-60"_s, 0, 0}, {u"60+"_s, 0, 0}};
    for (const Trip& trip : workOrders) {
        const QString tripTruck = trip.truckId.value_or(QString());
        // An empty fleet set turns this filter off; otherwise a work order without a truck is
        // dropped too.
        if (!fleetVehicleIds.isEmpty() && (tripTruck.isEmpty() || !fleetVehicleIds.contains(tripTruck)))
            continue;
        if (!truck.isEmpty() && tripTruck != truck)
            continue;
        if (isTripCancelled(trip) || invoicedTripIds.contains(trip.id))
            continue;
        const Instant loaded = workOrderLoadingTime(trip).value_or(trip.createdAt);
        const double amount = revenue ? revenue(trip, currency) : 0.0;
        if (!(amount > 0) || !dayWithinPeriod(loaded, period))
            continue;
        // Whole days, cut toward zero: a loading still ahead is a negative age.
        const qint64 micros = now.toUtc().microsSinceEpoch() - loaded.toUtc().microsSinceEpoch();
        // Counts elapsed 24-hour spans, not calendar days: 7 days 23 hours gives 7 and stays in
        // the first bucket, 8 full days moves to the second.
        const int ageDays = int(micros / (qint64(86400) * 1000000));
        aging.trips.append(UninvoicedTrip{trip.id, trip.tripNumber, trip.customerName.value_or(QString()), ageDays, amount});
        UninvoicedAgingBucket& bucket = ageDays > 60 ? aging.buckets[3]
            : ageDays > 30                           ? aging.buckets[2]
            : ageDays > 7                            ? aging.buckets[1]
                                                     : aging.buckets[0];
        bucket.count += 1;
        bucket.revenue += amount;
    }
    // Oldest first; work orders of one age by number, then by id.
    std::stable_sort(aging.trips.begin(), aging.trips.end(), [](const UninvoicedTrip& a, const UninvoicedTrip& b) {
        if (a.ageDays != b.ageDays)
            return a.ageDays > b.ageDays;
        if (a.tripNumber != b.tripNumber)
            return rankedNameBefore(a.tripNumber, b.tripNumber);
        return a.tripId < b.tripId;
    });
    // Taken after the sort, so these are the oldest; a shorter list is copied whole.
    aging.oldestTrips = aging.trips.mid(0, 10);
    return aging;
}

} // namespace quorvane
