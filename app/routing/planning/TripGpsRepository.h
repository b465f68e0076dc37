#pragma once

// The driven side of a route comparison: the GPS track of a work order. Stored tracks come first
// (the route of its snapshot while that belongs to its inputs, the points kept for the work
// order, then its stored actual route); only a fetch that may fill gaps asks the GPS provider of
// the work order's truck for the window, stores what it answers and returns it. The GPS stores are the partners area's seams, empty until the GPS features fill
// them, so by default every work order has no track and the card says so.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/CacheFlight.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "routing/planning/PlannedRouteGeometryService.h"
#include "routing/planning/RouteComparison.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Two points closer than this in both coordinates are one position.
inline constexpr double kTrackDuplicateDegrees = 0.0000005;
// A track counts only when it starts and ends this close to the work order's first and last stop.
inline constexpr double kTrackStopReachKm = 50;

// Valid positions of the points inside the window (either end open), by time, a repeated
// position dropped.
QList<TrackPoint> cleanTrackPoints(const QList<GpsHistoryPoint>& points, std::optional<Instant> from,
    std::optional<Instant> to);
// Two or more points whose ends lie within 50 km of the work order's first and last positioned
// loading, unloading or midpoint stop; with fewer than two such stops any track of two points.
bool trackFitsWorkOrder(const QList<TrackPoint>& track, const Trip& trip);

// Writes a driven route onto the work order itself (its actual route polyline).
using WorkOrderRouteWrite = std::function<QCoro::Task<void>(QList<QList<double>> pairs, QString tripId)>;

class TripGpsRepository {
public:
    // A track fetched from a provider is kept in three places for the next reader: the work
    // order's points, its snapshot's route (for the inputs and window it was fetched for, by
    // `clock`'s time) and the work order's route through `writeRoute` (none: not written there).
    TripGpsRepository(TripGpsHistoryStore& stored, GpsFleetLinkRepository& links, GpsAccountRegistry& accounts,
        std::shared_ptr<PlannedRouteGeometryService> planned, Clock& clock, WorkOrderRouteWrite writeRoute = {});

    // The track for the comparison, or an empty list; never fails (read errors give nothing).
    // With the cut-over flag a missing window end is taken from the work order's stops.
    QCoro::Task<QList<TrackPoint>> loadActualTrack(Trip trip, std::optional<Instant> windowEnd,
        std::optional<Instant> windowStart, bool cutover, bool force = false,
        RouteComparisonFetchPolicy policy = RouteComparisonFetchPolicy::allowBackfill);
    // The stored planned geometry, else with backfill the route rebuilt from the saved plan.
    QCoro::Task<PlannedRouteGeometry> resolvePlannedRouteGeometry(Trip trip, bool allowBackfill, bool force);

    // Valid while this repository lives: work that awaited one of its steps checks it before
    // asking for the next.
    AsyncGuard::Ticket lifetime() const { return m_owner ? m_alive.ticket() & *m_owner : m_alive.ticket(); }
    // A repository of a read's own, over an account's stores: its work also stops once `owner`
    // (the account's lifetime) expired, before it touches them again.
    void followOwner(AsyncGuard::Ticket owner) { m_owner = std::move(owner); }

private:
    QCoro::Task<QList<TrackPoint>> storedTrack(const Trip& trip, std::optional<Instant> from, std::optional<Instant> to);
    QCoro::Task<QList<TrackPoint>> fetchedTrack(const Trip& trip, Instant from, Instant to);
    // The providers' track of the work order's truck over the window; a second read of the same
    // work order, truck and window while one runs takes that one's answer.
    QCoro::Task<QList<TrackPoint>> fetchRouteShared(Trip trip, Instant from, Instant to);

    // Keeps a fetched route with the snapshot and on the work order; each failure is logged and
    // leaves the route answered.
    QCoro::Task<void> keepFetchedRoute(const Trip& trip, const QList<GpsTruckProviderLink>& truckLinks,
        const QList<TrackPoint>& track, Instant from, Instant to);

    TripGpsHistoryStore& m_stored;
    GpsFleetLinkRepository& m_links;
    GpsAccountRegistry& m_accounts;
    std::shared_ptr<PlannedRouteGeometryService> m_planned;
    Clock& m_clock;
    WorkOrderRouteWrite m_writeRoute;
    using FetchFlight = detail::CacheFlight<QList<TrackPoint>>;
    QHash<QString, std::shared_ptr<FetchFlight>> m_fetches;
    AsyncGuard m_alive;
    std::optional<AsyncGuard::Ticket> m_owner;
};

extern const Provider<TripGpsRepository> tripGpsRepositoryProvider;

} // namespace quorvane
