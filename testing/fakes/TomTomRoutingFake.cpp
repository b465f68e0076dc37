/*
 * Imitates TomTom's route calculation and Snap to Roads for tests. The constructor registers one
 * handler for each, and both log the request, check the key and use the State that the setters
 * change. Routes are straight lines through the requested points, split into legs and labelled
 * with travel mode and country sections; snapping returns the points given, with a road that can
 * be shifted. Both handlers draw on a single queue of failures, so a test that mixes the two kinds
 * of request has to queue them in the order the requests arrive.
 */
#include "testing/fakes/TomTomRoutingFake.h"

#include "core/runtime/Instant.h"
#include "core/util/GeoMath.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace quorvane::testing {

struct TomTomRoutingFake::State {
    QUrl base;
    QList<RoutingFakeFailure> queued;
    std::chrono::milliseconds stallDelay{45000};
    QList<std::pair<LatLng, double>> restricted;
    QList<std::pair<LatLng, double>> unreachable;
    std::optional<Instant> now;
    QList<QString> log;
    double snapShiftMetres = 0;
    QList<std::pair<LatLng, double>> snapUnmatched;
    QList<QString> snapBodies;
};

namespace {

struct Location {
    LatLng point;
    bool circle = false;
};

// Reads "lat,lon:lat,lon", where a part may also be "circle(lat,lon,radius)". The radius must be
// present but is dropped, as only the centre shapes the route. One bad part makes the whole text
// invalid, and so does an empty text.
std::optional<QList<Location>> parseLocations(const QString& text)
{
    static const QRegularExpression circle(QStringLiteral("^circle\\(([-0-9.eE]+),([-0-9.eE]+),([0-9]+)\\)$"));
    QList<Location> out;
    for (const QString& part : text.split(u':')) {
        if (const auto m = circle.match(part); m.hasMatch()) {
            out.append({{m.captured(1).toDouble(), m.captured(2).toDouble()}, true});
            continue;
        }
        const QStringList xy = part.split(u',');
        bool a = false, b = false;
        if (xy.size() != 2)
            return std::nullopt;
        const LatLng p{xy[0].toDouble(&a), xy[1].toDouble(&b)};
        if (!a || !b || !p.isValid())
            return std::nullopt;
        out.append({p, false});
    }
    return out;
}

// Runs of intervals with equal values as sections over the point indices (an interval takes the
// value at its middle).
Json sectionsOf(const QList<LatLng>& points, const char* type, QString (*valueOf)(LatLng, const void*), const void* context,
    const char* key)
{
    // With five points and the interval values truck, truck, other, other, this gives the sections
    // 0 to 2 and 2 to 4: a section starts at the index where the previous one ended. Fewer than
    // two points give no sections.
    Json out = Json::array();
    const auto valueAt = [&](qsizetype interval) {
        const LatLng a = points[interval], b = points[interval + 1];
        return valueOf(LatLng{(a.latitude + b.latitude) / 2, (a.longitude + b.longitude) / 2}, context);
    };
    qsizetype start = 0;
    for (qsizetype i = 1; i <= points.size() - 1; ++i) {
        // The bounds test comes first, because the last point starts no interval and valueAt would
        // read past the list. Reaching that point always closes the open section.
        if (i < points.size() - 1 && valueAt(i) == valueAt(start))
            continue;
        Json section{{"startPointIndex", start}, {"endPointIndex", i}, {"sectionType", type}};
        section[key] = valueAt(start).toStdString();
        out.push_back(section);
        start = i;
    }
    return out;
}

// `state` must point to the fake's State, as routeThrough passes it. A restriction zone changes
// only this label; the line still runs straight through it.
QString travelModeAt(LatLng p, const void* state)
{
    return insideAnyZone(static_cast<const TomTomRoutingFake::State*>(state)->restricted, p) ? QStringLiteral("other")
                                                                                      : QStringLiteral("truck");
}

QString countryAt(LatLng p, const void*)
{
    return fakeCountryIso3At(p);
}

Json routeThrough(const QList<Location>& locations, double bow, const TomTomRoutingFake::State& state)
{
    // One leg per pair of stops; shaping circles are passed on the way.
    Json legs = Json::array();
    QList<LatLng> all;
    QList<LatLng> legPoints{locations.first().point};
    double metres = 0;
    for (qsizetype i = 1; i < locations.size(); ++i) {
        const LatLng from = legPoints.last();
        LatLng to = locations[i].point;
        // A bow above zero bends each stretch through a point moved away from its middle, which
        // makes an alternative differ from the direct route in shape and length.
        const LatLng middle = destinationPoint({(from.latitude + to.latitude) / 2, (from.longitude + to.longitude) / 2}, 90, bow);
        const QList<LatLng> stretch = densifiedLine(bow > 0 ? QList<LatLng>{from, middle, to} : QList<LatLng>{from, to}, 2000);
        // The first vertex is skipped because legPoints already ends with it.
        legPoints.append(stretch.mid(1));
        // A shaping circle lets the leg run on. The last location closes the leg even if it is a
        // circle, so the points collected so far are not lost.
        if (locations[i].circle && i + 1 < locations.size())
            continue;
        Json points = Json::array();
        for (const LatLng& p : legPoints)
            points.push_back(Json{{"latitude", p.latitude}, {"longitude", p.longitude}});
        const double legMetres = lineLengthMetres(legPoints);
        metres += legMetres;
        legs.push_back(Json{{"summary", {{"lengthInMeters", qint64(std::llround(legMetres))}}}, {"points", points}});
        all.append(legPoints); // the joint point twice, as TomTom sends it
        // The next leg starts at the stop where this one ended.
        legPoints = {legPoints.last()};
    }
    // The section indices count over all legs joined together, including the repeated joint. Legs
    // of 3 and 4 points give the indices 0 to 6, where 2 and 3 are the same place.
    Json sections = sectionsOf(all, "TRAVEL_MODE", travelModeAt, &state, "travelMode");
    for (Json& s : sectionsOf(all, "COUNTRY", countryAt, nullptr, "countryCode"))
        sections.push_back(s);
    // Assumes a steady 80 km/h: 160 km takes 2 hours, or 7200 seconds.
    const qint64 seconds = std::llround(metres / 1000 / 80 * 3600);
    return Json{{"summary", {{"lengthInMeters", qint64(std::llround(metres))}, {"travelTimeInSeconds", seconds},
                    {"trafficDelayInSeconds", 0}}},
        {"legs", legs}, {"sections", sections}};
}

} // namespace

