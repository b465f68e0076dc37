/*
 * Finds the standing periods in a vehicle's history and keeps track of the selected one. The
 * detector orders the points by time and walks them in neighbouring pairs; a pair either extends
 * the open candidate, ends it by movement, or ends it as a break in the data. Closing a candidate
 * cuts it to the period, drops it when too short and records which of its ends were not observed.
 * The tracker keeps copies of its last inputs to tell whether a new scan is needed, and carries
 * the selection over by the stop's key.
 */
#include "gps/history/screen/GpsHistoryStops.h"

#include "core/util/GeoMath.h"
#include "core/util/NumberText.h"
#include "gps/history/screen/HistoryMeasures.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kStandingSpeedKmh = 3;
constexpr double kStandingRadiusMeters = 150;
constexpr double kOdometerDriftKm = 0.05;
constexpr std::int64_t kMaxPairGapMicros = 600'000'000;
// One microsecond under 15 minutes, because close drops lengths up to and including this value:
// 900,000,000 is kept.
constexpr std::int64_t kMinStopMicros = 899'999'999;

// Latitude 0 with longitude 0 is refused although it lies in range; a single zero passes.
bool isValidStopPoint(const LatLng& p)
{
    return isValidCoordinate(p.latitude, p.longitude) && !(p.latitude == 0 && p.longitude == 0);
}

using historyMeasures::roundedMeters;

using historyMeasures::micros;

// The position stays that of the first point, so the radius is measured from where the stop began
// and not from the latest point.
struct Candidate {
    Instant start;
    Instant end;
    LatLng position;
    std::optional<QString> address;
    bool startedAfterBreak = false;
};

class StopScanner {
public:
    StopScanner(std::optional<Instant> rangeStart, std::optional<Instant> rangeEnd)
        : m_rangeStart(rangeStart), m_rangeEnd(rangeEnd)
    {
    }

    // Empties the candidate even when it yields no stop. The length is tested after the cut: with
    // a period from 08:00, standing from 07:50 to 08:10 leaves 10 minutes and is dropped, while
    // 07:50 to 08:20 leaves 20 and is kept with an uncertain start.
    void close(bool asBreak)
    {
        if (!m_candidate)
            return;
        Candidate c = *std::exchange(m_candidate, std::nullopt);
        const bool startCut = m_rangeStart && c.start < *m_rangeStart;
        const bool endCut = m_rangeEnd && c.end > *m_rangeEnd;
        const Instant start = startCut ? *m_rangeStart : c.start;
        const Instant end = endCut ? *m_rangeEnd : c.end;
        if (micros(end) - micros(start) <= kMinStopMicros)
            return;
        stops.append(HistoryStop{start, end, c.position, c.address, c.startedAfterBreak || startCut, asBreak || endCut});
    }

    std::optional<Candidate>& candidate() { return m_candidate; }
    QList<HistoryStop> stops;

private:
    std::optional<Instant> m_rangeStart;
    std::optional<Instant> m_rangeEnd;
    std::optional<Candidate> m_candidate;
};

// Both comparisons are strict, so a window that ends exactly at p or starts exactly at q does not
// break the pair.
bool crossesFailedRange(const QList<GpsHistoryInterval>& failed, Instant p, Instant q)
{
    return std::any_of(failed.cbegin(), failed.cend(), [&](const GpsHistoryInterval& r) { return r.start < q && r.end > p; });
}

} // namespace

QString historyPointKey(Instant time, LatLng position)
{
    return QString::number(micros(time)) + u'|' + shortestNumberText(position.latitude) + u'|'
        + shortestNumberText(position.longitude);
}

