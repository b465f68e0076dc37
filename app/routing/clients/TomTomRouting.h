#pragma once

// The TomTom Routing calculateRoute request and the checks every answer passes before it becomes
// a route: complete and connected geometry, every stretch drivable by a truck, and (when countries
// are excluded) no stretch in an excluded country.

#include "core/models/LatLng.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

inline constexpr int kTomTomMaxWaypoints = 152;
inline constexpr qint64 kTomTomMaxShapingRadius = 135000;

// "lat,lng" for a stop, "circle(lat,lng,radius)" for a shaping circle (radius at most 135 km,
// UnsupportedRouteRequestError beyond).
QString tomTomLocation(const RouteWaypoint& waypoint);
// 2 to 152 waypoints whose ends are stops (FormatError), each location as tomTomLocation, joined
// with ":".
QString tomTomLocations(const QList<RouteWaypoint>& waypoints);

// The query of one request, parameters in the documented order (lists as repeated parameters).
// `departAt` is the instant sent; the caller passes the later of the departure and now, because
// TomTom refuses a departure in the past.
QList<std::pair<QString, QString>> buildTomTomRouteQuery(const TruckVehicleProfile& profile, const QString& apiKey,
    const Instant& departAt, bool needAlternatives, const QList<RouteWaypoint>& waypoints, bool supportingPoints = false);

// The TomTom load type of a hazardous-goods category; UnsupportedRouteRequestError for others.
QString tomTomLoadType(const QString& category);

// Every leg's points, joints kept twice; FormatError for bad or disconnected geometry.
QList<LatLng> tomTomRoutePoints(const Json& route);
// None when every stretch is drivable by truck; else the exception to raise.
std::optional<EndpointAccessException> verifyTomTomTruckAccess(const Json& route);
// Raises RoutePlanningException "country_avoidance_unavailable" when a COUNTRY section lies in an
// excluded country, FormatError when coverage is incomplete or malformed.
void verifyTomTomCountries(const Json& route, const QList<QString>& excludedCountries);
// The checked route; `now` stamps its id ("tomtom-" and the microseconds).
RouteResult parseTomTomRoute(const Json& route, const Instant& now);

// The routes of one answer, in order: 200 with routes (each checked; the failing ones skipped),
// 400 NO_ROUTE_FOUND / MAP_MATCHING_FAILURE (an unreachable stop), any other status a StateError.
QList<RouteResult> readTomTomRoutesAnswer(int status, const QByteArray& body, const QList<QString>& excludedCountries,
    bool supportingPoints, const Instant& now);

// The route cache key: the locations, the vehicle's truck-access settings, mode, tolls, profile id,
// the departure's 5-minute bucket and the alternatives flag (and the supporting points).
QString tomTomRouteCacheKey(const QString& locations, const TruckVehicleProfile& profile, const Instant& departure,
    bool needAlternatives, const QList<LatLng>& supportingPoints = {});

} // namespace quorvane