namespace {

// Snap to Roads: every point projected onto itself (a point inside an unmatched zone "Unmatched"),
// the road through the points in order, each vertex sent twice, moved north by the scripted shift.
HttpAnswer snapAnswer(const HttpRequest& request, TomTomRoutingFake::State& state)
{
    const Json body = parseJsonOrDiscarded(request.body);
    // A request without a list of points is refused here and does not enter snapBodies.
    if (!body.is_object() || !body.contains("points") || !body["points"].is_array())
        return HttpAnswer::json(Json{{"detailedError", {{"code", "INVALID_REQUEST"}, {"message", "points missing"}}}}, 400);
    Json projected = Json::array();
    Json line = Json::array();
    for (const Json& feature : body["points"]) {
        const Json& c = feature["geometry"]["coordinates"];
        // The coordinates come in GeoJSON order, longitude first, while LatLng takes the latitude
        // first.
        const LatLng p{c[1].get<double>(), c[0].get<double>()};
        projected.push_back(Json{{"type", "Feature"}, {"geometry", {{"type", "Point"}, {"coordinates", c}}},
            {"properties", {{"snapResult", insideAnyZone(state.snapUnmatched, p) ? "Unmatched" : "Matched"}}}});
        // One degree of latitude is about 111320 m, so a shift of 111.32 m adds 0.001 degrees.
        // Only the road moves; the projected points keep the coordinates they came with.
        const LatLng shifted{p.latitude + state.snapShiftMetres / 111320.0, p.longitude};
        line.push_back(Json::array({shifted.longitude, shifted.latitude}));
        line.push_back(Json::array({shifted.longitude, shifted.latitude}));
    }
    state.snapBodies.append(QString::fromUtf8(request.body));
    return HttpAnswer::json(Json{{"projectedPoints", projected},
        {"route", Json::array({Json{{"type", "Feature"}, {"geometry", {{"type", "LineString"}, {"coordinates", line}}}}})}});
}

} // namespace

