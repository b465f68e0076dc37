/*
 * Answers the routing and map-matching requests of a PTV client from waypoints and scripted
 * settings alone, by running straight lines through the given points. The constructor registers
 * two handlers on the server, one for tracks and one for routes, and both work on a single shared
 * State that the setters change. Routes are stored only as the points they pass through, and
 * distance, tolls and violations are worked out again for each answer. A matched track stores its
 * paths in the same table, so the routes handler can then price them by id. Queued failures are
 * shared by both handlers and replace an answer only once it has been built successfully.
 */
#include "testing/fakes/PtvRoutingFake.h"

#include "core/util/GeoMath.h"

#include <QHash>
#include <QSet>

#include <algorithm>

#include <cmath>
#include <optional>

namespace quorvane::testing {

// The server's handlers hold their own shared_ptr to this, so it outlives the PtvRoutingFake if
// the handlers do. Settings are read while a request is answered, so a setter called between two
// requests affects the second one, even for routes and tracks created earlier.
struct PtvRoutingFake::State {
    QUrl base;
    QList<RoutingFakeFailure> queued;
    std::chrono::milliseconds stallDelay{35000};
    QList<std::pair<LatLng, double>> restricted;
    QList<std::pair<LatLng, double>> unreachable;
    // Zones only the answers of an alternatives request (and those alternatives) report.
    QList<std::pair<LatLng, double>> batchRestricted;
    int alternativeCount = 2;
    bool blankAlternativeId = false;
    bool omitRouteIds = false;
    bool failAlternativeDetails = false;
    bool unpricedRouteIds = false;
    std::optional<LatLng> averageTrafficThrough;
    std::optional<LatLng> lineOnlyThrough;
    // Holding points rather than a finished answer lets the same id be asked again with other
    // results, and lets zones added later show up in it.
    struct StoredRoute {
        QList<LatLng> through;
        // True for the main route of an alternatives request as well as for its alternatives, so
        // that both keep reporting the batch zones when fetched by id.
        bool batch = false;
    };
    QHash<QString, StoredRoute> routes;
    int nextRoute = 0;
    QList<QString> log;
    struct Track {
        QList<LatLng> positions;
        int polls = 0;
    };
    QHash<QString, Track> tracks;
    int nextTrack = 0;
    PtvRoutingFake::MatchScript match;
    QList<QString> trackBodies;
};

namespace {

// Builds one route answer from its points, adding tolls and guidance only when results names them.
// Each call uses up a route number, so callers answering for a known id must put that id back
// afterwards, and the numbers handed out can have gaps.
Json routeJson(const QList<LatLng>& waypoints, const QString& results, PtvRoutingFake::State& state, bool batch = false)
{
    // Tolls and zone crossings are judged at the points of this denser line, not at the waypoints
    // alone. A zone lying between two of its points goes unnoticed.
    const QList<LatLng> line = densifiedLine(waypoints, 1000);
    Json coordinates = Json::array();
    for (const LatLng& p : line)
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    // Travel time follows from this length at a constant 80 km/h: 40 km gives 40 / 80 * 3600 =
    // 1800 seconds.
    const double metres = lineLengthMetres(line);
    Json route{{"routeId", QStringLiteral("ptv-route-%1").arg(++state.nextRoute).toStdString()},
        {"distance", qint64(std::llround(metres))},
        {"travelTime", qint64(std::llround(metres / 1000 / 80 * 3600))},
        {"trafficDelay", 0},
        {"violated", false},
        {"polyline", Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump()}};
    if (results.contains(QLatin1String("TOLL_COSTS"))) {
        QHash<QString, double> perCountry;
        // QHash has no stable order, so this list keeps the countries in the order the route first
        // reaches them. A country entered a second time adds to its existing entry.
        QList<QString> order;
        for (qsizetype i = 1; i < line.size(); ++i) {
            const QString country = fakeCountryAt(line[i - 1]);
            if (!perCountry.contains(country))
                order.append(country);
            // The whole segment is charged to the country of its starting point, even when it ends
            // across a border.
            perCountry[country] += haversineMeters(line[i - 1], line[i]) / 1000 * 0.2;
        }
        Json countries = Json::array();
        double total = 0;
        for (const QString& code : order) {
            // Rounded to cents per country before summing, so the total agrees with the listed
            // prices. 100 km in one country gives 20.00 EUR, and the BGN price is that times
            // 1.95583.
            const double price = std::round(perCountry[code] * 100) / 100;
            total += price;
            countries.push_back(Json{{"countryCode", code.toStdString()}, {"price", {{"price", price * 1.95583}, {"currency", "BGN"}}},
                {"convertedPrice", {{"price", price}, {"currency", "EUR"}}}});
        }
        route["toll"] = Json{{"costs", {{"convertedPrice", {{"price", std::round(total * 100) / 100}, {"currency", "EUR"}}}, {"countries", countries}}}};
    }
    // Entering and leaving a restriction zone: a pair of linked violation events.
    Json events = Json::array();
    // Starting outside means a route whose first point lies in a zone gets its ENTER event at
    // distance 0. A route that ends in a zone has an ENTER with no related index, as no EXIT
    // follows.
    bool in = false;
    qint64 enterIndex = -1;
    double travelled = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i > 0)
            travelled += haversineMeters(line[i - 1], line[i]);
        // All zones count as one area, so passing directly from one zone into an overlapping one
        // gives no extra events.
        const bool now = insideAnyZone(state.restricted, line[i]) || (batch && insideAnyZone(state.batchRestricted, line[i]));
        if (now != in) {
            Json event{{"latitude", line[i].latitude}, {"longitude", line[i].longitude}, {"countryCode", fakeCountryAt(line[i]).toStdString()},
                {"distanceFromStart", qint64(std::llround(travelled))},
                {"violation", {{"type", "PROHIBITED"}, {"accessType", now ? "ENTER" : "EXIT"}}}};
            if (now) {
                enterIndex = qint64(events.size());
            } else if (enterIndex >= 0) {
                // The EXIT is not yet in the array, so events.size() is the index it is about to
                // take. For the first crossing ENTER is 0 and EXIT is 1: the EXIT points to 0 and
                // the ENTER to 1.
                event["violation"]["relatedEventIndex"] = enterIndex;
                events[std::size_t(enterIndex)]["violation"]["relatedEventIndex"] = qint64(events.size());
            }
            events.push_back(event);
            in = now;
        }
    }
    if (!events.empty()) {
        route["events"] = events;
        route["violated"] = true;
    }
    if (results.contains(QLatin1String("GUIDED_NAVIGATION")))
        route["guidedNavigation"] = QByteArray("Follow the route").toBase64().toStdString();
    return route;
}

