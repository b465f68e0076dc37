/*
 * Sends route and track-matching requests to TomTom and keeps recent route answers in memory. The
 * other route methods lead to calculateRoutes, which hands requests that exclude countries but
 * bring no supporting points to the PTV client, and otherwise validates, looks in the cache, and
 * only then sends and stores. matchTrack uses the same service object and request counter but no
 * cache. Both leave the reading of a reply to a function passed to the service call, and a failed
 * exchange stores nothing.
 */
#include "routing/clients/TomTomRoutingClient.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRouting.h"

#include <QUrlQuery>

#include <algorithm>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace tomtom_routing_client {

ServiceEndpoint endpointFor(const QUrl& host)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = host;
    endpoint.deadline = TomTomRoutingClient::kGetTimeout;
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

// No failure carries the request's URL: its query holds the key.
ServiceErrors errors()
{
    ServiceErrors errors;
    errors.deadline = [](std::chrono::milliseconds deadline) {
        return std::make_exception_ptr(TimeoutError(u"TomTom routing timed out. Retry the route calculation."_s, deadline));
    };
    errors.transport = [](std::exception_ptr) {
        return std::make_exception_ptr(StateError(u"TomTom routing unavailable. Retry the route calculation."_s));
    };
    errors.cancelled = [] {
        return std::make_exception_ptr(StateError(u"TomTom routing was cancelled."_s));
    };
    errors.retryable = [](const ServiceFailure&) { return false; };
    return errors;
}

} // namespace tomtom_routing_client

TomTomRoutingClient::TomTomRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey)
    : m_clock(clock)
    , m_apiKey(std::move(apiKey))
    , m_service(tomtom_routing_client::endpointFor(host), clock,
          ServiceClientOptions{tomtom_routing_client::errors(), std::move(http), nullptr})
{
}

