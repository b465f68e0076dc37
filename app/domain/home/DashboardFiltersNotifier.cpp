/*
 * Keeps the current dashboard filters in memory, beginning with the defaults, and loads the stored
 * ones in a task the constructor starts. A change replaces the whole state, emits stateChanged and
 * then starts a save. Pruning of unknown ids waits until the load has ended, whether or not it
 * found anything.
 */
#include "domain/home/DashboardFiltersNotifier.h"

#include "core/models/RecordJson.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/home/DashboardFilters.h"

#include <QPointer>

namespace quorvane {

// Suspends a coroutine until the load ends. The handle goes into m_restoreWaiters, and either
// restore() or the destructor resumes it; once m_restored is set, nothing suspends.
class DashboardFiltersNotifier::RestoredAwaiter {
public:
    explicit RestoredAwaiter(DashboardFiltersNotifier& notifier) : m_notifier(notifier) {}
    bool await_ready() const noexcept { return m_notifier.m_restored; }
    void await_suspend(std::coroutine_handle<> waiting) { m_notifier.m_restoreWaiters.push_back(waiting); }
    void await_resume() const noexcept {}

private:
    DashboardFiltersNotifier& m_notifier;
};

DashboardFiltersNotifier::DashboardFiltersNotifier(QString storageKey, PreferenceStoreFactory storeFactory,
    const Clock& clock, QObject* parent)
    : QObject(parent), m_key(std::move(storageKey)), m_storeFactory(std::move(storeFactory)),
      m_state(defaultDashboardFilters(clock))
{
    startOwnedTask(this, QStringLiteral("dashboardFiltersRestore"), [this] { return restore(); });
}

DashboardFiltersNotifier::~DashboardFiltersNotifier()
{
    // Cleanups still waiting for the load end now: they see the holder discarded and stop.
    m_alive = false;
    // The waiters must run here, while the members they read on resuming still exist.
    m_restored = true;
    const auto waiters = std::move(m_restoreWaiters);
    for (auto waiter : waiters)
        waiter.resume();
}

void DashboardFiltersNotifier::setState(DashboardFilters state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> DashboardFiltersNotifier::restore()
{
    // The holder may be destroyed during the co_await, so self is tested before a member is
    // touched.
    QPointer<DashboardFiltersNotifier> self(this);
    std::optional<DashboardFilters> stored;
    try {
        auto store = co_await m_storeFactory();
        if (!self)
            co_return;
        m_store = std::move(store);
        if (m_store) {
            if (const auto text = m_store->readString(m_key))
                stored = records::fromJson<DashboardFilters>(parseJson(text->toUtf8()));
        }
    } catch (...) {
        // An unreadable store or text leaves the defaults.
    }
    // Tested again because a throw from the co_await skips the check inside the try.
    if (!self)
        co_return;
    // A change the user made while the stored filters were loading wins over them.
    if (stored && m_alive && !m_changedByUser)
        setState(*stored);
    // Set after a failed load too, or the waiters would hang; set after setState so that they see
    // the stored filters. The list is moved out first, which keeps the loop independent of the
    // member.
    m_restored = true;
    const auto waiters = std::move(m_restoreWaiters);
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<void> DashboardFiltersNotifier::restored()
{
    RestoredAwaiter awaiter(*this);
    co_await awaiter;
}

// Pruning before the load would only touch the defaults, and the stored ids would then return.
// Selected {a, b} with known {b, c} leaves {b}; an unchanged set causes neither a signal nor a
// write.
QCoro::Task<void> DashboardFiltersNotifier::dropUnknown(QSet<QString> knownIds, QSet<QString> DashboardFilters::*member)
{
    RestoredAwaiter awaiter(*this);
    co_await awaiter;
    if (!m_alive || (m_state.*member).isEmpty())
        co_return;
    QSet<QString> kept = m_state.*member;
    kept.intersect(knownIds);
    if (kept == m_state.*member)
        co_return;
    DashboardFilters next = m_state;
    next.*member = std::move(kept);
    setState(std::move(next));
    startOwnedTask(this, QStringLiteral("dashboardFiltersSave"), [this] { return persist(); });
}

QCoro::Task<void> DashboardFiltersNotifier::dropUnknownTrucks(QSet<QString> knownIds)
{
    return dropUnknown(std::move(knownIds), &DashboardFilters::truckIds);
}

QCoro::Task<void> DashboardFiltersNotifier::dropUnknownCustomers(QSet<QString> knownIds)
{
    return dropUnknown(std::move(knownIds), &DashboardFilters::customerIds);
}

QCoro::Task<void> DashboardFiltersNotifier::persist()
{
    if (!m_alive)
        co_return;
    QPointer<DashboardFiltersNotifier> self(this);
    try {
        // The store is still missing when the load failed or has not finished. The state is read
        // at the write, so changes made while the store opens are included.
        if (!m_store) {
            auto store = co_await m_storeFactory();
            if (!self)
                co_return;
            m_store = std::move(store);
        }
        if (m_store && m_alive)
            m_store->writeString(m_key, QString::fromUtf8(dumpJson(records::toJson(m_state))));
    } catch (...) {
        // The filters stay in memory; the next write tries again.
    }
}

void DashboardFiltersNotifier::setTruckIds(QSet<QString> truckIds)
{
    // Set before the state changes, so a load still running cannot replace the user's choice.
    m_changedByUser = true;
    DashboardFilters next = m_state;
    next.truckIds = std::move(truckIds);
    setState(std::move(next));
    startOwnedTask(this, QStringLiteral("dashboardFiltersSave"), [this] { return persist(); });
}

void DashboardFiltersNotifier::clearAll()
{
    m_changedByUser = true;
    setState(clearedDashboardFilters());
    // Clearing saves the cleared filters rather than removing the entry, so the next load restores
    // them instead of keeping the 30-day defaults.
    startOwnedTask(this, QStringLiteral("dashboardFiltersSave"), [this] { return persist(); });
}

} // namespace quorvane
