#include "partners/customers/CustomerStats.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"

namespace quorvane {

namespace {
double number(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}
} // namespace

CustomerStats CustomerStats::fromRow(const Json& row)
{
    if (!row.is_object() || !row.contains("customer_id") || !row["customer_id"].is_string())
        throw records::RecordJsonException("customer_id", "is missing or not a text");
    CustomerStats stats;
    stats.totalTrips = qint64(number(row, "total_trips"));
    stats.completedTrips = qint64(number(row, "completed_trips"));
    stats.activeTrips = qint64(number(row, "active_trips"));
    stats.totalRevenue = number(row, "total_revenue");
    stats.totalDistanceKm = number(row, "total_distance_m") / 1000.0;
    stats.averageTripValue = number(row, "avg_trip_value");
    if (const auto first = row.find("first_trip_date"); first != row.end() && first->is_string())
        stats.firstTripDate = Instant::parseIso(QString::fromStdString(first->get<std::string>()));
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