QCoro::Task<QList<RouteResult>> TomTomRoutingClient::calculateRoutes(TruckVehicleProfile profile,
    QList<RouteWaypoint> waypoints, std::optional<Instant> departure, bool needAlternatives, QList<LatLng> supportingPoints)
{
    // Country sections of a TomTom answer are verified only for requests with supporting points,
    // so an exclusion without them goes to PTV; with no PTV client set, the request is refused
    // instead of the exclusion being ignored.
    if (!profile.excludeCountries.isEmpty() && supportingPoints.isEmpty()) {
        if (!m_ptv)
            throw RoutePlanningException(u"country_avoidance_unavailable"_s);
        auto avoiding = m_ptv->calculateRoutes(std::move(profile), std::move(waypoints), departure, needAlternatives);
        co_return co_await std::move(avoiding);
    }
    // Built first, so a bad waypoint list throws before the cache or the network is touched.
    const QString locations = tomTomLocations(waypoints);
    const Instant now = m_clock.now().toUtc();
    const Instant requested = departure ? departure->toUtc() : now;
    // TomTom refuses a departure in the past (an older work order's appointment): send now.
    const Instant departAt = std::max(requested, now);
    const bool withSupport = !supportingPoints.isEmpty();
    const auto query = buildTomTomRouteQuery(profile, m_apiKey, departAt, needAlternatives, waypoints, withSupport);
    // The key uses the requested instant, not departAt. An appointment already past therefore
    // keeps one key while departAt moves on with the clock, and repeated calls can hit the cache.
    const QString key = tomTomRouteCacheKey(locations, profile, requested, needAlternatives, supportingPoints);

    // Expired entries are removed before the lookup, so a hit needs no age test of its own. An
    // entry that expires exactly now is already gone.
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (it->second.expires <= now)
            it = m_cache.erase(it);
        else
            ++it;
    }
    if (const auto hit = m_cache.find(key); hit != m_cache.end()) {
        // A copy: QCoro moves from an lvalue handed to co_return, which would empty the entry.
        QList<RouteResult> cached = hit->second.routes;
        co_return cached;
    }

    ServiceCall call;
    // Comma, colon and brackets stay unescaped because they structure the location text; other
    // reserved characters are encoded before they enter the path.
    call.url = m_service.endpoint().url(u"/routing/1/calculateRoute/"_s + QString::fromLatin1(QUrl::toPercentEncoding(locations, ",:()")) + u"/json"_s,
        QUrl::StrictMode);
    QUrlQuery urlQuery;
    // Names and values are encoded here because QUrlQuery leaves a plus sign as it stands; a + in
    // a value travels as %2B.
    for (const auto& [name, value] : query)
        urlQuery.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(name)), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    call.url.setQuery(urlQuery.query(QUrl::FullyEncoded), QUrl::StrictMode);
    // Supporting points travel in a JSON body, which makes the request a POST with its own
    // deadline; the waypoints stay in the path either way.
    if (withSupport) {
        call.method = "POST";
        call.deadline = kPostTimeout;
        call.setHeader("Content-Type", "application/json");
        Json points = Json::array();
        for (const LatLng& p : supportingPoints)
            points.push_back(Json{{"latitude", p.latitude}, {"longitude", p.longitude}});
        call.body = QByteArray::fromStdString(Json{{"supportingPoints", points}}.dump());
    } else {
        call.deadline = kGetTimeout;
    }
    ++m_requestCount;
    // The reader gets a copy of the list and a pointer to the clock, not references to locals, and
    // it takes the time when the reply is read, not when the request was sent.
    const QList<QString> excluded = profile.excludeCountries;
    Clock* clock = &m_clock;
    auto exchange = m_service.call(std::move(call), [excluded, withSupport, clock](const BackendResponse& reply) {
        return readTomTomRoutesAnswer(reply.statusCode, reply.body, excluded, withSupport, clock->now().toUtc());
    });
    QList<RouteResult> routes = co_await std::move(exchange);

    // Reached only with routes in hand, since a failed exchange throws above. The lifetime counts
    // from now rather than from the start of the call, and its count is multiplied by 1000 to give
    // microseconds. Two equal calls in flight both send, and the later one to finish replaces the
    // entry.
    m_cache[key] = CacheEntry{.expires = m_clock.now().toUtc().addMicros(qint64(kCacheLifetime.count()) * 1000),
        .routes = routes, .order = ++m_insertions};
    // Evicts by age of insertion, not by use: a hit leaves `order` alone, so of entries 4, 7 and 9
    // number 4 goes first.
    while (int(m_cache.size()) > kCacheCapacity) {
        const auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
            [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        m_cache.erase(oldest);
    }
    co_return routes;
}

QCoro::Task<RouteResult> TomTomRoutingClient::calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> waypoints)
{
    QList<RouteWaypoint> points;
    for (const LatLng& p : waypoints)
        points.append(RouteWaypoint{.position = p});
    auto routes = calculateRoutes(std::move(profile), std::move(points), std::nullopt, false);
    const QList<RouteResult> found = co_await std::move(routes);
    // For a TomTom answer first() has an element, because readTomTomRoutesAnswer throws rather
    // than return an empty list.
    co_return found.first();
}

QCoro::Task<RouteResult> TomTomRoutingClient::calculateLeg(TruckVehicleProfile profile, double startLat, double startLng,
    double endLat, double endLng)
{
    auto route = calculateRouteForWaypoints(std::move(profile), {{startLat, startLng}, {endLat, endLng}});
    co_return co_await std::move(route);
}

