/*
 * Supplies the failures and the geometry that the fake routing servers build their answers from.
 * The functions keep no state, so equal arguments give equal results. Routes are made by
 * densifying the line through the requested points and measuring it, while country and zone
 * lookups classify single points along it.
 */
#include "testing/fakes/RoutingFakeSupport.h"

#include "core/util/GeoMath.h"
#include "core/util/RoutingCountries.h"

#include <array>
#include <cmath>

namespace quorvane::testing {

// `success` matters only for `stalled`, which sends it late; the other failures ignore it, so a
// caller may pass an empty answer for them.
HttpAnswer routingFailureAnswer(RoutingFakeFailure failure, std::chrono::milliseconds stallDelay, HttpAnswer success)
{
    switch (failure) {
    case RoutingFakeFailure::unauthorized:
        return HttpAnswer::json(Json{{"error", "Unauthorized"}, {"message", "Invalid API key"}}, 401);
    case RoutingFakeFailure::forbidden:
        return HttpAnswer::json(Json{{"error", "Forbidden"}, {"message", "Not allowed for this key"}}, 403);
    case RoutingFakeFailure::rateLimited:
        return HttpAnswer::json(Json{{"error", "Too Many Requests"}}, 429).withHeader("Retry-After", "1");
    case RoutingFakeFailure::rateLimitedFor5s:
        return HttpAnswer::json(Json{{"error", "Too Many Requests"}}, 429).withHeader("Retry-After", "5");
    case RoutingFakeFailure::serverError:
        return HttpAnswer::text("Service Unavailable", 503);
    case RoutingFakeFailure::stalled:
        return success.after(stallDelay);
    case RoutingFakeFailure::malformedJson:
        // The status and content type look fine and the text breaks off inside an array, so the
        // client fails in its parser and not on the status.
        return HttpAnswer::text("{\"routes\": [", 200, "application/json");
    case RoutingFakeFailure::closed:
        return HttpAnswer::closeConnection();
    }
    return success;
}

QList<LatLng> densifiedLine(const QList<LatLng>& points, double stepMetres)
{
    QList<LatLng> line;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i == 0) {
            line.append(points[0]);
            continue;
        }
        const LatLng from = points[i - 1], to = points[i];
        // Rounding up keeps each piece within the step: 12 km at 5000 m gives 3 pieces of about 4
        // km. Two equal points still give one piece, so the repeated vertex is kept. stepMetres
        // must be above zero.
        const int steps = std::max(1, int(std::ceil(haversineMeters(from, to) / stepMetres)));
        // Starts at 1 because the previous stretch has already added `from`; the last piece has t
        // = 1 and ends on `to`.
        for (int s = 1; s <= steps; ++s) {
            const double t = double(s) / steps;
            line.append(LatLng{.latitude = from.latitude + (to.latitude - from.latitude) * t,
                .longitude = from.longitude + (to.longitude - from.longitude) * t});
        }
    }
    return line;
}

double lineLengthMetres(const QList<LatLng>& line)
{
    double total = 0;
    for (qsizetype i = 1; i < line.size(); ++i)
        total += haversineMeters(line[i - 1], line[i]);
    return total;
}

QString fakeCountryAt(LatLng p)
{
    struct Box {
        const char* code;
        double south, north, west, east;
    };
    // The boxes overlap and the first match wins, so their order is part of the result: 48.1, 11.6
    // lies in both AT and DE and gives AT.
    static constexpr std::array<Box, 9> boxes{{
        {"BG", 41.2, 44.2, 22.4, 28.6},
        {"RO", 44.2, 48.3, 20.3, 29.7},
        {"RS", 42.2, 46.2, 18.8, 22.4},
        {"HU", 45.7, 48.6, 16.1, 22.9},
        {"AT", 46.4, 49.0, 9.5, 16.1},
        {"DE", 47.3, 55.1, 5.9, 15.0},
        {"CZ", 49.0, 51.1, 12.1, 18.9},
        {"IT", 36.6, 46.4, 6.6, 18.5},
        {"FR", 42.3, 51.1, -4.8, 8.2},
    }};
    for (const Box& box : boxes) {
        if (p.latitude >= box.south && p.latitude <= box.north && p.longitude >= box.west && p.longitude <= box.east)
            return QString::fromLatin1(box.code);
    }
    return QStringLiteral("XX");
}

QString fakeCountryIso3At(LatLng point)
{
    const QString code = fakeCountryAt(point);
    // "XX" is passed through unconverted, so a point outside the boxes reads the same in both code
    // forms.
    return code == QLatin1String("XX") ? code : toIso3CountryCode(code);
}

bool insideAnyZone(const QList<std::pair<LatLng, double>>& zones, LatLng point)
{
    for (const auto& [centre, radius] : zones) {
        // A point exactly on the circle counts as inside.
        if (haversineMeters(centre, point) <= radius)
            return true;
    }
    return false;
}

} // namespace quorvane::testing
