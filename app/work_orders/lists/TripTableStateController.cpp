/*
 * Keeps what the table shows and, separately, the selection for bulk actions.
 * TripTableStateController starts its changes from next(), sets its own fields on that copy and
 * publishes the copy whole. TripListSelectionController builds each selection anew instead, so no
 * query or count of an earlier mode remains.
 */
#include "work_orders/lists/TripTableStateController.h"

namespace quorvane {

namespace {

// Every change closes the filter panel, shows the table and moves the focus to the first row.
TripTableState next(const TripTableState& from)
{
    TripTableState state = from;
    state.isFilterPanelOpen = false;
    state.viewMode = TripViewMode::table;
    state.focusedRowIndex = 0;
    return state;
}

} // namespace

TripTableStateController::TripTableStateController(QObject* parent) : QObject(parent)
{
    // Set here as well, since next() forces the table view only from the first change on.
    m_state.viewMode = TripViewMode::table;
}

void TripTableStateController::publish(TripTableState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

void TripTableStateController::setSelectedTripIds(QSet<QString> ids)
{
    TripTableState state = next(m_state);
    state.selectedTripIds = std::move(ids);
    publish(std::move(state));
}

void TripTableStateController::openDetail(const QString& id)
{
    TripTableState state = next(m_state);
    state.selectedTripIdForDetail = id;
    state.isDetailPanelOpen = true;
    publish(std::move(state));
}

void TripTableStateController::setExpanded(const QString& id, bool expanded)
{
    TripTableState state = next(m_state);
    // A collapsed row stays as an entry with the value false; removeTripIds is what takes entries
    // out.
    state.expandedRows.insert(id, expanded);
    publish(std::move(state));
}

void TripTableStateController::reset()
{
    TripTableState state = next(m_state);
    state.selectedTripIdForDetail = std::nullopt;
    state.isDetailPanelOpen = false;
    publish(std::move(state));
}

void TripTableStateController::clearSelection()
{
    TripTableState state = next(m_state);
    state.selectedTripIds = {};
    publish(std::move(state));
}

void TripTableStateController::removeTripIds(const QSet<QString>& ids)
{
    // Without this return an empty set would still pass through next(), closing the filter panel
    // and moving the focus to the first row.
    if (ids.isEmpty())
        return;
    TripTableState state = next(m_state);
    state.selectedTripIds.subtract(ids);
    for (const QString& id : ids)
        state.expandedRows.remove(id);
    // The detail closes only when its own work order is removed: with B open, removing A leaves
    // the panel as it is.
    if (state.selectedTripIdForDetail && ids.contains(*state.selectedTripIdForDetail)) {
        state.selectedTripIdForDetail = std::nullopt;
        state.isDetailPanelOpen = false;
    }
    publish(std::move(state));
}

TripListSelectionController::TripListSelectionController(QObject* parent) : QObject(parent) {}

void TripListSelectionController::selectIds(QSet<QString> ids)
{
    // The count stays 0 here however many ids are picked; the size of the set gives that number.
    m_state = TripListSelection{TripListSelectionMode::explicitIds, std::move(ids), std::nullopt, 0};
    emit stateChanged();
}

void TripListSelectionController::selectAllMatching(WorkOrderListQuery query, qint64 count, QSet<QString> ids)
{
    m_state = TripListSelection{TripListSelectionMode::matchingQuery, std::move(ids), std::move(query), count};
    emit stateChanged();
}

void TripListSelectionController::clear()
{
    m_state = TripListSelection{};
    emit stateChanged();
}

} // namespace quorvane