namespace tomtom_routing_client {

// A list member of an object; absent or null: an empty list; another kind: none.
std::optional<Json> listMember(const Json& object, const char* name)
{
    const auto it = object.find(name);
    if (it == object.end() || it->is_null())
        return std::optional<Json>(std::in_place, Json::array());
    if (!it->is_array())
        return std::nullopt;
    return std::optional<Json>(std::in_place, *it);
}

QList<LatLng> readSnapAnswer(const BackendResponse& reply, qsizetype sent)
{
    if (reply.statusCode != 200)
        throw StateError(u"TomTom history matching unavailable (HTTP %1)."_s.arg(reply.statusCode));
    const Json answer = parseJsonOrDiscarded(reply.body);
    if (!answer.is_object())
        throw FormatError(u"TomTom returned no matched history geometry."_s);
    const std::optional<Json> projected = listMember(answer, "projectedPoints");
    // One projected point is required for each position sent. A missing list is read as empty and
    // fails too, since matchTrack sends at least 2.
    bool complete = projected && qsizetype(projected->size()) == sent;
    if (complete) {
        for (const Json& point : *projected) {
            const Json* result = nullptr;
            if (point.is_object()) {
                const auto properties = point.find("properties");
                if (properties != point.end() && properties->is_object()) {
                    const auto snap = properties->find("snapResult");
                    if (snap != properties->end())
                        result = &*snap;
                }
            }
            // One position without a Matched result rejects the whole track, so no partial match
            // is returned.
            if (!result || !result->is_string() || result->get<std::string>() != "Matched") {
                complete = false;
                break;
            }
        }
    }
    if (!complete)
        throw StateError(u"TomTom could not match the complete history."_s);
    QList<LatLng> points;
    const std::optional<Json> route = listMember(answer, "route");
    for (const Json& element : route.value_or(Json::array())) {
        if (!element.is_object())
            continue;
        const auto geometry = element.find("geometry");
        if (geometry == element.end() || !geometry->is_object())
            continue;
        const std::optional<Json> coordinates = listMember(*geometry, "coordinates");
        for (const Json& c : coordinates.value_or(Json::array())) {
            if (!c.is_array() || c.size() < 2 || !c[0].is_number() || !c[1].is_number())
                continue;
            const LatLng p{c[1].get<double>(), c[0].get<double>()};
            // Neighbouring route elements can repeat their joint. The repeat is dropped here,
            // unlike in tomTomRoutePoints, because nothing in this reader refers to the points by
            // index.
            if (!points.isEmpty() && points.last().latitude == p.latitude && points.last().longitude == p.longitude)
                continue;
            points.append(p);
        }
    }
    if (points.size() < 2)
        throw FormatError(u"TomTom returned no matched history geometry."_s);
    return points;
}

} // namespace tomtom_routing_client

QCoro::Task<QList<LatLng>> TomTomRoutingClient::matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget)
{
    if (positions.size() < 2 || positions.size() > kMaxMatchPositions)
        throw UnsupportedRouteRequestError(u"TomTom history matching requires 2\u20135000 positions per request."_s);
    ServiceCall call;
    call.method = "POST";
    call.url = m_service.endpoint().url(u"/snapToRoads/1"_s, QUrl::StrictMode);
    QUrlQuery query;
    const QList<std::pair<QString, QString>> items{{u"key"_s, m_apiKey}, {u"vehicleType"_s, u"Truck"_s}, {u"measurementSystem"_s, u"metric"_s},
        {u"fields"_s, u"{projectedPoints{geometry{coordinates},properties{snapResult}},route{geometry{coordinates}}}"_s}};
    // The field list contains braces and commas, so values are encoded; the names are plain
    // letters and go in as they are.
    for (const auto& [name, value] : items)
        query.addQueryItem(name, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    call.url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    call.deadline = kGetTimeout;
    call.setHeader("Content-Type", "application/json");
    Json features = Json::array();
    for (const TrackPosition& p : positions) {
        Json properties = Json::object();
        // Heading and timestamp are added only when known; a position with neither still gets an
        // empty properties object.
        if (p.heading)
            properties["heading"] = *p.heading;
        if (p.timestamp)
            properties["timestamp"] = p.timestamp->toUtc().toIsoUtc();
        features.push_back(Json{{"type", "Feature"}, {"geometry", {{"type", "Point"}, {"coordinates", Json::array({p.longitude, p.latitude})}}},
            {"properties", properties}});
    }
    call.body = QByteArray::fromStdString(Json{{"points", features}}.dump());
    ++m_requestCount;
    // Counted before sending, so a request that fails is counted too; the budget is optional.
    if (budget)
        ++budget->tomTomRequests;
    const qsizetype sent = positions.size();
    auto exchange = m_service.call(std::move(call), [sent](const BackendResponse& reply) { return tomtom_routing_client::readSnapAnswer(reply, sent); });
    co_return co_await std::move(exchange);
}

} // namespace quorvane
