#pragma once

// The state holder of one work order for the screens that change it in place: deletion (which
// then takes the work order out of every list that may still show it), the quick completion of
// one stop, and a save of all its editable values under the revision check.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TripState.h"
#include "domain/catalogue/CustomerRecords.h"
#include "work_orders/repository/TripSavePayload.h"
#endif

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class TripsRepository;

class TripController : public QObject {
    Q_OBJECT
public:
    // `removeFromLists` takes a deleted work order out of the loaded lists (the paged list, the
    // app-wide list); `replaceInLists` puts a changed one in.
    TripController(TripsRepository& repository, std::function<void(const QString&)> removeFromLists,
        std::function<void(const Trip&)> replaceInLists, QObject* parent = nullptr);

    const TripState& state() const { return m_state; }

    // Never fails: a failure becomes the error state and the lists stay as they were.
    QCoro::Task<void> deleteTrip(QString id);
    // Whether the change was stored; a failure becomes the error state. Changes of one work order
    // run strictly one after another (a quick double toggle ends in the second state); the lists
    // show the change at once and are turned back when it fails.
    QCoro::Task<bool> setActivityCompleted(QString id, int stopIndex, bool completed);
    // Whether a change of the work order's stops is waiting or running.
    bool hasPendingStopChange(const QString& id) const { return m_stopJobsRequested.contains(id); }
    // Shows a stop change in the loaded lists before the backend answers (and turns it back after
    // a failure with the opposite flag); `afterFailure` reloads what may still show the change.
    void setStopCompletionHooks(std::function<void(const QString& id, int stopIndex, bool completed)> showInLists,
                                std::function<void(const QString& id)> afterFailure);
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
    using SaveFollowUp = std::function<QCoro::Task<void>(Trip saved)>;
    QCoro::Task<Trip> saveQuickEdit(Trip opened, Trip edited, std::optional<CustomerDriver> carrierDriver,
        std::optional<int> stopIndex);
    // The follow-ups of a quick edit; both swallow their own failures. Nothing runs without them.
    using CarrierAssetSync = std::function<QCoro::Task<void>(Trip saved, std::optional<CustomerDriver> carrierDriver)>;
    void setQuickEditFollowUps(CarrierAssetSync syncCarrierAssets, SaveFollowUp refreshGeofenceLinks);
    // Forgets the cached reads of one work order; true when a loaded list may still show it.
    void setForgetTrip(std::function<bool(const QString& id)> forgetTrip) { m_forgetTrip = std::move(forgetTrip); }

    // What follows a stored update: the carrier's truck, trailer and driver history (not awaited),
    // the work order's geofence links (awaited); both swallow their own failures.
    void setSaveFollowUps(SaveFollowUp syncCarrierAssets, SaveFollowUp refreshGeofenceLinks);
    // Started, not awaited, when a stop change leaves its work order completed.
    void setCompletionFollowUp(SaveFollowUp followUp) { m_completionFollowUp = std::move(followUp); }
    // The views refreshed after a stored update (dashboards, list pages, the work-order caches).
    void setAfterUpdate(std::function<void(const Trip&)> afterUpdate) { m_afterUpdate = std::move(afterUpdate); }

signals:
    void stateChanged();
    void stopJobEnded(const QString& id);

private:
    void publish(TripState state);

    TripsRepository& m_repository;
    std::function<void(const QString&)> m_removeFromLists;
    std::function<void(const Trip&)> m_replaceInLists;
    std::function<void(const Trip&)> m_afterUpdate = [](const Trip&) {};
    SaveFollowUp m_syncCarrierAssets;
    SaveFollowUp m_refreshGeofenceLinks;
    CarrierAssetSync m_quickEditCarrierSync;
    SaveFollowUp m_quickEditGeofenceRefresh;
    SaveFollowUp m_completionFollowUp;
    std::function<bool(const QString&)> m_forgetTrip = [](const QString&) { return false; };
    TripState m_state = TripStateInitial{};
    std::function<void(const QString&, int, bool)> m_showStopInLists = [](const QString&, int, bool) {};
    std::function<void(const QString&)> m_afterStopFailure = [](const QString&) {};
    // Per work order: the number of the last change asked for and of the last one ended.
    QHash<QString, quint64> m_stopJobsRequested;
    QHash<QString, quint64> m_stopJobsEnded;
};

// Completes the open loading, unloading and intermediate stops of `trip` one after another through
// the controller (its own stops are left alone); stops at the first change that is not stored.
QCoro::Task<bool> completeAllStops(TripController& controller, Trip trip);

} // namespace quorvane
