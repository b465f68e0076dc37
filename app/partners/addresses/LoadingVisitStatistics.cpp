/*
 * Measures how long trucks stood inside the geofence of a loading stop.
 * computeLoadingVisitStatistics cuts each matching stop's track to a time window, dwellInterval
 * finds the visit in it, and the durations are collected and averaged. Times are compared as UTC
 * microseconds and distances as whole metres. The helpers at the end build the cache key, join
 * stored and fetched tracks, and write a duration as text.
 */
#include "partners/api/LoadingVisitStatistics.h"

#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;

std::int64_t microsOf(std::chrono::seconds s)
{
    return std::int64_t(s.count()) * kMicrosPerSecond;
}

// A stop's zone-less planned time is Sofia's wall clock, whatever this computer's zone.
std::int64_t visitUtcMicros(const Instant& instant)
{
    return sofiaToUtc(instant).microsSinceEpoch();
}

// Rounded to whole metres, so 100.4 m counts as inside a radius of 100 and 100.5 m does not.
double metres(const LatLng& a, const LatLng& b)
{
    return std::round(vincentyDistanceMeters(a, b));
}

struct Point {
    std::int64_t t;
    LatLng position;
};

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t roundHalfAway(double value)
{
    return std::int64_t(value < 0 ? -std::floor(-value + 0.5) : std::floor(value + 0.5));
}

// Estimates when the truck crossed the circle, assuming its distance changed evenly between two
// points. From 300 m at second 0 to 100 m at second 60 with a radius of 200, f is 0.5 and the
// crossing is at second 30. Nearly equal distances would divide by about zero, so the later time
// is taken.
std::int64_t crossing(const Point& from, const Point& to, double a, double b, double radius)
{
    if (std::abs(b - a) < 0.000001)
        return to.t;
    const double f = std::clamp((radius - a) / (b - a), 0.0, 1.0);
    return from.t + roundHalfAway(double(to.t - from.t) * f);
}

// Finds the visit that began nearest the planned time. Points must be sorted by time and not
// empty, as points[0] is read at once. Only visits with both a beginning and an exit count, so a
// truck still inside at the last point gives none.
std::optional<std::pair<std::int64_t, std::int64_t>> dwellInterval(const LatLng& centre, double radius,
                                                                     const QList<Point>& points,
                                                                     std::optional<std::int64_t> entry,
                                                                     std::int64_t planned)
{
    const auto distance = [&](const Point& p) { return metres(centre, p.position); };
    // Two neighbouring points can be joined only if time moves forward, the gap is short enough
    // and the jump is not too far. Two points at the same instant fail.
    const auto sound = [](const Point& a, const Point& b) {
        const std::int64_t gap = b.t - a.t;
        return gap > 0 && gap <= microsOf(LoadingVisitSettings::longestGap)
            && metres(a.position, b.position) <= LoadingVisitSettings::maximumJumpMeters;
    };
    QList<std::pair<std::int64_t, std::int64_t>> intervals;
    // A visit in progress and when it began (meaningful only while inVisit).
    bool inVisit = false;
    std::int64_t start = 0;
    const auto begin = [&](std::int64_t at) {
        inVisit = true;
        start = at;
    };
    const auto drop = [&] {
        inVisit = false;
        start = 0;
    };
    // When the track begins inside the circle, its arrival was not seen. Only a recorded entry at
    // or before the first point can supply the start; otherwise this stay is left out.
    if (distance(points[0]) <= radius && entry && *entry <= points[0].t)
        begin(*entry);
    for (qsizetype j = 1; j < points.size(); ++j) {
        const Point& prev = points[j - 1];
        const Point& cur = points[j];
        const double a = distance(prev);
        const double b = distance(cur);
        const bool was = a <= radius;
        const bool now = b <= radius;
        const bool ok = sound(prev, cur);
        // Coming in: a sound pair gives an interpolated start. Across a gap only a recorded entry
        // between the two points will do, since the crossing could have been at any moment.
        if (!was && now) {
            if (ok)
                begin(crossing(prev, cur, a, b, radius));
            else if (entry && prev.t <= *entry && *entry <= cur.t)
                begin(*entry);
            else
                drop();
        } else if (was && !now) {
            // An exit across a gap has no reliable time, so that visit is dropped and not guessed.
            // Zero or negative lengths are left out as well.
            if (inVisit && ok) {
                const std::int64_t exit = crossing(prev, cur, a, b, radius);
                if (start < exit)
                    intervals.append({start, exit});
            }
            drop();
        } else if (was && now && !ok) {
            // Inside before and after a gap does not prove that the truck stayed. The visit
            // restarts if a recorded entry falls within the gap, and is otherwise given up until
            // the next arrival.
            if (entry && prev.t < *entry && *entry <= cur.t)
                begin(*entry);
            else
                drop();
        }
    }
    if (intervals.isEmpty())
        return std::nullopt;
    // With a plan of 08:00 and visits from 07:30 and 08:10, the second wins by 10 minutes to 30.
    // On a tie the earlier visit is kept.
    return *std::min_element(intervals.begin(), intervals.end(), [planned](const auto& x, const auto& y) {
        return std::llabs(x.first - planned) < std::llabs(y.first - planned);
    });
}

} // namespace

