#pragma once

#include "testing/fakes/RoutingFakeSupport.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvane::testing {

// PTV Developer routing: GET /ptv/routing/v1/routes?waypoints=lat,lng[;radius=m]&results=...
// and GET /ptv/routing/v1/routes/{routeId}?results=..., with the header ApiKey = kKey (else 401).
// Routes run straight through the waypoints (GeoJSON polylines, 80 km/h); TOLL_COSTS prices
// 0.20 EUR per km in every fake country box; GUIDED_NAVIGATION adds a Base64 text. A route that
// crosses a restriction zone carries an ENTER and an EXIT violation event and "violated": true; a
// waypoint in an unreachable zone answers 400 ROUTING_ERROR naming "$.waypoints[i]". Tests queue
// failures; the host to give the client is host(). A request with ALTERNATIVE_ROUTES between two
// waypoints also lists alternatives ("alternativeRoutes", texts and {"routeId"} objects), each
// bending through a point further north of the middle, to be fetched by id. Map matching cuts a
// track into paths, each a route that can be priced by its id (routing/v1/routes?routeId=).
class PtvRoutingFake {
public:
    static constexpr char kPrefix[] = "/ptv";
    static constexpr char kKey[] = "fake-ptv-key-00000000000000000000000000000000000000000000000000000000000000000000000000000000000";

    explicit PtvRoutingFake(FakeHttpServer& server);
    ~PtvRoutingFake();
    PtvRoutingFake(const PtvRoutingFake&) = delete;
    PtvRoutingFake& operator=(const PtvRoutingFake&) = delete;

    QUrl host() const;
    void queue(QList<RoutingFakeFailure> failures);
    void setStallDelay(std::chrono::milliseconds delay);
    void addRestrictionZone(LatLng centre, double radiusMetres);
    void addUnreachableZone(LatLng centre, double radiusMetres);
    // A zone only answers of an alternatives request and its alternatives cross (a plain request
    // passes it freely).
    void addBatchRestrictionZone(LatLng centre, double radiusMetres);
    // Alternatives listed per alternatives request (2 by default), optionally led by an empty id.
    void setAlternatives(int count, bool withBlankId = false);
    // Route answers without "routeId".
    void setOmitRouteIds(bool omit);
    // Fetching an alternative by id answers 503.
    void setAlternativeDetailsFailing(bool failing);
    // Map matching (POST /ptv/mapmatch/v1/tracks, then GET .../tracks/{id}): how the fake answers.
    enum class MatchOutcome { succeeds, fails, neverFinishes, noId };
    struct MatchScript {
        MatchOutcome outcome = MatchOutcome::succeeds;
        // Polls answered "RUNNING" before the final answer.
        int pendingPolls = 0;
        // Positions per matched path (paths share their boundary position).
        int pathSize = 200;
        // The path (by number) answered without a route id; -1 none.
        int pathWithoutRouteId = -1;
        // Positions inside a zone are matched this far north of where they were sent.
        QList<std::pair<LatLng, double>> shiftZones;
        double shiftMetres = 0;
        // The matched line lies this far north of the matched positions.
        double geometryShiftMetres = 0;
        QSet<int> notConsidered;
    };
    void setMatchScript(MatchScript script);
    // Corridor searches (two points at options[trafficMode]=AVERAGE asking neither ROUTE_ID nor
    // TOLL_COSTS) run through this point: the road found around a restriction.
    void setAverageTrafficRoadThrough(std::optional<LatLng> through);
    // Requests between two points asking only results=POLYLINE run through this point (none: the
    // straight line, as every request).
    void setLineOnlyRoadThrough(std::optional<LatLng> through);
    // A route priced by its id (routing/v1/routes?routeId=) answers without toll costs.
    void setRouteIdPricesMissing(bool missing);
    // The bodies of the tracks created, in order.
    QList<QString> trackBodies() const;
    // Each request's target (the key never appears in it).
    QList<QString> requestLog() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
