/*
 * Turns route, toll and track-matching requests into PTV HTTP calls and the answers into route and
 * track values. An address is built from a vehicle profile and its locations, sent through
 * request(), which counts attempts and sorts failures, and parsed by getJson or the caller. Most
 * route calls first pass cachedRoute, which answers from a timed cache or joins a run already
 * going under the same key. Long routes with excluded countries can race a direct calculation
 * against one guided along a discovered corridor. Cache, running requests, corridors and counters
 * belong to the client, so a coroutine that goes on using it after a wait copies m_alive first and
 * checks that copy before touching members.
 */
#include "routing/api/PtvRoutingClient.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/TimeLimit.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/GeoMath.h"
#include "core/util/RoutingCountries.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/TruckProfileForms.h"
#include "routing/api/PtvMapMatching.h"
#include "routing/clients/PtvRouteParser.h"
#include "routing/clients/CanonicalJson.h"
#include "routing/clients/RouteRace.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaObject>
#include <QDebug>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrlQuery>

#include <algorithm>
#include <cmath>
#include <coroutine>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace ptv_routing_client {

// Waypoint text and the profile fingerprint both take doubles from here, so equal values give
// equal text in both.
QString number(double value)
{
    return QString::fromLatin1(canonicalRealText(value));
}

// Converted to UTC first, so the text ends in Z. A local offset would bring a plus sign, which a
// query string may read as a space.
QString isoUtc(const Instant& instant)
{
    return instant.toDateTime().toUTC().toString(Qt::ISODateWithMs);
}

// Works on its own copy, so the profile's list keeps its order. The fingerprint needs this: the
// same countries picked in another order must give the same key.
QStringList sorted(QList<QString> list)
{
    std::sort(list.begin(), list.end());
    return QStringList(list);
}

ServiceEndpoint endpointFor(const QUrl& host)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = host;
    endpoint.deadline = PtvRoutingClient::kAttemptTimeout;
    // Three attempts in all, a rate limit alone repeated (see errors()), after 1 s and then 2 s, or
    // after the longer wait a Retry-After asks for.
    endpoint.retry.attempts = 3;
    endpoint.retry.firstDelay = std::chrono::seconds(1);
    endpoint.retry.factor = 2.0;
    // No random share is added, so the waits are exactly the ones above.
    endpoint.retry.jitter = 0.0;
    return endpoint;
}

// No failure names the address or the key.
ServiceErrors errors()
{
    ServiceErrors errors;
    // The types made here and below matter to request(): it catches TimeoutError and StateError to
    // count an attempt that brought no answer. Another type would leave that attempt uncounted.
    errors.deadline = [](std::chrono::milliseconds deadline) {
        return std::make_exception_ptr(TimeoutError(u"PTV API request timed out"_s, deadline));
    };
    // The underlying exception is left out of the new one, since its text could carry the address.
    errors.transport = [](std::exception_ptr) {
        return std::make_exception_ptr(StateError(u"PTV API request failed"_s));
    };
    errors.cancelled = [] { return std::make_exception_ptr(StateError(u"PTV API request cancelled"_s)); };
    // Only a rate limit is worth another attempt; a refusal, a time-out or a lost connection ends
    // the call at once.
    errors.retryable = [](const ServiceFailure& failure) {
        return failure.kind == ServiceFailure::Kind::answer && failure.answer && failure.answer->statusCode == 429;
    };
    return errors;
}

// The body in the character set its content type names (UTF-8 unless named).
QString bodyText(const BackendResponse& response)
{
    const QByteArray contentType = response.header("Content-Type");
    // Lowering the case keeps the length, so the index also fits the original header. "text/plain;
    // charset=ISO-8859-1; x=y" gives ISO-8859-1: 8 characters are skipped after the match and the
    // text is cut at the next semicolon.
    const qsizetype charset = contentType.toLower().indexOf("charset=");
    const QByteArray name = charset < 0 ? QByteArray("utf-8") : contentType.mid(charset + 8).split(';').first().trimmed();
    QStringDecoder decode(name.constData());
    // A name the decoder does not know, such as one still in quotes, falls back to UTF-8 and does
    // not fail the call.
    return decode.isValid() ? QString(decode(response.body)) : QString::fromUtf8(response.body);
}

// The result has a leading slash and no query: "routing/v1/routes?results=X" becomes
// "/routing/v1/routes". request() and ptvWaypointError compare paths in this form.
QString pathOf(const QString& pathAndQuery)
{
    const qsizetype q = pathAndQuery.indexOf(u'?');
    const QString path = q < 0 ? pathAndQuery : pathAndQuery.left(q);
    return path.startsWith(u'/') ? path : u'/' + path;
}

// The count is the upper bound for the waypoint indexes an error answer may name. The equals sign
// belongs to the prefix, so a longer parameter name is not counted; an address without a query, or
// one asking by routeId, gives 0.
int waypointParameters(const QString& pathAndQuery)
{
    const qsizetype q = pathAndQuery.indexOf(u'?');
    if (q < 0)
        return 0;
    int n = 0;
    for (const QString& pair : pathAndQuery.mid(q + 1).split(u'&')) {
        if (pair.startsWith(u"waypoints="_s))
            ++n;
    }
    return n;
}

bool isInvalidPosition(const LatLng& p)
{
    // The finite tests are needed beside the range tests, because every comparison with NaN is
    // false and NaN would pass as in range. The limits themselves, 90 and 180, are valid.
    return !std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::abs(p.latitude) > 90 || std::abs(p.longitude) > 180;
}

// A clean route with a drawable line: kept as the verified primary route.
bool isUsablePrimary(const RouteResult& route)
{
    // One violation is enough to refuse the route, and so is a negative distance or travel time.
    if (!route.details.violations.isEmpty() || route.details.distance < 0 || route.details.travelTime < 0)
        return false;
    int points = 0;
    // A single empty segment or invalid position refuses the whole route. The points are counted
    // over all segments, so two segments of one point each still pass, while a lone point does
    // not.
    for (const QList<LatLng>& segment : route.details.segmentPoints()) {
        if (segment.isEmpty())
            return false;
        for (const LatLng& p : segment) {
            if (isInvalidPosition(p))
                return false;
        }
        points += int(segment.size());
    }
    // More than one point also means the joined line has a first and a last point, which
    // calculateRoutes reads without a further check.
    return points > 1;
}

// Ids may come as text or as whole numbers; 17 and "17" give the same text. Null, fractions and
// other types give an empty text, which the callers take as no id.
QString idText(const Json& value)
{
    if (value.is_string())
        return value.get<QString>();
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    return {};
}

// The ids of the alternatives an answer lists (texts, or objects with "routeId" or "id"),
// blanks skipped, the first two kept.
QList<QString> alternativeIds(const Json& answer)
{
    QList<QString> ids;
    const auto list = answer.find("alternativeRoutes");
    if (list == answer.end() || !list->is_array())
        return ids;
    for (const Json& item : *list) {
        QString id;
        if (item.is_object()) {
            // "routeId" goes first and "id" is tried when it is absent or blank.
            id = item.contains("routeId") ? idText(item["routeId"]) : QString();
            if (id.trimmed().isEmpty() && item.contains("id"))
                id = idText(item["id"]);
        } else {
            id = idText(item);
        }
        // A blank does not use up one of the two places: from ["", "a", 7, "b"] the result is "a"
        // and "7". The original text is kept, untrimmed, and repeated ids are not merged.
        if (!id.trimmed().isEmpty())
            ids.append(id);
        if (ids.size() == 2)
            break;
    }
    return ids;
}

} // namespace ptv_routing_client

