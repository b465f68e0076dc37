#pragma once

#include "testing/fakes/RoutingFakeSupport.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// PTV Developer routing: GET /ptv/routing/v1/routes?waypoints=lat,lng[;radius=m]&results=...
// and GET /ptv/routing/v1/routes/{routeId}?results=..., with the header ApiKey = kKey (else 401).
// Routes run straight through the waypoints (GeoJSON polylines, 80 km/h); TOLL_COSTS prices
// 0.20 EUR per km in every fake country box; GUIDED_NAVIGATION adds a Base64 text. A route that
// crosses a restriction zone carries an ENTER and an EXIT violation event and "violated": true; a
// waypoint in an unreachable zone answers 400 ROUTING_ERROR naming "$.waypoints[i]". Tests queue
// failures; the host to give the client is host(). A request with ALTERNATIVE_ROUTES between two
// waypoints also lists alternatives ("alternativeRoutes", texts and {"routeId"} objects), each
// bending through a point further north of the middle, to be fetched by id.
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
    // Each request's target (the key never appears in it).
    QList<QString> requestLog() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
