/*
 * Turns a truck profile and waypoints into the location path and query of a TomTom request, and
 * turns the answer's JSON into checked routes. readTomTomRoutesAnswer drives the reading: for each
 * route it runs verifyTomTomCountries when supporting points were sent, then parseTomTomRoute,
 * which runs verifyTomTomTruckAccess. These steps rebuild the same point list with
 * tomTomRoutePoints, and section indexes refer to that list, where stretch i joins points i and i
 * + 1. A stretch that no section accounts for raises an exception instead of passing.
 */
#include "routing/clients/TomTomRouting.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/GeoMath.h"
#include "core/util/RoutingCountries.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/TruckProfileForms.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace tomtom_routing {

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Metres as a decimal number of metres from centimetres (1650 gives 16.5).
QString metresFromCentimetres(qint64 centimetres)
{
    return shortest(double(centimetres) / 100.0);
}

// The pointers lead into `route`, so the result must not outlive it. A missing or non-array list
// gives an empty result, which the verifying callers then report as uncovered stretches.
QList<const Json*> sectionsOf(const Json& route, const char* type)
{
    QList<const Json*> out;
    const Json* sections = JsonReader(route).find("sections");
    if (!sections || !sections->is_array())
        return out;
    for (const Json& section : *sections) {
        if (!section.is_object())
            continue;
        const Json* kind = JsonReader(section).find("sectionType");
        if (kind && kind->is_string() && *kind == type)
            out.append(&section);
    }
    return out;
}

// start and end as whole numbers with 0 <= start <= end < n, else none.
std::optional<std::pair<qint64, qint64>> sectionRange(const Json& section, qsizetype n)
{
    const Json* start = JsonReader(section).find("startPointIndex");
    const Json* end = JsonReader(section).find("endPointIndex");
    if (!start || !end || !start->is_number_integer() || !end->is_number_integer())
        return std::nullopt;
    const qint64 s = start->get<qint64>(), e = end->get<qint64>();
    // The end index names the last point, not one past it, so with 5 points the largest range is 0
    // to 4. Equal indexes are valid and cover no stretch.
    if (s < 0 || s > e || e >= n)
        return std::nullopt;
    return std::pair{s, e};
}

QString isoMillis(const Instant& instant)
{
    return instant.toDateTime().toUTC().toString(Qt::ISODateWithMs);
}

} // namespace tomtom_routing

QString tomTomLocation(const RouteWaypoint& waypoint)
{
    using tomtom_routing::shortest;
    const QString point = shortest(waypoint.position.latitude) + u',' + shortest(waypoint.position.longitude);
    if (!waypoint.radius)
        return point;
    if (*waypoint.radius > kTomTomMaxShapingRadius)
        throw UnsupportedRouteRequestError(u"TomTom route shaping radius must not exceed 135 km."_s);
    return u"circle("_s + point + u',' + QString::number(*waypoint.radius) + u')';
}

QString tomTomLocations(const QList<RouteWaypoint>& waypoints)
{
    // The ends must be stops, because a radius makes tomTomLocation write a circle. The limit of
    // 152 is the 2 ends and 150 points between them.
    if (waypoints.size() < 2 || waypoints.size() > kTomTomMaxWaypoints || waypoints.first().radius || waypoints.last().radius)
        throw FormatError(u"TomTom requires two operational endpoints and at most 150 intermediate points."_s);
    QStringList parts;
    parts.reserve(waypoints.size());
    for (const RouteWaypoint& waypoint : waypoints)
        parts.append(tomTomLocation(waypoint));
    return parts.join(u':');
}

QString tomTomLoadType(const QString& category)
{
    const QString upper = category.toUpper();
    if (upper == u"EXPLOSIVE"_s || upper == u"EXPLOSIVES"_s)
        return u"otherHazmatExplosive"_s;
    if (upper == u"HARMFUL_TO_WATER"_s || upper == u"GOODS_HARMFUL_TO_WATER"_s)
        return u"otherHazmatHarmfulToWater"_s;
    static const QSet<QString> general{u"OTHER"_s, u"HAZARDOUS"_s, u"FLAMMABLE"_s, u"COMBUSTIBLE"_s, u"GAS"_s, u"TOXIC"_s,
        u"CORROSIVE"_s, u"RADIOACTIVE"_s, u"GENERAL"_s};
    if (general.contains(upper))
        return u"otherHazmatGeneral"_s;
    throw UnsupportedRouteRequestError(u"Unsupported hazardous cargo category for TomTom: "_s + category);
}