// The matched track: the positions cut into paths of the scripted size (each a stored route of
// its own), every position matched onto itself unless a shift zone moves it, the line through the
// matched positions.
Json matchedTrackJson(const QString& id, const QList<LatLng>& positions, PtvRoutingFake::State& state)
{
    // The script is read at each poll rather than when the track is created, so a new script also
    // applies to tracks already sent.
    const PtvRoutingFake::MatchScript& script = state.match;
    const qsizetype n = positions.size();
    Json paths = Json::array();
    qsizetype start = 0;
    int pathIndex = 0;
    // Each path starts at the position where the last one ended. Five positions with pathSize 2
    // give the paths 0 to 2 and 2 to 4.
    while (start < n - 1) {
        // The lower bound of 1 keeps start moving forward; a pathSize of 0 would otherwise loop
        // forever.
        const qsizetype end = std::min<qsizetype>(start + std::max(1, script.pathSize), n - 1);
        QList<LatLng> through;
        // A stored route keeps at most about 200 of its positions (the ends always).
        const qsizetype step = std::max<qsizetype>(1, (end - start) / 200);
        for (qsizetype i = start; i < end; i += step)
            through.append(positions[i]);
        through.append(positions[end]);
        const QString routeId = QStringLiteral("ptv-route-%1").arg(++state.nextRoute);
        // The route is stored through the positions as sent, without any shift, and it is stored
        // even when its id is then left out of the path.
        state.routes.insert(routeId, {through, false});
        Json path{{"startTrackPositionIndex", qint64(start)}, {"endTrackPositionIndex", qint64(end)}, {"distance", 1000}};
        if (pathIndex != script.pathWithoutRouteId)
            path["routeId"] = routeId.toStdString();
        paths.push_back(path);
        start = end;
        ++pathIndex;
    }
    Json trackPositions = Json::array();
    Json line = Json::array();
    // Each position adds one entry to both arrays, so indexes match those of the request. A
    // position that is not considered loses its coordinates in trackPositions but still shapes the
    // line.
    for (qsizetype i = 0; i < n; ++i) {
        LatLng matched = positions[i];
        for (const auto& [centre, radius] : script.shiftZones) {
            // The distance is measured from the position as sent, while the shift is added to the
            // matched one, so overlapping zones add up. With 111320 m to a degree of latitude, a
            // shift of 111.32 m moves the point by 0.001 degrees.
            if (haversineMeters(centre, positions[i]) <= radius)
                matched = LatLng{matched.latitude + script.shiftMetres / 111320.0, matched.longitude};
        }
        if (script.notConsidered.contains(int(i))) {
            trackPositions.push_back(Json{{"matchType", "NOT_CONSIDERED"}});
        } else {
            trackPositions.push_back(Json{{"matchType", "MATCH_SUCCESSFUL"}, {"latitude", matched.latitude}, {"longitude", matched.longitude}});
        }
        line.push_back(Json::array({matched.longitude, matched.latitude + script.geometryShiftMetres / 111320.0}));
    }
    // The line comes as a collection of two halves, as PTV sends long tracks.
    const std::size_t half = line.size() / 2;
    Json first = Json::array(), second = Json::array();
    for (std::size_t i = 0; i < line.size(); ++i)
        (i <= half ? first : second).push_back(line[i]);
    second.insert(second.begin(), line[half]);
    const Json geometry{{"type", "GeometryCollection"},
        {"geometries", Json::array({Json{{"type", "LineString"}, {"coordinates", first}}, Json{{"type", "LineString"}, {"coordinates", second}}})}};
    return Json{{"id", id.toStdString()}, {"paths", paths}, {"trackPositions", trackPositions}, {"geometry", geometry.dump()}};
}

} // namespace

