#pragma once

// The transport dashboard's resolved filters: the vehicles to count, the customer ids that stand
// for the selected customers, and the exact period. Pure rules; the dashboard's provider feeds
// them its lists and clock.

#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/FleetRecords.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quorvane {

struct TransportDashboardScope {
    DashboardFilters filters;
    QList<Truck> trucks;
    QSet<QString> customerIds;
    Instant rangeStart;
    Instant rangeEnd; // exclusive
};

// The selected ids with every customer whose company-name key equals a selected one's, so a
// company entered twice counts once. No selection: empty; no list: the selection itself; no
// selected customer in the list: empty.
QSet<QString> expandDashboardCustomerSelection(const std::optional<QList<Customer>>& customers,
    const QSet<QString>& selected);

// The filters' range, or by default the 30 calendar days before today: from the local midnight
// that starts the day 30 days back to today's local midnight. Counting calendar days (not 30 times
// 24 hours) keeps the start on a midnight across a daylight-saving change.
DateTimeRange dashboardDateRange(const DashboardFilters& filters, Instant now, const QTimeZone& zone);
// The end itself when either end carries a time of day; otherwise the midnight after the end's day,
// so the whole last day belongs to the period.
Instant exclusiveRangeEnd(const DateTimeRange& range, const QTimeZone& zone);

TransportDashboardScope buildTransportDashboardScope(const DashboardFilters& filters, const QList<Truck>& vehicles,
    const std::optional<QList<Customer>>& customers, Instant now, const QTimeZone& zone);

} // namespace quorvane