QList<std::pair<QString, QString>> buildTomTomRouteQuery(const TruckVehicleProfile& profile, const QString& apiKey,
    const Instant& departAt, bool needAlternatives, const QList<RouteWaypoint>& waypoints, bool supportingPoints)
{
    using tomtom_routing::metresFromCentimetres;
    if (profile.routingMode == RoutingMode::costEfficient)
        throw UnsupportedRouteRequestError(u"Cheapest total cost routing is available with PTV. Select another routing mode."_s);
    // The restriction code wins, and the tunnel category is used only when that text is empty. If
    // both are empty, the parameter is left out further down.
    QString tunnel = tunnelRestrictionCodeText(profile.tunnelRestrictionCode);
    if (tunnel.isEmpty())
        tunnel = profile.tunnelCategory.value_or(QString());
    if (!tunnel.isEmpty() && tunnel != u"B"_s && tunnel != u"C"_s && tunnel != u"D"_s && tunnel != u"E"_s)
        throw UnsupportedRouteRequestError(u"Unsupported TomTom ADR tunnel restriction."_s);
    // Several categories can share a TomTom type: FLAMMABLE and GAS both become
    // otherHazmatGeneral, which is then sent once.
    QList<QString> loadTypes;
    for (const QString& category : profile.shippedHazardousGoods) {
        const QString type = tomTomLoadType(category);
        if (!loadTypes.contains(type))
            loadTypes.append(type);
    }

    QList<std::pair<QString, QString>> query{
        {u"key"_s, apiKey},
        {u"travelMode"_s, u"truck"_s},
        {u"vehicleCommercial"_s, u"true"_s},
        {u"vehicleWeight"_s, QString::number(profile.weight * 1000)},
        {u"vehicleAxleWeight"_s, QString::number(profile.maxAxleWeight * 1000)},
        {u"vehicleNumberOfAxles"_s, QString::number(axleCountNumber(profile.axles))},
        {u"vehicleLength"_s, metresFromCentimetres(profile.length)},
        {u"vehicleWidth"_s, metresFromCentimetres(profile.width)},
        {u"vehicleHeight"_s, metresFromCentimetres(profile.maxHeight)},
        {u"routeType"_s, profile.routingMode == RoutingMode::shortest ? u"shortest"_s : u"fastest"_s},
        {u"traffic"_s, profile.considerTraffic ? u"true"_s : u"false"_s},
        {u"departAt"_s, tomtom_routing::isoMillis(departAt)},
        {u"routeRepresentation"_s, u"polyline"_s},
    };
    // The travelMode and country sections are what verifyTomTomTruckAccess and
    // verifyTomTomCountries read from the answer; without travelMode sections no route could be
    // accepted.
    for (const char* section : {"country", "ferry", "travelMode", "tollRoad", "tollVignette", "traffic"})
        query.append({u"sectionType"_s, QString::fromLatin1(section)});
    // Ends more than 1000 km apart in a straight line ask for one alternative, others for two. The
    // list size is tested first because first() and last() need an element.
    if (needAlternatives && waypoints.size() >= 2) {
        const bool far = vincentyDistanceMeters(waypoints.first().position, waypoints.last().position) > 1000000.0;
        query.append({u"maxAlternatives"_s, far ? u"1"_s : u"2"_s});
    }
    // Cheapest has no route type of its own here: it is sent as fastest with toll roads and
    // motorways avoided. The joint condition keeps tollRoads from being added twice when
    // avoidTolls is set too.
    const bool cheapest = profile.routingMode == RoutingMode::cheapest;
    if (profile.avoidTolls || cheapest)
        query.append({u"avoid"_s, u"tollRoads"_s});
    if (cheapest)
        query.append({u"avoid"_s, u"motorways"_s});
    if (!tunnel.isEmpty())
        query.append({u"vehicleAdrTunnelRestrictionCode"_s, tunnel});
    for (const QString& type : loadTypes)
        query.append({u"vehicleLoadType"_s, type});
    if (supportingPoints)
        query.append({u"reconstructionMode"_s, u"track"_s});
    return query;
}

