/*
 * Works out where a recorded track left the planned route. The planned line is decoded from
 * coordinate pairs whose order is inferred, and taken from the first stored source that holds a
 * believable line. Both lines are thinned to a common limit, each track point is projected onto
 * the planned line, and the points too far away are grouped into sections, worst first. Small
 * inputs are handled in place, larger ones on a worker thread.
 */
#include "routing/planning/RouteComparison.h"

#include "core/runtime/WorkerThread.h"
#include "core/util/GeoMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// Two thresholds work together: a point counts as off route beyond 0.5 km, but a section is
// reported only if its worst point is beyond 1 km.
constexpr double kOffRouteKm = 0.5;
constexpr double kSeriousGapKm = 1.0;
// Largest index step inside one section: samples 10 and 18 stay together, 10 and 19 are split.
constexpr int kSectionBreak = 8;
constexpr int kMaxSections = 10;

// Stops without both coordinates are left out, so the result can be shorter than the list of
// activities.
QList<TrackPoint> stopPoints(const Trip& trip)
{
    QList<TrackPoint> stops;
    for (const TripActivity& stop : trip.activities) {
        if (stop.lat && stop.lng)
            stops.append(TrackPoint{*stop.lat, *stop.lng, std::nullopt});
    }
    return stops;
}

double distanceKm(const TrackPoint& a, const TrackPoint& b)
{
    return haversineKm(a.latitude, a.longitude, b.latitude, b.longitude);
}

// Halves away from zero, as the sampling asks.
qint64 roundHalfAway(double value)
{
    // 2.5 becomes 3 and -2.5 becomes -3.
    return qint64(value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5));
}

// Sections without any time fall back to the epoch, so they come first among equal gaps.
Instant sectionStart(const OffRouteSection& s)
{
    if (s.startAt)
        return *s.startAt;
    if (s.worstAt)
        return *s.worstAt;
    return Instant::fromUtcMicros(0);
}

} // namespace

// A reconstructed line can be carried in the comparison, but it is not searched for off-route
// sections.
bool RouteComparison::isAnalysable() const
{
    return plannedPoints.size() >= 2 && actualPoints.size() >= 2 && source != PlannedRouteGeometrySource::unavailable &&
           source != PlannedRouteGeometrySource::reconstructed;
}

double polylineLengthKm(const QList<TrackPoint>& points)
{
    double total = 0;
    for (qsizetype i = 1; i < points.size(); ++i)
        total += distanceKm(points[i - 1], points[i]);
    return total;
}

// Drops values that are not finite or out of range, points at practically 0/0, and points within 1
// m of the last kept one. Measuring from the last kept point preserves slow movement: with steps
// of 0.4 m, the point at 1.2 m is kept.
QList<TrackPoint> cleanRoutePositions(const QList<TrackPoint>& points)
{
    QList<TrackPoint> kept;
    kept.reserve(points.size());
    for (const TrackPoint& p : points) {
        if (!std::isfinite(p.latitude) || !std::isfinite(p.longitude) || std::abs(p.latitude) > 90 || std::abs(p.longitude) > 180)
            continue;
        if (std::abs(p.latitude) < 0.000001 && std::abs(p.longitude) < 0.000001)
            continue;
        if (!kept.isEmpty() && distanceKm(kept.last(), p) <= 0.001)
            continue;
        kept.append(p);
    }
    return kept;
}

// Lower is better. Each km of difference from the expected length costs 50, and each km between an
// end and its stop costs 100: 10 km too long with ends 1 km and 2 km off gives 500 + 100 + 200 =
// 800. Lines over 5000 km pay their length on top.
double orientationCost(const QList<TrackPoint>& points, std::optional<double> expectedKm, const QList<TrackPoint>& stops)
{
    if (points.isEmpty())
        return std::numeric_limits<double>::infinity();
    const double length = polylineLengthKm(points);
    double cost = expectedKm && *expectedKm > 0 ? std::abs(length - *expectedKm) * 50 : 0;
    if (!stops.isEmpty())
        cost += 100 * distanceKm(points.first(), stops.first()) + 100 * distanceKm(points.last(), stops.last());
    if (length > 5000)
        cost += length;
    return cost;
}

