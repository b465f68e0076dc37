#pragma once

// The state holder of one work order for the screens that change it in place: deletion (which
// then takes the work order out of every list that may still show it), the quick completion of
// one stop, and a save of all its editable values under the revision check.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/TripState.h"
#include "domain/catalogue/CustomerRecords.h"
#include "work_orders/api/TripSavePayload.h"
#endif

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

// What a change of one work order reaches beyond its store: the loaded lists (the paged list, the
// app-wide list), the views that show work orders, and the follow-ups of other areas. The
// follow-ups swallow their own failures.
class TripControllerEffects {
public:
    virtual ~TripControllerEffects() = default;
    // Takes a deleted work order out of the loaded lists.
    virtual void removeFromLists(const QString& id) = 0;
    // Puts a changed work order in where the loaded lists hold it (none are made for it).
    virtual void replaceInLists(const Trip& trip) = 0;
    // Refreshes the views after a stored change (dashboards, list pages, the work-order caches).
    virtual void afterUpdate(const Trip& trip) = 0;
    // Shows a stop change in the loaded lists before the backend answers (and turns it back after
    // a failure with the opposite flag).
    virtual void showStopInLists(const QString& id, int stopIndex, bool completed) = 0;
    // Reloads what may still show a stop change that failed.
    virtual void afterStopFailure(const QString& id) = 0;
    // Forgets the cached reads of one work order; true when a loaded list may still show it.
    virtual bool forgetTrip(const QString& id) = 0;
    // Started, not awaited, when a stop change leaves its work order completed.
    virtual QCoro::Task<void> afterCompletion(Trip completed) = 0;
    // The carrier's truck, trailer and driver history of a forwarded order whose vehicle or driver
    // a quick edit changed (with the carrier driver chosen in the edit).
    virtual QCoro::Task<void> syncCarrierAssets(Trip saved, std::optional<CustomerDriver> carrierDriver) = 0;
    // The work order's geofence links after a quick edit changed its truck or a stop.
    virtual QCoro::Task<void> refreshGeofenceLinks(Trip saved) = 0;
};

class TripController : public QObject {
    Q_OBJECT
public:
    TripController(TripsRepository& repository, std::shared_ptr<TripControllerEffects> effects, QObject* parent = nullptr);

    const TripState& state() const { return m_state; }

    // Never fails: a failure becomes the error state and the lists stay as they were.
    QCoro::Task<void> deleteTrip(QString id);
    // Whether the change was stored; a failure becomes the error state. Changes of one work order
    // run strictly one after another (a quick double toggle ends in the second state); the lists
    // show the change at once and are turned back when it fails.
    QCoro::Task<bool> setActivityCompleted(QString id, int stopIndex, bool completed);
    // Whether a change of the work order's stops is waiting or running.
    bool hasPendingStopChange(const QString& id) const { return m_stopJobsRequested.contains(id); }
    // Saves every editable value of the work order `id` where its revision is still
    // `expectedUpdatedAt`, then puts the saved copy in the lists and refreshes the views that
    // show work orders. Fails (and turns into the error state) with ArgumentError "Trip number
    // cannot be empty", "At least one activity is required" or "All activities must have an
    // address", or with the write's own failure (RevisionConflictError when it changed meanwhile).
    QCoro::Task<Trip> updateTrip(TripSaveValues values, QString id, QString number, std::optional<Instant> expectedUpdatedAt);
    // A work order saved anywhere else (an import, a quick edit, another list): it replaces its
    // namesake in the loaded lists (none are made for it), the views that show work orders load
    // again, and the state becomes success with it.
    void applySavedTrip(const Trip& trip);

    // A quick edit of `opened` (TripsRepository::saveQuickEdit), put in the lists when it changed
    // anything; then the carrier's history of a forwarded order whose vehicle or driver changed
    // (with the carrier driver chosen in the edit), and the geofence links when the truck or a
    // stop changed. A RevisionConflictError is passed on after the work order was dropped from the
    // caches and, while a list shows it, read again into the lists.
    QCoro::Task<Trip> saveQuickEdit(Trip opened, Trip edited, std::optional<CustomerDriver> carrierDriver,
        std::optional<int> stopIndex);

signals:
    void stateChanged();
    void stopJobEnded(const QString& id);

private:
    void publish(TripState state);

    TripsRepository& m_repository;
    std::shared_ptr<TripControllerEffects> m_effects;
    TripState m_state = TripStateInitial{};
    // Per work order: the number of the last change asked for and of the last one ended.
    QHash<QString, quint64> m_stopJobsRequested;
    QHash<QString, quint64> m_stopJobsEnded;
    // The controller ends with its account; a change that was waiting then touches it no more.
    // Last, so that its tickets expire first.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