// Joins the points of all legs into one list, in order. The point shared by two legs stays in
// twice, since sections address points by index and dropping one would shift the later indexes.
QList<LatLng> tomTomRoutePoints(const Json& route)
{
    QList<LatLng> points;
    const Json* legs = JsonReader(route).find("legs");
    if (!legs || !legs->is_array())
        return points;
    bool firstLeg = true;
    for (const Json& leg : *legs) {
        if (!leg.is_object())
            continue;
        const Json* list = JsonReader(leg).find("points");
        bool firstPoint = true;
        if (list && list->is_array()) {
            for (const Json& point : *list) {
                if (!point.is_object())
                    continue;
                const Json* lat = JsonReader(point).find("latitude");
                const Json* lng = JsonReader(point).find("longitude");
                if (!lat || !lng || !lat->is_number() || !lng->is_number())
                    throw FormatError(u"Invalid TomTom geometry."_s);
                const LatLng p{lat->get<double>(), lng->get<double>()};
                if (!p.isValid())
                    throw FormatError(u"Invalid TomTom coordinates."_s);
                // Only the first point of a later leg is compared, and it must equal the last
                // stored one exactly, with no tolerance. The empty check covers earlier legs that
                // brought no points.
                if (firstPoint && !firstLeg && !points.isEmpty()
                    && (points.last().latitude != p.latitude || points.last().longitude != p.longitude))
                    throw FormatError(u"Disconnected TomTom route legs."_s);
                firstPoint = false;
                points.append(p);
            }
        }
        firstLeg = false;
    }
    return points;
}

// Marks the stretches as truck or other from the travel-mode sections, then decides by where the
// other stretches lie. If they are all close to the route's ends, the exception carries the points
// where truck access stops; if one lies elsewhere, it carries no points.
std::optional<EndpointAccessException> verifyTomTomTruckAccess(const Json& route)
{
    const QList<LatLng> points = tomTomRoutePoints(route);
    const qsizetype n = points.size();
    if (n < 2)
        throw FormatError(u"TomTom returned incomplete route geometry."_s);
    enum class Mark { none, truck, other };
    QList<Mark> marks(n - 1, Mark::none);
    for (const Json* section : tomtom_routing::sectionsOf(route, "TRAVEL_MODE")) {
        const auto range = tomtom_routing::sectionRange(*section, n);
        const Json* mode = JsonReader(*section).find("travelMode");
        if (!range || !mode || !mode->is_string())
            throw FormatError(u"Invalid TomTom travel-mode section."_s);
        const bool truck = *mode == "truck";
        // A non-truck section of a single point has no stretch to mark, so the loop would miss it;
        // it is answered here at once.
        if (!truck && range->first == range->second)
            return EndpointAccessException(std::nullopt, std::nullopt, false);
        for (qint64 i = range->first; i < range->second; ++i) {
            // Where sections overlap, other wins whichever came first, so a truck section can't
            // hide a non-truck one.
            if (truck && marks[i] != Mark::other)
                marks[i] = Mark::truck;
            else if (!truck)
                marks[i] = Mark::other;
        }
    }
    // A stretch that no section covers is unknown, not drivable, and stops the check even when the
    // remaining stretches are truck.
    if (marks.contains(Mark::none))
        throw FormatError(u"TomTom truck access could not be verified."_s);
    if (!marks.contains(Mark::other))
        return std::nullopt;

    // c[i] is the length along the route from the start to point i. It is needed besides the
    // straight-line distance, because a winding route can come near its start again after many
    // kilometres.
    QList<double> c{0.0};
    for (qsizetype i = 1; i < n; ++i)
        c.append(c.last() + vincentyDistanceMeters(points[i - 1], points[i]));
    const double total = c.last();
    std::optional<qsizetype> lastOrigin, firstDestination;
    for (qsizetype i = 0; i + 1 < n; ++i) {
        if (marks[i] != Mark::other)
            continue;
        // Both the way along the route and the straight lines to the two points of the stretch
        // must be within 3000 m. The length is taken at the side farther from the end in question,
        // c[i + 1] for the start and c[i] for the destination, so the stretch lies wholly inside.
        const bool nearStart = c[i + 1] <= 3000 && vincentyDistanceMeters(points.first(), points[i]) <= 3000
            && vincentyDistanceMeters(points.first(), points[i + 1]) <= 3000;
        const bool nearEnd = total - c[i] <= 3000 && vincentyDistanceMeters(points.last(), points[i]) <= 3000
            && vincentyDistanceMeters(points.last(), points[i + 1]) <= 3000;
        if (!nearStart && !nearEnd)
            return EndpointAccessException(std::nullopt, std::nullopt, false);
        // On a short route a stretch can be near both ends and goes to the closer one. With a
        // total of 4000 m, 1000 to 1400 m counts for the origin (1400 against 3000) and 2500 to
        // 2900 m for the destination (2900 against 1500); a tie goes to the origin.
        if (!nearStart || (nearEnd && c[i + 1] > total - c[i])) {
            if (!firstDestination)
                firstDestination = i;
        } else {
            lastOrigin = i;
        }
    }
    // The origin point is the far end of the last other stretch there, the destination point the
    // near end of the first one there. If stretches 0, 1 and 8 of a long enough 10-point route are
    // other, the answer holds points 2 and 8.
    return EndpointAccessException(lastOrigin ? std::optional(points[*lastOrigin + 1]) : std::nullopt,
        firstDestination ? std::optional(points[*firstDestination]) : std::nullopt, true);
}