// Reads every pair both ways and cleans both results. A pair such as {120, 30} survives only with
// longitude first, because no latitude exceeds 90. If both readings keep points, the cheaper one
// wins, and a tie goes to latitude first.
QList<TrackPoint> decodeCoordinatePairs(const QList<QList<double>>& pairs, const Trip& trip)
{
    if (pairs.isEmpty())
        return {};
    QList<TrackPoint> latFirst;
    QList<TrackPoint> lngFirst;
    for (const QList<double>& pair : pairs) {
        if (pair.size() < 2)
            continue;
        latFirst.append(TrackPoint{pair[0], pair[1], std::nullopt});
        lngFirst.append(TrackPoint{pair[1], pair[0], std::nullopt});
    }
    latFirst = cleanRoutePositions(latFirst);
    lngFirst = cleanRoutePositions(lngFirst);
    if (latFirst.isEmpty())
        return lngFirst;
    if (lngFirst.isEmpty())
        return latFirst;
    const QList<TrackPoint> stops = stopPoints(trip);
    // Divided by 1000 to match the line length, which is in km.
    const std::optional<double> expected = trip.totalDistance ? std::optional<double>(*trip.totalDistance / 1000) : std::nullopt;
    const double a = orientationCost(latFirst, expected, stops);
    const double b = orientationCost(lngFirst, expected, stops);
    // A cost that is not a number compares false: the first reading stays.
    return a > b ? lngFirst : latFirst;
}

// Two points count only if they are at most 2 km apart; a longer pair is a straight line that says
// nothing about the road taken.
bool isUsablePlannedPolyline(const QList<TrackPoint>& points)
{
    if (points.size() < 2)
        return false;
    if (points.size() >= 3)
        return true;
    return distanceKm(points[0], points[1]) <= 2;
}

// Recognises a line that merely joins the stops: as many points as located stops, each within 50 m
// of its stop, and more than 2 km in total. Shorter lines are not treated as such.
bool isStopToStopPolyline(const QList<TrackPoint>& points, const Trip& trip)
{
    const QList<TrackPoint> stops = stopPoints(trip);
    if (stops.size() != points.size() || polylineLengthKm(points) <= 2)
        return false;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (distanceKm(points[i], stops[i]) > 0.05)
            return false;
    }
    return true;
}

// The order of preference is the saved line, then the legs joined together, then the dispatched
// line, although the last is decoded first. If none fits, the geometry is empty.
PlannedRouteGeometry storedPlannedRouteGeometry(const Trip& trip)
{
    QList<TrackPoint> dispatched;
    if (trip.dispatcherRouteVersionId && !trip.dispatcherRouteVersionId->trimmed().isEmpty() && trip.dispatcherRoutePolyline &&
        trip.dispatcherRoutePolyline->size() >= 2)
        dispatched = decodeCoordinatePairs(*trip.dispatcherRoutePolyline, trip);

    const QList<TrackPoint> saved = decodeCoordinatePairs(trip.plannedRoutePolyline.value_or(QList<QList<double>>{}), trip);
    if (isUsablePlannedPolyline(saved) && !isStopToStopPolyline(saved, trip))
        return {saved, PlannedRouteGeometrySource::saved};

    QList<TrackPoint> joined;
    // One missing or implausible leg discards the joined line, since the remaining legs would
    // leave a hole in the route.
    bool allLegs = trip.activities.size() >= 2;
    for (qsizetype i = 0; allLegs && i + 1 < trip.activities.size(); ++i) {
        const QList<TrackPoint> leg =
            decodeCoordinatePairs(trip.activities[i].routePointsToNext.value_or(QList<QList<double>>{}), trip);
        if (leg.size() < 2) {
            allLegs = false;
            break;
        }
        if (leg.size() == 2) {
            const double gap = distanceKm(leg[0], leg[1]);
            // Written as a negation so that a distance that is not a number is rejected too.
            if (!(gap <= 2)) {
                allLegs = false;
                break;
            }
        }
        joined.append(leg);
    }
    if (allLegs && joined.size() >= 2)
        return {joined, PlannedRouteGeometrySource::saved};
    if (dispatched.size() >= 2)
        return {dispatched, PlannedRouteGeometrySource::dispatched};
    return {};
}

// Picks evenly spaced points. If the limit were 5, nine points would give a step of 2 and the
// indices 0, 2, 4, 6 and 8. Lines within the limit are returned unchanged.
QList<TrackPoint> samplePolyline(const QList<TrackPoint>& points)
{
    const qsizetype n = points.size();
    if (n <= kComparisonSampleLimit)
        return points;
    QList<TrackPoint> sampled;
    sampled.reserve(kComparisonSampleLimit);
    const double step = double(n - 1) / double(kComparisonSampleLimit - 1);
    qint64 previous = -1;
    for (int j = 0; j < kComparisonSampleLimit; ++j) {
        const qint64 index = std::clamp<qint64>(roundHalfAway(step * j), 0, n - 1);
        // Indices only grow with j, so "already taken" is "the one taken last".
        if (index == previous)
            continue;
        previous = index;
        sampled.append(points[index]);
    }
    // Pins both ends whatever the rounding did; analyzeRouteComparison relies on this.
    sampled.first() = points.first();
    sampled.last() = points.last();
    return sampled;
}

