/*
 * Thins a polyline to the points that shape it, and turns a stop's wall-clock appointment into a
 * UTC instant. `simplifyPolyline` measures with `segmentDistance`. `appointmentInstant` tries the
 * stop's own zone through `resolveZonedLocalTime`, then a UTC value as it stands, then Sofia's
 * clock. The functions share no state, and the current time is passed in.
 */
#include "routing/planning/RouteTimes.h"

#include "core/util/SofiaTime.h"
#include "work_orders/api/RouteDraft.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvane {

namespace route_times {

// The distance is in degrees on a flat plane, with longitude as x and latitude as y. With a at
// 0,0, b at longitude 4 and p at longitude 1, latitude 2, r is 4 / 16 = 0.25, the nearest point is
// longitude 1, and the result is 2.
double segmentDistance(const LatLng& p, const LatLng& a, const LatLng& b)
{
    const double dx = b.longitude - a.longitude, dy = b.latitude - a.latitude;
    const double length = dx * dx + dy * dy;
    double x = a.longitude, y = a.latitude;
    // `length` is the squared length. It is zero when both ends coincide, as on a closed loop; the
    // division is then skipped and the distance to a is returned.
    if (length > 0) {
        const double r = ((p.longitude - a.longitude) * dx + (p.latitude - a.latitude) * dy) / length;
        if (r > 1) {
            x = b.longitude;
            y = b.latitude;
        } else if (r >= 0) {
            x += r * dx;
            y += r * dy;
        }
    }
    const double ex = p.longitude - x, ey = p.latitude - y;
    return std::sqrt(ex * ex + ey * ey);
}

} // namespace route_times

// Douglas-Peucker: a span's farthest point is kept and splits the span when it lies beyond the
// tolerance, otherwise all points inside the span go. The first and last points always stay, and
// the order is unchanged.
QList<LatLng> simplifyPolyline(const QList<LatLng>& points)
{
    const qsizetype n = points.size();
    if (n <= 2)
        return points;
    std::vector<bool> kept(std::size_t(n), false);
    kept.front() = kept.back() = true;
    // An explicit stack: a long line must not recurse once per point.
    std::vector<std::pair<qsizetype, qsizetype>> spans{{0, n - 1}};
    while (!spans.empty()) {
        const auto [a, b] = spans.back();
        spans.pop_back();
        if (b - a < 2)
            continue;
        qsizetype farthest = -1;
        // Starting below zero lets a point at distance 0 still set `farthest`.
        double best = -1;
        for (qsizetype i = a + 1; i < b; ++i) {
            const double d = route_times::segmentDistance(points[i], points[a], points[b]);
            if (d > best) {
                best = d;
                farthest = i;
            }
        }
        if (best > kSimplifyTolerance) {
            kept[std::size_t(farthest)] = true;
            spans.push_back({farthest, b});
            spans.push_back({a, farthest});
        }
    }
    QList<LatLng> out;
    for (qsizetype i = 0; i < n; ++i) {
        if (kept[std::size_t(i)])
            out.append(points[i]);
    }
    return out;
}

bool sameWallClock(const QDateTime& zoned, const QDateTime& wall)
{
    return zoned.date() == wall.date() && zoned.time().hour() == wall.time().hour() && zoned.time().minute() == wall.time().minute()
        && zoned.time().second() == wall.time().second() && zoned.time().msec() == wall.time().msec();
}

std::optional<ZonedLocalTime> resolveZonedLocalTime(const QString& zone, const QDateTime& wall)
{
    const QTimeZone tz = zone == u"UTC" ? QTimeZone::utc() : QTimeZone(zone.toUtf8());
    if (!tz.isValid())
        return std::nullopt;
    // The wall clock's fields read as if they were UTC.
    const qint64 w = QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toMSecsSinceEpoch();
    QList<int> offsets;
    // Offsets are sampled up to three days either side because the true instant is not known yet;
    // this collects the offsets before and after a nearby clock change.
    for (const qint64 hours : {-72, -24, 0, 24, 72}) {
        const int offset = tz.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(w + hours * 3600 * 1000, QTimeZone::utc()));
        if (!offsets.contains(offset))
            offsets.append(offset);
    }
    QList<qint64> candidates;
    for (const int offset : offsets) {
        const qint64 instant = w - qint64(offset) * 1000;
        // An offset counts only if its instant reads back as the same wall clock. In Sofia 03:30
        // on the autumn change night fits both +3 and +2 hours, giving 00:30 and 01:30 UTC; on the
        // spring night the two read back as 02:30 and 04:30, so none remains.
        if (sameWallClock(QDateTime::fromMSecsSinceEpoch(instant, tz), wall) && !candidates.contains(instant))
            candidates.append(instant);
    }
    if (candidates.isEmpty())
        return std::nullopt;
    std::sort(candidates.begin(), candidates.end());
    return ZonedLocalTime{Instant::fromUtcMicros(candidates.first() * 1000), candidates.size() > 1};
}

Instant appointmentInstant(const ActivityFormRow& row, const Instant& now)
{
    const Instant utcNow = now.toUtc();
    if (!row.dateTime)
        return utcNow;
    // Wall-clock fields of the stop, held as a local instant.
    QDateTime wall = row.dateTime->toDateTime();
    const bool dateOnly = row.timeType == ActivityTimeType::none;
    if (dateOnly)
        wall.setTime(QTime(0, 0));
    std::optional<Instant> instant;
    if (row.timeZone && !row.timeZone->isEmpty()) {
        // An unknown zone or a skipped hour leaves `instant` empty, and the readings below take
        // over.
        if (const std::optional<ZonedLocalTime> zoned = resolveZonedLocalTime(*row.timeZone, wall))
            instant = zoned->instant;
    }
    // Without a zone of its own a wall-clock time is read on Sofia's clock, where the office is; a
    // UTC time is already the instant.
    if (!instant && row.dateTime->isUtc() && !dateOnly)
        instant = *row.dateTime;
    if (!instant)
        instant = sofiaWallTimeToUtc(Instant::fromLocalMicros(QDateTime(wall.date(), wall.time(), Qt::UTC).toMSecsSinceEpoch() * 1000));
    // Today's date without a time means midnight, already past by noon, so it becomes now. An
    // appointment with a time may stay in the past.
    if (dateOnly && *instant < utcNow)
        return utcNow;
    return *instant;
}

} // namespace quorvane
