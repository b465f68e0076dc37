/*
 * Places work orders in a period and sums their revenue per fleet truck. Periods are half-open: a
 * work order exactly at the start belongs, one exactly at the exclusive end does not. Selection by
 * period goes by the trip's start date, while summarizeTruckRevenue goes by the earliest loading
 * stop, so the two can differ for the same trip. The functions keep no state between calls.
 */
#include "work_orders/lists/TransportPeriodRules.h"

#include "core/util/CurrencyConversion.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetRows.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QDateTime>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace quorvane {

namespace {

constexpr std::int64_t kDayMicros = 86400LL * 1000000;

// QTime stops at milliseconds, so the remainder catches what it cannot show: 250 microseconds past
// midnight reads as 00:00 but is not midnight.
bool isMidnight(Instant at)
{
    const QDateTime time = at.toDateTime();
    return time.time() == QTime(0, 0) && at.microsSinceEpoch() % 1000000 == 0;
}

Instant dayStart(Instant at)
{
    const QDateTime time = at.toDateTime();
    return Instant::fromDateTime(QDateTime(time.date(), QTime(0, 0), time.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime));
}

// Stops may be in any order, so all are compared; a trip without a loading stop gives nothing.
std::optional<Instant> firstLoadingTime(const Trip& trip)
{
    std::optional<Instant> earliest;
    for (const TripActivity& stop : trip.activities) {
        if (stop.type == TripActivityType::loading && (!earliest || stop.dateTime < *earliest))
            earliest = stop.dateTime;
    }
    return earliest;
}

bool startsWithin(const Trip& trip, Instant start, Instant exclusiveEnd)
{
    const Instant first = tripStartDate(trip);
    return !(first < start) && first < exclusiveEnd;
}

} // namespace

// Ends 30 days apart give 31, raised to 90 days back; ends 120 days apart give 121. The absolute
// difference keeps a reversed range from shortening the look-back.
Instant periodLookBackStart(const DateTimeRange& range)
{
    const std::int64_t days = std::llabs(range.end.microsSinceEpoch() - range.start.microsSinceEpoch()) / kDayMicros + 1;
    return range.start.addMicros(-std::max<std::int64_t>(days, 90) * kDayMicros);
}

// 1 March 00:00 to 31 March 00:00 ends at 1 April 00:00, so the last day counts whole. With 31
// March 15:00 as end, that moment itself is the limit.
Instant exclusiveRangeEnd(const DateTimeRange& range)
{
    if (!isMidnight(range.start) || !isMidnight(range.end))
        return range.end;
    const QDateTime end = range.end.toDateTime();
    return Instant::fromDateTime(QDateTime(end.date().addDays(1), QTime(0, 0), end.timeSpec() == Qt::UTC ? Qt::UTC : Qt::LocalTime));
}

QList<Trip> takeWorkOrdersInRange(QList<Trip> trips, const DateTimeRange& range)
{
    const Instant end = exclusiveRangeEnd(range);
    QList<Trip> kept;
    for (Trip& trip : trips) {
        // The test must come before the move, which leaves the source trip without dependable
        // content.
        if (startsWithin(trip, range.start, end))
            kept.append(std::move(trip));
    }
    return kept;
}

QList<Trip> mergeWorkOrdersById(const QList<Trip>& primary, const QList<Trip>& secondary)
{
    QList<Trip> merged;
    // Holds indexes, not pointers, because appending may move the list's elements.
    QHash<QString, qsizetype> position;
    // Secondary A, B and primary B, C give A, B, C with the primary's B in second place. A
    // repeated id within one list is likewise replaced by its later entry.
    const auto put = [&](const Trip& trip) {
        if (const auto at = position.constFind(trip.id); at != position.cend()) {
            merged[*at] = trip;
            return;
        }
        position.insert(trip.id, merged.size());
        merged.append(trip);
    };
    for (const Trip& trip : secondary)
        put(trip);
    for (const Trip& trip : primary)
        put(trip);
    return merged;
}

Trip tripWithTruckPlate(const Trip& trip, const QHash<QString, QString>& platesById)
{
    const auto plate = platesById.constFind(trip.id);
    // An id absent from the map keeps the trip's plate; a known but empty plate does replace it.
    if (plate == platesById.cend())
        return trip;
    Trip copy = trip;
    copy.truckPlateNumber = *plate;
    return copy;
}