// Expects the samples in ascending index order. Empty input gives no sections, because closing an
// empty run does nothing.
QList<OffRouteSection> groupOffRouteSections(const QList<OffRouteSample>& samples)
{
    QList<OffRouteSection> sections;
    qsizetype runStart = 0;
    // Closes the run from runStart up to, but not including, `end`. The strict comparison keeps
    // the earliest of several equally distant points as the worst.
    const auto closeRun = [&](qsizetype end) {
        if (end <= runStart)
            return;
        qsizetype worst = runStart;
        for (qsizetype i = runStart + 1; i < end; ++i) {
            if (samples[i].distanceKm > samples[worst].distanceKm)
                worst = i;
        }
        sections.append(OffRouteSection{samples[worst].point, samples[worst].distanceKm, samples[worst].recordedAt,
            samples[runStart].recordedAt, samples[end - 1].recordedAt, int(end - runStart)});
    };
    for (qsizetype i = 1; i < samples.size(); ++i) {
        if (samples[i].sampleIndex - samples[i - 1].sampleIndex > kSectionBreak) {
            closeRun(i);
            runStart = i;
        }
    }
    closeRun(samples.size());
    std::stable_sort(sections.begin(), sections.end(), [](const OffRouteSection& a, const OffRouteSection& b) {
        if (a.worstGapKm != b.worstGapKm)
            return a.worstGapKm > b.worstGapKm;
        return sectionStart(a) < sectionStart(b);
    });
    return sections;
}

RouteComparison analyzeRouteComparison(const QString& tripId, const PlannedRouteGeometry& planned, const QList<TrackPoint>& track)
{
    RouteComparison comparison{tripId, samplePolyline(planned.points), samplePolyline(track), {}, planned.source};
    // Sampling keeps both ends, so the sampled lines are as analysable as the given ones.
    if (!comparison.isAnalysable())
        return comparison;
    QList<QList<double>> line;
    line.reserve(comparison.plannedPoints.size());
    for (const TrackPoint& p : comparison.plannedPoints)
        line.append(QList<double>{p.latitude, p.longitude});
    QList<OffRouteSample> samples;
    for (qsizetype j = 0; j < comparison.actualPoints.size(); ++j) {
        const TrackPoint& point = comparison.actualPoints[j];
        const std::optional<PolylineProjection> nearest = projectPointOnPolyline(line, LatLng{point.latitude, point.longitude});
        if (!nearest)
            continue;
        const double km = double(nearest->distanceMeters) / 1000.0;
        // The index refers to the thinned track, so the section break counts sampled points and
        // not recorded ones.
        if (km > kOffRouteKm)
            samples.append(OffRouteSample{int(j), point, km, point.recordedAt});
    }
    // The sections arrive worst first, so stopping at the limit keeps the largest gaps. A single
    // stray sample is not reported, however far away it is.
    for (const OffRouteSection& section : groupOffRouteSections(samples)) {
        if (section.worstGapKm > kSeriousGapKm && section.sampleCount >= 2)
            comparison.offRouteSections.append(section);
        if (comparison.offRouteSections.size() == kMaxSections)
            break;
    }
    return comparison;
}

// With an empty track the comparison is not analysable, so it returns the planned line without
// sections.
RouteComparison plannedOnlyComparison(const Trip& trip)
{
    return analyzeRouteComparison(trip.id, storedPlannedRouteGeometry(trip), {});
}

QCoro::Task<RouteComparison> analyzeRouteComparisonInBackground(QThreadPool& pool, QObject* owner, QString tripId,
    PlannedRouteGeometry planned, QList<TrackPoint> track)
{
    // The product of both point counts, taken before sampling, stands for the work, as every track
    // point is projected onto the planned line.
    if (qint64(planned.points.size()) * qint64(track.size()) <= kComparisonInlineLimit)
        co_return analyzeRouteComparison(tripId, planned, track);
    // The work gets its own copies, so nothing it reads can go while it runs. Named before the
    // await: temporaries inside a co_await expression are not safe with every compiler.
    auto work = [tripId, planned, track] { return analyzeRouteComparison(tripId, planned, track); };
    RouteComparison result = co_await onWorkerThread(pool, owner, std::move(work));
    co_return result;
}

} // namespace quorvane
