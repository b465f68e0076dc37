#include "partners/customers/CustomerStats.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

CustomerStats CustomerStats::fromRow(const Json& row)
{
    const JsonReader columns(row);
    if (!columns.text("customer_id"))
        throw records::RecordJsonException("customer_id", "is missing or not a text");
    CustomerStats stats;
    stats.totalTrips = qint64(columns.numberOr("total_trips", 0));
    stats.completedTrips = qint64(columns.numberOr("completed_trips", 0));
    stats.activeTrips = qint64(columns.numberOr("active_trips", 0));
    stats.totalRevenue = columns.numberOr("total_revenue", 0);
    stats.totalDistanceKm = columns.numberOr("total_distance_m", 0) / 1000.0;
    stats.averageTripValue = columns.numberOr("avg_trip_value", 0);
    stats.firstTripDate = columns.instant("first_trip_date");
    return stats;
}

QCoro::Task<std::optional<CustomerStats>> loadCustomerStats(BackendClient& client, QString customerId)
{
    auto read = client.from(QStringLiteral("customer_stats"))
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .maybeSingle()
                    .execute();
    const Json row = co_await std::move(read);
    if (!row.is_object())
        co_return std::nullopt;
    co_return CustomerStats::fromRow(row);
}

} // namespace quorvane
