/*
 * Supplies a trip's planned line: the stored points when there are some, otherwise a line rebuilt
 * leg by leg through the routing hook. A rebuild first loads the saved plan, because the plan is
 * part of the cache key, and then either joins an entry with that key or adds its own. Calls with
 * the same key thus share one calculation, whether it is finished or still running. Failures while
 * loading or rebuilding end as an empty result instead of an exception. Code that resumes after a
 * wait checks its ticket before touching members, or works only on its own copies.
 */
#include "routing/planning/PlannedRouteGeometryService.h"

#include "core/runtime/TimeLimit.h"
#include "core/util/GeoMath.h"
#include "core/runtime/SignalWait.h"
#include "routing/clients/CanonicalJson.h"

#include <QDebug>
#include <QObject>

#include <qcoro/qcorosignal.h>

#include <cmath>
#include <typeinfo>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The limits themselves pass (latitude 90, longitude -180), but a radius of zero does not. One
// invalid point gives up the whole rebuild.
bool isValidShapingPoint(const RouteManipulationPoint& p)
{
    return std::isfinite(p.lat) && std::isfinite(p.lng) && std::abs(p.lat) <= 90 && std::abs(p.lng) <= 180 && p.radiusMeters > 0;
}

} // namespace

// One shared result per key: the first caller computes, later ones wait for the same outcome.
struct PlannedRouteGeometryService::Cache {
    struct Entry {
        QString key;
        // Entry copies share this pointer, so a waiter sees the outcome through its own copy. The
        // optional stays empty while the calculation runs.
        std::shared_ptr<std::optional<ReconstructedRouteGeometry>> result;
        std::shared_ptr<QObject> done; // emits destroyed() once the result is in
    };
    // Kept in insertion order, so removing the first entry drops the oldest.
    QList<Entry> entries;
};

PlannedRouteGeometryService::PlannedRouteGeometryService(PlannedRouteGeometryHooks hooks, Clock& clock)
    : m_hooks(std::move(hooks)), m_clock(clock), m_cache(std::make_shared<Cache>())
{
}

PlannedRouteGeometryService::~PlannedRouteGeometryService() = default;

qsizetype PlannedRouteGeometryService::cachedCount() const
{
    // Includes entries whose calculation is still running.
    return m_cache->entries.size();
}

QString PlannedRouteGeometryService::cacheKey(const Trip& trip, const std::optional<SavedRoutePlan>& plan) const
{
    Json parts = Json::array();
    parts.push_back(plan ? Json(plan->plan.fingerprint.toStdString()) : Json(nullptr));
    for (const TripActivity& stop : trip.activities) {
        // No shaping list is written as null and an empty one as [], so the two get different keys
        // although the rebuild treats them alike.
        Json shaping = Json(nullptr);
        if (stop.routeManipulationPointsToNext) {
            shaping = Json::array();
            for (const RouteManipulationPoint& p : *stop.routeManipulationPointsToNext)
                shaping.push_back(Json{{"lat", p.lat}, {"lng", p.lng}, {"radius_meters", p.radiusMeters}});
        }
        // A missing coordinate becomes null, which keeps it apart from a real 0.
        parts.push_back(Json::array({stop.lat ? Json(*stop.lat) : Json(nullptr), stop.lng ? Json(*stop.lng) : Json(nullptr), shaping}));
    }
    // The user is part of the key, so accounts do not share entries. A missing hook and a missing
    // user both read "null".
    const std::optional<QString> user = m_hooks.userId ? m_hooks.userId() : std::nullopt;
    return user.value_or(u"null"_s) + u':' + trip.id + u':' + trip.updatedAt.toIsoUtc() + u':' + canonicalJsonFingerprint(parts);
}