// Adds at most one visit for each matching loading stop; stops without usable data are skipped and
// not counted. An empty list gives statistics without visits.
LoadingVisitStatistics computeLoadingVisitStatistics(const QString& address, const QList<TripWithTrack>& trips)
{
    LoadingVisitStatistics out;
    for (const TripWithTrack& item : trips) {
        const QList<TripActivity>& stops = item.trip.activities;
        for (qsizetype i = 0; i < stops.size(); ++i) {
            const TripActivity& stop = stops[i];
            if (stop.type != TripActivityType::loading || !looseNameMatch(address, stop.address))
                continue;
            const double radius = item.trip.arrivalGeofenceSettings ? item.trip.arrivalGeofenceSettings->radiusMeters
                                                                   : LoadingVisitSettings::defaultRadiusMeters;
            if (!stop.lat || !stop.lng || !std::isfinite(radius) || radius <= 0)
                continue;
            const LatLng centre{*stop.lat, *stop.lng};
            if (!centre.isValid() || item.points.isEmpty())
                continue;
            const std::int64_t planned = visitUtcMicros(stop.dateTime);
            const std::int64_t from = planned - microsOf(LoadingVisitSettings::windowBefore);
            std::int64_t to = planned + microsOf(LoadingVisitSettings::windowAfter);
            // A next stop planned soon shortens the window, so that a later return to the same
            // place is less likely to be taken for this loading.
            if (i + 1 < stops.size())
                to = std::min(to, visitUtcMicros(stops[i + 1].dateTime) + microsOf(LoadingVisitSettings::windowAfterNextStop));
            QList<Point> points;
            for (const GpsHistoryPoint& p : item.points) {
                const std::int64_t t = visitUtcMicros(p.happens);
                if (t >= from && t <= to && p.position.isValid())
                    points.append({t, p.position});
            }
            // dwellInterval compares neighbours, so the order in time must be restored first.
            std::stable_sort(points.begin(), points.end(), [](const Point& a, const Point& b) { return a.t < b.t; });
            if (points.isEmpty())
                continue;
            // The geofence entry comes first. A confirmed arrival replaces it only if it came from
            // the history or the geofence; with another source the start must come from the track.
            std::optional<std::int64_t> entry;
            if (stop.enteredGeofenceAt)
                entry = visitUtcMicros(*stop.enteredGeofenceAt);
            else if (stop.confirmedArrivalAt && stop.arrivalConfirmationSource
                     && (*stop.arrivalConfirmationSource == TripArrivalConfirmationSource::history
                         || *stop.arrivalConfirmationSource == TripArrivalConfirmationSource::geofence))
                entry = visitUtcMicros(*stop.confirmedArrivalAt);
            const auto interval = dwellInterval(centre, radius, points, entry, planned);
            if (!interval)
                continue;
            const std::int64_t duration = interval->second - interval->first;
            // A stay of exactly longestVisit still counts. Longer ones stay out of the average but
            // are counted, which also tells statisticsFor that the track did show a visit.
            if (duration <= microsOf(LoadingVisitSettings::longestVisit))
                out.visitMicros.append(duration);
            else
                ++out.excludedOverLimit;
        }
    }
    // Without visits the average is left unset, which also avoids dividing by zero. Stays of 30
    // and 45 minutes give 2,250,000,000 microseconds, or 37.5 minutes.
    if (!out.visitMicros.isEmpty()) {
        double sum = 0;
        for (std::int64_t v : out.visitMicros)
            sum += double(v);
        out.averageMicros = roundHalfAway(sum / double(out.visitMicros.size()));
    }
    return out;
}

// Five decimals are about a metre of latitude, so tinier differences share a key. "depot" at
// 42.697708 and 23.321868 gives "depot|42.69771|23.32187", and without a position "depot||", the
// bars keeping the parts apart.
QString loadingVisitCacheKey(std::optional<double> lat, std::optional<double> lng, const QString& normalizedAddress)
{
    return normalizedAddress + u'|' + (lat ? QString::number(*lat, 'f', 5) : QString()) + u'|'
        + (lng ? QString::number(*lng, 'f', 5) : QString());
}

// Keyed by time, so the result is sorted and has one point for each instant. Fetched points go in
// second and replace stored ones of the same time.
QList<GpsHistoryPoint> mergeTrackPoints(const QList<GpsHistoryPoint>& stored, const QList<GpsHistoryPoint>& fetched)
{
    QMap<std::int64_t, GpsHistoryPoint> byTime;
    for (const GpsHistoryPoint& p : stored)
        byTime.insert(visitUtcMicros(p.happens), p);
    for (const GpsHistoryPoint& p : fetched)
        byTime.insert(visitUtcMicros(p.happens), p);
    return byTime.values();
}

// Whole minutes, cut and not rounded: 119 seconds gives "1m" and 59 seconds "0m". 90 minutes gives
// "1h 30m", and exactly 120 gives "2h" without the minutes.
QString loadingDurationText(std::int64_t micros, bool english)
{
    const std::int64_t totalMinutes = micros / (60 * kMicrosPerSecond);
    const std::int64_t h = totalMinutes / 60;
    const std::int64_t m = totalMinutes % 60;
    if (h < 1)
        return QString::number(m) + (english ? QStringLiteral("m") : QStringLiteral(" мин"));
    if (m < 1)
        return QString::number(h) + (english ? QStringLiteral("h") : QStringLiteral(" ч"));
    return english ? QStringLiteral("%1h %2m").arg(h).arg(m) : QStringLiteral("%1 ч %2 мин").arg(h).arg(m);
}

} // namespace quorvane
