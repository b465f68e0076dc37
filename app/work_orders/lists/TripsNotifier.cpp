/*
 * Loads the whole list of work orders and edits it in memory. load gives each run a generation
 * number, so an overtaken run cannot publish over a newer one, and reports progress through
 * flagsChanged, apart from the list's own stateChanged. Removing or replacing an id that is not
 * listed emits nothing.
 */
#include "work_orders/lists/TripsNotifier.h"

#include "work_orders/api/TripsRepository.h"
#include "work_orders/lists/TripListController.h"

#include <QPointer>

namespace quorvane {

TripsNotifier::TripsNotifier(std::function<TripsRepository&()> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
{
}

QCoro::Task<void> TripsNotifier::load(bool force)
{
    const QPointer<TripsNotifier> self(this);
    const int generation = ++m_generation;
    m_refreshing = true;
    // With rows already held a load shows only as refreshing. The initial flag rises again
    // whenever the list is empty, also after an earlier load that found no work orders.
    if (m_trips.isEmpty())
        m_initialLoading = true;
    m_loadError.reset();
    emit flagsChanged();
    std::exception_ptr failure;
    QList<Trip> trips;
    try {
        trips = co_await m_repository().fetchTrips();
    } catch (...) {
        failure = std::current_exception();
    }
    // Gone with its account, or overtaken by a newer load: nothing to publish.
    if (!self || generation != m_generation)
        co_return;
    if (!failure) {
        m_loaded = true;
        publish(std::move(trips));
    } else {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            m_loadError = QString::fromUtf8(e.what());
        } catch (...) {
            m_loadError = QStringLiteral("Unknown error");
        }
    }
    m_refreshing = false;
    m_initialLoading = false;
    emit flagsChanged();
    // Comes last, so that the error text and flags are settled before the caller sees the
    // exception. The failure of an overtaken load never gets here, even with force.
    if (failure && force)
        std::rethrow_exception(failure);
}

QCoro::Task<void> TripsNotifier::ensureLoaded()
{
    if (m_ensureCalled)
        co_return;
    // Set before the wait, so a second caller returns at once while the first load still runs,
    // without waiting for the list.
    m_ensureCalled = true;
    m_loaded = true;
    try {
        co_await refresh();
    } catch (...) {
        // Recorded in loadError; the screens show it from there.
    }
}

void TripsNotifier::publish(QList<Trip> trips)
{
    m_trips = std::move(trips);
    emit stateChanged();
}

void TripsNotifier::setTrips(QList<Trip> trips)
{
    publish(std::move(trips));
}

void TripsNotifier::removeTrip(const QString& id)
{
    QList<Trip> next = m_trips;
    if (next.removeIf([&](const Trip& t) { return t.id == id; }) > 0)
        publish(std::move(next));
}

void TripsNotifier::replaceCachedTrip(const Trip& trip)
{
    for (qsizetype i = 0; i < m_trips.size(); ++i) {
        if (m_trips[i].id == trip.id) {
            QList<Trip> next = m_trips;
            next[i] = trip;
            publish(std::move(next));
            return;
        }
    }
}

void TripsNotifier::applyStopCompletion(const QString& id, int stopIndex, bool completed, Instant now)
{
    for (const Trip& trip : std::as_const(m_trips)) {
        if (trip.id != id)
            continue;
        if (const std::optional<Trip> changed = withStopCompletion(trip, stopIndex, completed, now))
            replaceCachedTrip(*changed);
        // The walk must end here, as replaceCachedTrip may just have replaced the list it runs
        // over.
        return;
    }
}

void TripsNotifier::putFirst(const Trip& trip)
{
    // Adds a new work order or moves a known one to the front: with A, B, C held, saving B gives
    // B, A, C.
    QList<Trip> next{trip};
    for (const Trip& t : m_trips) {
        if (t.id != trip.id)
            next.append(t);
    }
    // Saving the first work order unchanged gives an equal list and no signal.
    if (next != m_trips)
        publish(std::move(next));
}

} // namespace quorvane
