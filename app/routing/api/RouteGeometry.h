#pragma once

// Comparing route geometries without comparing every point with every point: densifying,
// resampling, a grid index of one route, whether two routes are the same road, and where
// alternative routes leave the base route and join it again (the selectable sections).

#include "core/models/LatLng.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

inline constexpr double kSimplifyTolerance = 0.00001;
// Douglas-Peucker with a tolerance of 0.00001 degree (latitude and longitude as plane
// coordinates); the ends always kept, lists of two points or fewer as they are.
QList<LatLng> simplifyPolyline(const QList<LatLng>& points);

inline constexpr int kMaxDensifiedPoints = 200000;

// Extra points on every stretch (WGS-84 length) so that no gap exceeds `stepMetres`. FormatError
// "Route geometry is incomplete." below 2 points, "Route exceeds accurate toll matching point
// limit." beyond 200,000.
QList<LatLng> densifyPolyline(const QList<LatLng>& points, double stepMetres);

// Both routes start and end within 60 m of each other, their lengths differ by at most
// max(1 %, 100 m), and every point of each lies within 60 m of the other.
bool isSameRouteGeometry(const QList<LatLng>& a, const QList<LatLng>& b);

// Points every `spacing` metres along the line (rounded WGS-84 stretch lengths), ending with the
// last point.
QList<LatLng> resamplePolyline(const QList<LatLng>& points, double spacing);

// The points of one route in 0.005-degree cells, for "is this position near the route".
class ProximityIndex {
public:
    explicit ProximityIndex(QList<LatLng> points);
    // The number of the nearest indexed point within `metres` (rounded WGS-84 distance), or none.
    std::optional<int> nearestWithin(LatLng position, double metres) const;
    const QList<LatLng>& points() const { return m_points; }

private:
    QList<LatLng> m_points;
    QHash<quint64, QList<int>> m_cells;
};

struct RouteSection {
    int start = 0;
    int end = 0;
    // Variant 0 is the base route's own points from start to end.
    QList<QList<LatLng>> variants;
    // The route each variant comes from: 0 the base route, k alternative k.
    QList<int> variantAlternatives;

    QString key() const { return QString::number(start) + u':' + QString::number(end); }
};

struct RouteSectionAnalysis {
    QList<LatLng> basePoints; // the base route every 150 m
    QList<RouteSection> sections;
};

// Where the alternatives (polylines 1..) leave the base route (polyline 0) for at least 2 km and
// rejoin it; overlapping detours form one section with one variant per alternative.
RouteSectionAnalysis analyzeRouteSections(const QList<QList<LatLng>>& polylines);

// Every chosen variant (section key -> variant index), sampled every 1 km, has a route point
// within 350 m.
bool routeFollowsSectionChoices(const RouteSectionAnalysis& analysis, const QList<LatLng>& route, const QMap<QString, int>& choices);
// Per chosen section at most `perSection` of the chosen variant's 1 km samples the route misses
// (beyond 350 m), spread evenly, each with the section key: shaping points that pull the route
// onto the variant.
QList<std::pair<LatLng, QString>> sectionSamplePoints(const RouteSectionAnalysis& analysis, const QList<LatLng>& route,
    const QMap<QString, int>& choices, int perSection);
// The variant that alternative `alternative` takes in the section, 0 (the base) when none.
int variantIndexOfAlternative(const RouteSection& section, int alternative);
// The section's choice is the variant the alternative takes; false without a choice.
bool alternativeMatchesSectionChoice(const RouteSection& section, const QMap<QString, int>& choices, int alternative);

} // namespace quorvane
