#pragma once

// The totals of a customer's work orders (view `customer_stats`) and the customer tier they give.

#include "core/models/Record.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct CustomerStats {
    QUORVANE_RECORD(CustomerStats,
        (qint64) totalTrips,
        (qint64) completedTrips,
        (qint64) activeTrips,
        (double) totalRevenue,        // EUR
        (double) totalDistanceKm,     // stored in metres
        (std::optional<Instant>) firstTripDate,
        (double) averageTripValue)    // EUR

    // Missing numbers read as 0; customer_id must be a text.
    static CustomerStats fromRow(const Json& row);
};

// The customer's row of `customer_stats`; none when the customer has no work orders.
QCoro::Task<std::optional<CustomerStats>> loadCustomerStats(BackendClient& client, QString customerId);

} // namespace quorvane
