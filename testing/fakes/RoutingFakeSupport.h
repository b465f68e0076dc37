#pragma once

// What the routing fakes (PTV, TomTom, HERE) share: the failures a test can queue, the geometry of
// a fake route through the requested points, and the coarse country boxes their tolls and country
// sections come from.

#include "core/models/LatLng.h"
#include "testing/FakeHttpServer.h"

#include <QList>
#include <QString>

#include <chrono>
#include <utility>

namespace quorvane::testing {

enum class RoutingFakeFailure {
    unauthorized, // 401
    forbidden,    // 403
    rateLimited,  // 429 with Retry-After: 1
    rateLimitedFor5s, // 429 with Retry-After: 5, longer than any client's own first pause
    serverError,  // 503
    stalled,      // an answer only after the stall delay
    malformedJson,
    closed,       // the connection closed without an answer
};

// The answer of one queued failure; `stalled` delays `success`.
HttpAnswer routingFailureAnswer(RoutingFakeFailure failure, std::chrono::milliseconds stallDelay, HttpAnswer success);

// The straight stretches between the points, with a vertex at most every `stepMetres`.
QList<LatLng> densifiedLine(const QList<LatLng>& points, double stepMetres = 5000);
// Metres along the line.
double lineLengthMetres(const QList<LatLng>& line);
// The alpha-2 code of the coarse box holding the point (a handful of European countries), "XX"
// outside them. Boxes are checked in a fixed order, so a point near a border gets the first box.
QString fakeCountryAt(LatLng point);
QString fakeCountryIso3At(LatLng point);
// Whether the point lies within one of the circles (a centre and a radius in metres).
bool insideAnyZone(const QList<std::pair<LatLng, double>>& zones, LatLng point);

} // namespace quorvane::testing
