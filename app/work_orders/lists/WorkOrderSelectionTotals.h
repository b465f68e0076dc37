#pragma once

// The totals of the effective selection of the work-order list: the list's own totals when the
// whole current query is selected, the query's totals for a selection made under other filters,
// and otherwise the loaded rows that are selected plus the selected work orders read by id.

#include "core/runtime/FutureProvider.h"
#include "work_orders/lists/WorkOrderListTotals.h"
#include "work_orders/api/TripTableRow.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QSet>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TripListSelection;

inline constexpr char kSelectionNoLongerAvailable[] = "Some selected work orders are no longer available.";

// Where the selection's totals come from; each is awaited only when the selection needs it.
struct SelectionTotalsSources {
    WorkOrderListQuery currentQuery;
    std::function<QCoro::Task<WorkOrderListTotals>(WorkOrderListQuery query)> queryTotals;
    std::function<QCoro::Task<WorkOrderListTotals>()> currentListTotals;
    std::function<QCoro::Task<QList<TripTableRow>>()> currentPageRows;
    std::function<QCoro::Task<QList<Trip>>(QList<QString> ids)> tripsByIds;
};

// Throws StateError(kSelectionNoLongerAvailable) when some selected id no longer reads back.
QCoro::Task<WorkOrderListTotals> computeSelectedWorkOrderTotals(const TripListSelection& selection, const QSet<QString>& tickedIds,
                                                                SelectionTotalsSources sources);

// Recomputed when the list selection, the ticked rows, the list query or the list refresh change.
extern const FutureProvider<WorkOrderListTotals> workOrderSelectionTotalsProvider;

} // namespace quorvane
