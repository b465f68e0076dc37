/*
 * Asks HERE for one truck route per call and turns the JSON answer into a HereRoute or a
 * RouteResult. Both public calls go through exchange, which builds the query, sends it with
 * m_service and hands the parsed body to the reader it was given. That reader is parseHereRoute
 * for totals, tolls and the first line, or routeResultFromHereResponse, which runs parseHereRoute
 * first and then adds the geometry of the sections. Replies and foreign exceptions that cannot be
 * used become a HereRoutingException.
 */
#include "routing/clients/HereRoutingClient.h"

#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"
#include "core/util/Polylines.h"
#include "domain/catalogue/DomainErrors.h"

#include <QLocale>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace here_routing_client {

// Writes the fewest digits that read back as the same double, so 52.5 becomes "52.5" and no
// coordinate loses precision.
QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString encoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// The key never leaves in an error: neither as typed nor percent-encoded in a URL.
QString withoutKey(QString text, const QString& key)
{
    return withoutSecret(std::move(text), key);
}

// The members of one object of the answer: missing or null is absent, another kind than a number
// fails.
JsonReader answerPart(const Json* part)
{
    // An absent part is read as this null value, so numberOr gives its fallback. Static storage
    // keeps it alive for a reader used after the return.
    static const Json none;
    return JsonReader(part ? *part : none, [](const JsonReader::WrongKind& wrong) {
        throw FormatError(u"HERE member \""_s + QLatin1String(wrong.key.data(), qsizetype(wrong.key.size()))
            + u"\" is not a number."_s);
    });
}

ServiceEndpoint endpointFor(const QUrl& host)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = host;
    endpoint.deadline = HereRoutingClient::kRequestTimeout;
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

ServiceErrors errorsFor(const QString& key)
{
    ServiceErrors errors;
    // The text names 30 seconds literally while the limit itself is kRequestTimeout, so the two
    // have to be changed together.
    errors.deadline = [](std::chrono::milliseconds) {
        return std::make_exception_ptr(
            HereRoutingException(u"Request timeout"_s, u"HERE Routing API request timed out after 30 seconds"_s));
    };
    // The key is captured by value because this handler is stored and called after errorsFor has
    // returned.
    errors.transport = [key](std::exception_ptr cause) {
        return std::make_exception_ptr(HereRoutingException(u"Network error"_s, withoutKey(transportFailureText(cause), key)));
    };
    errors.cancelled = [] {
        return std::make_exception_ptr(HereRoutingException(u"Network error"_s, u"the request was cancelled"_s));
    };
    errors.retryable = [](const ServiceFailure&) { return false; };
    return errors;
}

} // namespace here_routing_client

QList<LatLng> HereRoute::points() const
{
    return polyline.isEmpty() ? QList<LatLng>{} : decodeFlexiblePolyline(polyline);
}

QString buildHereRouteQuery(const TruckVehicleProfile& profile, LatLng origin, LatLng destination, const QString& apiKey)
{
    using namespace here_routing_client;
    QList<std::pair<QString, QString>> pairs{
        {u"origin"_s, shortest(origin.latitude) + u',' + shortest(origin.longitude)},
        {u"destination"_s, shortest(destination.latitude) + u',' + shortest(destination.longitude)},
        {u"transportMode"_s, u"truck"_s},
        {u"return"_s, u"polyline,tolls,summary"_s},
        {u"currency"_s, u"EUR"_s},
        {u"truck[axleCount]"_s, QString::number(axleCountNumber(profile.axles))},
        {u"truck[grossWeight]"_s, QString::number(profile.weight * 1000)},
    };
    // A zero or negative measure counts as not given and is left out. The same holds for length,
    // width and trailer count.
    if (profile.maxHeight > 0)
        pairs.append({u"truck[height]"_s, QString::number(profile.maxHeight)});
    if (profile.length > 0)
        pairs.append({u"truck[length]"_s, QString::number(profile.length)});
    if (profile.width > 0)
        pairs.append({u"truck[width]"_s, QString::number(profile.width)});
    if (profile.trailerCount > 0)
        pairs.append({u"truck[trailerCount]"_s, QString::number(profile.trailerCount)});
    // euro1 ... euro6, one to one.
    pairs.append({u"toll[emissionType]"_s, enumName(profile.euroNorm)});
    // At most one avoid[features] pair results. The cheapest mode is tested first because its list
    // already contains tollRoad, so avoidTolls would add nothing.
    if (profile.routingMode == RoutingMode::cheapest)
        pairs.append({u"avoid[features]"_s, u"tollRoad,controlledAccessHighway"_s});
    else if (profile.avoidTolls)
        pairs.append({u"avoid[features]"_s, u"tollRoad"_s});
    if (!profile.excludeCountries.isEmpty())
        pairs.append({u"exclude[countries]"_s, QStringList(profile.excludeCountries).join(u',')});
    if (!profile.shippedHazardousGoods.isEmpty())
        pairs.append({u"truck[shippedHazardousGoods]"_s, QStringList(profile.shippedHazardousGoods).join(u',')});
    if (profile.tunnelCategory)
        pairs.append({u"truck[tunnelCategory]"_s, *profile.tunnelCategory});
    // The cheapest mode is sent as fast too; it differs only through the avoided features above.
    pairs.append({u"routingMode"_s, profile.routingMode == RoutingMode::shortest ? u"short"_s : u"fast"_s});
    if (profile.considerTraffic)
        pairs.append({u"departureTime"_s, u"any"_s});
    pairs.append({u"apiKey"_s, apiKey});

    QStringList parts;
    parts.reserve(pairs.size());
    for (const auto& [key, value] : pairs)
        parts.append(encoded(key) + u'=' + encoded(value));
    return parts.join(u'&');
}

