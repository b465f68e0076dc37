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
