/*
 * Turns work orders, truck documents and truck costs into the dashboard's short, sorted lists. The
 * work order figures come from three tallies, each fed one work order and its parsed status at a
 * time through add and then asked for its result. Two ways lead into them: tallied runs whole
 * trips through a single tally, while buildTripFigures feeds all three in one pass. Each list is
 * sorted in full before it is cut, with stable sorts, so equal keys keep the input order.
 */
#include "work_orders/hub/TransportDashboardSnapshot.h"

#include "core/util/CurrencyConversion.h"
#include "domain/fleet/FleetRows.h"
#include "work_orders/api/TripRevenue.h"
#include "work_orders/records/TripDerivedValues.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

constexpr qint64 kStartsSoonSeconds = 72 * 3600;

// The lowest rank is listed first; a kind that is neither of the two named shares the last rank.
int attentionRank(const QString& kind)
{
    if (kind == u"overdue"_s)
        return 0;
    return kind == u"unassigned"_s ? 1 : 2;
}

} // namespace

TransportDashboardSnapshot TransportDashboardSnapshot::withActualDistances(
    const QHash<QString, TripActualDistanceResult>& results) const
{
    TransportDashboardSnapshot next = *this;
    // The loop writes to the copy's list, which detaches from the one it shares, so this snapshot
    // and other holders of the same rows stay unchanged.
    for (TripDistanceVariance& row : next.distanceRows) {
        const auto found = results.constFind(row.trip.id);
        row = row.withActualDistance(found != results.constEnd() ? std::optional(*found)
                : row.actualDistance                                  ? std::optional(*row.actualDistance)
                                                                      : std::nullopt);
    }
    return next;
}

namespace {

// Each figure of the work orders is gathered as they are visited, one after the other in the order
// given: the dashboard's three figures then visit a year of work orders once, not three times.

class AttentionTally {
public:
    explicit AttentionTally(Instant now) : m_now(now) {}

    void add(const PeriodWorkOrder& trip, TripStatusEnum status)
    {
        if (status == TripStatusEnum::completed || status == TripStatusEnum::cancelled)
            return;
        // The earliest stop not before now, whatever the order of the stops: at 10:00, stops at
        // 08:00, 14:00 and 12:00 give 12:00. A stop exactly at now still counts.
        std::optional<Instant> next;
        for (const Instant& at : trip.stopTimes) {
            if (!(at < m_now) && (!next || at < *next))
                next = at;
        }
        // With no stop ahead, the estimated completion stands in, then the creation time, so an
        // unassigned work order may carry a time already past.
        const Instant nextTime = next ? *next : trip.estimatedCompletion.value_or(trip.createdAt);
        const bool overdue = trip.estimatedCompletion && *trip.estimatedCompletion < m_now;
        // Either a truck id or a plate is enough to count as assigned; blanks alone are not.
        const bool unassigned = trip.truckId.value_or(QString()).trimmed().isEmpty() && trip.truckPlateNumber.trimmed().isEmpty();
        // Both bounds are exclusive: a time equal to now, or exactly 72 hours ahead, does not
        // count.
        const bool startsSoon = m_now < nextTime && nextTime < m_now.addSecs(kStartsSoonSeconds);
        // A work order is listed once, under the first kind that fits: one overdue and without a
        // truck shows as overdue only, at its missed completion time.
        if (overdue)
            m_items.append({u"overdue"_s, *trip.estimatedCompletion, trip});
        else if (unassigned)
            m_items.append({u"unassigned"_s, nextTime, trip});
        else if (startsSoon)
            m_items.append({u"starts_soon"_s, nextTime, trip});
    }

    QList<TransportAttentionItem> result()
    {
        std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
            const int left = attentionRank(a.kind);
            const int right = attentionRank(b.kind);
            return left != right ? left < right : a.at < b.at;
        });
        // The cut follows the ranking, so eight overdue work orders leave no place for the other
        // kinds.
        return m_items.mid(0, 8);
    }

private:
    Instant m_now;
    QList<TransportAttentionItem> m_items;
};

class UpcomingStopsTally {
public:
    explicit UpcomingStopsTally(Instant now) : m_now(now) {}