// Key of a verified primary route in m_cache. That cache also holds ptvRouteCacheKey texts and
// detail addresses, and the leading name keeps the kinds apart. Coordinates go in unrounded, and a
// waypoint without a radius carries null, so it differs from one with radius 0.
QString ptvPrimaryRouteKey(const QList<RouteWaypoint>& waypoints, const TruckVehicleProfile& profile, const Instant& departure)
{
    Json points = Json::array();
    for (const RouteWaypoint& w : waypoints)
        points.push_back(Json::array({w.position.latitude, w.position.longitude, w.radius ? Json(*w.radius) : Json(nullptr)}));
    const Json key = Json::array({"verified-work-order-primary-v5", points, vehicleProfileFingerprint(profile).toStdString(),
        startTimeBucket(departure)});
    return QString::fromStdString(key.dump());
}

// A waypoint as the query writes it, for instance with ";radius=10000" after the coordinates. The
// text goes into the address as it is.
QString ptvWaypointText(const RouteWaypoint& waypoint)
{
    using ptv_routing_client::number;
    QString text = number(waypoint.position.latitude) + u',' + number(waypoint.position.longitude);
    if (waypoint.radius)
        text += u";radius="_s + QString::number(*waypoint.radius);
    return text;
}

// Joins the profile's values by position into the part of a cache key that stands for the vehicle.
// Each field buildPtvRoutesQuery reads has to be here, or two vehicles with different addresses
// would share one route. The raw values go in: a length of 0 and one of 1650 send the same address
// but keep separate entries.
QString vehicleProfileFingerprint(const TruckVehicleProfile& p)
{
    using ptv_routing_client::sorted;
    QStringList approvals;
    for (const LowEmissionZoneApproval a : p.lowEmissionZoneApprovals)
        approvals.append(lowEmissionZoneApprovalCode(a));
    // Sorted by code, for the same reason as the lists passed through sorted().
    approvals.sort();
    const QStringList parts{p.profile, QString::number(axleCountNumber(p.axles)), QString::number(p.weight),
        QString::number(p.maxAxleWeight), QString::number(p.maxHeight), emissionClassCode(p.euroNorm), p.co2Class,
        routingModeCode(p.routingMode), p.considerTraffic ? u"true"_s : u"false"_s, p.avoidTolls ? u"true"_s : u"false"_s,
        sorted(p.shippedHazardousGoods).join(u','), p.tunnelCategory.value_or(QString()), sorted(p.excludeCountries).join(u','),
        enumName(p.fuelType), ptv_routing_client::number(p.fuelConsumption), QString::number(p.length), QString::number(p.width),
        QString::number(p.heightAboveFrontAxle), QString::number(p.emptyWeight), QString::number(p.totalPermittedWeight),
        QString::number(p.totalTechnicallyPermittedWeight), QString::number(p.trailerCount), approvals.join(u','),
        tunnelRestrictionCodeText(p.tunnelRestrictionCode)};
    return parts.join(u'|');
}

// Five-minute steps since the epoch, so that requests with nearly the same start can share an
// answer. 299,999 ms gives bucket 0 and 300,000 ms gives bucket 1; two starts a second apart can
// therefore still fall into different buckets.
qint64 startTimeBucket(const Instant& instant)
{
    const qint64 millis = instant.toUtc().microsSinceEpoch() / 1000;
    return millis / 300000;
}

// Builds the query without the leading question mark. Locations come as a route id, as waypoints
// with optional radii, or as plain points. Missing vehicle values are filled with defaults here
// and not in the profile, so the fingerprint keeps showing what the profile really held.
QString buildPtvRoutesQuery(const QString& results, const Instant& start, const TruckVehicleProfile& p,
    const PtvLocations& locations)
{
    QStringList q;
    if (const auto* id = std::get_if<QString>(&locations)) {
        // An id is free text and may hold characters such as & that would otherwise end the
        // parameter.
        q.append(u"routeId="_s + QString::fromLatin1(QUrl::toPercentEncoding(*id)));
    } else if (const auto* waypoints = std::get_if<QList<RouteWaypoint>>(&locations)) {
        for (const RouteWaypoint& w : *waypoints)
            q.append(u"waypoints="_s + ptvWaypointText(w));
    } else {
        for (const LatLng& point : std::get<QList<LatLng>>(locations))
            q.append(u"waypoints="_s + ptvWaypointText(RouteWaypoint{.position = point}));
    }
    q.append(u"results="_s + results);

    // The profile's weight is multiplied by 1000 for the permitted weight. A weight of 18 without
    // a permitted weight sends 18000; with neither set, 40 gives 40000.
    const qint64 weight = p.weight >= 1 ? p.weight : 40;
    QString profileId = p.profile.isEmpty() ? u"EUR_TRUCK_40T"_s : p.profile;
    const qint64 totalPermitted = p.totalPermittedWeight >= 1 ? p.totalPermittedWeight : weight * 1000;
    // A light profile does not fit a heavy vehicle, so the larger of the two permitted weights
    // decides. With 11000 permitted and 13000 technically permitted the maximum is 13000, and the
    // 40T profile is taken; exactly 12000 keeps the light one.
    if (lightTruckProfiles().contains(profileId) && std::max(totalPermitted, p.totalTechnicallyPermittedWeight) > 12000)
        profileId = u"EUR_TRUCK_40T"_s;
    // Cars and vans are described by the profile name, without the weight and size parameters
    // trucks get. The options, zone approvals and tunnel code further down still apply to them.
    if (profileId == u"EUR_CAR"_s || profileId == u"EUR_VAN"_s) {
        q.append(u"profile="_s + profileId);
    } else {
        // Four profile names are sent under two others. This comes after the weight test above,
        // which has to see the name the profile was given.
        if (profileId == u"EUR_TRUCK_7_49T"_s || profileId == u"EUR_TRUCK_LT_12T"_s)
            profileId = u"EUR_TRUCK_11_99T"_s;
        else if (profileId == u"EUR_TRUCK_18T"_s || profileId == u"EUR_TRUCK_GT_12T"_s)
            profileId = u"EUR_TRUCK_40T"_s;
        // These two send no profile name; the vehicle parameters that follow describe the truck by
        // themselves.
        if (profileId != u"custom"_s && profileId != u"EUR_TRUCK_3_5T"_s)
            q.append(u"profile="_s + profileId);
        // The weight decides whether the axle count is used: a profile without a weight gets the
        // default 40 and with it 5 axles, whatever its axle field says.
        q.append(u"vehicle[numberOfAxles]="_s + QString::number(p.weight < 1 ? 5 : axleCountNumber(p.axles)));
        q.append(u"vehicle[totalPermittedWeight]="_s + QString::number(totalPermitted));
        q.append(u"vehicle[totalTechnicallyPermittedWeight]="_s
            + QString::number(p.totalTechnicallyPermittedWeight >= 1 ? p.totalTechnicallyPermittedWeight : totalPermitted));
        q.append(u"vehicle[emissionStandard]="_s + emissionClassCode(p.euroNorm));
        q.append(u"vehicle[co2EmissionClass]="_s + p.co2Class);
        // Zero or negative sizes are taken as not given and replaced. The front-axle height and
        // empty weight below have no default and are left out in that case.
        q.append(u"vehicle[height]="_s + QString::number(p.maxHeight >= 1 ? p.maxHeight : 400));
        q.append(u"vehicle[length]="_s + QString::number(p.length >= 1 ? p.length : 1650));
        q.append(u"vehicle[width]="_s + QString::number(p.width >= 1 ? p.width : 255));
        if (p.heightAboveFrontAxle > 0)
            q.append(u"vehicle[heightAboveFrontAxle]="_s + QString::number(p.heightAboveFrontAxle));
        if (p.emptyWeight > 0)
            q.append(u"vehicle[emptyWeight]="_s + QString::number(p.emptyWeight));
    }
    q.append(u"options[trafficMode]="_s + (p.considerTraffic ? u"REALISTIC"_s : u"AVERAGE"_s));
    q.append(u"options[startTime]="_s + ptv_routing_client::isoUtc(start));
    q.append(u"options[currency]=EUR"_s);
    q.append(u"options[routingMode]="_s + routingModeCode(p.routingMode));
    // Cheapest mode takes precedence and already includes the tolls, so the avoid option is
    // written at most once.
    if (p.routingMode == RoutingMode::cheapest)
        q.append(u"options[avoid]=TOLL,HIGHWAYS"_s);
    else if (p.avoidTolls)
        q.append(u"options[avoid]=TOLL"_s);
    if (!p.excludeCountries.isEmpty()) {
        QStringList codes;
        for (const QString& code : p.excludeCountries) {
            // Profiles name countries by their iso3 code and the query wants iso2. A code missing
            // from the list is passed on as it stands, not dropped, so the exclusion is still
            // sent.
            QString mapped = code;
            for (const RoutingCountry& country : routingCountries()) {
                if (country.iso3 == code) {
                    mapped = country.iso2;
                    break;
                }
            }
            codes.append(mapped);
        }
        q.append(u"options[prohibitedCountries]="_s + codes.join(u','));
    }
    if (!p.lowEmissionZoneApprovals.isEmpty()) {
        // Sent in the profile's order while the fingerprint sorts them: profiles differing just in
        // this order share a cache entry.
        QStringList codes;
        for (const LowEmissionZoneApproval a : p.lowEmissionZoneApprovals)
            codes.append(lowEmissionZoneApprovalCode(a));
        q.append(u"vehicle[lowEmissionZoneApprovals]="_s + codes.join(u','));
    }
    if (p.tunnelRestrictionCode != TunnelRestrictionCode::none)
        q.append(u"vehicle[tunnelRestrictionCode]="_s + tunnelRestrictionCodeText(p.tunnelRestrictionCode));
    return q.join(u'&');
}

