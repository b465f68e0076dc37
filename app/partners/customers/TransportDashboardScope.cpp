/*
 * Turns the dashboard's filters into the concrete scope of a query: trucks, customer ids and a
 * time range with an exclusive end. buildTransportDashboardScope() combines the other functions
 * and passes one time zone to both range steps, so that days begin at the same midnight in each.
 */
#include "partners/api/TransportDashboardScope.h"

#include "domain/home/DashboardFilters.h"
#include "partners/api/MatchingNormalForms.h"

namespace quorvane {

namespace {
QDateTime localMidnight(QDate day, const QTimeZone& zone)
{
    return QDateTime(day, QTime(0, 0), zone);
}

bool hasTimeOfDay(Instant instant, const QTimeZone& zone)
{
    return instant.toDateTime().toTimeZone(zone).time() != QTime(0, 0);
}
} // namespace

// Widens a selection to all customers sharing a name key with a selected one, so picking one of
// two such records returns both ids. While the customers are not available, the selection is
// returned unchanged.
QSet<QString> expandDashboardCustomerSelection(const std::optional<QList<Customer>>& customers,
    const QSet<QString>& selected)
{
    if (selected.isEmpty())
        return {};
    if (!customers)
        return selected;
    QSet<QString> keys;
    for (const Customer& customer : *customers) {
        if (selected.contains(customer.id))
            keys.insert(companyNameKey(customer.name));
    }
    // Tested before the empty key is removed; otherwise selecting only a nameless customer would
    // return nothing.
    if (keys.isEmpty())
        return {};
    // A nameless customer stands only for itself.
    keys.remove(QString());
    QSet<QString> ids;
    for (const Customer& customer : *customers) {
        if (selected.contains(customer.id) || keys.contains(companyNameKey(customer.name)))
            ids.insert(customer.id);
    }
    return ids;
}

DateTimeRange dashboardDateRange(const DashboardFilters& filters, Instant now, const QTimeZone& zone)
{
    if (filters.dateRange)
        return *filters.dateRange;
    // The default runs from 30 days back to today, both at local midnight. With today the 31st it
    // starts on the 1st.
    const QDate today = now.toDateTime().toTimeZone(zone).date();
    DateTimeRange range;
    range.start = Instant::fromDateTime(localMidnight(today.addDays(-30), zone));
    range.end = Instant::fromDateTime(localMidnight(today, zone));
    return range;
}

Instant exclusiveRangeEnd(const DateTimeRange& range, const QTimeZone& zone)
{
    // A time of day on either side makes the end exact. With both at midnight the end day is
    // included whole: the 1st to the 5th ends at midnight on the 6th.
    if (hasTimeOfDay(range.start, zone) || hasTimeOfDay(range.end, zone))
        return range.end;
    const QDate endDay = range.end.toDateTime().toTimeZone(zone).date();
    // Adding a calendar day instead of 24 hours stays right on days when the clocks change.
    return Instant::fromDateTime(localMidnight(endDay.addDays(1), zone));
}

TransportDashboardScope buildTransportDashboardScope(const DashboardFilters& filters, const QList<Truck>& vehicles,
    const std::optional<QList<Customer>>& customers, Instant now, const QTimeZone& zone)
{
    const DateTimeRange period = dashboardDateRange(filters, now, zone);
    TransportDashboardScope scope;
    // The filters keep the customers as selected; only customerIds holds the widened set.
    scope.filters = filters;
    scope.trucks = filterByDashboardTrucks(vehicles, filters);
    scope.customerIds = expandDashboardCustomerSelection(customers, filters.customerIds);
    scope.rangeStart = period.start;
    scope.rangeEnd = exclusiveRangeEnd(period, zone);
    return scope;
}

} // namespace quorvane
