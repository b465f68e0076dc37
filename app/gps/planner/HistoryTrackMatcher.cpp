/*
 * Matches recorded positions to roads and prices them through PTV, tying each step to the company
 * routing settings in force. match() files the route ids it gets under the settings it ran with,
 * and priceRouteId() prices an id only while those settings still hold, so matching has to come
 * first. priceWaypoints() needs no earlier match but refuses under TomTom. The filed ids are the
 * shared state, capped in number. matching() wraps one matcher into the functions the toll service
 * calls, and the provider builds that service for an account.
 */
#include "gps/planner/HistoryTrackMatcher.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/runtime/OwnerGone.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/api/RouteGeometry.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

HistoryTrackMatcher::HistoryTrackMatcher(CompanyRoutingClient& client) : m_client(client)
{
}

// The flag is shared with suspended match() calls, which hold their own copy and can read it after
// the matcher is destroyed.
HistoryTrackMatcher::~HistoryTrackMatcher()
{
    *m_alive = false;
}

std::optional<CompanyRoutingSettings> HistoryTrackMatcher::recorded(const QString& routeId) const
{
    // match() keeps one entry per id, so the direction cannot change the answer; starting at the
    // newest end finds a fresh match sooner.
    for (auto it = m_routeIds.crbegin(); it != m_routeIds.crend(); ++it) {
        if (it->first == routeId)
            return it->second;
    }
    return std::nullopt;
}

QCoro::Task<MatchedTrack> HistoryTrackMatcher::match(QList<TrackPosition> positions, PtvRequestBudget* budget)
{
    // Copied into the coroutine frame, because the member itself would be destroyed with the
    // matcher.
    const std::shared_ptr<bool> alive = m_alive;
    // A run may keep the matcher past the account, whose routing client then went with it.
    const AsyncGuard::Ticket routing = m_client.lifetime();
    auto reading = m_client.readSettings();
    const CompanyRoutingSettings settings = co_await std::move(reading);
    throwIfOwnerGone(routing);
    std::optional<QList<LatLng>> tomTomLine;
    // PTV is asked under either provider, since its paths carry the route ids that are priced
    // later. TomTom's line is only a reference to hold PTV's road against.
    if (settings.provider == RoutingProvider::tomtom) {
        auto snapping = m_client.matchTrack(positions, budget);
        tomTomLine = co_await std::move(snapping);
        throwIfOwnerGone(routing);
    }
    auto matching = m_client.ptv()->matchTrackDetailed(positions, budget);
    MatchedTrack matched = co_await std::move(matching);
    if (tomTomLine) {
        ptvMatchQualityIssues(matched, positions, false);
        // Without this comparison a toll for a different road than the one TomTom found would be
        // accepted.
        if (!isSameRouteGeometry(*tomTomLine, matched.geometry))
            throw StateError(u"PTV toll path differs from the TomTom history match."_s);
    }
    throwIfOwnerGone(routing);
    // The settings are read a second time because they can change during the awaits, and the ids
    // must not be filed under settings that no longer apply.
    auto again = m_client.readSettings();
    const CompanyRoutingSettings after = co_await std::move(again);
    if (!(after == settings))
        throw StateError(u"Company routing settings changed during history matching."_s);
    if (!*alive)
        throw StateError(u"History toll calculation expired. Match the history again."_s);
    // Nothing is filed until all checks have passed, so a failed match leaves the earlier ids as
    // they were. Paths without an id are skipped here but stay in the returned track.
    for (const MatchedTrackPath& path : matched.paths) {
        if (!path.routeId || path.routeId->isEmpty())
            continue;
        // Removing before appending keeps ids unique and moves a rematched one to the newest end:
        // A, B, then A again leaves B, A, and B is dropped first.
        m_routeIds.removeIf([&](const auto& entry) { return entry.first == *path.routeId; });
        m_routeIds.append({*path.routeId, settings});
    }
    while (m_routeIds.size() > kRouteIdCapacity)
        m_routeIds.removeFirst();
    co_return matched;
}

