#pragma once

// How many work orders the list holds, the kilometres they cover, what they earn and what their
// carriers cost, in one currency when they share one.

#include "core/runtime/FutureProvider.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/api/WorkOrderTotals.h"

namespace quorvane {

class TripsRepository;

// The totals of every work order matching `query`: the repository's own totals read
// (TripsRepository::fetchWorkOrderListTotals), for callers holding the repository by reference.
QCoro::Task<WorkOrderListTotals> fetchWorkOrderListTotals(TripsRepository& repository, WorkOrderListQuery query);

// The totals of a query's matching work orders. Keyed by the query's totals form, so that a change
// of page or sort does not recompute them: read it with `query.forTotals()`.
extern const FutureProviderFamily<WorkOrderListTotals, WorkOrderListQuery> workOrderListTotalsProvider;

} // namespace quorvane