HistoryStopScan detectHistoryStops(const QList<GpsHistoryPoint>& points, const QList<GpsHistoryInterval>& failedRanges,
    std::optional<Instant> rangeEnd, std::optional<Instant> rangeStart)
{
    QList<const GpsHistoryPoint*> sorted;
    sorted.reserve(points.size());
    for (const GpsHistoryPoint& p : points)
        sorted.append(&p);
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const GpsHistoryPoint* a, const GpsHistoryPoint* b) { return a->happens < b->happens; });

    StopScanner scanner(rangeStart, rangeEnd);
    HistoryStopScan scan;
    // Nothing is known before the first pair, so a stop beginning there has an uncertain start.
    bool previousPairWasBreak = true;
    bool breakCounted = false;
    bool anyPairLackedSpeed = false;
    // Neighbouring broken pairs count as one break: speeds 0, -1, 0 spoil two pairs but add 1 to
    // dataBreaks. A standing or moving pair ends the run.
    const auto countBreak = [&] {
        if (!breakCounted)
            ++scan.dataBreaks;
        breakCounted = true;
    };

    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const GpsHistoryPoint& p = *sorted[i - 1];
        const GpsHistoryPoint& q = *sorted[i];
        // Skips points with equal times and pairs wholly outside the period. A pair that straddles
        // a bound stays, and close cuts it.
        if (!(q.happens > p.happens) || (rangeStart && !(q.happens > *rangeStart))
            || (rangeEnd && !(p.happens < *rangeEnd)))
            continue;
        const bool hasSpeed = p.hasSpeed && q.hasSpeed;
        if (!hasSpeed)
            anyPairLackedSpeed = true;
        const bool crossesFailure = crossesFailedRange(failedRanges, p.happens, q.happens);
        if (hasSpeed && isValidStopPoint(p.position) && isValidStopPoint(q.position) && std::isfinite(p.speed)
            && std::isfinite(q.speed)) {
            if (p.speed < 0) {
                scanner.close(true);
                countBreak();
                previousPairWasBreak = true;
                continue;
            }
            if (q.speed >= 0 && !q.routeBreakBefore && !crossesFailure
                && micros(q.happens) - micros(p.happens) <= kMaxPairGapMicros) {
                const auto moved = [&] {
                    scanner.close(false);
                    previousPairWasBreak = false;
                    breakCounted = false;
                };
                if (p.speed > kStandingSpeedKmh || q.speed > kStandingSpeedKmh) {
                    moved();
                    continue;
                }
                if (roundedMeters(p.position, q.position) > kStandingRadiusMeters) {
                    moved();
                    continue;
                }
                // Compared only when both points carry an odometer value; a change in either
                // direction counts as movement.
                if (p.cbKmmeter && q.cbKmmeter && std::abs(*p.cbKmmeter - *q.cbKmmeter) > kOdometerDriftKm) {
                    moved();
                    continue;
                }
                std::optional<Candidate>& candidate = scanner.candidate();
                // Catches slow drift that no single pair shows: with steps of 100 m in one
                // direction, the third point is 200 m from the start. The old stop then ends at p
                // and, since close empties the optional behind this reference, a new one opens at
                // p.
                if (candidate && roundedMeters(candidate->position, q.position) > kStandingRadiusMeters)
                    scanner.close(false);
                if (!candidate)
                    candidate = Candidate{p.happens, q.happens, p.position, p.address ? p.address : q.address,
                        previousPairWasBreak};
                candidate->end = q.happens;
                previousPairWasBreak = false;
                breakCounted = false;
                continue;
            }
        }
        // Reached by pairs that cannot be judged: missing or unusable speed, bad position, long
        // gap, route break or failed window. Without speeds the break is not counted, but it ends
        // the run, so breaks on either side of it count separately.
        scanner.close(true);
        if (hasSpeed)
            countBreak();
        else
            breakCounted = false;
        previousPairWasBreak = true;
    }
    // A stop still open at the last point has no observed departure.
    scanner.close(true);
    scan.stops = std::move(scanner.stops);
    scan.speedDataMissing = anyPairLackedSpeed
        || std::any_of(points.cbegin(), points.cend(), [](const GpsHistoryPoint& p) { return !p.hasSpeed; });
    return scan;
}

bool GpsHistoryStopTracker::update(const QList<GpsHistoryPoint>& points, const QList<GpsHistoryInterval>& failedRanges,
    const QString& vehicleText, std::optional<Instant> rangeStart, std::optional<Instant> rangeEnd,
    const std::optional<QString>& focusText)
{
    const std::optional<HistoryStop> before = m_selected;
    // Must run while the members still hold the previous inputs; they are overwritten at the end.
    // A call without focusText leaves the stored focus alone.
    if (vehicleText != m_vehicle || rangeStart != m_start || rangeEnd != m_end || (focusText && focusText != m_focus))
        m_selected.reset();
    if (focusText)
        m_focus = focusText;
    bool stopsChanged = false;
    // m_scanned forces the first scan even if the inputs equal the empty defaults, and that call
    // returns true.
    if (!m_scanned || points != m_points || failedRanges != m_failed || rangeStart != m_start || rangeEnd != m_end) {
        HistoryStopScan scan = detectHistoryStops(points, failedRanges, rangeEnd, rangeStart);
        stopsChanged = !m_scanned || scan != m_scan;
        m_scan = std::move(scan);
        m_scanned = true;
        if (m_selected) {
            const QString key = m_selected->key();
            const auto same = std::find_if(m_scan.stops.cbegin(), m_scan.stops.cend(),
                [&](const HistoryStop& s) { return s.key() == key; });
            // Takes the newly found stop, not the old copy: the key holds only start and position,
            // so a stop that grew from 10:30 to 10:50 at its end is still matched and reported as
            // changed.
            m_selected = same == m_scan.stops.cend() ? std::nullopt : std::optional<HistoryStop>(*same);
        }
    }
    m_points = points;
    m_failed = failedRanges;
    m_vehicle = vehicleText;
    m_start = rangeStart;
    m_end = rangeEnd;
    return stopsChanged || before != m_selected;
}

void GpsHistoryStopTracker::select(std::optional<HistoryStop> stop, bool focus)
{
    m_selected = std::move(stop);
    // Counts even when the same stop is selected again, so a repeated request can be noticed;
    // clearing does not count.
    if (m_selected && focus)
        ++m_focusCount;
}

} // namespace quorvane
