/*
 * Keeps the list of recently opened records in memory and in the preference store, newest first.
 * The notifier loads the list once and then applies changes strictly one after another from a
 * queue; m_busy marks a load or change in progress. Each finished change updates the error state
 * and emits stateChanged, and once the queue is empty the coroutines waiting in settled() go on.
 * Since the notifier can be destroyed during a wait, coroutines check a QPointer before they touch
 * its members again.
 */
#include "domain/home/RecentRecordsNotifier.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QPointer>

#include <QDebug>

namespace quorvane {

RecentRecordsStore::RecentRecordsStore(std::shared_ptr<PreferenceStore> preferences, const QString& userId,
    const QString& companyId)
    : m_preferences(std::move(preferences)),
      m_key(QStringLiteral("recent_records_v1_") + userId + u'_' + companyId)
{
}

// A missing entry gives an empty list, but unreadable text or a single bad entry throws, and no
// partial list is returned.
QList<RecentRecord> RecentRecordsStore::load() const
{
    QList<RecentRecord> records;
    const auto text = m_preferences->readString(m_key);
    if (!text)
        return records;
    const Json json = parseJson(text->toUtf8());
    if (!json.is_array())
        throw std::runtime_error("the stored recent records are not a list");
    for (const Json& entry : json) {
        if (records.size() == kMaxEntries)
            break;
        records.append(records::fromJson<RecentRecord>(entry));
    }
    return records;
}

void RecentRecordsStore::persist(const QList<RecentRecord>& records)
{
    Json json = Json::array();
    for (const RecentRecord& record : records.mid(0, kMaxEntries))
        json.push_back(records::toJson(record));
    if (!m_preferences->writeString(m_key, QString::fromUtf8(dumpJson(json))))
        throw StateError(QStringLiteral("Could not save recent records"));
}

class RecentRecordsNotifier::IdleAwaiter {
public:
    explicit IdleAwaiter(RecentRecordsNotifier& notifier) : m_notifier(notifier) {}
    // Being idle takes both conditions: between two changes m_busy is briefly false while others
    // are still queued.
    bool await_ready() const noexcept { return !m_notifier.m_busy && m_notifier.m_changes.empty(); }
    void await_suspend(std::coroutine_handle<> waiting) { m_notifier.m_idleWaiters.push_back(waiting); }
    void await_resume() const noexcept {}

private:
    RecentRecordsNotifier& m_notifier;
};

RecentRecordsNotifier::RecentRecordsNotifier(std::optional<RecentRecordsStoreFactory> storeFactory, const Clock& clock,
    QObject* parent)
    : QObject(parent), m_factory(std::move(storeFactory)), m_clock(clock)
{
    startOwnedTask(this, QStringLiteral("recentRecordsLoad"), [this] { return load(); });
}

RecentRecordsNotifier::~RecentRecordsNotifier()
{
    // Waiting coroutines are resumed so that they do not hang forever. They run while the object
    // is being destroyed and must not use it afterwards.
    m_alive = false;
    m_changes.clear();
    const auto waiters = std::move(m_idleWaiters);
    for (auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<void> RecentRecordsNotifier::load()
{
    // Set before the first wait, so changes that arrive during the load are queued and later
    // applied to the loaded list.
    m_busy = true;
    QPointer<RecentRecordsNotifier> self(this);
    QList<RecentRecord> records;
    std::exception_ptr failure;
    try {
        if (m_factory) {
            auto store = co_await (*m_factory)();
            if (!self)
                co_return;
            m_store = std::move(store);
            records = m_store->load();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !m_alive)
        co_return;
    if (failure) {
        m_error = failure;
    } else {
        m_records = std::move(records);
        m_loaded = true;
    }
    emit stateChanged();
    m_busy = false;
    // Started even without queued changes, because run() is also what resumes the coroutines
    // waiting for the load.
    startOwnedTask(this, QStringLiteral("recentRecordsChanges"), [this] { return run(); });
}

void RecentRecordsNotifier::enqueue(Change change)
{
    m_changes.push_back(std::move(change));
    if (!m_busy)
        startOwnedTask(this, QStringLiteral("recentRecordsChanges"), [this] { return run(); });
}

RecentRecordsNotifier::Change RecentRecordsNotifier::now(std::function<void()> change)
{
    return [change = std::move(change)]() -> QCoro::Task<void> {
        change();
        co_return;
    };
}

QCoro::Task<void> RecentRecordsNotifier::run()
{
    // Each change runs after the previous one ended, also when it waits.
    QPointer<RecentRecordsNotifier> self(this);
    while (m_alive && !m_busy && !m_changes.empty()) {
        // Moved into a local variable, so the callable outlives the coroutine it returns even
        // though its queue entry is removed.
        Change change = std::move(m_changes.front());
        m_changes.pop_front();
        m_busy = true;
        std::exception_ptr failure;
        try {
            co_await change();
        } catch (...) {
            // A failed change is recorded and the loop goes on, so it does not block those behind
            // it.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        m_busy = false;
        finishChange(failure);
    }
    // Checked again because a slot of stateChanged may have queued a change and started another
    // run. The waiters are moved out first, as a resumed one may wait again and add to the list.
    if (m_alive && !m_busy && m_changes.empty()) {
        const auto waiters = std::move(m_idleWaiters);
        for (auto waiter : waiters)
            waiter.resume();
    }
    co_return;
}

void RecentRecordsNotifier::finishChange(std::exception_ptr failure)
{
    if (!m_alive)
        return;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            qDebug().noquote() << "Recent records:" << error.what();
        } catch (...) {
            qDebug().noquote() << "Recent records: unknown failure";
        }
        // The records stay in memory; only the error and the loaded flag tell that they may differ
        // from the store.
        m_error = failure;
        m_loaded = false;
    } else if (m_records) {
        // While there is no list, a change that did nothing must not hide the error of a failed
        // load. A successful refresh() supplies a list and so clears it.
        m_error = nullptr;
        m_loaded = true;
    }
    emit stateChanged();
}

void RecentRecordsNotifier::record(HomeRecordType type, const QString& id)
{
    enqueue(now([this, type, id] {
        if (!m_store || id.isEmpty() || !m_records)
            return;
        // The time is taken when the change runs, which can be later than the call if others are
        // queued.
        const RecentRecord entry{.type = type, .id = id, .openedAt = m_clock.now().toUtc()};
        QList<RecentRecord> next{entry};
        // Reopening a record moves it to the front without a duplicate: opening C in [A, B, C]
        // gives [C, A, B].
        for (const RecentRecord& previous : *m_records) {
            if (previous.key() != entry.key())
                next.append(previous);
        }
        next = next.mid(0, RecentRecordsStore::kMaxEntries);
        // The list in memory is the change's, also when the store refuses it.
        m_records = next;
        m_store->persist(next);
    }));
}

void RecentRecordsNotifier::forget(QStringList keys)
{
    enqueue(now([this, keys = std::move(keys)] {
        if (!m_store || keys.isEmpty() || !m_records)
            return;
        QList<RecentRecord> next;
        for (const RecentRecord& previous : *m_records) {
            if (!keys.contains(previous.key()))
                next.append(previous);
        }
        // The list in memory is the change's, also when the store refuses it.
        m_records = next;
        m_store->persist(next);
    }));
}

QCoro::Task<void> RecentRecordsNotifier::refresh()
{
    enqueue([this]() -> QCoro::Task<void> {
        QPointer<RecentRecordsNotifier> self(this);
        // The store is missing after its factory failed, so a refresh tries to open it again.
        if (!m_store && m_factory) {
            auto store = co_await (*m_factory)();
            if (!self)
                co_return;
            m_store = std::move(store);
        }
        m_records = m_store ? m_store->load() : QList<RecentRecord>{};
    });
    // Waits for the whole queue, including changes added later. A failed refresh is not thrown
    // here but kept in m_error.
    co_await settled();
}

QCoro::Task<void> RecentRecordsNotifier::settled()
{
    IdleAwaiter awaiter(*this);
    co_await awaiter;
}

} // namespace quorvane