void verifyTomTomCountries(const Json& route, const QList<QString>& excludedCountries)
{
    QSet<QString> excluded;
    for (const QString& code : excludedCountries)
        excluded.insert(toIso3CountryCode(code));
    const QList<LatLng> points = tomTomRoutePoints(route);
    const qsizetype n = points.size();
    if (n < 2)
        throw FormatError(u"Incomplete country verification geometry."_s);
    static const QRegularExpression iso3(u"^[A-Z]{3}$"_s);
    QList<bool> covered(n - 1, false);
    for (const Json* section : tomtom_routing::sectionsOf(route, "COUNTRY")) {
        const auto range = tomtom_routing::sectionRange(*section, n);
        const Json* code = JsonReader(*section).find("countryCode");
        if (!range || !code || !code->is_string() || !iso3.match(code->get<QString>()).hasMatch())
            throw FormatError(u"Invalid country section coverage."_s);
        if (excluded.contains(code->get<QString>()))
            throw RoutePlanningException(u"country_avoidance_unavailable"_s);
        for (qint64 i = range->first; i < range->second; ++i)
            covered[i] = true;
    }
    // With 5 points, sections 0 to 2 and 2 to 4 cover all four stretches; 0 to 2 and 3 to 4 leave
    // stretch 2 open and fail.
    if (covered.contains(false))
        throw FormatError(u"Country coverage could not be verified."_s);
}

RouteResult parseTomTomRoute(const Json& route, const Instant& now)
{
    const QList<LatLng> points = tomTomRoutePoints(route);
    const Json* summary = JsonReader(route).find("summary");
    const Json* length = summary ? JsonReader(*summary).find("lengthInMeters") : nullptr;
    const Json* time = summary ? JsonReader(*summary).find("travelTimeInSeconds") : nullptr;
    if (points.size() < 2 || !length || !time || !length->is_number() || !time->is_number())
        throw FormatError(u"TomTom returned incomplete route geometry."_s);
    const qint64 metres = std::llround(length->get<double>());
    const qint64 seconds = std::llround(time->get<double>());
    if (metres < 0 || seconds < 0)
        throw FormatError(u"Invalid TomTom route summary."_s);
    if (auto blocked = verifyTomTomTruckAccess(route))
        throw *blocked;

    Json coordinates = Json::array();
    for (const LatLng& p : points)
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    Json line = Json::object();
    line["type"] = "LineString";
    line["coordinates"] = std::move(coordinates);

    RouteResult result;
    result.routeId = u"tomtom-"_s + QString::number(now.microsSinceEpoch());
    result.details.distance = metres;
    result.details.travelTime = seconds;
    result.details.segments = {RouteSegment{.geometry = QString::fromStdString(line.dump())}};
    // The delay is optional: if it is missing or not a number, the field keeps its initial value
    // and the route still counts.
    if (const Json* delay = JsonReader(*summary).find("trafficDelayInSeconds"); delay && delay->is_number())
        result.details.trafficDelay = std::llround(delay->get<double>());
    result.provider = u"tomtom"_s;
    return result;
}