QCoro::Task<RouteResult> HistoryTrackMatcher::priceRouteId(QString routeId, Instant departure, TruckVehicleProfile profile,
    PtvRequestBudget* budget)
{
    const AsyncGuard::Ticket routing = m_client.lifetime();
    auto reading = m_client.readSettings();
    const CompanyRoutingSettings settings = co_await std::move(reading);
    throwIfOwnerGone(routing);
    // An id that was never filed, one dropped for capacity and one filed under other settings all
    // end in the same error.
    const std::optional<CompanyRoutingSettings> matchedUnder = recorded(routeId);
    if (!matchedUnder || !(*matchedUnder == settings))
        throw StateError(u"History toll calculation expired. Match the history again."_s);
    auto pricing = m_client.ptv()->calculateTollForRouteId(routeId, departure, std::move(profile), budget);
    RouteResult toll = co_await std::move(pricing);
    throwIfOwnerGone(routing);
    auto again = m_client.readSettings();
    const CompanyRoutingSettings after = co_await std::move(again);
    if (!(after == settings))
        throw StateError(u"Company routing settings changed during toll pricing."_s);
    // Under PTV a result without a toll total is returned as it is; under TomTom it is an error.
    if (settings.provider == RoutingProvider::tomtom && !toll.tollTotal)
        throw StateError(u"PTV returned no toll estimate."_s);
    co_return toll;
}

QCoro::Task<RouteResult> HistoryTrackMatcher::priceWaypoints(Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints,
    PtvRequestBudget* budget)
{
    const AsyncGuard::Ticket routing = m_client.lifetime();
    auto reading = m_client.readSettings();
    const CompanyRoutingSettings settings = co_await std::move(reading);
    // Refused before PTV is asked, because a route through bare waypoints has not been compared
    // with TomTom's road.
    if (settings.provider == RoutingProvider::tomtom)
        throw StateError(u"History toll estimate unavailable. A verified TomTom match is required."_s);
    throwIfOwnerGone(routing);
    auto pricing = m_client.ptv()->calculateTollForWaypoints(departure, std::move(profile), std::move(waypoints), budget);
    co_return co_await std::move(pricing);
}

HistoryTollMatching HistoryTrackMatcher::matching(std::shared_ptr<HistoryTrackMatcher> matcher)
{
    // Each function holds its own share of the matcher, so it lives as long as any of them does.
    return HistoryTollMatching{
        .match = [matcher](QList<TrackPosition> positions, PtvRequestBudget* budget) -> QCoro::Task<QList<HistoryMatchedPath>> {
            auto matching = matcher->match(std::move(positions), budget);
            const MatchedTrack track = co_await std::move(matching);
            QList<HistoryMatchedPath> paths;
            // A missing route id becomes an empty string, and the paths keep their order.
            for (const MatchedTrackPath& path : track.paths)
                paths.append(HistoryMatchedPath{path.routeId.value_or(QString()), path.startIndex});
            co_return paths;
        },
        .priceRouteId = [matcher](QString routeId, Instant departure, TruckVehicleProfile profile, PtvRequestBudget* budget) {
            return matcher->priceRouteId(std::move(routeId), departure, std::move(profile), budget);
        },
        .priceWaypoints = [matcher](Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints, PtvRequestBudget* budget) {
            return matcher->priceWaypoints(departure, std::move(profile), std::move(waypoints), budget);
        },
    };
}

const Provider<HistoryTollService> historyTollServiceProvider{"historyTollService", ProviderScope::account, [](Ref& ref) {
    CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
    Clock* clock = &ref.clock();
    auto matcher = std::make_shared<HistoryTrackMatcher>(*routing);
    return std::make_unique<HistoryTollService>(HistoryTrackMatcher::matching(std::move(matcher)),
        [clock](std::chrono::milliseconds pause) -> QCoro::Task<void> { co_await clock->sleep(pause); });
}};

} // namespace quorvane
