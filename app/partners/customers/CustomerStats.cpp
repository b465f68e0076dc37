/*
 * Reads one customer's totals from the customer_stats view and turns the row into a CustomerStats,
 * converting the distance on the way.
 */
#include "partners/customers/CustomerStats.h"

#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"

namespace quorvane::records {

// The view sums distances in metres; the record holds kilometres.
template <typename Dependent>
struct JsonForm<CustomerStats::MetresForm, Dependent> {
    static Json write(double kilometres) { return kilometres * 1000.0; }
    // A stored 12500 reads as 12.5 km, and write() turns it back into 12500.
    static void read(const Json& metres, double& out) { out = detail::jsonToReal(metres) / 1000.0; }
};

} // namespace quorvane::records

// Must stay below the JsonForm specialization, which the code instantiated here uses.
QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CustomerStats)

namespace quorvane {

QCoro::Task<std::optional<CustomerStats>> loadCustomerStats(BackendClient& client, QString customerId)
{
    auto read = client.from(QStringLiteral("customer_stats"))
                    .select()
                    .eq(QStringLiteral("customer_id"), customerId)
                    .maybeSingle()
                    .execute();
    const Json row = co_await std::move(read);
    // A customer without a row gives nullopt, not totals of zero.
    if (!row.is_object())
        co_return std::nullopt;
    co_return records::fromJson<CustomerStats>(row);
}

} // namespace quorvane