PtvRoutingFake::PtvRoutingFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    const QString tracks = QString::fromLatin1(kPrefix) + QStringLiteral("/mapmatch/v1/tracks");
    // The lambda captures the state by shared_ptr and not this, so it does not depend on the fake
    // object's lifetime.
    server.onPrefix("*", tracks, [state = m_state, tracks](const HttpRequest& request) {
        // Logged before the key check, so refused requests appear in the log too.
        state->log.append(QString::fromUtf8(request.target));
        if (request.header("ApiKey") != kKey)
            return routingFailureAnswer(RoutingFakeFailure::unauthorized, {}, {});
        HttpAnswer success;
        if (request.method == "POST" && request.path == tracks) {
            const Json body = parseJsonOrDiscarded(request.body);
            // The order of these tests matters: a body that failed to parse is no object, and
            // indexing a const Json is only allowed once the key is known to exist. The minimum of
            // two positions also guarantees matchedTrackJson at least one path.
            if (!body.is_object() || !body.contains("positions") || !body["positions"].is_array() || body["positions"].size() < 2)
                return HttpAnswer::json(Json{{"errorCode", "GENERAL_VALIDATION_ERROR"}, {"description", "Two positions needed"}}, 400);
            state->trackBodies.append(QString::fromUtf8(request.body));
            State::Track track;
            for (const Json& p : body["positions"])
                track.positions.append(LatLng{p.value("latitude", 0.0), p.value("longitude", 0.0)});
            const QString id = QStringLiteral("track-%1").arg(++state->nextTrack);
            state->tracks.insert(id, track);
            // With noId the track is still stored and its body recorded; only the answer lacks the
            // id needed to poll it.
            success = HttpAnswer::json(state->match.outcome == MatchOutcome::noId ? Json{{"status", "RUNNING"}} : Json{{"id", id.toStdString()}}, 202);
        } else if (request.method == "GET" && request.path.startsWith(tracks + u'/')) {
            const QString id = request.path.mid(tracks.size() + 1);
            if (!state->tracks.contains(id))
                return HttpAnswer::json(Json{{"errorCode", "GENERAL_RESOURCE_NOT_FOUND"}, {"description", "Unknown track"}}, 404);
            // This reference stays valid while the answer is built, because matchedTrackJson adds
            // to routes and never to tracks.
            State::Track& track = state->tracks[id];
            ++track.polls;
            // The poll is already counted here, so pendingPolls of 2 answers RUNNING twice and
            // gives the outcome on the third poll. Further polls after success build the match
            // again, with new route ids.
            if (state->match.outcome == MatchOutcome::neverFinishes || track.polls <= state->match.pendingPolls)
                success = HttpAnswer::json(Json{{"id", id.toStdString()}, {"status", "RUNNING"}});
            else if (state->match.outcome == MatchOutcome::fails)
                success = HttpAnswer::json(Json{{"id", id.toStdString()}, {"status", "FAILED"}, {"error", "NO_ROUTE_FOUND"}});
            else
                success = HttpAnswer::json(Json{{"id", id.toStdString()}, {"status", "SUCCEEDED"},
                    {"matchedTrack", matchedTrackJson(id, track.positions, *state)}});
        } else {
            return HttpAnswer::empty(404);
        }
        // Only requests that would have succeeded take a queued failure; a wrong key, a bad body
        // or an unknown id leaves the queue untouched. Effects such as a created track or a
        // counted poll remain even when the failure is sent.
        if (!state->queued.isEmpty())
            return routingFailureAnswer(state->queued.takeFirst(), state->stallDelay, success);
        return success;
    });
    m_state->base = server.url(QString::fromLatin1(kPrefix) + QLatin1Char('/'));
    const QString routes = QString::fromLatin1(kPrefix) + QStringLiteral("/routing/v1/routes");
    server.onPrefix("GET", routes, [state = m_state, routes](const HttpRequest& request) {
        state->log.append(QString::fromUtf8(request.target));
        if (request.header("ApiKey") != kKey)
            return routingFailureAnswer(RoutingFakeFailure::unauthorized, {}, {});
        const QString results = request.queryValue(QStringLiteral("results"));
        Json body;
        // The extra length check means that a trailing slash with no id does not count as a lookup
        // and ends in the plain 404.
        if (request.path.size() > routes.size() + 1 && request.path.startsWith(routes + QLatin1Char('/'))) {
            const QString id = request.path.mid(routes.size() + 1);
            if (!state->routes.contains(id))
                return HttpAnswer::json(Json{{"errorCode", "GENERAL_RESOURCE_NOT_FOUND"}, {"description", "Unknown route"}}, 404);
            const State::StoredRoute stored = state->routes.value(id);
            // Since the main route of an alternatives request is stored as batch too, fetching
            // that one by id also fails here. This failure does not use up a queued one.
            if (stored.batch && state->failAlternativeDetails)
                return routingFailureAnswer(RoutingFakeFailure::serverError, {}, {});
            body = routeJson(stored.through, results, *state, stored.batch);
            // Replaces the number routeJson has just handed out with the id the client asked for.
            body["routeId"] = id.toStdString();
        } else if (request.path == routes && request.query.hasQueryItem(QStringLiteral("routeId"))) {
            // A stored route (a matched path) priced again by its id.
            const QString id = request.queryValue(QStringLiteral("routeId"));
            if (!state->routes.contains(id))
                return HttpAnswer::json(Json{{"errorCode", "GENERAL_RESOURCE_NOT_FOUND"}, {"description", "Unknown route"}}, 404);
            // Empty results leave out the tolls, and the guidance text with them. Neither call
            // passes the stored batch flag, so batch zones are not reported on this path.
            if (state->unpricedRouteIds)
                body = routeJson(state->routes.value(id).through, QString(), *state);
            else
                body = routeJson(state->routes.value(id).through, results, *state);
            body["routeId"] = id.toStdString();
        } else if (request.path == routes) {
            QList<LatLng> waypoints;
            const auto items = request.query.allQueryItemValues(QStringLiteral("waypoints"), QUrl::FullyDecoded);
            for (qsizetype i = 0; i < items.size(); ++i) {
                // Drops options after the semicolon: "42.7,23.3;radius=50" is read as 42.7 and
                // 23.3. A missing part reads as empty text, fails the conversion and gives the
                // 400.
                const QStringList parts = items[i].section(u';', 0, 0).split(u',');
                bool a = false, b = false;
                const LatLng p{parts.value(0).toDouble(&a), parts.value(1).toDouble(&b)};
                if (!a || !b || !p.isValid())
                    return HttpAnswer::json(Json{{"errorCode", "GENERAL_VALIDATION_ERROR"}, {"description", "Bad waypoint"}}, 400);
                // Waypoints are checked in request order and counted from 0, so the first
                // unreachable one is the one named.
                if (insideAnyZone(state->unreachable, p))
                    return HttpAnswer::json(Json{{"errorCode", "ROUTING_ERROR"}, {"description", "No route"},
                        {"causes", Json::array({{{"errorCode", "ROUTING_WAYPOINT_CANNOT_BE_MATCHED"},
                            {"parameter", QStringLiteral("$.waypoints[%1]").arg(i).toStdString()}}})}}, 400);
                waypoints.append(p);
            }
            if (waypoints.size() < 2)
                return HttpAnswer::json(Json{{"errorCode", "GENERAL_VALIDATION_ERROR"}, {"description", "Two waypoints needed"}}, 400);
            // The two scripted roads below each need exactly two waypoints. Inserting a point
            // makes three, so the average-traffic road rules out the line-only one, and either
            // rules out listing alternatives.
            const bool batch = results.contains(QLatin1String("ALTERNATIVE_ROUTES"));
            // A corridor search (two points at average traffic, only the line and its events asked
            // for) finds the scripted permitted road.
            if (state->averageTrafficThrough && waypoints.size() == 2 && !results.contains(QLatin1String("ROUTE_ID"))
                && !results.contains(QLatin1String("TOLL_COSTS"))
                && request.queryValue(QStringLiteral("options[trafficMode]")) == QLatin1String("AVERAGE"))
                waypoints.insert(1, *state->averageTrafficThrough);
            // A request for the line alone between two points takes the scripted road.
            if (state->lineOnlyThrough && waypoints.size() == 2 && results == QLatin1String("POLYLINE"))
                waypoints.insert(1, *state->lineOnlyThrough);
            body = routeJson(waypoints, results, *state, batch);
            // Stored with any inserted point, so a later fetch by id follows the same road. This
            // has to read the id before setOmitRouteIds removes it from the answer.
            state->routes.insert(QString::fromStdString(body["routeId"].get<std::string>()), {waypoints, batch});
            if (batch && waypoints.size() == 2) {
                // Each alternative bends through a point north of the middle, further each time.
                Json ids = Json::array();
                const LatLng middle{(waypoints[0].latitude + waypoints[1].latitude) / 2, (waypoints[0].longitude + waypoints[1].longitude) / 2};
                for (int k = 1; k <= state->alternativeCount; ++k) {
                    // Each step of 0.1 degrees is about 11 km: with a middle at latitude 42.0, the
                    // first two alternatives pass through 42.1 and 42.2.
                    const QList<LatLng> through{waypoints[0], {middle.latitude + 0.1 * k, middle.longitude}, waypoints[1]};
                    const QString id = QStringLiteral("ptv-route-%1").arg(++state->nextRoute);
                    state->routes.insert(id, {through, true});
                    // Odd alternatives are listed as plain text and even ones as objects, so the
                    // default count of two shows a client both forms.
                    ids.push_back(k % 2 ? Json(id.toStdString()) : Json{{"routeId", id.toStdString()}});
                }
                // The empty id comes on top of the count, so two alternatives give three entries.
                // No route is stored for it.
                if (state->blankAlternativeId)
                    ids.insert(ids.begin(), Json(""));
                body["alternativeRoutes"] = ids;
            }
            // Only the answer loses the id. The route stays stored, and the alternatives keep
            // theirs.
            if (state->omitRouteIds)
                body.erase("routeId");
        } else {
            return HttpAnswer::empty(404);
        }
        HttpAnswer success = HttpAnswer::json(body);
        // Routes stored above remain even when a queued failure replaces the answer, so a retry
        // gets new ids.
        if (!state->queued.isEmpty())
            return routingFailureAnswer(state->queued.takeFirst(), state->stallDelay, success);
        return success;
    });
}

