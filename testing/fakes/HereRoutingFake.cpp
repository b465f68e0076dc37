/*
 * Answers truck route requests with a two-section route computed from the coordinates in the query
 * itself. The handler checks the key, then the query, then the unreachable destinations, and only
 * then builds the route and looks at the queued failures. A request turned down earlier therefore
 * leaves the queue as it was. The object and the handler share one state, so a setter changes the
 * answers to later requests.
 */
#include "testing/fakes/HereRoutingFake.h"

#include "core/util/GeoMath.h"
#include "core/util/Polylines.h"

#include <cmath>

namespace quorvane::testing {

struct HereRoutingFake::State {
    QUrl base;
    QList<RoutingFakeFailure> queued;
    std::chrono::milliseconds stallDelay{35000};
    QList<std::pair<LatLng, double>> unreachable;
    std::optional<LatLng> through;
    QList<QString> log;
};

namespace {

// Reads "lat,lng": "42.5,23.3" gives latitude 42.5 and longitude 23.3. A missing or third part, a
// part that is no number, or a point that fails isValid() gives none, which the handler turns into
// a 400.
std::optional<LatLng> parsePoint(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 2)
        return std::nullopt;
    bool okLat = false, okLng = false;
    const LatLng p{parts[0].toDouble(&okLat), parts[1].toDouble(&okLng)};
    return okLat && okLng && p.isValid() ? std::optional(p) : std::nullopt;
}

Json hereSection(const QString& id, const QList<LatLng>& line, bool tolled)
{
    // Length and duration both come from the line itself, at 80 km/h: 40000 m take 40 / 80 * 3600
    // = 1800 s.
    const double metres = lineLengthMetres(line);
    Json section{{"id", id.toStdString()},
        {"type", "vehicle"},
        {"summary", {{"length", qint64(std::llround(metres))}, {"duration", qint64(std::llround(metres / 1000 / 80 * 3600))}}},
        {"polyline", encodeFlexiblePolyline(line).toStdString()}};
    if (tolled) {
        // The fare is rounded to cents before the conversion: 12345 m give 12.345 * 0.18 = 2.2221,
        // so 2.22 EUR. The BGN price is that rounded fare times the rate, not rounded again.
        const double fare = std::round(metres / 1000 * 0.18 * 100) / 100;
        section["tolls"] = Json::array({{{"countryCode", fakeCountryIso3At(line.first()).toStdString()},
            {"tollSystem", "Fake toll"},
            {"fares", Json::array({{{"id", "fare-1"},
                {"price", {{"type", "value"}, {"currency", "BGN"}, {"value", fare * 1.95583}}},
                {"convertedPrice", {{"type", "value"}, {"currency", "EUR"}, {"value", fare}}}}})}}});
    }
    return section;
}

} // namespace

HereRoutingFake::HereRoutingFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    m_state->base = server.url(QString::fromLatin1(kPrefix));
    server.onRequest("GET", QString::fromLatin1(kRoutesPath), [state = m_state](const HttpRequest& request) {
        // Logged before any check, so refused requests appear in requestLog() too.
        state->log.append(QString::fromUtf8(request.target));
        if (request.queryValue(QStringLiteral("apiKey")) != QLatin1String(kKey))
            return routingFailureAnswer(RoutingFakeFailure::unauthorized, {}, {});
        const auto origin = parsePoint(request.queryValue(QStringLiteral("origin")));
        const auto destination = parsePoint(request.queryValue(QStringLiteral("destination")));
        if (!origin || !destination || request.queryValue(QStringLiteral("transportMode")) != QLatin1String("truck"))
            return HttpAnswer::json(Json{{"title", "Malformed request"}, {"status", 400}}, 400);
        // Only the destination is tested, and a distance equal to the radius still counts as
        // unreachable.
        for (const auto& [point, radius] : state->unreachable) {
            if (haversineMeters(point, *destination) <= radius)
                return HttpAnswer::json(Json{{"notices", Json::array({{{"title", "Route calculation failed: Couldn't find a route."},
                    {"code", "noRouteFound"}}})}, {"routes", Json::array()}});
        }
        const bool tolled = !request.queryValue(QStringLiteral("avoid[features]")).contains(QLatin1String("tollRoad"));
        // Both sections share this point, so they join without a gap. From 42,23 to 44,27 it is
        // 43,25 unless setRoadThrough() gave another.
        const LatLng middle = state->through.value_or(
            LatLng{(origin->latitude + destination->latitude) / 2, (origin->longitude + destination->longitude) / 2});
        const Json body{{"routes", Json::array({{{"id", "fake-here-route-1"},
            {"sections", Json::array({hereSection(QStringLiteral("s1"), densifiedLine({*origin, middle}), tolled),
                hereSection(QStringLiteral("s2"), densifiedLine({middle, *destination}), tolled)})}}})}};
        // Built even when a failure is queued, because routingFailureAnswer() is handed the good
        // answer as well.
        HttpAnswer success = HttpAnswer::json(body);
        if (!state->queued.isEmpty())
            return routingFailureAnswer(state->queued.takeFirst(), state->stallDelay, success);
        return success;
    });
}

HereRoutingFake::~HereRoutingFake() = default;

QUrl HereRoutingFake::host() const
{
    return m_state->base;
}

void HereRoutingFake::queue(QList<RoutingFakeFailure> failures)
{
    m_state->queued.append(failures);
}

void HereRoutingFake::setStallDelay(std::chrono::milliseconds delay)
{
    m_state->stallDelay = delay;
}

void HereRoutingFake::setUnreachable(LatLng point, double radiusMetres)
{
    m_state->unreachable.append({point, radiusMetres});
}

void HereRoutingFake::setRoadThrough(std::optional<LatLng> point)
{
    m_state->through = point;
}

QList<QString> HereRoutingFake::requestLog() const
{
    return m_state->log;
}

} // namespace quorvane::testing
