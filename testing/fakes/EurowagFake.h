#pragma once

#include "testing/FakeHttpServer.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <memory>

namespace quorvane::testing {

// Eurowag as the company's server reaches it, under /eurowag: POST /auth/login {username,
// password} -> {token} (401 for an unknown login, 403 for the locked kLockedUser); the Customer API
// GET /customer/<endpoint>?... with the token and the key in X-Api-Key (a wrong key 403 "Desired
// api_key does not exist"); the gateway POST /gateway/<endpoint> {params, body, driverId,
// monitoredObjectId, day, timezone} with the token, answering {ok, status, data}.
//
// Seeded: vehicles MO-100 ("CA1111AA", driver DRV-1 with tacho state and a card, two tanks, CAN
// odometer), MO-200 (named only, odometer in metres, no driver) and one state without an id;
// drivers DRV-1 (Ivan Petrov), one with the id "null" and DRV-2 (surname only); 60 trips each of
// MO-100 and MO-500 (which has no journeys) without polyline, one a day at 08:00 UTC from
// 2025-08-01 (paged by limit/offset up to 5000); journeys of MO-100 on every day, two a day with
// an encoded polyline (the Amsterdam day's seventh and twelfth hour, so days across the October
// clock change differ in length); MO-403's journey days refused (ok false, status 403); a route
// tail of 12 hours before the fake's clock, one point a minute; availability, daily chart,
// monthly details and scores of card BG123456789012, card BG000000000403 refused with HTTP 403.
// Tests queue answers for the next requests of one route ("auth/login",
// "customer/vehicles-states", "gateway/...") for 429 with Retry-After, 500 or a stall. Every
// request is kept.
class EurowagFake {
public:
    static constexpr char kPrefix[] = "/eurowag";
    static constexpr char kUser[] = "ew-fleet";
    static constexpr char kLockedUser[] = "ew-locked";
    static constexpr char kPassword[] = "ew pass&1";
    static constexpr char kApiKey[] = "ew-customer-key-1";
    static constexpr char kCard[] = "BG123456789012";
    static constexpr char kRefusedCard[] = "BG000000000403";

    explicit EurowagFake(FakeHttpServer& server);
    ~EurowagFake();
    EurowagFake(const EurowagFake&) = delete;
    EurowagFake& operator=(const EurowagFake&) = delete;

    QUrl host() const;
    // The route tail ends here (default: the real current time).
    void setNow(const QDateTime& now);
    void queue(const QString& route, QList<HttpAnswer> answers);
    // Every token issued so far stops being accepted (401).
    void expireTokens();
    // Each request as "<METHOD> <route>[?query]" with the route after the prefix.
    QList<QString> requestLog() const;
    // The JSON bodies of the gateway requests, in order.
    QList<Json> gatewayBodies() const;
    int logins() const;
    void clearLog();

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
