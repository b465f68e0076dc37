#pragma once

// What the transport dashboard holds for one period: the work orders needing attention, the next
// stops, revenue per customer, maintenance, expiring truck documents, monthly truck costs and the
// planned-against-driven distance rows. The hub's own distance snapshot fills only the last.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/fleet/ServiceDue.h"
#include "work_orders/lists/DistanceVariance.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <vector>

namespace quorvane {

struct TransportAttentionItem {
    // "overdue", "unassigned" or "starts_soon".
    QString kind;
    Instant at;
    PeriodWorkOrder trip;
};

struct CustomerRevenueEntry {
    QString customerName;
    double revenue = 0;
};

struct MonthlyTruckCost {
    QString truckId;
    QString label;
    double amount = 0;
};

struct TransportDashboardSnapshot {
    QList<TransportAttentionItem> attentionItems;
    QList<TripActivity> upcomingStops;
    QList<CustomerRevenueEntry> customerRevenue;
    QList<ServiceDueSummary> maintenanceStatuses;
    QList<TruckDocument> expiringDocuments;
    QList<MonthlyTruckCost> monthlyTruckCosts;
    QList<TripDistanceVariance> distanceRows;

    // Every distance row with the newer result of its work order when `results` has one (else the
    // row's own); the other lists as they are.
    TransportDashboardSnapshot withActualDistances(const QHash<QString, TripActualDistanceResult>& results) const;
};

// Open work orders that are overdue, have no truck, or start within 72 hours: overdue first, then
// unassigned, then starting soon, each by time; eight at most.
QList<TransportAttentionItem> buildAttentionItems(const QList<Trip>& trips, Instant now);
// The loading and unloading stops not before now of the work orders not cancelled; ten at most.
QList<TripActivity> buildUpcomingStops(const QList<Trip>& trips, Instant now);
// Revenue per trimmed customer name in the reporting currency, the eight largest first.
QList<CustomerRevenueEntry> buildCustomerRevenue(const QList<Trip>& trips, const QString& reportingCurrency);
// The same three, as each of them gives it, over what the period's distance rows keep of their work
// orders, in the order given, each work order visited once. The next stops are those the rows kept:
// read for `now` or an earlier time, they are every one that counts.
struct TransportTripFigures {
    QList<TransportAttentionItem> attentionItems;
    QList<TripActivity> upcomingStops;
    QList<CustomerRevenueEntry> customerRevenue;
};
TransportTripFigures buildTripFigures(const std::vector<const PeriodWorkOrder*>& trips, Instant now, const QString& reportingCurrency);
// The documents that have an expiration date, the earliest first; eight at most.
QList<TruckDocument> buildExpiringDocuments(const QList<TruckDocument>& documents);
// A twelfth of each truck's annual cost (0 without one; trailers left out), labelled with its plate,
// the dearest first; eight at most.
QList<MonthlyTruckCost> buildMonthlyTruckCosts(const QList<Truck>& fleet, const QHash<QString, double>& annualCosts);

} // namespace quorvane
