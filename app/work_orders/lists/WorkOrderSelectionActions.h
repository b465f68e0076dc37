#pragma once

// Turning the list's selection into work orders for an action, and selecting every work order
// that matches the query, from the list and from the table.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/WorkOrderListQuery.h"
#include "work_orders/views/WorkOrderTableCells.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

struct TripListSelection;
class TripListSelectionController;
class TripTableStateController;
class WorkOrderListQueryController;
class WorkOrderSearchNotifier;

// "Error loading trips": the matching work orders or the selection's records could not be read.
TextPair selectionLoadErrorText();

using MatchingIdsReader = std::function<QCoro::Task<QList<QString>>(WorkOrderListQuery query)>;

// Selects every work order matching the current query: the rows on screen in the table and the
// matching ids in the list selection. An answer for a query that has changed meanwhile is dropped.
// False when the ids could not be read (the caller says `selectionLoadErrorText`).
QCoro::Task<bool> selectAllMatchingWorkOrders(WorkOrderListQueryController& query, TripTableStateController& table,
                                              TripListSelectionController& selection, QSet<QString> loadedIds,
                                              MatchingIdsReader readMatchingIds);

// The table's select-all. When the matching ids cannot be read, only the rows on screen are
// selected, with their own count, and the answer is false (the caller says
// `selectionLoadErrorText`): a selection never claims more work orders than its actions touch.
QCoro::Task<bool> selectAllMatchingFromTable(WorkOrderListQueryController& query, TripTableStateController& table,
                                             TripListSelectionController& selection, QSet<QString> loadedIds,
                                             MatchingIdsReader readMatchingIds);

// What the bulk actions, the row menu and the totals act on: after "select all" for a query every
// matching id with the matching count (the number of ids when no count was kept), else the ticked
// rows.
EffectiveWorkOrderSelection effectiveWorkOrderSelection(const TripListSelection& selection, const QSet<QString>& tickedIds);

// One row in or out of the effective selection. After "select all" the matched ids become an
// explicit selection with this one changed.
void toggleWorkOrderSelection(TripListSelectionController& selection, TripTableStateController& table, const QString& id);

// Every search filter back to its default and the table without column filters or header sort.
void resetWorkOrderFilters(WorkOrderSearchNotifier& search, WorkOrderListQueryController& query);

} // namespace quorvane