QList<RouteResult> readTomTomRoutesAnswer(int status, const QByteArray& body, const QList<QString>& excludedCountries,
    bool supportingPoints, const Instant& now)
{
    if (status == 400) {
        Json error = parseJson(body);
        const Json* detailed = JsonReader(error).find("detailedError");
        const Json* code = detailed ? JsonReader(*detailed).find("code") : nullptr;
        if (code && code->is_string() && (*code == "NO_ROUTE_FOUND" || *code == "MAP_MATCHING_FAILURE"))
            throw EndpointAccessException(std::nullopt, std::nullopt, true);
    }
    if (status != 200)
        throw StateError(u"TomTom routing unavailable (HTTP "_s + QString::number(status) + u"). Retry the route calculation."_s);
    const Json answer = parseJson(body);
    if (!answer.is_object())
        throw FormatError(u"TomTom returned no truck route."_s);
    const Json* routes = JsonReader(answer).find("routes");
    if (routes && !routes->is_array())
        throw FormatError(u"TomTom returned no truck route."_s);
    QList<RouteResult> out;
    std::optional<EndpointAccessException> firstAccess;
    std::optional<RoutePlanningException> firstPlanning;
    if (routes) {
        // A refusal for access or planning is put aside so that the next route gets its turn; the
        // first of each kind is remembered.
        for (const Json& route : *routes) {
            try {
                if (supportingPoints)
                    verifyTomTomCountries(route, excludedCountries);
                out.append(parseTomTomRoute(route, now));
            } catch (const EndpointAccessException& e) {
                if (!firstAccess)
                    firstAccess = e;
            } catch (const RoutePlanningException& e) {
                if (!firstPlanning)
                    firstPlanning = e;
            }
        }
    }
    // The remembered reasons count only when no route survived. An access refusal outranks a
    // planning one even if it came later in the list.
    if (out.isEmpty()) {
        if (firstAccess)
            throw *firstAccess;
        if (firstPlanning)
            throw *firstPlanning;
        throw FormatError(u"TomTom returned no truck route."_s);
    }
    return out;
}

QString tomTomRouteCacheKey(const QString& locations, const TruckVehicleProfile& profile, const Instant& departure,
    bool needAlternatives, const QList<LatLng>& supportingPoints)
{
    Json key = Json::array();
    key.push_back("verified-truck-access-departure-v3");
    key.push_back(locations);
    key.push_back(truckVehicleRoutingRequest(profile));
    key.push_back(enumName(profile.routingMode));
    key.push_back(profile.avoidTolls);
    key.push_back(profile.profile);
    // Floor division: instants before the epoch fall into their own bucket too.
    const qint64 millis = departure.microsSinceEpoch() / 1000;
    // Instants from 0 to 299999 ms share bucket 0, and 300000 ms starts bucket 1; -1 ms gives -((1
    // + 299999) / 300000) = -1, where plain division would give 0.
    key.push_back(millis >= 0 ? millis / 300000 : -((-millis + 299999) / 300000));
    key.push_back(needAlternatives);
    QString text = QString::fromStdString(key.dump());
    if (!supportingPoints.isEmpty()) {
        Json points = Json::array();
        for (const LatLng& p : supportingPoints)
            points.push_back(Json::array({p.latitude, p.longitude}));
        text += QString::fromStdString(points.dump());
    }
    return text;
}

} // namespace quorvane
