/*
 * Passes the query to the repository's totals read; the repository is held by reference and must
 * outlive the task.
 */
#include "work_orders/lists/WorkOrderListTotals.h"

#include "work_orders/api/TripsRepository.h"

namespace quorvane {

QCoro::Task<WorkOrderListTotals> fetchWorkOrderListTotals(TripsRepository& repository, WorkOrderListQuery query)
{
    QCoro::Task<WorkOrderListTotals> totals = repository.fetchWorkOrderListTotals(std::move(query));
    co_return co_await std::move(totals);
}

} // namespace quorvane