// The operation and the requested results are part of the key, so a toll-only answer cannot be
// returned for a leg between the same points.
QString ptvRouteCacheKey(const QString& operation, const QString& results, const Instant& start,
    const TruckVehicleProfile& profile, const std::variant<QString, QList<LatLng>>& locations)
{
    QString where;
    if (const auto* id = std::get_if<QString>(&locations)) {
        where = u"routeId="_s + *id;
    } else {
        // Five decimals are about a metre, so points that close together share an entry: 52.123456
        // and 52.123458 both read 52.12346. The address still carries the unrounded values of
        // whichever request ran.
        QStringList points;
        for (const LatLng& p : std::get<QList<LatLng>>(locations))
            points.append(QString::number(p.latitude, 'f', 5) + u',' + QString::number(p.longitude, 'f', 5));
        where = points.join(u'|');
    }
    return QStringList{u"ptv-constraint-policy-v2"_s, operation, results, where,
        u"startBucket="_s + QString::number(startTimeBucket(start)), vehicleProfileFingerprint(profile)}
        .join(u"::"_s);
}

// Recognises a refusal that is entirely about waypoints PTV could not place or connect, and says
// which ones. Whatever else a body holds gives nullopt, and request() then raises its general
// error with the body's text.
std::optional<PtvWaypointMatchException> ptvWaypointError(int status, const QString& path, int waypointCount,
    const QByteArray& body)
{
    // Applies to route calculations with two or more waypoints. A toll request by routeId counts 0
    // waypoints, and the detail address of one route has a longer path, so neither gets here.
    if (status != 400 || path != u"/routing/v1/routes"_s || waypointCount <= 1)
        return std::nullopt;
    Json error;
    try {
        error = parseJson(body);
    } catch (const Json::parse_error&) {
        return std::nullopt;
    }
    if (!error.is_object())
        return std::nullopt;
    const auto codeOf = [](const Json& object) -> QString {
        const auto it = object.find("errorCode");
        return it != object.end() && it->is_string() ? it->get<QString>() : QString();
    };
    const QString code = codeOf(error);
    QList<Json> causes;
    // The wrapper code says nothing by itself; its causes do. Every cause must be one of the two
    // known codes: with one foreign cause the failure has another reason, and blaming waypoints
    // would mislead the caller.
    if (code == u"ROUTING_ERROR"_s) {
        const auto list = error.find("causes");
        if (list == error.end() || !list->is_array() || list->empty())
            return std::nullopt;
        for (const Json& cause : *list) {
            const QString c = cause.is_object() ? codeOf(cause) : QString();
            if (c != u"ROUTING_WAYPOINT_CANNOT_BE_MATCHED"_s && c != u"ROUTING_ROUTE_NOT_FOUND"_s)
                return std::nullopt;
            causes.append(cause);
        }
    } else if ((code == u"ROUTING_WAYPOINT_CANNOT_BE_MATCHED"_s || code == u"ROUTING_ROUTE_NOT_FOUND"_s) && !error.contains("causes")) {
        // An error without a wrapper is handled as its own single cause.
        causes.append(error);
    } else {
        return std::nullopt;
    }
    // Accepts "waypoints[3]", "$.waypoints[3]" and "waypoints[3].name" and captures the 3. The
    // anchors reject text around it and deeper paths.
    static const QRegularExpression parameter(uR"(^(?:\$\.)?waypoints\[(\d+)\](?:\.[A-Za-z][A-Za-z0-9_]*)?$)"_s);
    QList<int> indexes;
    for (const Json& cause : causes) {
        // A route that was not found names no waypoint and adds no index, yet it still leads to
        // the exception.
        if (codeOf(cause) != u"ROUTING_WAYPOINT_CANNOT_BE_MATCHED"_s)
            continue;
        const auto p = cause.find("parameter");
        if (p == cause.end() || !p->is_string())
            continue;
        const auto match = parameter.match(p->get<QString>());
        if (!match.hasMatch())
            continue;
        bool ok = false;
        const int index = match.captured(1).toInt(&ok);
        // With three waypoints the indexes 0 to 2 are possible. A larger one, or a number too long
        // for an int, does not fit the request, so the whole answer is refused and not just this
        // cause.
        if (!ok || index >= waypointCount)
            return std::nullopt;
        // Several causes may name the same waypoint; it is listed once, in the order of first
        // mention.
        if (!indexes.contains(index))
            indexes.append(index);
    }
    // The list may be empty: the waypoints failed, but the answer did not say which. Handlers of
    // this exception have to expect that.
    return PtvWaypointMatchException(indexes);
}

// Makes the error for a 429 from whatever body came with it. A body that is not JSON, or not an
// object, still gives a rate limit error with the general text, so the caller sees the same type
// in each case.
PtvRateLimitException ptvRateLimitError(const QByteArray& body)
{
    const QString fallback = u"PTV rate limit exceeded. Please retry the toll calculation in a moment."_s;
    Json json;
    try {
        json = parseJson(body);
    } catch (const Json::exception&) {
        return PtvRateLimitException(fallback);
    }
    if (!json.is_object())
        return PtvRateLimitException(fallback);
    const JsonReader answer(json);
    const auto text = [&answer](const char* key) { return answer.text(key, JsonReader::TextOf::anyValue); };
    const std::optional<QString> description = text("description");
    // An empty description counts as none. The ids are passed on even when the general text is
    // used.
    return PtvRateLimitException(description && !description->isEmpty() ? u"PTV rate limit exceeded: "_s + *description : fallback,
        text("traceId"), text("errorId"), text("errorCode"));
}

PtvRoutingClient::PtvRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey)
    : m_clock(clock)
    , m_apiKey(std::move(apiKey))
    , m_service(ptv_routing_client::endpointFor(host), clock, ServiceClientOptions{ptv_routing_client::errors(), std::move(http), nullptr})
{
    // The sleeper captures the clock and not the client. Only the pause between map-matching polls
    // goes through m_sleep; the corridor delay asks the clock directly.
    Clock* c = &m_clock;
    m_sleep = [c](std::chrono::milliseconds wait) -> QCoro::Task<void> { co_await c->sleep(wait); };
}