QCoro::Task<ReconstructedRouteGeometry> PlannedRouteGeometryService::plannedRouteGeometry(Trip trip, bool allowBackfill, bool force)
{
    // Stored points win even when force is set; force only concerns the cache.
    const PlannedRouteGeometry stored = storedPlannedRouteGeometry(trip);
    if (!stored.points.isEmpty())
        co_return ReconstructedRouteGeometry{stored, std::nullopt};
    if (!allowBackfill || !m_hooks.calculateRoutes)
        co_return ReconstructedRouteGeometry{};
    const AsyncGuard::Ticket alive = m_alive.ticket();
    std::optional<SavedRoutePlan> plan;
    try {
        if (m_hooks.loadRoutePlan) {
            auto loading = m_hooks.loadRoutePlan(trip.id);
            plan = co_await std::move(loading);
        }
        // The service may have ended during the load, and cacheKey and m_cache below are members.
        if (!alive)
            co_return ReconstructedRouteGeometry{};
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Saved route configuration unavailable (%1)"_s.arg(QString::fromLatin1(typeid(e).name()));
        // Nothing has been cached at this point, so the next call loads the plan again.
        co_return ReconstructedRouteGeometry{};
    }
    const QString key = cacheKey(trip, plan);
    // This copy keeps the entries alive across the waits below, even if the service is gone by
    // then.
    const std::shared_ptr<Cache> cache = m_cache;
    // A calculation still running under this key is only unlisted; callers already waiting hold
    // their own copy of the entry and still get its result.
    if (force)
        cache->entries.removeIf([&](const Cache::Entry& e) { return e.key == key; });
    for (const Cache::Entry& entry : cache->entries) {
        if (entry.key != key)
            continue;
        // Copied because the list can change during the wait, which would leave the reference
        // dangling.
        const Cache::Entry shared = entry;
        // A private signal: qCoro would bind its tag to a null reference.
        if (!*shared.result)
            co_await nextSignal(shared.done.get(), &QObject::objectNameChanged);
        co_return shared.result->value_or(ReconstructedRouteGeometry{});
    }
    // Tested before the append, so the list can reach kCacheLimit + 1 entries.
    if (cache->entries.size() > kCacheLimit)
        cache->entries.removeFirst();
    Cache::Entry mine{key, std::make_shared<std::optional<ReconstructedRouteGeometry>>(), std::make_shared<QObject>()};
    // Listed before the first wait of the rebuild, so that a call arriving meanwhile joins it
    // instead of starting another.
    cache->entries.append(mine);
    ReconstructedRouteGeometry rebuilt;
    try {
        // Milliseconds to microseconds: a limit of 15000 would become 15,000,000. The deadline
        // stops the rebuild between legs, while waitWithin below ends the waiting itself.
        const Instant deadline = m_clock.now().addMicros(std::int64_t(kReconstructionLimit.count()) * 1000);
        auto out = std::make_shared<ReconstructedRouteGeometry>();
        // Everything comes in as a parameter because a coroutine keeps its parameters, whereas
        // captures would vanish with this temporary lambda. The shared `into` gives a late run
        // somewhere valid to write.
        auto running = [](PlannedRouteGeometryService* self, Trip t, std::optional<SavedRoutePlan> p, Instant until,
                           std::shared_ptr<ReconstructedRouteGeometry> into) -> QCoro::Task<void> {
            *into = co_await self->reconstructPlannedRoute(std::move(t), std::move(p), until);
        }(this, trip, plan, deadline, out);
        // Past the limit the planned side is unavailable; the late result is dropped.
        const bool inTime = co_await waitWithin(std::move(running), m_clock, kReconstructionLimit);
        if (inTime)
            rebuilt = *out;
    } catch (const std::exception&) {
        rebuilt = ReconstructedRouteGeometry{};
    }
    *mine.result = rebuilt;
    // Renaming emits objectNameChanged, which wakes the waiters; the result must be stored before
    // this, since they read it right away.
    mine.done->setObjectName(u"done"_s);
    // An unavailable outcome is not kept, so a later call tries again. Comparing the result
    // pointer spares a newer entry that a forced call has put under the same key.
    if (rebuilt.geometry.source == PlannedRouteGeometrySource::unavailable)
        cache->entries.removeIf([&](const Cache::Entry& e) { return e.key == key && e.result == mine.result; });
    co_return rebuilt;
}

