#pragma once

// How much of the transport work is invoiced: the invoiced and not yet invoiced work orders of a
// period with their revenue, and the not yet invoiced ones by how long ago they were loaded. A
// work order is invoiced when the company's document index names it; one without revenue, or
// cancelled, counts nowhere.

#include "core/models/DateTimeRange.h"
#include "core/runtime/Instant.h"
#include "finance/api/VehicleScopeAllocation.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct TripInvoicingSummary {
    int invoicedCount = 0;
    int uninvoicedCount = 0;
    double invoicedRevenue = 0;
    double uninvoicedRevenue = 0;
    friend bool operator==(const TripInvoicingSummary&, const TripInvoicingSummary&) = default;
};

struct UninvoicedTrip {
    QString tripId;
    QString tripNumber;
    QString customerName;
    int ageDays = 0;
    double revenue = 0;
    friend bool operator==(const UninvoicedTrip&, const UninvoicedTrip&) = default;
};

struct UninvoicedAgingBucket {
    // "0-7", "8-30", "31-60" or "60+" days.
    QString label;
    int count = 0;
    double revenue = 0;
    friend bool operator==(const UninvoicedAgingBucket&, const UninvoicedAgingBucket&) = default;
};

struct UninvoicedTripAging {
    // Always the four buckets, youngest first.
    QList<UninvoicedAgingBucket> buckets;
    // The ten oldest of trips.
    QList<UninvoicedTrip> oldestTrips;
    // Oldest first.
    QList<UninvoicedTrip> trips;
    friend bool operator==(const UninvoicedTripAging&, const UninvoicedTripAging&) = default;
};

// The period's work orders (by the calendar day of their first loading stop), of the truck when
// one is given, invoiced and not.
TripInvoicingSummary summarizeTripInvoicing(const QList<Trip>& workOrders, const QSet<QString>& invoicedTripIds,
    const DateTimeRange& period, const std::optional<QString>& truckId, const QString& currency, const ScopeTripRevenue& revenue);

// The period's work orders not yet invoiced, aged in whole days from their first loading (their
// creation without one) to `now`. With fleet vehicles given, only work orders on one of them.
UninvoicedTripAging ageUninvoicedTrips(const QList<Trip>& workOrders, const QSet<QString>& invoicedTripIds,
    const QSet<QString>& fleetVehicleIds, const DateTimeRange& period, const std::optional<QString>& truckId,
    const QString& currency, const Instant& now, const ScopeTripRevenue& revenue);

} // namespace quorvane
