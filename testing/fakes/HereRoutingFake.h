#pragma once

#include "testing/fakes/RoutingFakeSupport.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

namespace quorvane::testing {

// HERE Routing v8: GET /here/v8/routes?origin=..&destination=..&transportMode=truck&... with the
// key kKey (else 401). The route runs straight from origin to destination in two sections (flexible
// polylines, precision 5), 80 km/h; each section that starts in a fake country box pays 0.18 EUR
// per km in tolls (as convertedPrice) unless avoid[features] holds tollRoad. A destination inside
// an unreachable box (setUnreachable) answers no routes. Tests queue failures; the host to give the
// client is host().
class HereRoutingFake {
public:
    static constexpr char kPrefix[] = "/here/v8";
    static constexpr char kRoutesPath[] = "/here/v8/routes";
    // 43 characters, as the real keys.
    static constexpr char kKey[] = "fake-here-key-0123456789abcdefghijklmnopqrs";

    explicit HereRoutingFake(FakeHttpServer& server);
    ~HereRoutingFake();
    HereRoutingFake(const HereRoutingFake&) = delete;
    HereRoutingFake& operator=(const HereRoutingFake&) = delete;

    QUrl host() const;
    // The next requests get these, in order; then routes again.
    void queue(QList<RoutingFakeFailure> failures);
    void setStallDelay(std::chrono::milliseconds delay);
    // Destinations within `radiusMetres` of the point get no route.
    void setUnreachable(LatLng point, double radiusMetres);
    // The route bends through `point` (the end of its first section) instead of running straight;
    // none: straight again.
    void setRoadThrough(std::optional<LatLng> point);
    // The queries received, as sent (the request log).
    QList<QString> requestLog() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
