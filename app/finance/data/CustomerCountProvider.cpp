/*
 * Counts the active customers for an account and gives up with a TimeoutError once the time limit
 * passes. The count runs in a helper coroutine that writes into a shared number, which is read
 * only after the wait reports that it finished in time.
 */
#include "finance/api/CustomerCountProvider.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/TimeLimit.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "work_orders/api/ActiveCustomers.h"

#include <memory>

namespace quorvane {

namespace {

QCoro::Task<void> countInto(CustomersRepository& customers, std::shared_ptr<qint64> into)
{
    *into = co_await countActiveCustomers(customers);
}

} // namespace

const FutureProvider<qint64> customerCountProvider{"customerCount", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<qint64> {
        CustomersRepository& customers = ref.watch(customersRepositoryProvider);
        // The value is not used; watching it makes the provider count again when the customers
        // change.
        ref.watch(customersRevisionProvider);
        Clock& clock = ref.clock();
        // Shared with the count, which runs on after a time-out and must find its target alive.
        auto count = std::make_shared<qint64>(0);
        if (!co_await waitWithin(countInto(customers, count), clock, kCustomerCountTimeLimit))
            throw TimeoutError(u"Timed out while loading customer count"_qs, kCustomerCountTimeLimit);
        co_return *count;
    }};

} // namespace quorvane
