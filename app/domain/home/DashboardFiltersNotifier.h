#pragma once

#include "core/runtime/PreferenceStore.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#endif

#include <QObject>
#include <QSet>
#include <QString>

#include <coroutine>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;

// Holds the dashboard filters of one storage key and keeps them across restarts. It starts from
// the defaults, restores what is stored, drops selected trucks and customers that no longer exist
// (only once their lists have really loaded), and writes after every change it makes. A change
// the user makes before the stored filters arrive is kept over them. Storage failures are silent:
// the filters in memory stay.
class DashboardFiltersNotifier : public QObject {
    Q_OBJECT
public:
    DashboardFiltersNotifier(QString storageKey, PreferenceStoreFactory storeFactory, const Clock& clock,
        QObject* parent = nullptr);
    ~DashboardFiltersNotifier() override;

    const DashboardFilters& state() const { return m_state; }
    const QString& storageKey() const { return m_key; }

    // Waits until the stored filters have been read (or failed to be).
    QCoro::Task<void> restored();
    QCoro::Task<void> dropUnknownTrucks(QSet<QString> knownIds);
    QCoro::Task<void> dropUnknownCustomers(QSet<QString> knownIds);
    QCoro::Task<void> persist();

    // The filters sheet: a new truck selection, or "Clear All"; both are written.
    void setTruckIds(QSet<QString> truckIds);
    void clearAll();

    // A discarded holder neither changes its state nor writes.
    void dispose() { m_alive = false; }

signals:
    void stateChanged();

private:
    class RestoredAwaiter;
    QCoro::Task<void> restore();
    QCoro::Task<void> dropUnknown(QSet<QString> knownIds, QSet<QString> DashboardFilters::*member);
    void setState(DashboardFilters state);

    QString m_key;
    PreferenceStoreFactory m_storeFactory;
    std::shared_ptr<PreferenceStore> m_store;
    DashboardFilters m_state;
    bool m_alive = true;
    bool m_restored = false;
    bool m_changedByUser = false;
    std::vector<std::coroutine_handle<>> m_restoreWaiters;
};

} // namespace quorvane
