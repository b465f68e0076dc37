/*
 * Switches on the reading of column filter values and returns them for the list's query, first
 * dropping an earlier read that failed.
 */
#include "work_orders/lists/WorkOrderColumnValuesRequest.h"

#include "core/runtime/FutureProvider.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/WorkOrderListQueryController.h"

namespace quorvane {

const Provider<bool> workOrderColumnValuesRequestedProvider{"workOrderColumnValuesRequested", ProviderScope::account,
    [](Ref&) { return false; }};

QCoro::Task<QList<std::pair<QString, QStringList>>> requestWorkOrderColumnValues(ProviderContainer& account)
{
    if (!account.read(workOrderColumnValuesRequestedProvider))
        account.set(workOrderColumnValuesRequestedProvider, true);
    // Copied once, so a search changed while the values load does not alter which query this call
    // answers for.
    const WorkOrderListQuery query = account.read(workOrderListQueryProvider).query();
    const auto values = workOrderColumnFilterOptionsProvider(query);
    // A failed read stays failed until someone asks again: this is that ask.
    if (account.read(values).error())
        account.invalidate(values);
    auto reading = readFuture(account, values);
    co_return co_await std::move(reading);
}

} // namespace quorvane
