#pragma once

// Where the GPS area gives the work orders their GPS actuals: the source of actual-distance
// results, the capture of a driven route and the snapshot's refresh at a save. All are empty
// until the GPS area fills them; then every work order has no GPS data and no route is recorded.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/TripActualDistanceResult.h"
#endif

#include <QHash>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// What a stream of results is told as it goes: each work order's result as it finishes (in the
// order they finish, not the list's), and whether to stop, asked before each work order is
// started and before each result is told. Either may be empty.
struct TripActualsProgress {
    std::function<void(const QString& tripId, const TripActualDistanceResult& result)> each;
    std::function<bool()> stopped;
};

// How the results are resolved. `lookBack`: a work order whose window is longer than 62 days is
// answered from its stored distance without asking a provider (off: it is measured too).
// `useCache`: results of the last five minutes are reused and new ones kept for the next reader.
struct TripActualsOptions {
    bool lookBack = true;
    bool useCache = true;
};

struct TripGpsActualsSource {
    // The results of the work orders by id that have one; empty: none has.
    std::function<QCoro::Task<QHash<QString, TripActualDistanceResult>>(ProviderContainer& account, QList<QString> tripIds)>
        watch;
    // `watch` with other options; none: `watch` serves with its own.
    std::function<QCoro::Task<QHash<QString, TripActualDistanceResult>>(ProviderContainer& account, QList<QString> tripIds,
        TripActualsOptions options)>
        watchWith;
    // The same, telling each result as it comes; none: the results arrive together from `watch`.
    std::function<QCoro::Task<QHash<QString, TripActualDistanceResult>>(ProviderContainer& account, QList<QString> tripIds,
        TripActualsProgress progress)>
        stream;
    // After a list's results: the driven routes of its completed work orders that have none
    // stored yet (a list may hand only its completed ones); a failure of one work
    // order goes to `failed` and the others go on. None: no routes are stored from lists.
    using SyncCompletedTracks = std::function<QCoro::Task<void>(ProviderContainer& account, QList<Trip> trips,
        QHash<QString, TripActualDistanceResult> results, std::function<void(const QString&, std::exception_ptr)> failed)>;
    SyncCompletedTracks syncCompletedTracks;
};
extern const Provider<TripGpsActualsSource> tripGpsActualsSourceProvider;

// Stores the work order's driven route and its snapshot for the window (either end open).
using TripGpsRouteCapture = std::function<QCoro::Task<void>(ProviderContainer& account, Trip trip,
    std::optional<Instant> queryEnd, std::optional<Instant> queryStart)>;
// None: routes are not recorded.
extern const Provider<TripGpsRouteCapture> tripGpsRouteCaptureProvider;

// Called by the save of a completed work order whose total distance changed, with the work order
// as it was loaded: its GPS snapshot keeps belonging to it. None: nothing is refreshed.
using TripGpsSnapshotRefresh = std::function<QCoro::Task<void>(ProviderContainer& account, Trip loaded)>;
extern const Provider<TripGpsSnapshotRefresh> tripGpsSnapshotRefreshProvider;

} // namespace quorvane
