#pragma once

#include "core/models/LatLng.h"

#include <QList>
#include <optional>

namespace quorvane {

// Whether a position has finite coordinates within -90..90 and -180..180 degrees.
bool isValidLatLng(const std::optional<LatLng>& point);
bool isValidCoordinate(double latitude, double longitude);

// Great-circle distance in kilometres on a sphere of mean radius 6371 km (degrees in). Fast, and
// what lists and sorting by distance use.
double haversineKm(double lat1, double lon1, double lat2, double lon2);
double distanceKmBetween(LatLng p, LatLng q);

// Geodesic distance in metres on the WGS-84 ellipsoid by Vincenty's inverse formula (Survey
// Review 23(176), 1975). Nearly antipodal pairs, where the iteration does not converge, fall back
// to the great-circle distance.
double vincentyDistanceMeters(LatLng p, LatLng q);

// The radius of the sphere that route geometry checks measure on: WGS-84's equatorial radius.
inline constexpr double kRouteSphereRadiusMeters = 6378137.0;

// Great-circle distance in metres on a sphere of the given radius (degrees in).
double haversineMeters(LatLng p, LatLng q, double radiusMeters = kRouteSphereRadiusMeters);

// Initial great-circle bearing from `from` to `to`, degrees clockwise from north in [0, 360).
double bearingDegrees(LatLng from, LatLng to);

// The point `distanceMeters` from `from` along the initial bearing, on a sphere of that radius.
LatLng destinationPoint(LatLng from, double bearing, double distanceMeters,
    double radiusMeters = kRouteSphereRadiusMeters);

// The point `distanceMeters` from `from` along the initial bearing on the WGS-84 ellipsoid, by
// Vincenty's direct formula (Survey Review 23(176), 1975).
LatLng vincentyDestination(LatLng from, double bearing, double distanceMeters);

// The point of the great-circle segment from `start` to `end` nearest to `point` (projected on the
// sphere, clamped to the segment's ends); `start` when the segment is shorter than 1e-12 radians.
LatLng nearestPointOnSegment(LatLng point, LatLng start, LatLng end);

// The point of any stretch of the polylines nearest to `point` by haversine distance on the route
// sphere; none when no polyline has a stretch.
std::optional<LatLng> nearestPointOnPolylines(const QList<QList<LatLng>>& polylines, LatLng point);

struct PolylineProjection {
    LatLng point;          // the nearest point of the polyline
    long long distanceMeters = 0; // from the position to `point`, WGS-84, whole metres
    int segmentIndex = 0;  // the segment from vertex i to vertex i + 1 that holds `point`
};

// The point of a polyline (vertices as [latitude, longitude] in degrees) nearest to `position`,
// on a local equirectangular projection that handles the antimeridian. Vertices with fewer than
// two coordinates are skipped; none when no segment remains.
std::optional<PolylineProjection> projectPointOnPolyline(const QList<QList<double>>& polyline,
    LatLng position);

} // namespace quorvane