// All or nothing: one leg that fails any check discards the legs already collected, so a partial
// line is never returned.
QCoro::Task<ReconstructedRouteGeometry> PlannedRouteGeometryService::reconstructPlannedRoute(Trip trip,
    std::optional<SavedRoutePlan> plan, Instant deadline)
{
    const AsyncGuard::Ticket alive = m_alive.ticket();
    try {
        const TruckVehicleProfile profile = plan ? plan->plan.profile : TruckVehicleProfile::standard();
        if (trip.activities.size() < 2 || !m_hooks.calculateRoutes)
            co_return ReconstructedRouteGeometry{};
        QList<TrackPoint> points;
        std::optional<QString> provider;
        for (qsizetype i = 0; i + 1 < trip.activities.size(); ++i) {
            // Checked before each leg, so no further routes are requested once the time is up.
            if (m_clock.now() > deadline)
                co_return ReconstructedRouteGeometry{};
            const TripActivity& from = trip.activities[i];
            const TripActivity& to = trip.activities[i + 1];
            if (!from.lat || !from.lng || !to.lat || !to.lng)
                co_return ReconstructedRouteGeometry{};
            const QList<RouteManipulationPoint> shaping = from.routeManipulationPointsToNext.value_or(QList<RouteManipulationPoint>{});
            // The stops carry no radius, the shaping points between them carry their own: two
            // shaping points make four waypoints.
            QList<RouteWaypoint> waypoints{RouteWaypoint{LatLng{*from.lat, *from.lng}, std::nullopt, false}};
            for (const RouteManipulationPoint& p : shaping)
                waypoints.append(RouteWaypoint{LatLng{p.lat, p.lng}, p.radiusMeters, false});
            waypoints.append(RouteWaypoint{LatLng{*to.lat, *to.lng}, std::nullopt, false});
            auto calculating = m_hooks.calculateRoutes(profile, waypoints);
            const QList<RouteResult> routes = co_await std::move(calculating);
            if (!alive)
                co_return ReconstructedRouteGeometry{};
            // Only the first route is considered; if it has violations, the others are not tried.
            if (routes.isEmpty() || !routes.first().details.violations.isEmpty())
                co_return ReconstructedRouteGeometry{};
            const QList<QList<LatLng>> segments = routes.first().details.segmentPoints();
            if (segments.size() != 1 || segments.first().size() < 2)
                co_return ReconstructedRouteGeometry{};
            const QList<LatLng>& line = segments.first();
            for (const RouteManipulationPoint& p : shaping) {
                if (!isValidShapingPoint(p))
                    co_return ReconstructedRouteGeometry{};
                const std::optional<LatLng> nearest = nearestPointOnPolylines(segments, LatLng{p.lat, p.lng});
                // The line must pass within the point's radius plus 5 m: with a radius of 50, 54 m
                // is accepted and 56 m is not.
                if (!nearest || haversineMeters(*nearest, LatLng{p.lat, p.lng}) > double(p.radiusMeters) + 5)
                    co_return ReconstructedRouteGeometry{};
            }
            // Both ends of the line must lie within 0.1 km, that is 100 m, of their stops.
            if (haversineKm(line.first().latitude, line.first().longitude, *from.lat, *from.lng) > 0.1 ||
                haversineKm(line.last().latitude, line.last().longitude, *to.lat, *to.lng) > 0.1)
                co_return ReconstructedRouteGeometry{};
            // Legs are joined as they come, so the point at a shared stop can appear twice.
            for (const LatLng& p : line)
                points.append(TrackPoint{p.latitude, p.longitude, std::nullopt});
            // Overwritten by each leg, so the result names the last leg's provider.
            provider = routes.first().provider;
        }
        co_return ReconstructedRouteGeometry{{points, PlannedRouteGeometrySource::reconstructed}, provider};
    } catch (const std::exception& e) {
        qDebug().noquote() << u"Planned route reconstruction unavailable (%1)"_s.arg(QString::fromLatin1(typeid(e).name()));
    }
    co_return ReconstructedRouteGeometry{};
}

} // namespace quorvane
