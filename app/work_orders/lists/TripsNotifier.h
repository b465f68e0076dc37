#pragma once

// The company's whole list of work orders in memory, shared by the screens that need all of them
// (dashboards, the dispatch board, the editor's look-ups) and changed in place when one work order
// is saved or deleted, so that no screen reloads for it. Beside the list: whether the first load
// still runs (an empty list then does not mean "no work orders"), whether a reload runs, and the
// last load's failure.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

#include <QList>
#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

class TripsNotifier : public QObject {
    Q_OBJECT
public:
    // `repository` is asked at every load: a repository rebuilt for another company is used by
    // the next load without a new notifier.
    explicit TripsNotifier(std::function<TripsRepository&()> repository, QObject* parent = nullptr);

    const QList<Trip>& trips() const { return m_trips; }
    bool isLoaded() const { return m_loaded; }
    bool isInitialLoading() const { return m_initialLoading; }
    bool isRefreshing() const { return m_refreshing; }
    // The text of the last load's failure; none after a load that succeeded or is running.
    const std::optional<QString>& loadError() const { return m_loadError; }

    // One load of the company's work orders. Loads may overlap: only the newest publishes its
    // list and resets the flags. With `force` a failure reaches the caller as well.
    QCoro::Task<void> load(bool force);
    QCoro::Task<void> refresh() { return load(true); }
    // The first call refreshes (its failure only recorded); later calls do nothing.
    QCoro::Task<void> ensureLoaded();

    void setTrips(QList<Trip> trips);
    void removeTrip(const QString& id);
    // Replaces the work order with the trip's id; one that is not in the list is not added.
    void replaceCachedTrip(const Trip& trip);
    // As TripListController::applyStopCompletion, in the company's list.
    void applyStopCompletion(const QString& id, int stopIndex, bool completed, Instant now);
    // The saved work order first, the others after it without its id.
    void putFirst(const Trip& trip);

signals:
    void stateChanged();
    void flagsChanged();

private:
    void publish(QList<Trip> trips);

    std::function<TripsRepository&()> m_repository;
    QList<Trip> m_trips;
    bool m_loaded = false;
    bool m_ensureCalled = false;
    int m_generation = 0;
    bool m_initialLoading = true;
    bool m_refreshing = false;
    std::optional<QString> m_loadError;
};

} // namespace quorvane
