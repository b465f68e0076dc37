#pragma once

// Did the truck drive the planned road route? The planned geometry stored on a work order, the
// GPS track, both cut to at most 1,200 points, and the off-route sections of the track: samples
// more than 0.5 km from the planned line, grouped, the ten most serious kept.

#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "routing/api/RoutePoints.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

class QObject;
class QThreadPool;

namespace quorvane {


struct OffRouteSample {
    int sampleIndex = 0;
    TrackPoint point;
    double distanceKm = 0;
    std::optional<Instant> recordedAt;
};

struct OffRouteSection {
    TrackPoint worstPoint;
    double worstGapKm = 0;
    std::optional<Instant> worstAt;
    std::optional<Instant> startAt;
    std::optional<Instant> endAt;
    int sampleCount = 0;
    friend bool operator==(const OffRouteSection&, const OffRouteSection&) = default;
};

struct RouteComparison {
    QString tripId;
    QList<TrackPoint> plannedPoints;
    QList<TrackPoint> actualPoints;
    QList<OffRouteSection> offRouteSections;
    PlannedRouteGeometrySource source = PlannedRouteGeometrySource::unavailable;

    bool isAnalysable() const;
};

inline constexpr int kComparisonSampleLimit = 1200;
// Planned points times GPS points up to which the analysis runs on the event loop.
inline constexpr qint64 kComparisonInlineLimit = 100000;

double polylineLengthKm(const QList<TrackPoint>& points);
// Finite, in range, not the null island, and more than 1 m from the point kept before.
QList<TrackPoint> cleanRoutePositions(const QList<TrackPoint>& points);
double orientationCost(const QList<TrackPoint>& points, std::optional<double> expectedKm, const QList<TrackPoint>& stops);
// Pairs of an order not trusted: latitude first or longitude first, whichever fits the work
// order's stops and its total distance better.
QList<TrackPoint> decodeCoordinatePairs(const QList<QList<double>>& pairs, const Trip& trip);
bool isUsablePlannedPolyline(const QList<TrackPoint>& points);
bool isStopToStopPolyline(const QList<TrackPoint>& points, const Trip& trip);
PlannedRouteGeometry storedPlannedRouteGeometry(const Trip& trip);

QList<TrackPoint> samplePolyline(const QList<TrackPoint>& points);
QList<OffRouteSection> groupOffRouteSections(const QList<OffRouteSample>& samples);
RouteComparison analyzeRouteComparison(const QString& tripId, const PlannedRouteGeometry& planned,
    const QList<TrackPoint>& track);
RouteComparison plannedOnlyComparison(const Trip& trip);
// analyzeRouteComparison, on a thread of `pool` when the inputs are large (the counts before
// sampling multiply to more than kComparisonInlineLimit); resumes only while `owner` lives.
QCoro::Task<RouteComparison> analyzeRouteComparisonInBackground(QThreadPool& pool, QObject* owner, QString tripId,
    PlannedRouteGeometry planned, QList<TrackPoint> track);

} // namespace quorvane
