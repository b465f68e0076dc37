#pragma once

// The driven side of a route comparison: the GPS track of a work order (its repository, the
// route read and fetched; the implementation lives with the route planning). Stored tracks come first
// (the route of its snapshot while that belongs to its inputs and window, the points kept for the
// work order, then its stored actual route); only a fetch that may fill gaps asks the GPS
// providers of the work order's truck for the window, stores what they answer and returns it. The
// GPS stores are the partners area's seams, empty until the GPS features fill them, so by default
// every work order has no track and the card says so.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/util/CacheFlight.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "routing/api/TripRouteArrivals.h"
#include "routing/api/RoutePoints.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class PlannedRouteGeometryService;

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
    // `arrivals` (optional) confirms the stops' arrivals before a fetch whose window is derived.
    TripGpsRepository(TripGpsHistoryStore& stored, GpsFleetLinkRepository& links, GpsAccountRegistry& accounts,
        std::shared_ptr<PlannedRouteGeometryService> planned, Clock& clock, WorkOrderRouteWrite writeRoute = {},
        std::shared_ptr<TripRouteArrivals> arrivals = {});

    // The driven route of the work order between `start` and `end` (either may be missing), or an
    // empty list; never fails (read errors give nothing). Tried from the cheapest source: the
    // snapshot's route, the stored points, the work order's own route, then (unless `policy` is
    // cachedOnly) the providers. With `useStopWindow` a completed work order's missing bounds come
    // from its confirmed arrivals, then from its snapshot's window, and without both bounds there
    // is no route. `skipStored` answers no stored route while the providers may still answer one
    // (a stored one is then the fallback). `links` are the company's links when the caller has them.
    QCoro::Task<QList<TrackPoint>> loadTripRoute(Trip trip, std::optional<Instant> end, std::optional<Instant> start,
        bool useStopWindow, bool skipStored = false, RouteComparisonFetchPolicy policy = RouteComparisonFetchPolicy::allowBackfill,
        std::optional<QList<GpsTruckProviderLink>> links = std::nullopt);
    // The stored planned geometry, else with backfill the route rebuilt from the saved plan.
    QCoro::Task<PlannedRouteGeometry> resolvePlannedRouteGeometry(Trip trip, bool allowBackfill, bool force);

    // Valid while this repository lives: work that awaited one of its steps checks it before
    // asking for the next.
    AsyncGuard::Ticket lifetime() const { return m_owner ? m_alive.ticket() & *m_owner : m_alive.ticket(); }
    // A repository of a read's own, over an account's stores: its work also stops once `owner`
    // (the account's lifetime) expired, before it touches them again.
    void followOwner(AsyncGuard::Ticket owner) { m_owner = std::move(owner); }

private:
    // The providers' route of the truck for the window (the arrivals synced first when a bound is
    // missing and one waits); a second read of the same work order, truck, window and replace
    // flag while one runs takes that one's answer.
    QCoro::Task<QList<TrackPoint>> fetchRouteShared(Trip trip, std::optional<Instant> end, std::optional<Instant> start,
        bool replace, std::optional<QList<GpsTruckProviderLink>> links);
    QCoro::Task<QList<TrackPoint>> fetchRouteFromProviders(Trip trip, std::optional<QList<GpsTruckProviderLink>> links,
        std::optional<Instant> end, std::optional<Instant> start);
    // The company's links (`given` when there are), those of the work order's truck in link order
    // (`linksForTruck`).
    QCoro::Task<QList<GpsTruckProviderLink>> truckLinksOf(const Trip& trip, const std::optional<QList<GpsTruckProviderLink>>& given);

public:
    // The links whose truck is `truckId`, in link order. Inactive links changed before the work
    // order was created would be dropped for a creation time known only as wall-clock text; a work
    // order's creation here is always a stored instant (timestamptz, UTC), so every link of the
    // truck is kept, active or not, whenever it was changed.
    static QList<GpsTruckProviderLink> linksForTruck(const QList<GpsTruckProviderLink>& links, const Trip& trip,
        const QString& truckId);

private:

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
    std::shared_ptr<TripRouteArrivals> m_arrivals;
    using FetchFlight = detail::CacheFlight<QList<TrackPoint>>;
    QHash<QString, std::shared_ptr<FetchFlight>> m_fetches;
    AsyncGuard m_alive;
    std::optional<AsyncGuard::Ticket> m_owner;
};

extern const Provider<TripGpsRepository> tripGpsRepositoryProvider;

} // namespace quorvane
