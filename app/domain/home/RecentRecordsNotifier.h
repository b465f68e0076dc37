#pragma once

#ifndef Q_MOC_RUN
#include "domain/home/HomeRecords.h"
#endif
#include "core/runtime/PreferenceStore.h"

#include <QObject>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

// Where one user's recently opened records of one company are kept on this device.
class RecentRecordsStore {
public:
    static constexpr int kMaxEntries = 20;

    RecentRecordsStore(std::shared_ptr<PreferenceStore> preferences, const QString& userId, const QString& companyId);
    const QString& key() const { return m_key; }

    // The stored list, at most 20 entries; throws for a text that is not an array of records.
    QList<RecentRecord> load() const;
    // StateError "Could not save recent records" when the store refuses the write.
    void persist(const QList<RecentRecord>& records);

private:
    std::shared_ptr<PreferenceStore> m_preferences;
    QString m_key;
};

using RecentRecordsStoreFactory = std::function<QCoro::Task<std::shared_ptr<RecentRecordsStore>>()>;

// The user's recently opened records: loading, then the list (most recent first) or an error.
// Changes run strictly one after another.
class RecentRecordsNotifier : public QObject {
    Q_OBJECT
public:
    // Without a factory (no company in the profile) the list stays empty and nothing is stored.
    RecentRecordsNotifier(std::optional<RecentRecordsStoreFactory> storeFactory, const Clock& clock,
        QObject* parent = nullptr);
    ~RecentRecordsNotifier() override;

    bool isLoading() const { return !m_loaded && !m_error; }
    const std::optional<QList<RecentRecord>>& records() const { return m_records; }
    std::exception_ptr error() const { return m_error; }

    // Puts the record first (one entry per record), keeps 20, stores them. Nothing for an empty id.
    void record(HomeRecordType type, const QString& id);
    // Removes the entries with these keys and stores the rest.
    void forget(QStringList keys);
    // Reads the stored list again after every queued change, building the store first when none is
    // held yet (a store that could not be read before); ends when it has been read.
    QCoro::Task<void> refresh();
    // Waits until every queued change has finished.
    QCoro::Task<void> settled();

signals:
    void stateChanged();

private:
    // A change may wait (for the store); the next one starts after it ended.
    using Change = std::function<QCoro::Task<void>()>;
    static Change now(std::function<void()> change);
    class IdleAwaiter;
    void enqueue(Change change);
    QCoro::Task<void> run();
    QCoro::Task<void> load();
    void finishChange(std::exception_ptr failure);

    std::optional<RecentRecordsStoreFactory> m_factory;
    const Clock& m_clock;
    std::shared_ptr<RecentRecordsStore> m_store;
    std::optional<QList<RecentRecord>> m_records;
    bool m_loaded = false;
    std::exception_ptr m_error;
    std::deque<Change> m_changes;
    bool m_busy = false;
    bool m_alive = true;
    std::vector<std::coroutine_handle<>> m_idleWaiters;
};

} // namespace quorvane
