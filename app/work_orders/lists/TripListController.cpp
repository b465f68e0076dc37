/*
 * Holds the loaded work orders, paging cursor, total and load status as one state value, which
 * publish replaces whole and announces with stateChanged. refresh numbers its runs and lets only
 * the newest show rows or a failure, then asks for the total count separately. The edits of single
 * work orders copy the current state, change the copy and publish it without calling the
 * repository.
 */
#include "work_orders/lists/TripListController.h"

#include "core/runtime/SignalWait.h"
#include "work_orders/api/TripsRepository.h"

#include <QPointer>

namespace quorvane {

TripListState TripListState::copyWith(const Changes& c) const
{
    TripListState next = *this;
    if (c.items)
        next.items = *c.items;
    if (c.isLoading)
        next.isLoading = *c.isLoading;
    if (c.hasMore)
        next.hasMore = *c.hasMore;
    // Assigned without a check, unlike its neighbours: a change that gives only isLoading or
    // totalCount also clears an earlier failure's text.
    next.error = c.error;
    if (c.totalCount)
        next.totalCount = *c.totalCount;
    if (c.cursorCreatedAt)
        next.cursorCreatedAt = c.cursorCreatedAt;
    if (c.cursorId)
        next.cursorId = c.cursorId;
    // Done after the cursor fields are copied, so that clearing wins. An empty cursor field in the
    // changes means "keep", so a page without a cursor needs this flag to drop the previous
    // page's.
    if (c.clearCursor) {
        next.cursorCreatedAt.reset();
        next.cursorId.reset();
    }
    return next;
}

TripListController::TripListController(TripsRepository& repository, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
{
}

void TripListController::publish(TripListState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> TripListController::refresh()
{
    // Checked after every wait: the list may be gone with its account.
    const QPointer<TripListController> self(this);
    // Only the newest reload is shown: one started earlier (before a change stored here or heard
    // from another client) may answer after it with the rows as they were.
    const quint64 reload = ++m_reloads;
    publish(m_state.copyWith({.isLoading = true}));
    std::optional<QString> failure;
    try {
        const FirstTripPage page = co_await m_repository.fetchFirstTripPage();
        if (!self)
            co_return;
        // An overtaken run drops its rows and falls through to the wait at the end.
        if (reload == m_reloads) {
            TripListState::Changes loaded{.items = page.trips, .isLoading = false, .hasMore = page.hasMore,
                .cursorCreatedAt = page.cursorCreatedAt, .cursorId = page.cursorId, .clearCursor = !page.cursorCreatedAt};
            publish(m_state.copyWith(loaded));
            // Ended before the count is asked for, so that earlier reloads waiting for this one
            // are released as soon as the rows are shown.
            endReload(reload);
            co_await refreshTotalCount();
            co_return;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (self && reload == m_reloads) {
        publish(m_state.copyWith({.isLoading = false, .error = failure}));
        endReload(reload);
        co_return;
    }
    // A later reload runs: this one ends once that one's rows (or failure) are shown.
    while (self && m_endedReload != m_reloads) {
        auto ended = nextSignal(this, &TripListController::reloadEnded);
        co_await std::move(ended);
    }
}

void TripListController::endReload(quint64 reload)
{
    m_endedReload = reload;
    emit reloadEnded();
}

QCoro::Task<void> TripListController::refreshTotalCount()
{
    const QPointer<TripListController> self(this);
    std::optional<qint64> count;
    try {
        count = co_await m_repository.countTrips();
    } catch (...) {
    }
    if (self && count)
        publish(m_state.copyWith({.totalCount = count}));
}

void TripListController::replaceTrip(const Trip& trip)
{
    for (qsizetype i = 0; i < m_state.items.size(); ++i) {
        if (m_state.items.at(i).id == trip.id) {
            TripListState next = m_state;
            next.items[i] = trip;
            publish(std::move(next));
            return;
        }
    }
}

std::optional<Trip> withStopCompletion(const Trip& trip, int stopIndex, bool completed, Instant now)
{
    if (stopIndex < 0 || stopIndex >= trip.activities.size())
        return std::nullopt;
    Trip changed = trip;
    TripActivity& stop = changed.activities[stopIndex];
    stop.isCompleted = completed;
    // Reopening a stop drops its time, so no old completion time stays on an open stop.
    stop.completedAt = completed ? std::optional<Instant>(now) : std::nullopt;
    int done = 0;
    // Counted on the changed copy, so the stop just set is included: with stops done, open, open,
    // completing index 1 gives 2 of 3.
    for (const TripActivity& each : std::as_const(changed.activities))
        done += each.isCompleted ? 1 : 0;
    changed.status = tripStatusForCompletedStops(done, int(changed.activities.size()), stopIndex, completed);
    return changed;
}

void TripListController::applyStopCompletion(const QString& id, int stopIndex, bool completed, Instant now)
{
    for (const Trip& trip : std::as_const(m_state.items)) {
        if (trip.id != id)
            continue;
        // `trip` refers into the list that replaceTrip replaces, so it must not be used after this
        // call and the walk must end.
        if (const std::optional<Trip> changed = withStopCompletion(trip, stopIndex, completed, now))
            replaceTrip(*changed);
        return;
    }
}

void TripListController::addTrip(const Trip& trip)
{
    TripListState next = m_state;
    next.items.prepend(trip);
    next.totalCount += 1;
    publish(std::move(next));
}

void TripListController::removeWorkOrder(const QString& id)
{
    TripListState next = m_state;
    next.items.removeIf([&](const Trip& t) { return t.id == id; });
    // Lowered even when the id is not among the loaded rows, since the total also covers work
    // orders beyond the first page. The floor keeps a total of 0 from becoming -1.
    next.totalCount = std::max<qint64>(0, next.totalCount - 1);
    publish(std::move(next));
}

} // namespace quorvane
