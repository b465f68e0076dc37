#include "work_orders/api/ActiveCustomers.h"

#include "core/backend/BackendClient.h"
#include "domain/customers/CustomersRepository.h"

namespace quorvane {

QCoro::Task<qint64> countActiveCustomers(CustomersRepository& customers)
{
    // The query outlives the wait: the count's task reads it after the answer comes.
    RestQuery query = customers.client().from(u"customers"_qs);
    query.select(u"id"_qs).eq(u"is_deleted"_qs, false).count();
    auto counting = query.countRows();
    co_return co_await std::move(counting);
}

} // namespace quorvane