PtvRoutingFake::~PtvRoutingFake() = default;

QUrl PtvRoutingFake::host() const
{
    return m_state->base;
}

void PtvRoutingFake::queue(QList<RoutingFakeFailure> failures)
{
    // Adds to the failures still waiting instead of replacing them.
    m_state->queued.append(failures);
}

void PtvRoutingFake::setStallDelay(std::chrono::milliseconds delay)
{
    // Read when a failure is answered, so it also applies to failures queued earlier.
    m_state->stallDelay = delay;
}

void PtvRoutingFake::addRestrictionZone(LatLng centre, double radiusMetres)
{
    // Zones add up for the lifetime of the fake, and routes stored before this call report the new
    // zone when fetched again.
    m_state->restricted.append({centre, radiusMetres});
}

void PtvRoutingFake::addBatchRestrictionZone(LatLng centre, double radiusMetres)
{
    m_state->batchRestricted.append({centre, radiusMetres});
}

void PtvRoutingFake::setAlternatives(int count, bool withBlankId)
{
    m_state->alternativeCount = count;
    m_state->blankAlternativeId = withBlankId;
}

void PtvRoutingFake::setOmitRouteIds(bool omit)
{
    m_state->omitRouteIds = omit;
}

void PtvRoutingFake::setAlternativeDetailsFailing(bool failing)
{
    m_state->failAlternativeDetails = failing;
}

void PtvRoutingFake::addUnreachableZone(LatLng centre, double radiusMetres)
{
    m_state->unreachable.append({centre, radiusMetres});
}

void PtvRoutingFake::setMatchScript(MatchScript script)
{
    // Replaces the whole script, so fields the caller leaves alone return to their defaults. Poll
    // counts of existing tracks are kept.
    m_state->match = std::move(script);
}

void PtvRoutingFake::setLineOnlyRoadThrough(std::optional<LatLng> through)
{
    m_state->lineOnlyThrough = through;
}

void PtvRoutingFake::setAverageTrafficRoadThrough(std::optional<LatLng> through)
{
    m_state->averageTrafficThrough = through;
}

void PtvRoutingFake::setRouteIdPricesMissing(bool missing)
{
    m_state->unpricedRouteIds = missing;
}

QList<QString> PtvRoutingFake::trackBodies() const
{
    // Holds only bodies that passed validation, including those whose answer was replaced by a
    // queued failure.
    return m_state->trackBodies;
}

QList<QString> PtvRoutingFake::requestLog() const
{
    // Route and track requests share this one list in order of arrival.
    return m_state->log;
}

} // namespace quorvane::testing
