#pragma once

// The totals of a customer's work orders (view `customer_stats`) and the customer tier they give.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"

#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

struct CustomerStats {
    QUORVANE_RECORD(CustomerStats,
        (QString) customerId,
        (qint64) totalTrips,
        (qint64) completedTrips,
        (qint64) activeTrips,
        (double) totalRevenue,        // EUR
        (double) totalDistanceKm,     // stored in metres
        (std::optional<Instant>) firstTripDate,
        (double) averageTripValue)    // EUR

    // The view's row: customer_id must be a text; a number that is missing or of another kind
    // reads as 0 (a real count as its whole part), a date that is no instant as none.
    struct MetresForm;
    static constexpr records::JsonRules jsonRules{.integersTruncateReals = true};
    template <typename Self = CustomerStats>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_LENIENT(totalTrips), QUORVANE_JSON_LENIENT(completedTrips),
            QUORVANE_JSON_LENIENT(activeTrips), QUORVANE_JSON_LENIENT(totalRevenue),
            QUORVANE_JSON_KEY(totalDistanceKm, "total_distance_m"), QUORVANE_JSON_FORM(totalDistanceKm, MetresForm),
            QUORVANE_JSON_LENIENT(totalDistanceKm), QUORVANE_JSON_LENIENT(firstTripDate),
            QUORVANE_JSON_KEY(averageTripValue, "avg_trip_value"), QUORVANE_JSON_LENIENT(averageTripValue)};
    }
};

// The customer's row of `customer_stats`; none when the customer has no work orders.
QCoro::Task<std::optional<CustomerStats>> loadCustomerStats(BackendClient& client, QString customerId);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::CustomerStats)