// Coroutines may still be waiting when the client goes. They hold their own reference to this
// flag, which outlives the client and tells them to leave its members alone. It is a plain bool,
// so destruction has to happen on the thread those coroutines run on.
PtvRoutingClient::~PtvRoutingClient()
{
    *m_alive = false;
}

// Takes the caller's copy of the flag and reads no member, so it can be called when the client no
// longer exists.
void PtvRoutingClient::requireAlive(const std::shared_ptr<bool>& alive)
{
    if (!*alive)
        throw OwnerGoneError();
}

// The one way to PTV. Returns an answer whose status is in accepted, and otherwise throws: a rate
// limit error, a waypoint error, or an AppError with the label and body. The budget is written to
// after waiting, so it has to live until the request has ended, even if the caller stopped
// waiting.
QCoro::Task<BackendResponse> PtvRoutingClient::request(QString label, QByteArray method, QList<int> accepted,
    QString pathAndQuery, QByteArray body, PtvRequestBudget* budget)
{
    // Checked before a call is built, so a wrong method is neither sent nor counted.
    if (method != "GET" && method != "POST")
        throw StateError(u"Unsupported PTV HTTP method: "_s + QString::fromLatin1(method));
    const QString path = ptv_routing_client::pathOf(pathAndQuery);
    ServiceCall call;
    call.method = method;
    const qsizetype q = pathAndQuery.indexOf(u'?');
    call.url = m_service.endpoint().url(path, QUrl::StrictMode);
    // The query is set as one text, which keeps the repeated waypoints parameters in their order;
    // that order is the route's.
    if (q >= 0)
        call.url.setQuery(pathAndQuery.mid(q + 1), QUrl::TolerantMode);
    call.setHeader("Content-Type", "application/json");
    call.setHeader("ApiKey", m_apiKey.toUtf8());
    call.body = std::move(body);
    // Set for POST as well, so that creating a track can also be repeated. With the rule in
    // errors() that happens after a 429.
    call.idempotent = true;
    const std::shared_ptr<bool> alive = m_alive;
    // Every attempt is a request made, answered or not; the client's own count while it lives.
    const auto countRequest = [this, alive, budget] {
        if (*alive)
            ++m_requestCount;
        if (budget)
            ++budget->ptvRequests;
    };
    // Each answer is read here, a rate limit too: the base repeats it, and the last one's error
    // is the call's.
    auto exchange = m_service.call(std::move(call), [&](const BackendResponse& response) {
        // Counted before the status is looked at, so refused attempts count too. Answers of 429,
        // 429 and 200 add three requests, and later one billable transaction.
        countRequest();
        if (accepted.contains(response.statusCode))
            return response;
        // The body is decoded by its declared character set and encoded again as UTF-8, the form
        // the JSON parser needs.
        if (response.statusCode == 429)
            throw ptvRateLimitError(ptv_routing_client::bodyText(response).toUtf8());
        if (auto waypoints = ptvWaypointError(response.statusCode, path, ptv_routing_client::waypointParameters(pathAndQuery), response.body))
            throw *waypoints;
        throw AppError(u"Failed to "_s + label + u": "_s + QString::fromUtf8(response.body));
    });
    std::optional<BackendResponse> response;
    try {
        response = co_await std::move(exchange);
    } catch (const TimeoutError&) {
        // No answer came: the attempt was made all the same. Such a failure is never repeated,
        // so it is the last attempt.
        countRequest();
        throw;
    } catch (const StateError&) {
        // A lost connection and a cancelled call arrive here, both turned into StateError by
        // errors().
        countRequest();
        throw;
    }
    // Reached just for an accepted answer, so failed calls are not billed. Route requests count,
    // and so does creating a track; fetching a track while polling is a GET outside /routing/ and
    // does not. The path has no query here, which the test on its end relies on.
    if (path.contains(u"/routing/"_s) || (method == "POST" && path.endsWith(u"/tracks"_s))) {
        if (*alive)
            ++m_billableCount;
        if (budget)
            ++budget->billablePtvTransactions;
    }
    co_return std::move(*response);
}

// getJson with an overall limit, for the corridor search, which is worth nothing if it comes late.
// The limit ends the waiting and not the request, so a late answer still adds to the client's
// counters.
QCoro::Task<RouteResult> PtvRoutingClient::getJsonWithin(QString label, QString pathAndQuery, std::chrono::milliseconds limit)
{
    // The answer lands in a place of its own: after the limit the request runs on unobserved.
    auto answer = std::make_shared<std::optional<RouteResult>>();
    // The lambda captures nothing and gets everything as parameters, which the coroutine's own
    // frame keeps while it waits.
    auto asking = [](PtvRoutingClient* self, QString label, QString address, std::shared_ptr<std::optional<RouteResult>> out)
        -> QCoro::Task<void> {
        auto reading = self->getJson(std::move(label), std::move(address));
        *out = co_await std::move(reading);
    }(this, std::move(label), std::move(pathAndQuery), answer);
    auto limited = waitWithin(std::move(asking), m_clock, limit);
    const bool inTime = co_await std::move(limited);
    // Past the limit the shared place may still be empty, so it is read only after this test.
    if (!inTime)
        throw TimeoutError(u"PTV API request timed out"_s, limit);
    RouteResult out = std::move(**answer);
    co_return out;
}

// A 200 answer that is valid JSON but not an object is an error too, so an array or a bare text is
// not parsed as an empty route.
QCoro::Task<RouteResult> PtvRoutingClient::getJson(QString label, QString pathAndQuery, PtvRequestBudget* budget)
{
    auto exchange = request(label, "GET", {200}, pathAndQuery, {}, budget);
    const BackendResponse response = co_await std::move(exchange);
    const Json route = parseJson(response.body);
    if (!route.is_object())
        throw FormatError(u"PTV answer is not an object."_s);
    co_return routeResultFromPtvRoute(route);
}

// Answers from the cache, joins a run under the same key, or starts one. Simultaneous callers with
// equal keys thus cost one PTV request. Failures are not kept: runAndStore removes the run, and
// the next call asks again.
QCoro::Task<RouteResult> PtvRoutingClient::cachedRoute(QString key, std::function<QCoro::Task<RouteResult>()> request)
{
    // Taken before the request starts and used as the storing time, so an entry's age runs from
    // the question and not from the answer.
    const Instant now = m_clock.now();
    // An entry exactly kCacheAge old still counts. Reading does not extend its life.
    if (const auto hit = m_cache.find(key);
        hit != m_cache.end() && now.microsSinceEpoch() - hit->second.storedAt.microsSinceEpoch() <= kCacheAge.count())
    {
        // A copy: QCoro moves from an lvalue handed to co_return, which would empty the entry.
        RouteResult cached = hit->second.result;
        co_return cached;
    }
    std::shared_ptr<Flight> flight;
    if (const auto running = m_inFlight.find(key); running != m_inFlight.end()) {
        flight = running->second;
    } else {
        flight = std::make_shared<Flight>();
        m_inFlight[key] = flight;
    }
    // The run gets a weak reference, because a strong one inside the flight's own closure could
    // keep the flight alive for good. The map and the waiting callers hold the strong ones.
    std::weak_ptr<Flight> weak = flight;
    // Not a coroutine lambda: its captures would die with the function object while the run goes on.
    auto joined = flight->flight.join([this, key, now, request, weak] { return runAndStore(key, now, request, weak); });
    co_return co_await std::move(joined);
}

