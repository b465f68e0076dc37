#include "work_orders/hub/TransportDashboardSnapshot.h"

#include "core/util/CurrencyConversion.h"
#include "domain/fleet/FleetRows.h"
#include "work_orders/records/TripDerivedValues.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr qint64 kStartsSoonSeconds = 72 * 3600;

int attentionRank(const QString& kind)
{
    if (kind == u"overdue"_s)
        return 0;
    return kind == u"unassigned"_s ? 1 : 2;
}

// The work orders of a list, in its order.
std::vector<const Trip*> pointersTo(const QList<Trip>& trips)
{
    std::vector<const Trip*> pointers;
    pointers.reserve(size_t(trips.size()));
    for (const Trip& trip : trips)
        pointers.push_back(&trip);
    return pointers;
}

} // namespace

TransportDashboardSnapshot TransportDashboardSnapshot::withActualDistances(
    const QHash<QString, TripActualDistanceResult>& results) const
{
    TransportDashboardSnapshot next = *this;
    for (TripDistanceVariance& row : next.distanceRows) {
        const auto found = results.constFind(row.trip.id);
        row = row.withActualDistance(found != results.constEnd() ? std::optional(*found) : row.actualDistance);
    }
    return next;
}

QList<TransportAttentionItem> buildAttentionItems(const QList<Trip>& trips, Instant now)
{
    return buildAttentionItems(pointersTo(trips), now);
}

QList<TripActivity> buildUpcomingStops(const QList<Trip>& trips, Instant now)
{
    return buildUpcomingStops(pointersTo(trips), now);
}

QList<CustomerRevenueEntry> buildCustomerRevenue(const QList<Trip>& trips, const QString& reportingCurrency)
{
    return buildCustomerRevenue(pointersTo(trips), reportingCurrency);
}

QList<TransportAttentionItem> buildAttentionItems(const std::vector<const Trip*>& trips, Instant now)
{
    QList<TransportAttentionItem> items;
    for (const Trip* workOrder : trips) {
        const Trip& trip = *workOrder;
        if (isTripCompleted(trip) || isTripCancelled(trip))
            continue;
        std::optional<Instant> next;
        for (const TripActivity& stop : trip.activities) {
            if (!(stop.dateTime < now) && (!next || stop.dateTime < *next))
                next = stop.dateTime;
        }
        const Instant nextTime = next ? *next : trip.estimatedCompletion.value_or(trip.createdAt);
        const bool overdue = trip.estimatedCompletion && *trip.estimatedCompletion < now;
        const bool unassigned = trip.truckId.value_or(QString()).trimmed().isEmpty() && trip.truckPlateNumber.trimmed().isEmpty();
        const bool startsSoon = now < nextTime && nextTime < now.addSecs(kStartsSoonSeconds);
        if (overdue)
            items.append({u"overdue"_s, *trip.estimatedCompletion, trip});
        else if (unassigned)
            items.append({u"unassigned"_s, nextTime, trip});
        else if (startsSoon)
            items.append({u"starts_soon"_s, nextTime, trip});
    }
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        const int left = attentionRank(a.kind);
        const int right = attentionRank(b.kind);
        return left != right ? left < right : a.at < b.at;
    });
    return items.mid(0, 8);
}

QList<TripActivity> buildUpcomingStops(const std::vector<const Trip*>& trips, Instant now)
{
    QList<TripActivity> stops;
    for (const Trip* trip : trips) {
        if (isTripCancelled(*trip))
            continue;
        for (const TripActivity& stop : trip->activities) {
            if ((isLoadingStop(stop) || isUnloadingStop(stop)) && !(stop.dateTime < now))
                stops.append(stop);
        }
    }
    std::stable_sort(stops.begin(), stops.end(), [](const auto& a, const auto& b) { return a.dateTime < b.dateTime; });
    return stops.mid(0, 10);
}

QList<CustomerRevenueEntry> buildCustomerRevenue(const std::vector<const Trip*>& trips, const QString& reportingCurrency)
{
    QList<CustomerRevenueEntry> entries;
    QHash<QString, qsizetype> positions;
    for (const Trip* workOrder : trips) {
        const Trip& trip = *workOrder;
        if (isTripCancelled(trip))
            continue;
        const QString name = trip.customerName.value_or(QString()).trimmed();
        if (name.isEmpty())
            continue;
        double amount = trip.clientPrice.value_or(0);
        if (amount == 0 && trip.pricingConfiguration)
            amount = trip.pricingConfiguration->clientPrice;
        QString from = trip.pricingConfiguration ? trip.pricingConfiguration->currency.trimmed() : QString();
        if (from.isEmpty())
            from = u"EUR"_s;
        if (amount != 0)
            amount = convertCurrency(from, reportingCurrency, amount);
        const auto found = positions.constFind(name);
        if (found == positions.constEnd()) {
            positions.insert(name, entries.size());
            entries.append({name, amount});
        } else {
            entries[*found].revenue += amount;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.revenue > b.revenue; });
    return entries.mid(0, 8);
}

QList<TruckDocument> buildExpiringDocuments(const QList<TruckDocument>& documents)
{
    QList<TruckDocument> dated;
    for (const TruckDocument& document : documents)
        if (document.expirationDate)
            dated.append(document);
    std::stable_sort(dated.begin(), dated.end(),
        [](const TruckDocument& a, const TruckDocument& b) { return *a.expirationDate < *b.expirationDate; });
    return dated.mid(0, 8);
}

QList<MonthlyTruckCost> buildMonthlyTruckCosts(const QList<Truck>& fleet, const QHash<QString, double>& annualCosts)
{
    QList<MonthlyTruckCost> costs;
    for (const Truck& truck : fleet) {
        if (!isTruck(truck))
            continue;
        costs.append(MonthlyTruckCost{truck.id, truck.plateNumber, annualCosts.value(truck.id, 0.0) / 12.0});
    }
    std::stable_sort(costs.begin(), costs.end(),
        [](const MonthlyTruckCost& a, const MonthlyTruckCost& b) { return a.amount > b.amount; });
    return costs.mid(0, 8);
}

} // namespace quorvane