HereRoute parseHereRoute(const Json& response)
{
    using here_routing_client::answerPart;
    const auto details = [&] { return QString::fromStdString(response.dump()); };
    // The kind is checked level by level, so an answer such as [] or {"routes": {}} ends in the
    // titled error. Only the first route is read.
    const Json* routes = response.is_object() ? JsonReader(response).find("routes") : nullptr;
    if (!routes || !routes->is_array() || routes->empty())
        throw HereRoutingException(u"No routes found in response"_s, details());
    const Json& route = routes->front();
    const Json* sections = route.is_object() ? JsonReader(route).find("sections") : nullptr;
    if (!sections || !sections->is_array() || sections->empty())
        throw HereRoutingException(u"No sections found in route"_s, details());

    HereRoute out;
    double total = 0;
    QMap<QString, double> byCountry;
    // Distance, time and tolls are added up over the sections: lengths of 120000 and 30000 give
    // 150000. A section without a summary adds nothing.
    for (const Json& section : *sections) {
        if (!section.is_object())
            throw FormatError(u"HERE section is not an object."_s);
        if (const Json* summary = JsonReader(section).find("summary")) {
            out.distance += qint64(answerPart(summary).numberOr("length", 0));
            out.time += qint64(answerPart(summary).numberOr("duration", 0));
        }
        // The first non-empty line wins, so for a route of several sections this is not the whole
        // geometry; routeResultFromHereResponse reads the sections again for that.
        if (const Json* line = JsonReader(section).find("polyline"); line && line->is_string() && out.polyline.isEmpty())
            out.polyline = line->get<QString>();
        const Json* tolls = JsonReader(section).find("tolls");
        if (!tolls)
            continue;
        if (!tolls->is_array())
            throw FormatError(u"HERE tolls are not a list."_s);
        for (const Json& toll : *tolls) {
            if (!toll.is_object())
                continue;
            const Json* code = JsonReader(toll).find("countryCode");
            // Tolls without a country are gathered under XX, so the amounts by country still add
            // up to the total.
            const QString country = code && code->is_string() ? code->get<QString>() : u"XX"_s;
            const Json* fares = JsonReader(toll).find("fares");
            if (!fares || !fares->is_array() || fares->empty())
                continue;
            // One toll counts one fare, the first: fares of 10 and 12 add 10, not 22.
            const Json& fare = fares->front();
            if (!fare.is_object())
                continue;
            const Json* converted = JsonReader(fare).find("convertedPrice");
            // The converted price is preferred because the query asks for EUR; the original price
            // is used only when there is no converted one. A converted price without a value
            // counts 0.
            const double amount = converted ? answerPart(converted).numberOr("value", 0) : answerPart(JsonReader(fare).find("price")).numberOr("value", 0);
            byCountry[country] += amount;
            total += amount;
        }
    }
    if (const Json* id = JsonReader(route).find("id"); id && id->is_string())
        out.id = id->get<QString>();
    // A total of zero leaves tollCost unset, yet a toll priced 0 still puts its country into the
    // map.
    if (total > 0)
        out.tollCost = total;
    if (!byCountry.isEmpty())
        out.tollsByCountry = byCountry;
    return out;
}

