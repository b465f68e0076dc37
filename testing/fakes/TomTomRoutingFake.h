#pragma once

#include "testing/fakes/RoutingFakeSupport.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>

namespace quorvane::testing {

// TomTom Routing: GET (and POST with supportingPoints) /tomtom/routing/1/calculateRoute/{locations}/json
// with the key kKey (else 403). Locations are "lat,lng" stops and "circle(lat,lng,radius)" shaping
// points. The route runs straight through them, one leg per pair of stops, 80 km/h, with one
// TRAVEL_MODE section per run of points inside or outside a restriction zone ("other" inside) and
// one COUNTRY section per run of points in one fake country box. maxAlternatives adds routes bowed
// slightly east. A stop inside an unreachable zone answers 400 NO_ROUTE_FOUND; a departAt in the
// past answers 400 (as TomTom does). Tests queue failures; the host to give the client is host().
class TomTomRoutingFake {
public:
    static constexpr char kPrefix[] = "/tomtom";
    static constexpr char kKey[] = "fake-tomtom-key-0123456789abcdef"; // 32 characters

    explicit TomTomRoutingFake(FakeHttpServer& server);
    ~TomTomRoutingFake();
    TomTomRoutingFake(const TomTomRoutingFake&) = delete;
    TomTomRoutingFake& operator=(const TomTomRoutingFake&) = delete;

    QUrl host() const;
    void queue(QList<RoutingFakeFailure> failures);
    void setStallDelay(std::chrono::milliseconds delay);
    // Points within the radius are driven in travel mode "other" (no truck access).
    void addRestrictionZone(LatLng centre, double radiusMetres);
    // Stops within the radius cannot be reached.
    void addUnreachableZone(LatLng centre, double radiusMetres);
    // "now" for the departAt check; the wall clock unless set.
    void setNow(Instant now);
    // Snap to Roads (POST /tomtom/snapToRoads/1): the road it answers lies this far north of the
    // points (0 by default); points inside an unmatched zone are not matched.
    void setSnapShift(double metresNorth);
    void addSnapUnmatchedZone(LatLng centre, double radiusMetres);
    // The bodies Snap to Roads received, in order.
    QList<QString> snapBodies() const;
    // Each request as sent (method, then the target).
    QList<QString> requestLog() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
