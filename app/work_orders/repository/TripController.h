#pragma once

// The state holder of one work order for the screens that change it in place: deletion (which
// then takes the work order out of every list that may still show it), the quick completion of
// one stop, and a save of all its editable values under the revision check.

// The record macros are more than moc's preprocessor reads.
#ifndef Q_MOC_RUN
#include "domain/catalogue/TripState.h"
#include "work_orders/repository/TripSavePayload.h"
#endif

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
    // Whether the change was stored; a failure becomes the error state.
    QCoro::Task<bool> setActivityCompleted(QString id, int stopIndex, bool completed);
    // Saves every editable value of the work order `id` where its revision is still
    // `expectedUpdatedAt`, then puts the saved copy in the lists and refreshes the views that
    // show work orders. Fails (and turns into the error state) with ArgumentError "Trip number
    // cannot be empty", "At least one activity is required" or "All activities must have an
    // address", or with the write's own failure (RevisionConflictError when it changed meanwhile).
    QCoro::Task<Trip> updateTrip(TripSaveValues values, QString id, QString number, std::optional<Instant> expectedUpdatedAt);

    // What follows a stored update: the carrier's truck, trailer and driver history (not awaited),
    // the work order's geofence links (awaited); both swallow their own failures.
    using SaveFollowUp = std::function<QCoro::Task<void>(Trip saved)>;
    void setSaveFollowUps(SaveFollowUp syncCarrierAssets, SaveFollowUp refreshGeofenceLinks);
    // The views refreshed after a stored update (dashboards, list pages, the work-order caches).
    void setAfterUpdate(std::function<void(const Trip&)> afterUpdate) { m_afterUpdate = std::move(afterUpdate); }

signals:
    void stateChanged();

private:
    void publish(TripState state);

    TripsRepository& m_repository;
    std::function<void(const QString&)> m_removeFromLists;
    std::function<void(const Trip&)> m_replaceInLists;
    std::function<void(const Trip&)> m_afterUpdate = [](const Trip&) {};
    SaveFollowUp m_syncCarrierAssets;
    SaveFollowUp m_refreshGeofenceLinks;
    TripState m_state = TripStateInitial{};
};

} // namespace quorvane