// Runs the request once for its callers, then clears the in-flight entry and stores the result if
// the entry is still its own.
QCoro::Task<RouteResult> PtvRoutingClient::runAndStore(QString key, Instant now,
    std::function<QCoro::Task<RouteResult>()> request, std::weak_ptr<Flight> flight)
{
    const std::shared_ptr<bool> alive = m_alive;
    std::exception_ptr failure;
    std::optional<RouteResult> result;
    try {
        auto run = request();
        result = co_await std::move(run);
    } catch (...) {
        // Held back and not passed on at once, so that the in-flight entry is removed after a
        // failure as well. A leftover entry would have later callers join a finished run.
        failure = std::current_exception();
    }
    // The map and cache went with the client. The waiting callers still get the outcome, and
    // nothing is stored.
    if (!*alive) {
        if (failure)
            std::rethrow_exception(failure);
        co_return *result;
    }
    const auto running = m_inFlight.find(key);
    // forget() may have removed this run meanwhile, and a new one may hold the key. The old run
    // must then neither store its outdated route nor remove the newer entry.
    const bool current = running != m_inFlight.end() && running->second == flight.lock();
    if (current) {
        m_inFlight.erase(running);
        if (result)
            store(key, *result, now);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return *result;
}

// Adds or replaces an entry and keeps the cache within its capacity. The moment passed in is both
// the entry's storing time and the reference for dropping old ones; a caller may pass an earlier
// moment, and then fewer entries count as expired.
void PtvRoutingClient::store(const QString& key, const RouteResult& result, Instant now)
{
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (now.microsSinceEpoch() - it->second.storedAt.microsSinceEpoch() > kCacheAge.count())
            it = m_cache.erase(it);
        else
            ++it;
    }
    // Replacing an entry gives it a new place in the order. Reading does not, so the capacity
    // limit drops the entry stored longest ago, not the one read longest ago.
    m_cache[key] = Cached{.result = result, .storedAt = now, .order = ++m_insertions};
    while (int(m_cache.size()) > kCacheCapacity) {
        const auto oldest = std::min_element(m_cache.begin(), m_cache.end(),
            [](const auto& a, const auto& b) { return a.second.order < b.second.order; });
        m_cache.erase(oldest);
    }
}

// Looks without starting a request. An expired entry is reported as missing and stays in place
// until the next store() clears it.
std::optional<RouteResult> PtvRoutingClient::cachedResult(const QString& key) const
{
    const auto hit = m_cache.find(key);
    if (hit == m_cache.end() || m_clock.now().microsSinceEpoch() - hit->second.storedAt.microsSinceEpoch() > kCacheAge.count())
        return std::nullopt;
    return hit->second.result;
}

// Drops a route under every key it is stored at. calculateRoutes may have kept the same result
// under a second key made of the line's ends, and clearing one key would leave the route reachable
// by the other.
void PtvRoutingClient::forget(const QString& key)
{
    const auto hit = m_cache.find(key);
    if (hit != m_cache.end()) {
        // A copy, because the loop erases the very entry the comparison value comes from.
        const RouteResult same = hit->second.result;
        for (auto it = m_cache.begin(); it != m_cache.end();)
            it = it->second.result == same ? m_cache.erase(it) : std::next(it);
    }
    // A request still running under the key no longer fills it.
    m_inFlight.erase(key);
}

QCoro::Task<RouteResult> PtvRoutingClient::calculateRoute(QString operation, TruckVehicleProfile profile, QList<LatLng> points,
    std::optional<Instant> departure)
{
    // Fixed once, so that key and address speak of the same moment even when a bucket ends in
    // between.
    const Instant start = departure.value_or(m_clock.now());
    const QString key = ptvRouteCacheKey(operation, kLegResults, start, profile, points);
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(kLegResults, start, profile, points);
    QList<RouteWaypoint> waypoints;
    for (const LatLng& p : points)
        waypoints.append(RouteWaypoint{.position = p});
    // What the cache keeps is the route after both second looks.
    auto cached = cachedRoute(key, [this, address, profile, waypoints] {
        // The outer lambda is plain and the inner one captures nothing: the values are copied into
        // the coroutine's frame and do not depend on a closure that may be gone by the first
        // resume.
        return [](PtvRoutingClient* self, std::shared_ptr<bool> alive, QString address, TruckVehicleProfile profile,
                   QList<RouteWaypoint> waypoints) -> QCoro::Task<RouteResult> {
            auto primary = self->calculatePrimaryTruckRoute(address, profile, waypoints);
            RouteResult route = co_await std::move(primary);
            // Needed before self is used again, as the client may have been destroyed during the
            // first calculation.
            requireAlive(alive);
            auto checked = self->applyDetourChecks(std::move(route), address, profile);
            co_return co_await std::move(checked);
        }(this, m_alive, address, profile, waypoints);
    });
    co_return co_await std::move(cached);
}

// Asks for the route and hands it to the recovery for truck restrictions. Callers pass the profile
// and waypoints the address was built from. Both callbacks may be empty; the race uses them to
// learn that a recovery began and to tell it whether its result still matters.
QCoro::Task<RouteResult> PtvRoutingClient::calculatePrimaryTruckRoute(QString address, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::function<void()> onRecovery, std::function<bool()> isCurrent)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The address is copied here and not moved, since the recovery needs it afterwards.
    auto answer = getJson(u"calculate primary truck route"_s, address);
    RouteResult route = co_await std::move(answer);
    requireAlive(alive);
    auto recovered = recoverTruckConstraints(std::move(route), std::move(address), std::move(profile), std::move(waypoints),
        std::move(onRecovery), std::move(isCurrent));
    co_return co_await std::move(recovered);
}

// The direct calculation and the corridor-guided one: the first outcome of direct, or the first
// route of the corridor, decides.
struct PtvRoutingClient::CorridorRace : RouteRace<RouteResult> {
    // The direct calculation is recovering a restricted route: the corridor gives way to it.
    bool recoveryStarted = false;
};

// Gives the primary route for a fresh calculation, without looking in the route cache. Most
// requests go the direct way; the race is for long routes with excluded countries.
QCoro::Task<RouteResult> PtvRoutingClient::verifiedPrimaryRoute(QString address, TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    Instant departure)
{
    // All conditions have to hold: a country excluded, exactly two waypoints without radii, and at
    // least 200 km between them as the crow flies. At 150 km the direct calculation runs alone.
    const bool race = !profile.excludeCountries.isEmpty() && waypoints.size() == 2 && !waypoints[0].radius && !waypoints[1].radius
        && vincentyDistanceMeters(waypoints[0].position, waypoints[1].position) >= 200000;
    if (!race) {
        auto direct = calculatePrimaryTruckRoute(std::move(address), std::move(profile), std::move(waypoints));
        co_return co_await std::move(direct);
    }
    // A corridor is reused for the same vehicle and start bucket, since either can change which
    // roads are permitted.
    const QString key = vehicleProfileFingerprint(profile) + u':' + QString::number(startTimeBucket(departure));
    const Instant now = m_clock.now();
    m_corridors.removeIf([&](const Corridor& c) { return c.expires.microsSinceEpoch() <= now.microsSinceEpoch(); });
    std::optional<Corridor> cached;
    for (const Corridor& c : m_corridors) {
        // Both ends must lie within 15 km of the cached ones, start to start and end to end. A
        // corridor in the opposite direction therefore does not match.
        if (c.key == key && vincentyDistanceMeters(c.start, waypoints[0].position) <= 15000
            && vincentyDistanceMeters(c.end, waypoints[1].position) <= 15000) {
            cached = c;
            break;
        }
    }
    // Shared by the two tasks and this waiter, because the losing task goes on after the race is
    // decided and this coroutine has returned.
    auto state = std::make_shared<CorridorRace>();
    startOwnedTask(m_unawaited.ticket(), u"ptvPrimaryRoute"_s, [](QCoro::Task<RouteResult> direct, std::shared_ptr<CorridorRace> state) -> QCoro::Task<void> {
        try {
            RouteResult route = co_await std::move(direct);
            state->decide(std::move(route), nullptr);
        } catch (...) {
            // A failure of the direct calculation ends the race as well. The corridor task does
            // not report its failures, so the direct one has to decide in each case or the waiter
            // would not wake.
            state->decide(std::nullopt, std::current_exception());
        }
    }(calculatePrimaryTruckRoute(address, profile, waypoints, [state] { state->recoveryStarted = true; }, [state] { return !state->decided; }),
        state));
    // With a cached corridor the guided calculation starts at once; otherwise it first waits and
    // then searches.
    startOwnedTask(m_unawaited.ticket(), u"ptvCorridorRoute"_s, countryCorridorRoute(state, cached, profile, waypoints, departure, key));
    RouteRaceAwaiter<CorridorRace> awaiter{state};
    co_await awaiter;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return *state->result;
}