TomTomRoutingFake::TomTomRoutingFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    m_state->base = server.url(QString::fromLatin1(kPrefix));
    server.onPrefix("POST", QString::fromLatin1(kPrefix) + QStringLiteral("/snapToRoads/1"), [state = m_state](const HttpRequest& request) {
        state->log.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.target));
        if (request.queryValue(QStringLiteral("key")) != QLatin1String(kKey))
            return routingFailureAnswer(RoutingFakeFailure::forbidden, {}, {});
        // Built before the queue is consulted, so the body is recorded even when a queued failure
        // is sent in its place.
        HttpAnswer success = snapAnswer(request, *state);
        if (!state->queued.isEmpty())
            return routingFailureAnswer(state->queued.takeFirst(), state->stallDelay, success);
        return success;
    });
    const QString prefix = QString::fromLatin1(kPrefix) + QStringLiteral("/routing/1/calculateRoute/");
    server.onPrefix("*", prefix, [state = m_state, prefix](const HttpRequest& request) {
        state->log.append(QString::fromLatin1(request.method) + u' ' + QString::fromUtf8(request.target));
        if (request.queryValue(QStringLiteral("key")) != QLatin1String(kKey))
            return routingFailureAnswer(RoutingFakeFailure::forbidden, {}, {});
        QString rest = request.path.mid(prefix.size());
        if (!rest.endsWith(QLatin1String("/json")))
            return HttpAnswer::json(Json{{"error", "Unknown format"}}, 400);
        // Removes the five characters of "/json", leaving only the locations.
        rest.chop(5);
        const auto locations = parseLocations(rest);
        if (!locations || locations->size() < 2)
            return HttpAnswer::json(Json{{"detailedError", {{"code", "INVALID_REQUEST"}, {"message", "Invalid locations"}}}}, 400);
        const auto departAt = Instant::parseIso(request.queryValue(QStringLiteral("departAt")));
        const Instant now = state->now.value_or(Instant::nowUtc());
        // A departure up to 60 seconds old is accepted: at 12:00:00, 11:59:00 passes and 11:58:59
        // is refused. A missing or unreadable departAt skips this check.
        if (departAt && *departAt < now.addSecs(-60))
            return HttpAnswer::json(Json{{"detailedError", {{"code", "INVALID_REQUEST"},
                {"message", "departAt parameter: date cannot be in the past"}}}}, 400);
        for (const Location& location : *locations) {
            // Only stops can be unreachable; a shaping circle inside such a zone does not block
            // the route.
            if (!location.circle && insideAnyZone(state->unreachable, location.point))
                return HttpAnswer::json(Json{{"formatVersion", "0.0.12"},
                    {"detailedError", {{"code", "NO_ROUTE_FOUND"}, {"message", "Unable to find a route"}}}}, 400);
        }
        Json routes = Json::array({routeThrough(*locations, 0, *state)});
        // A missing or non-numeric value reads as 0 and gives the direct route alone. With 2 there
        // are three routes, with bows of 0, 8000 and 16000.
        const int alternatives = request.queryValue(QStringLiteral("maxAlternatives")).toInt();
        for (int a = 1; a <= alternatives; ++a)
            routes.push_back(routeThrough(*locations, 8000.0 * a, *state));
        HttpAnswer success = HttpAnswer::json(Json{{"formatVersion", "0.0.12"}, {"routes", routes}});
        // Looked at only after the request has passed the checks above, so a refused request
        // leaves the queued failure for the next valid one.
        if (!state->queued.isEmpty())
            return routingFailureAnswer(state->queued.takeFirst(), state->stallDelay, success);
        return success;
    });
}

TomTomRoutingFake::~TomTomRoutingFake() = default;

void TomTomRoutingFake::setSnapShift(double metresNorth)
{
    m_state->snapShiftMetres = metresNorth;
}

void TomTomRoutingFake::addSnapUnmatchedZone(LatLng centre, double radiusMetres)
{
    m_state->snapUnmatched.append({centre, radiusMetres});
}

QList<QString> TomTomRoutingFake::snapBodies() const
{
    return m_state->snapBodies;
}

QUrl TomTomRoutingFake::host() const
{
    return m_state->base;
}

// Adds to the failures still waiting; each is used for one request, after which normal answers
// resume.
void TomTomRoutingFake::queue(QList<RoutingFakeFailure> failures)
{
    m_state->queued.append(failures);
}

void TomTomRoutingFake::setStallDelay(std::chrono::milliseconds delay)
{
    m_state->stallDelay = delay;
}

void TomTomRoutingFake::addRestrictionZone(LatLng centre, double radiusMetres)
{
    m_state->restricted.append({centre, radiusMetres});
}

void TomTomRoutingFake::addUnreachableZone(LatLng centre, double radiusMetres)
{
    m_state->unreachable.append({centre, radiusMetres});
}

// Fixes the clock that departAt is compared with; until this is called, the real current time is
// used.
void TomTomRoutingFake::setNow(Instant now)
{
    m_state->now = now;
}

QList<QString> TomTomRoutingFake::requestLog() const
{
    return m_state->log;
}

} // namespace quorvane::testing
