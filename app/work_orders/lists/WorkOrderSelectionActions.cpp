/*
 * Keeps two holders of a selection in step: the table's ticked ids and the list selection.
 * Toggling starts from the effective set of both and writes the result to both. The two select-all
 * coroutines read the matching ids for a copy of the query, then give the table the loaded rows
 * and the list selection the full match; they differ in how they treat a changed query and a
 * failed read.
 */
#include "work_orders/lists/WorkOrderSelectionActions.h"

#include "core/runtime/FailureText.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QDebug>
#include <QPointer>

namespace quorvane {

TextPair selectionLoadErrorText()
{
    return {"Error loading trips", "Грешка при зареждане на курсовете"};
}

EffectiveWorkOrderSelection effectiveWorkOrderSelection(const TripListSelection& selection, const QSet<QString>& tickedIds)
{
    // With 3 ids and a matching count of 0 the result counts 3; with a count of 120 it is 120. The
    // matching mode without a query falls through to the ticked rows.
    if (selection.mode == TripListSelectionMode::matchingQuery && selection.query)
        return {selection.ids, selection.matchingCount > 0 ? selection.matchingCount : qint64(selection.ids.size())};
    return {tickedIds, qint64(tickedIds.size())};
}

void toggleWorkOrderSelection(TripListSelectionController& selection, TripTableStateController& table, const QString& id)
{
    QSet<QString> ids = effectiveWorkOrderSelection(selection.state(), table.state().selectedTripIds).ids;
    // QSet::remove returns true when the id was present, so one call both tests and removes. With
    // a, b and c selected, toggling b leaves a and c.
    if (!ids.remove(id))
        ids.insert(id);
    // The table takes its copy first, because the next line moves the set away.
    table.setSelectedTripIds(ids);
    selection.selectIds(std::move(ids));
}

void resetWorkOrderFilters(WorkOrderSearchNotifier& search, WorkOrderListQueryController& query)
{
    search.reset();
    // This also returns to the first page and stores the empty filters, unless the table part is
    // already at its defaults.
    query.setTableFilters(WorkOrderTableFilters{});
}

QCoro::Task<bool> selectAllMatchingWorkOrders(WorkOrderListQueryController& query, TripTableStateController& table,
                                              TripListSelectionController& selection, QSet<QString> loadedIds,
                                              MatchingIdsReader readMatchingIds)
{
    const QPointer<WorkOrderListQueryController> queryAlive(&query);
    const QPointer<TripTableStateController> tableAlive(&table);
    const QPointer<TripListSelectionController> selectionAlive(&selection);
    // A copy, because query() returns a reference that would follow later changes and make the
    // comparison below pass every time.
    const WorkOrderListQuery asked = query.query();
    QList<QString> ids;
    try {
        QCoro::Task<QList<QString>> read = readMatchingIds(asked);
        ids = co_await read;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Could not select matching work orders: ") + failureText(std::current_exception());
        // Both selections stay as they were when the read fails.
        co_return false;
    }
    // A change of search, filters, sort or page meanwhile makes the answer stale.
    if (!queryAlive || !tableAlive || !selectionAlive || !(queryAlive->query() == asked))
        co_return true;
    table.setSelectedTripIds(std::move(loadedIds));
    selection.selectAllMatching(asked, ids.size(), QSet<QString>(ids.cbegin(), ids.cend()));
    co_return true;
}

QCoro::Task<bool> selectAllMatchingFromTable(WorkOrderListQueryController& query, TripTableStateController& table,
                                             TripListSelectionController& selection, QSet<QString> loadedIds,
                                             MatchingIdsReader readMatchingIds)
{
    const QPointer<TripTableStateController> tableAlive(&table);
    const QPointer<TripListSelectionController> selectionAlive(&selection);
    const WorkOrderListQuery asked = query.query();
    // Empty after a failed read, which keeps it distinct from a successful read that matched
    // nothing.
    std::optional<QList<QString>> ids;
    try {
        QCoro::Task<QList<QString>> read = readMatchingIds(asked);
        ids = co_await read;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("Could not select matching work orders: ") + failureText(std::current_exception());
    }
    if (!tableAlive || !selectionAlive)
        co_return ids.has_value();
    // Copied, not moved, since the fallback below still needs the loaded ids.
    table.setSelectedTripIds(loadedIds);
    if (!ids) {
        // Only what is on screen is selected, and the count says so.
        selection.selectAllMatching(asked, loadedIds.size(), loadedIds);
        co_return false;
    }
    selection.selectAllMatching(asked, ids->size(), QSet<QString>(ids->cbegin(), ids->cend()));
    co_return true;
}

} // namespace quorvane