// Finds a permitted corridor, or takes the cached one, and calculates the route along via points
// on it. Each early return leaves the race to the direct calculation.
QCoro::Task<void> PtvRoutingClient::countryCorridorRoute(std::shared_ptr<CorridorRace> race, std::optional<Corridor> cached,
    TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, Instant departure, QString key)
{
    const std::shared_ptr<bool> alive = m_alive;
    try {
        QList<LatLng> corridor;
        if (cached) {
            corridor = cached->points;
        } else {
            // Gives the direct calculation a head start. If it has decided or begun a recovery by
            // then, no corridor request is spent.
            co_await m_clock.sleep(kCorridorDelay);
            if (race->decided || race->recoveryStarted || !*alive)
                co_return;
            // The search runs from the destination to the start, and the points are turned round
            // again below.
            const QList<RouteWaypoint> reversed{waypoints[1], waypoints[0]};
            const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(kVerifiedResults, departure, profile, reversed);
            auto discovering = getJsonWithin(u"discover constrained road corridor"_s, address, kCorridorDiscoveryLimit);
            const RouteResult found = co_await std::move(discovering);
            if (race->decided || !*alive)
                co_return;
            for (const QList<LatLng>& segment : found.details.segmentPoints())
                corridor.append(segment);
            std::reverse(corridor.begin(), corridor.end());
            // With two points or fewer there is no inner point to serve as a via point, and one
            // invalid position spoils the distances. Such a corridor is not cached either.
            if (corridor.size() <= 2 || std::any_of(corridor.begin(), corridor.end(), ptv_routing_client::isInvalidPosition))
                co_return;
            // The extra microsecond matches the route cache: entries go when expires <= now, so
            // without it a corridor exactly kCacheAge old would already be gone.
            m_corridors.append(Corridor{m_clock.now().addMicros(qint64(kCacheAge.count()) + 1), corridor.first(), key, corridor, corridor.last()});
            // New corridors are appended, so the first one is the oldest.
            while (m_corridors.size() > kCorridorCapacity)
                m_corridors.removeFirst();
        }
        double length = 0;
        for (qsizetype i = 1; i < corridor.size(); ++i)
            length += vincentyDistanceMeters(corridor[i - 1], corridor[i]);
        // At least 50 km apart, and wider on long corridors. 600 km gives 27 km by division, so 50
        // km is used; 2,200 km gives 100 km.
        const double spacing = std::max(length / 22, 50000.0);
        QList<RouteWaypoint> via{waypoints[0]};
        double since = 0;
        // Starts at the second point and stops before the last, as the requested waypoints
        // themselves stand at the ends.
        for (qsizetype i = 1; i + 1 < corridor.size(); ++i) {
            since += vincentyDistanceMeters(corridor[i - 1], corridor[i]);
            // The list already holds the start, so at most 22 via points are added and the
            // destination makes 24. A point within 10 km of either end is passed over without
            // resetting the distance, so the next suitable one is taken. On a 600 km corridor that
            // leaves at most 11 via points.
            if (since >= spacing && via.size() < 23 && vincentyDistanceMeters(corridor[i], waypoints[0].position) >= 10000
                && vincentyDistanceMeters(corridor[i], waypoints[1].position) >= 10000) {
                via.append(RouteWaypoint{.position = corridor[i], .radius = 10000});
                since = 0;
            }
        }
        // Without a via point the request would be the same as the direct one.
        if (via.size() == 1 || race->decided || !*alive)
            co_return;
        via.append(waypoints[1]);
        auto guided = calculatePrimaryTruckRoute(u"routing/v1/routes?"_s + buildPtvRoutesQuery(kVerifiedResults, departure, profile, via), profile, via);
        RouteResult route = co_await std::move(guided);
        // The decision goes to the shared race state and touches no member, so no check of the
        // client is needed here.
        race->decide(std::move(route), nullptr);
    } catch (...) {
        // Logged and not passed on: the direct calculation still decides the race.
        qDebug().noquote() << u"PTVService: Country corridor discovery unavailable (%1); retaining the direct calculation."_s
                                  .arg(failureTypeName(std::current_exception()));
    }
}

// Entry for planned routes: one verified primary route, or the primary with alternatives. Accepts
// from 2 to kMaxRoutePoints waypoints and checks that before a request is made.
QCoro::Task<QList<RouteResult>> PtvRoutingClient::calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    std::optional<Instant> departure, bool needAlternatives, RoutesProgress onRoutes)
{
    using namespace ptv_routing_client;
    if (waypoints.size() < 2)
        throw FormatError(u"At least two waypoints are required for routing"_s);
    if (waypoints.size() > RoutePointLimitException::kMaxRoutePoints)
        throw RoutePointLimitException(waypoints.size());
    const Instant at = departure.value_or(m_clock.now());
    if (needAlternatives) {
        auto routes = alternativeRoutes(std::move(profile), std::move(waypoints), at, std::move(onRoutes));
        co_return co_await std::move(routes);
    }
    const QString key = ptvPrimaryRouteKey(waypoints, profile, at);
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(kVerifiedResults, at, profile, waypoints);
    const std::shared_ptr<bool> alive = m_alive;
    auto cached = cachedRoute(key, [this, address, profile, waypoints, at] { return verifiedPrimaryRoute(address, profile, waypoints, at); });
    const RouteResult route = co_await std::move(cached);
    const bool plain = waypoints.size() == 2 && !waypoints[0].radius && !waypoints[1].radius;
    // The cache is the client's: with the client gone the route is answered unkept.
    if (plain && isUsablePrimary(route) && *alive) {
        // A later request between the route's own ends finds the same entry.
        QList<LatLng> line;
        // isUsablePrimary has ruled out empty routes, so the first and last point exist.
        for (const QList<LatLng>& segment : route.details.segmentPoints())
            line.append(segment);
        const QString ends = ptvPrimaryRouteKey({RouteWaypoint{.position = line.first()}, RouteWaypoint{.position = line.last()}}, profile, at);
        // The entry is looked up again, because it may have been forgotten or pushed out while
        // waiting. When the line starts and ends exactly at the request there is no second key to
        // add.
        if (const auto hit = m_cache.find(key); hit != m_cache.end() && ends != key) {
            // Copied first, since store() may erase the original while clearing old entries.
            // Passing on its storing time makes both keys expire together.
            const Cached entry = hit->second;
            store(ends, entry.result, entry.storedAt);
        }
    }
    co_return QList<RouteResult>{route};
}

