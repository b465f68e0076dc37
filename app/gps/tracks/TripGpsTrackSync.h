#pragma once

// The driven routes of the completed work orders a list shows: after their actual distances are
// resolved, each one whose snapshot holds no route of its current inputs and confirmed window gets
// one from its truck's track. A work order is tried at most once an hour for the same window and
// inputs; one that found no route because none of its truck's accounts is signed in is tried again
// at the next pass.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The window a completed work order's route is taken over: its confirmed arrivals, a missing end
// taken from an available result's query bounds; none when a bound is missing, the end is not
// after the start or the window is longer than 62 days.
std::optional<std::pair<Instant, Instant>> tripTrackSyncWindow(const Trip& trip, const TripActualDistanceResult* result);

// The passes' attempts of the account: work order, window and inputs, until when they are not tried again.
struct TripTrackSyncAttempts {
    QHash<QString, Instant> until;
};
extern const Provider<TripTrackSyncAttempts> tripTrackSyncAttemptsProvider;

// One pass over the work orders; a failure of one goes to `failed` (its id and the error) and the
// pass goes on. Ends early once the account is gone.
QCoro::Task<void> syncCompletedTripTracks(ProviderContainer& account, QList<Trip> trips,
    QHash<QString, TripActualDistanceResult> results, std::function<void(const QString&, std::exception_ptr)> failed);

} // namespace quorvane