    void add(const PeriodWorkOrder& trip, TripStatusEnum status)
    {
        // Completed work orders pass here, unlike in the attention list; their stops still ahead
        // are listed.
        if (status == TripStatusEnum::cancelled)
            return;
        for (const TripActivity& stop : trip.laterStops) {
            if (!(stop.dateTime < m_now))
                m_stops.append(stop);
        }
    }

    QList<TripActivity> result()
    {
        std::stable_sort(m_stops.begin(), m_stops.end(), [](const auto& a, const auto& b) { return a.dateTime < b.dateTime; });
        return m_stops.mid(0, 10);
    }

private:
    Instant m_now;
    QList<TripActivity> m_stops;
};

class CustomerRevenueTally {
public:
    explicit CustomerRevenueTally(QString reportingCurrency) : m_currency(std::move(reportingCurrency)) {}

    void add(const PeriodWorkOrder& trip, TripStatusEnum status)
    {
        if (status == TripStatusEnum::cancelled)
            return;
        const QString name = trip.customerName.value_or(QString()).trimmed();
        if (name.isEmpty())
            return;
        double amount = trip.clientAmount;
        // A zero amount needs no conversion, yet its customer still gets an entry.
        if (amount != 0)
            amount = convertCurrency(trip.clientCurrency, m_currency, amount);
        const auto found = m_positions.constFind(name);
        if (found == m_positions.constEnd()) {
            // The position is taken before the append, so it is the new entry's index. Indexes
            // stay valid when the list grows, where pointers to entries might not. Names differing
            // in letter case are separate customers.
            m_positions.insert(name, m_entries.size());
            m_entries.append({name, amount});
        } else {
            m_entries[*found].revenue += amount;
        }
    }

    // Call it only after the last add: sorting moves the entries, and the stored positions would
    // then point at other customers.
    QList<CustomerRevenueEntry> result()
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) { return a.revenue > b.revenue; });
        return m_entries.mid(0, 8);
    }

private:
    QString m_currency;
    QList<CustomerRevenueEntry> m_entries;
    QHash<QString, qsizetype> m_positions;
};

// The tally comes by value, so each call starts from a fresh one and no sums carry over between
// calls.
template<typename Tally>
auto tallied(const QList<Trip>& trips, Tally tally)
{
    for (const Trip& trip : trips)
        tally.add(periodWorkOrderOf(trip), tripStatusEnum(trip));
    return tally.result();
}

} // namespace

QList<TransportAttentionItem> buildAttentionItems(const QList<Trip>& trips, Instant now)
{
    return tallied(trips, AttentionTally(now));
}

QList<TripActivity> buildUpcomingStops(const QList<Trip>& trips, Instant now)
{
    return tallied(trips, UpcomingStopsTally(now));
}

QList<CustomerRevenueEntry> buildCustomerRevenue(const QList<Trip>& trips, const QString& reportingCurrency)
{
    return tallied(trips, CustomerRevenueTally(reportingCurrency));
}

// The pointers are followed unchecked: none may be null, and the work orders must outlive the
// call. The returned lists hold their own copies.
TransportTripFigures buildTripFigures(const std::vector<const PeriodWorkOrder*>& trips, Instant now, const QString& reportingCurrency)
{
    AttentionTally attention(now);
    UpcomingStopsTally upcoming(now);
    CustomerRevenueTally revenue(reportingCurrency);
    for (const PeriodWorkOrder* trip : trips) {
        const TripStatusEnum status = parseTripStatus(trip->status);
        attention.add(*trip, status);
        upcoming.add(*trip, status);
        revenue.add(*trip, status);
    }
    return {attention.result(), upcoming.result(), revenue.result()};
}

QList<TruckDocument> buildExpiringDocuments(const QList<TruckDocument>& documents)
{
    QList<TruckDocument> dated;
    // Undated documents must go before the sort, whose comparison reads both dates unchecked.
    // Documents already expired are kept and come first.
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
        // An annual cost of 1200 gives 100 a month. Trucks without a cost stay in at 0, sorting
        // behind those with a positive one.
        costs.append(MonthlyTruckCost{truck.id, truck.plateNumber, annualCosts.value(truck.id, 0.0) / 12.0});
    }
    std::stable_sort(costs.begin(), costs.end(),
        [](const MonthlyTruckCost& a, const MonthlyTruckCost& b) { return a.amount > b.amount; });
    return costs.mid(0, 8);
}

} // namespace quorvane