// Calculates the primary, fetches the details of up to two alternatives, and replaces the list by
// a verified route when every candidate is restricted. With onRoutes the caller sees interim
// lists, each replacing the one before; the returned list is the final one.
QCoro::Task<QList<RouteResult>> PtvRoutingClient::alternativeRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
    Instant departure, RoutesProgress onRoutes)
{
    using namespace ptv_routing_client;
    const bool eligible = waypoints.size() == 2 && !waypoints[0].radius && !waypoints[1].radius;
    // Progressive mode leaves tolls out of the first answer and the details. estimateTolls can
    // complete a route later by its id.
    const bool progressive = eligible && bool(onRoutes);
    const QString key = ptvPrimaryRouteKey(waypoints, profile, departure);
    if (progressive) {
        // A verified route still in the cache is shown at once, provided it has no violations,
        // while the new answer is on its way.
        if (const std::optional<RouteResult> known = cachedResult(key); known && known->details.violations.isEmpty())
            onRoutes({*known});
    }
    const QString full = u"POLYLINE,TOLL_COSTS,TOLL_SECTIONS,VIOLATION_EVENTS,WAYPOINT_EVENTS,GUIDED_NAVIGATION"_s;
    const QString results = progressive ? u"ROUTE_ID,ALTERNATIVE_ROUTES,POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS"_s
                                        : u"ROUTE_ID,"_s + (eligible ? u"ALTERNATIVE_ROUTES,"_s : QString()) + full;
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(results, departure, profile, waypoints);
    const std::shared_ptr<bool> alive = m_alive;
    auto exchange = request(u"calculate driver route alternatives"_s, "GET", {200}, address);
    const BackendResponse response = co_await std::move(exchange);
    requireAlive(alive);
    const Json answer = parseJson(response.body);
    if (!answer.is_object())
        throw FormatError(u"PTV answer is not an object."_s);
    const RouteResult primary = routeResultFromPtvRoute(answer);
    // With inner stops or radii no alternatives were asked for, so the single route goes through
    // the recovery like any primary.
    if (!eligible) {
        auto recovered = recoverTruckConstraints(primary, address, profile, waypoints);
        const RouteResult route = co_await std::move(recovered);
        co_return QList<RouteResult>{route};
    }
    if (progressive)
        onRoutes({primary});

    std::optional<QCoro::Task<std::optional<RouteResult>>> fresh;
    if (!primary.details.violations.isEmpty()) {
        // A restricted primary casts doubt on what is cached for the same request. It has to go
        // before the verification starts, so that neither the old entry nor a run still going
        // fills the key.
        forget(key);
        // A QCoro task starts running when created, so the verification works alongside the detail
        // requests below and is awaited later only if needed.
        fresh.emplace(freshPrimaryVerification(profile, waypoints, departure));
    }
    const QList<QString> ids = alternativeIds(answer);
    // Without an id the missing toll details could not be asked for afterwards.
    if (progressive && primary.routeId.trimmed().isEmpty())
        throw StateError(u"PTV did not return an ID for completing the route details."_s);

    const QString detailResults = progressive ? u"POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS"_s : full;
    // One slot per id keeps the alternatives in PTV's order, whichever answer comes first. An
    // empty slot is one not yet answered or failed.
    auto filled = std::make_shared<QList<std::optional<RouteResult>>>(ids.size());
    auto next = std::make_shared<qsizetype>(0);
    const auto reportFilled = [filled, primary, onRoutes] {
        QList<RouteResult> list{primary};
        for (const std::optional<RouteResult>& slot : *filled) {
            if (slot)
                list.append(*slot);
        }
        onRoutes(list);
    };
    const auto worker = [](PtvRoutingClient* self, std::shared_ptr<bool> alive, QList<QString> ids, QString results,
                            std::shared_ptr<QList<std::optional<RouteResult>>> filled, std::shared_ptr<qsizetype> next,
                            std::function<void()> report) -> QCoro::Task<void> {
        // The next route's details are asked only while the client lives.
        while (*next < ids.size() && *alive) {
            // Taken and advanced before the first wait, so two workers never fetch the same id.
            const qsizetype index = (*next)++;
            const QString address = u"routing/v1/routes/"_s + QString::fromLatin1(QUrl::toPercentEncoding(ids[index])) + u"?results="_s + results;
            try {
                // The address itself is the cache key, so the same route asked again with the same
                // results is not fetched twice.
                auto fetched = self->cachedRoute(address, [self, address] { return self->getJson(u"fetch alternative route details"_s, address); });
                (*filled)[index] = co_await std::move(fetched);
                if (report)
                    report();
            } catch (...) {
                // One failed alternative leaves its slot empty, and the worker goes on with the
                // next id.
                qDebug().noquote() << u"PTVService: PTV alternative route details were unavailable; retaining the successfully calculated candidates. (%1)"_s
                                          .arg(failureText(std::current_exception()));
            }
        }
    };
    // One worker while the verification is also asking PTV, otherwise two, and no more than there
    // are ids. Without ids nothing starts.
    const int workers = int(std::min<qsizetype>(fresh ? 1 : 2, ids.size()));
    std::vector<QCoro::Task<void>> running;
    for (int i = 0; i < workers; ++i)
        running.push_back(worker(this, alive, ids, detailResults, filled, next, progressive ? std::function<void()>(reportFilled) : std::function<void()>()));
    // The workers are already running together; awaiting them in turn just collects their ends.
    for (QCoro::Task<void>& task : running)
        co_await std::move(task);
    requireAlive(alive);

    QList<RouteResult> candidates{primary};
    for (const std::optional<RouteResult>& slot : *filled) {
        if (slot)
            candidates.append(*slot);
    }
    if (fresh) {
        // One unrestricted candidate is enough to answer without waiting for the verification.
        const bool allRestricted = std::all_of(candidates.begin(), candidates.end(),
            [](const RouteResult& r) { return !r.details.violations.isEmpty(); });
        if (allRestricted) {
            const std::optional<RouteResult> verified = co_await std::move(*fresh);
            // A verified route is free of violations and replaces the restricted candidates
            // entirely. Without one they stay on offer with their violations.
            if (verified) {
                if (progressive)
                    onRoutes({*verified});
                co_return QList<RouteResult>{*verified};
            }
            requireAlive(alive);
        } else {
            // Not needed for the answer; it still fills the cache of verified routes when it ends.
            // A fill that fails leaves the cache as it was: the answer did not need it.
            startOwnedTask(m_unawaited.ticket(), u"ptvVerifiedRouteFill"_s, [](QCoro::Task<std::optional<RouteResult>> task) -> QCoro::Task<void> {
                try {
                    co_await std::move(task);
                } catch (...) {
                }
            }(std::move(*fresh)));
        }
    }
    if (progressive)
        onRoutes(candidates);
    // A shorter truck route than the primary leads; the primary stays on offer after it.
    auto checked = applyDetourChecks(primary, address, profile,
        progressive ? u"ROUTE_ID,POLYLINE,VIOLATION_EVENTS,WAYPOINT_EVENTS"_s : u"ROUTE_ID,POLYLINE,TOLL_COSTS,TOLL_SECTIONS,VIOLATION_EVENTS,WAYPOINT_EVENTS,GUIDED_NAVIGATION"_s);
    const RouteResult decided = co_await std::move(checked);
    // The new route leads with the first two candidates after it, so three at most, the primary
    // second. This list reaches a progressive caller as the return value and not through onRoutes.
    if (!(decided == primary)) {
        QList<RouteResult> led{decided};
        led.append(candidates.mid(0, 2));
        co_return led;
    }
    co_return candidates;
}

// Calculates the primary anew and stores it under the key calculateRoutes uses. A failed or
// unusable calculation gives nullopt and not an exception, so the alternatives already found are
// not lost to it.
QCoro::Task<std::optional<RouteResult>> PtvRoutingClient::freshPrimaryVerification(TruckVehicleProfile profile,
    QList<RouteWaypoint> waypoints, Instant departure)
{
    using namespace ptv_routing_client;
    const std::shared_ptr<bool> alive = m_alive;
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(kVerifiedResults, departure, profile, waypoints);
    try {
        auto calculating = verifiedPrimaryRoute(address, profile, waypoints, departure);
        const RouteResult route = co_await std::move(calculating);
        // The flag is tested before the store below, which writes to the client's cache.
        if (!*alive || !isUsablePrimary(route))
            co_return std::nullopt;
        store(ptvPrimaryRouteKey(waypoints, profile, departure), route, m_clock.now());
        co_return route;
    } catch (...) {
        qDebug().noquote() << u"PTVService: Fresh primary verification unavailable (%1); retaining the full batch restrictions."_s
                                  .arg(failureTypeName(std::current_exception()));
        co_return std::nullopt;
    }
}