// A price of zero or less counts as not given and passes to the next source. With no client price
// in either place, 500 km at 1.20 per km gives 600 before conversion.
double reportingRevenueOfTrip(const Trip& trip, const QString& reportingCurrency)
{
    const std::optional<PricingConfiguration>& pricing = trip.pricingConfiguration;
    double amount = 0;
    if (trip.clientPrice && *trip.clientPrice > 0) {
        amount = *trip.clientPrice;
    } else if (pricing && pricing->clientPrice > 0) {
        amount = pricing->clientPrice;
    } else if (pricing) {
        // Forwarding is tested before the pricing type, so a forwarded kilometre-based order still
        // takes the supplier price.
        const double derived = pricing->isForwarder ? pricing->supplierPrice
                               : pricing->pricingType == PricingType::kilometerBased
                                   ? pricing->totalKilometers * pricing->pricePerKilometer
                                   : pricing->ratePrice;
        if (derived > 0)
            amount = derived;
    }
    if (amount == 0)
        return 0;
    const QString from = pricing && !pricing->currency.trimmed().isEmpty() ? pricing->currency.trimmed() : u"EUR"_qs;
    return convertCurrency(from, reportingCurrency, amount);
}

QList<TruckPeriodRevenue> summarizeTruckRevenue(const DateTimeRange& range, const QString& reportingCurrency,
                                                const QList<Trip>& trips, const QList<Truck>& fleet)
{
    QList<Truck> trucks;
    for (const Truck& vehicle : fleet) {
        if (isTruck(vehicle))
            trucks.append(vehicle);
    }
    // Both maps lead to the same index into `trucks` and `sums`, so a trip found by id or by plate
    // adds to the same row. When two trucks share a normalized plate, the later one takes it.
    QHash<QString, qsizetype> byId;
    QHash<QString, qsizetype> byPlate;
    for (qsizetype i = 0; i < trucks.size(); ++i) {
        byId.insert(trucks[i].id, i);
        byPlate.insert(normalizePlateNumber(trucks[i].plateNumber), i);
    }
    std::vector<TruckPeriodRevenue> sums(static_cast<std::size_t>(trucks.size()));
    for (qsizetype i = 0; i < trucks.size(); ++i)
        sums[static_cast<std::size_t>(i)].label = trucks[i].plateNumber;

    const Instant from = dayStart(range.start);
    const Instant to = dayStart(range.end).addMicros(kDayMicros);
    for (const Trip& trip : trips) {
        if (isTripCancelled(trip))
            continue;
        const std::optional<Instant> loading = firstLoadingTime(trip);
        // Only the earliest loading decides: a trip first loaded before the range is left out even
        // if it loads again within it.
        if (!loading || *loading < from || !(*loading < to))
            continue;
        std::optional<qsizetype> truck;
        if (trip.truckId && !trip.truckId->trimmed().isEmpty()) {
            if (const auto found = byId.constFind(trip.truckId->trimmed()); found != byId.cend())
                truck = *found;
        }
        // The plate is tried only when the id found no fleet truck, so a matching id wins over a
        // differing plate.
        if (!truck) {
            const QString plate = normalizePlateNumber(trip.truckPlateNumber);
            // A fleet truck without a plate may sit under the empty key; the empty test keeps
            // trips without a plate from being credited to it.
            if (const auto found = byPlate.constFind(plate); !plate.isEmpty() && found != byPlate.cend())
                truck = *found;
        }
        if (!truck)
            continue;
        TruckPeriodRevenue& sum = sums[static_cast<std::size_t>(*truck)];
        ++sum.workOrders;
        sum.revenue += reportingRevenueOfTrip(trip, reportingCurrency);
    }
    QList<TruckPeriodRevenue> rows;
    for (const TruckPeriodRevenue& sum : sums) {
        // Goes by the count, not the revenue, so a truck whose work orders bring 0 still has its
        // row.
        if (sum.workOrders > 0)
            rows.append(sum);
    }
    // Equal revenues are ordered by label, which keeps the order steady between calls for
    // differently labelled trucks.
    std::sort(rows.begin(), rows.end(), [](const TruckPeriodRevenue& a, const TruckPeriodRevenue& b) {
        return a.revenue != b.revenue ? a.revenue > b.revenue : a.label < b.label;
    });
    return rows;
}

} // namespace quorvane