// m_apiKey is declared before m_service and so is initialised first; errorsFor reads the member
// because the parameter has been moved from by then. Swapping the two declarations would hand it a
// string not yet constructed.
HereRoutingClient::HereRoutingClient(std::shared_ptr<BackendHttpClient> http, Clock& clock, QUrl host, QString apiKey)
    : m_apiKey(std::move(apiKey))
    , m_service(here_routing_client::endpointFor(host), clock,
          ServiceClientOptions{here_routing_client::errorsFor(m_apiKey), std::move(http), nullptr})
{
}

RouteResult routeResultFromHereResponse(const Json& response)
{
    // Has to come first: it throws unless routes and sections are non-empty lists of the expected
    // kinds, and the loop below reads both without checking.
    const HereRoute here = parseHereRoute(response);
    RouteResult route;
    route.routeId = here.id;
    route.details.distance = here.distance;
    route.details.travelTime = here.time;
    // Every section's line, in order: a route HERE cuts into sections (a ferry, a border) reaches
    // its stop only through all of them.
    for (const Json& section : (*JsonReader(response).find("routes")).front()["sections"]) {
        const Json* line = JsonReader(section).find("polyline");
        if (!line || !line->is_string() || line->get<QString>().isEmpty())
            continue;
        const QList<LatLng> points = decodeFlexiblePolyline(line->get<QString>());
        if (points.size() < 2)
            throw HereRoutingException(u"Network error"_s, u"HERE section polyline is malformed."_s);
        // GeoJSON puts longitude first: latitude 52.5 and longitude 13.4 become [13.4,52.5].
        Json coordinates = Json::array();
        for (const LatLng& p : points)
            coordinates.push_back(Json::array({p.longitude, p.latitude}));
        route.details.segments.append(RouteSegment{QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())});
    }
    // parseHereRoute accepts sections without any line, but a leg needs at least one segment, so
    // such an answer fails here.
    if (route.details.segments.isEmpty())
        throw HereRoutingException(u"No sections found in route"_s, QString::fromStdString(response.dump()));
    route.tollTotal = here.tollCost;
    route.tollsByCountry = here.tollsByCountry;
    route.details.tollTotal = here.tollCost;
    route.details.tollsByCountry = here.tollsByCountry;
    route.provider = u"here"_s;
    route.tollSource = u"here"_s;
    return route;
}

// The reader decides what is made of the JSON and thereby the result type. The reply handler holds
// its own copies of key and reader and does not touch the client.
template<typename Read>
auto HereRoutingClient::exchange(TruckVehicleProfile profile, LatLng from, LatLng to, Read read)
{
    ServiceCall call;
    call.url = m_service.endpoint().url(u"/routes"_s);
    // The query arrives already percent-encoded, so strict mode takes it without the repairs of
    // tolerant parsing.
    call.url.setQuery(buildHereRouteQuery(profile, from, to, m_apiKey), QUrl::StrictMode);
    const QString key = m_apiKey;
    return m_service.call(std::move(call), [key, read](const BackendResponse& reply) {
        if (reply.statusCode != 200)
            throw HereRoutingException(u"Failed to calculate route: "_s + QString::number(reply.statusCode),
                here_routing_client::withoutKey(QString::fromUtf8(reply.body), key));
        try {
            return read(parseJson(reply.body));
        } catch (const HereRoutingException&) {
            // Stands before the general handler so that titles such as "No routes found in
            // response" reach the caller unchanged.
            throw;
        } catch (const std::exception& e) {
            throw HereRoutingException(u"Network error"_s, here_routing_client::withoutKey(QString::fromUtf8(e.what()), key));
        }
    });
}

QCoro::Task<HereRoute> HereRoutingClient::calculateRoute(TruckVehicleProfile profile, double startLat, double startLng,
    double endLat, double endLng)
{
    auto exchanging = exchange(std::move(profile), {startLat, startLng}, {endLat, endLng}, [](const Json& answer) { return parseHereRoute(answer); });
    co_return co_await std::move(exchanging);
}

QCoro::Task<RouteResult> HereRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to)
{
    auto exchanging = exchange(std::move(profile), from, to, [](const Json& answer) { return routeResultFromHereResponse(answer); });
    co_return co_await std::move(exchanging);
}

} // namespace quorvane