// The operation name enters the cache key, so a leg and a two-point waypoint route between the
// same points are kept apart.
QCoro::Task<RouteResult> PtvRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure)
{
    auto route = calculateRoute(u"calculateLeg"_s, std::move(profile), {from, to}, departure);
    co_return co_await std::move(route);
}

// Without a departure the start is the current time, so repeated calls share an answer within one
// five-minute bucket.
QCoro::Task<RouteResult> PtvRoutingClient::calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> waypoints)
{
    if (waypoints.size() < 2)
        throw AppError(u"At least two waypoints are required for routing"_s);
    auto route = calculateRoute(u"calculateRouteForWaypoints"_s, std::move(profile), std::move(waypoints));
    co_return co_await std::move(route);
}

// Prices a route PTV already knows by its id. The budget is charged when a request is made; a
// cached answer leaves it as it was. The request keeps the pointer while it runs, so the budget
// must outlive it.
QCoro::Task<RouteResult> PtvRoutingClient::calculateTollForRouteId(QString routeId, Instant departure, TruckVehicleProfile profile,
    PtvRequestBudget* budget)
{
    const QString key = ptvRouteCacheKey(u"calculateTollForRouteId"_s, u"TOLL_COSTS"_s, departure, profile, routeId);
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(u"TOLL_COSTS"_s, departure, profile, routeId);
    auto cached = cachedRoute(key, [this, address, budget] { return getJson(u"calculate toll for matched route"_s, address, budget); });
    co_return co_await std::move(cached);
}

// Like the toll by route id, but PTV calculates the route from the points first, so at least two
// are needed. Points equal to five decimals share an answer.
QCoro::Task<RouteResult> PtvRoutingClient::calculateTollForWaypoints(Instant departure, TruckVehicleProfile profile, QList<LatLng> waypoints,
    PtvRequestBudget* budget)
{
    if (waypoints.size() < 2)
        throw AppError(u"At least two waypoints are required for toll routing"_s);
    const QString key = ptvRouteCacheKey(u"calculateTollForWaypoints"_s, u"TOLL_COSTS"_s, departure, profile, waypoints);
    const QString address = u"routing/v1/routes?"_s + buildPtvRoutesQuery(u"TOLL_COSTS"_s, departure, profile, waypoints);
    auto cached = cachedRoute(key, [this, address, budget] { return getJson(u"calculate toll for waypoint route"_s, address, budget); });
    co_return co_await std::move(cached);
}

// Adds the toll to a route already calculated. Just the route's id is sent, so departure and
// profile have no influence here. A route that has a toll, or has no id, comes back unchanged.
QCoro::Task<RouteResult> PtvRoutingClient::estimateTolls(RouteResult route, Instant, TruckVehicleProfile)
{
    if (route.tollTotal || route.routeId.isEmpty())
        co_return route;
    // The id is one path segment, whatever it holds.
    const QString address = u"routing/v1/routes/"_s + QString::fromLatin1(QUrl::toPercentEncoding(route.routeId))
        + u"?results=TOLL_COSTS,TOLL_SECTIONS,GUIDED_NAVIGATION"_s;
    // A coroutine lambda with captures: they are read before its first wait, and afterwards only
    // locals are used. Anything captured that is needed later should first be copied into a local.
    auto cached = cachedRoute(address, [this, address]() -> QCoro::Task<RouteResult> {
        auto answer = getJson(u"complete calculated route details"_s, address);
        RouteResult details = co_await std::move(answer);
        // Throwing keeps an answer without a price out of the cache, so a later call asks PTV
        // again.
        if (!details.tollTotal)
            throw StateError(u"PTV returned no toll price."_s);
        co_return details;
    });
    const RouteResult priced = co_await std::move(cached);
    // The toll and the guidance are taken over; geometry, distance and violations stay those of
    // the given route. Guidance already there is kept when the answer brings none.
    RouteResult out = route;
    out.tollTotal = priced.tollTotal;
    out.tollsByCountry = priced.tollsByCountry;
    out.guidedNavigation = priced.guidedNavigation ? priced.guidedNavigation : route.guidedNavigation;
    out.tollSource = u"ptv"_s;
    co_return out;
}

// Creates a track at PTV, then polls until it has succeeded or failed. The creation counts as
// billable and each poll as a plain request, all on the same budget.
QCoro::Task<MatchedTrack> PtvRoutingClient::matchTrackDetailed(QList<TrackPosition> positions, PtvRequestBudget* budget)
{
    if (positions.size() < 2)
        throw AppError(u"At least two positions are required for track matching"_s);
    Json list = Json::array();
    for (const TrackPosition& position : positions)
        list.push_back(ptvTrackPositionJson(position));
    const QByteArray body = QByteArray::fromStdString(Json{{"positions", list}}.dump());
    const std::shared_ptr<bool> alive = m_alive;
    auto creating = request(u"create matched track"_s, "POST", {200, 201, 202}, u"mapmatch/v1/tracks?calculationMode=QUALITY"_s, body, budget);
    const BackendResponse created = co_await std::move(creating);
    // A body that is not JSON is not an object either, so it ends in the error about the missing
    // track id below.
    const Json createdJson = parseJsonOrDiscarded(created.body);
    QString id;
    if (createdJson.is_object()) {
        if (const auto it = createdJson.find("id"); it != createdJson.end())
            id = ptv_routing_client::idText(*it);
    }
    if (id.isEmpty())
        throw AppError(u"PTV map matching did not return a track ID"_s);
    // The id is one path segment, whatever it holds.
    const QString address = u"mapmatch/v1/tracks/"_s + QString::fromLatin1(QUrl::toPercentEncoding(id))
        + u"?results=GEOMETRY,TRACK_POSITIONS,PATHS,ROUTE_ID"_s;
    // At most kMatchPolls fetches with a pause after each, the last included, before the time-out
    // error.
    for (int poll = 0; poll < kMatchPolls; ++poll) {
        requireAlive(alive);
        auto fetching = request(u"fetch matched track"_s, "GET", {200}, address, {}, budget);
        const BackendResponse fetched = co_await std::move(fetching);
        const Json answer = parseJsonOrDiscarded(ptv_routing_client::bodyText(fetched).toUtf8());
        if (!answer.is_object())
            throw FormatError(u"PTV answer is not an object."_s);
        // A missing or unfamiliar status counts as still working, so polling goes on.
        QString status = u"UNKNOWN"_s;
        if (const auto it = answer.find("status"); it != answer.end() && it->is_string())
            status = it->get<QString>();
        if (status == u"SUCCEEDED"_s) {
            const auto track = answer.find("matchedTrack");
            if (track == answer.end() || !track->is_object())
                throw AppError(u"PTV map matching succeeded without matchedTrack data"_s);
            co_return matchedTrackFromPtv(*track);
        }
        if (status == u"FAILED"_s) {
            const auto error = answer.find("error");
            // The most exact reason at hand: the error's text, the error as JSON, or the whole
            // answer when it has no error member.
            const Json& reason = error == answer.end() ? answer : *error;
            throw AppError(u"PTV map matching failed: "_s + (reason.is_string() ? reason.get<QString>() : QString::fromStdString(reason.dump())));
        }
        // The pause is a member too, so the client must still exist before it is called. The
        // loop's first line checks again after the wait.
        requireAlive(alive);
        auto pause = m_sleep(kMatchPollInterval);
        co_await std::move(pause);
    }
    throw AppError(u"PTV map matching did not complete in time"_s);
}

// The matched line alone, for callers that need neither the paths nor the route id. Requests and
// failures are those of matchTrackDetailed.
QCoro::Task<QList<LatLng>> PtvRoutingClient::matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget)
{
    auto matching = matchTrackDetailed(std::move(positions), budget);
    const MatchedTrack track = co_await std::move(matching);
    co_return track.geometry;
}

} // namespace quorvane
