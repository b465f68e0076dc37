/*
 * Builds one time-ordered point list from a vehicle's trips and its live route tail, and sums up
 * the fuel and odometer figures of trips. joinTripSegments strings per-trip lists together,
 * mergeTripsWithRouteTail lets the tail replace the trip points it overlaps, and
 * clipAndDeduplicate bounds and tidies the outcome. Trip JSON is read through readEurowagTrip and
 * buildEurowagTripPoints, so their empty results and break flags decide which trips count here.
 * Times are compared in UTC; the Amsterdam zone serves for calendar days.
 */
#include "gps/providers/eurowag/EurowagHistory.h"

#include "gps/providers/eurowag/EurowagJson.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

// The category starts at warning level, so the info line of the merge stays silent until logging
// rules enable it.
Q_LOGGING_CATEGORY(lcEurowagHistory, "quorvane.gps.eurowag.history", QtWarningMsg)

const QTimeZone& amsterdamZone()
{
    static const QTimeZone zone("Europe/Amsterdam");
    return zone;
}

// The zone decides the date: 23:30 UTC in winter is 00:30 of the next day in Amsterdam.
QDateTime inAmsterdam(const Instant& instant)
{
    return QDateTime::fromMSecsSinceEpoch(instant.toUtc().microsSinceEpoch() / 1000, Qt::UTC).toTimeZone(amsterdamZone());
}

qint64 utcMillis(const Instant& instant)
{
    return instant.toUtc().microsSinceEpoch() / 1000;
}

void sortByTime(QList<GpsHistoryPoint>& points)
{
    std::stable_sort(points.begin(), points.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return a.happens.toUtc().microsSinceEpoch() < b.happens.toUtc().microsSinceEpoch();
    });
}


// Trips without a readable start and end drop out. Sorting by start lets the summaries take
// first() and last() as the two ends of the period.
QList<EurowagTrip> parsedTripsByStart(const QList<Json>& trips)
{
    QList<EurowagTrip> parsed;
    for (const Json& trip : trips)
        if (auto t = readEurowagTrip(trip))
            parsed.append(*t);
    std::stable_sort(parsed.begin(), parsed.end(), [](const EurowagTrip& a, const EurowagTrip& b) { return a.start < b.start; });
    return parsed;
}

} // namespace

QString amsterdamDay(const Instant& instant)
{
    return inAmsterdam(instant).date().toString(Qt::ISODate);
}

QList<Instant> amsterdamDays(const Instant& from, const Instant& to)
{
    QList<Instant> days;
    // Both ends become Amsterdam dates first, so their times of day do not matter. A `to` on an
    // earlier day than `from` gives an empty list.
    const QDate last = inAmsterdam(to).date();
    for (QDate day = inAmsterdam(from).date(); day <= last; day = day.addDays(1))
        days.append(Instant::fromUtcMicros(QDateTime(day, QTime(0, 0), amsterdamZone()).toMSecsSinceEpoch() * 1000));
    return days;
}

std::optional<QString> routeTailTimeFrame(const Instant& start, const Instant& now)
{
    const qint64 startUs = start.toUtc().microsSinceEpoch();
    const qint64 nowUs = now.toUtc().microsSinceEpoch();
    constexpr qint64 hour = 3600LL * 1000000;
    // A start in the future has no frame, while one exactly 72 hours back still has.
    if (startUs > nowUs || startUs < nowUs - 72 * hour)
        return std::nullopt;
    const qint64 d = nowUs - startUs;
    // The smallest frame that reaches back to the start is chosen, limits included: exactly 12
    // hours is twelveHours, and 30 hours is fortyEightHours.
    if (d <= 12 * hour)
        return QStringLiteral("twelveHours");
    if (d <= 24 * hour)
        return QStringLiteral("twentyFourHours");
    if (d <= 48 * hour)
        return QStringLiteral("fortyEightHours");
    return QStringLiteral("seventyTwoHours");
}

QList<GpsHistoryPoint> clipAndDeduplicate(QList<GpsHistoryPoint> points, const Instant& from, const Instant& to)
{
    // In place: the points are large, and a history is mostly in order already.
    const qint64 fromUs = from.toUtc().microsSinceEpoch();
    const qint64 toUs = to.toUtc().microsSinceEpoch();
    points.removeIf([fromUs, toUs](const GpsHistoryPoint& p) {
        const qint64 at = p.happens.toUtc().microsSinceEpoch();
        return at < fromUs || at > toUs;
    });
    const auto earlier = [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return a.happens.toUtc().microsSinceEpoch() < b.happens.toUtc().microsSinceEpoch();
    };
    if (!std::is_sorted(points.cbegin(), points.cend(), earlier))
        std::stable_sort(points.begin(), points.end(), earlier);
    const auto repeats = [](const GpsHistoryPoint& previous, const GpsHistoryPoint& p) {
        return utcMillis(previous.happens) == utcMillis(p.happens)
            && std::abs(previous.position.latitude - p.position.latitude) < 0.000001
            && std::abs(previous.position.longitude - p.position.longitude) < 0.000001;
    };
    // std::unique compares each point with the last one kept, so repeats are found only among
    // neighbours and the sort above has to come first.
    points.erase(std::unique(points.begin(), points.end(), repeats), points.end());
    return points;
}

QList<GpsHistoryPoint> joinTripSegments(const QList<QList<GpsHistoryPoint>>& trips)
{
    QList<GpsHistoryPoint> joined;
    for (qsizetype i = 0; i < trips.size(); ++i) {
        joined.append(trips[i]);
        if (i < trips.size() - 1 && !trips[i].isEmpty())
            joined.append(historyStopMarker(trips[i].last()));
    }
    // Trips whose times overlap are interleaved here; the stable sort leaves points of equal time
    // in trip order.
    sortByTime(joined);
    return joined;
}

QList<GpsHistoryPoint> mergeTripsWithRouteTail(const QList<GpsHistoryPoint>& tripPoints, const Instant& from,
    const QList<GpsHistoryPoint>& routeTail, const Instant& to)
{
    // The tail is clipped before its start is read, so a tail point older than `from` cannot push
    // out trip points inside the period.
    QList<GpsHistoryPoint> tail = clipAndDeduplicate(routeTail, from, to);
    if (tail.isEmpty())
        return clipAndDeduplicate(tripPoints, from, to);
    const qint64 tailStart = tail.first().happens.toUtc().microsSinceEpoch();
    QList<GpsHistoryPoint> merged;
    for (const GpsHistoryPoint& p : tripPoints)
        if (p.happens.toUtc().microsSinceEpoch() < tailStart)
            merged.append(p);
    // The tail's own distances are continued from the last kept trip point: with 250040 there,
    // tail values 0 and 3.2 become 250040 and 250043.2. tripPoints must come in time order for
    // last() to be the newest.
    const double offset = !merged.isEmpty() && merged.last().cbKmmeter ? *merged.last().cbKmmeter : 0.0;
    if (offset != 0)
        for (GpsHistoryPoint& p : tail)
            if (p.cbKmmeter)
                *p.cbKmmeter += offset;
    tail.first().routeBreakBefore = true;
    const qsizetype prefix = merged.size();
    merged.append(tail);
    qCInfo(lcEurowagHistory).noquote() << QStringLiteral("Eurowag history merge: customer=%1 prefix=%2 routeTail=%3 merged=%4")
                                               .arg(tripPoints.size())
                                               .arg(prefix)
                                               .arg(tail.size())
                                               .arg(merged.size());
    return clipAndDeduplicate(merged, from, to);
}

bool tripNeedsRoute(const Json& trip)
{
    const QList<GpsHistoryPoint> own = buildEurowagTripPoints(trip);
    if (own.size() < 2)
        return false;
    // buildEurowagTripPoints flags all points as breaks only when the trip's own geometry gave
    // fewer than two positions, so one unflagged point proves a recorded line.
    for (const GpsHistoryPoint& p : own)
        if (!p.routeBreakBefore)
            return false;
    const std::optional<EurowagTrip> parsed = readEurowagTrip(trip);
    return parsed && parsed->distanceKm && *parsed->distanceKm >= 0.5 && parsed->startPosition && parsed->endPosition;
}

QString historicalRouteKey(const Json& trip)
{
    const std::optional<EurowagTrip> parsed = readEurowagTrip(trip);
    if (!parsed || !parsed->startPosition || !parsed->endPosition)
        return {};
    const auto six = [](double v) { return QString::number(v, 'f', 6); };
    return QStringLiteral("historical_route:%1:%2:%3:%4:%5:%6")
        .arg(parsed->start.toUtc().microsSinceEpoch() / 1000000)
        .arg(parsed->end.toUtc().microsSinceEpoch() / 1000000)
        .arg(six(parsed->startPosition->latitude), six(parsed->startPosition->longitude),
            six(parsed->endPosition->latitude), six(parsed->endPosition->longitude));
}

std::optional<GpsFuelSummary> eurowagTripsFuelSummary(const QList<Json>& trips)
{
    const QList<EurowagTrip> parsed = parsedTripsByStart(trips);
    if (parsed.isEmpty())
        return std::nullopt;
    double fuel = 0;
    double distance = 0;
    // Totals are divided instead of averaging the rates per trip, so longer trips weigh more: 30 L
    // over 100 km and 10 L over 50 km make 40 / 150 * 100, about 26.7 L/100 km.
    for (const EurowagTrip& t : parsed)
        if (t.totalConsumption && *t.totalConsumption > 0 && t.distanceKm && *t.distanceKm > 0) {
            fuel += *t.totalConsumption;
            distance += *t.distanceKm;
        }
    if (fuel <= 0 || distance <= 0)
        return std::nullopt;
    const double consumption = fuel / distance * 100;
    if (!std::isfinite(consumption) || consumption < 1 || consumption > 120)
        return std::nullopt;
    GpsFuelSummary summary;
    summary.consumptionLPer100 = consumption;
    summary.distanceKm = distance;
    // The period spans every readable trip, including those whose fuel or distance was not
    // counted.
    summary.from = parsed.first().start;
    summary.to = parsed.last().end;
    summary.source = QStringLiteral("eurowag_trips");
    summary.fuelLiters = fuel;
    return summary;
}

std::optional<GpsOdometerSummary> eurowagTripsOdometerSummary(const QList<Json>& trips)
{
    QList<EurowagTrip> parsed = parsedTripsByStart(trips);
    parsed.removeIf([](const EurowagTrip& t) { return !t.odometerStart || !t.odometerEnd; });
    if (parsed.isEmpty())
        return std::nullopt;
    double distance = 0;
    // A trip's own distance comes first, and a positive odometer difference serves when it is
    // absent. Driving between trips is in neither, so distanceKm can be less than endKm minus
    // startKm.
    for (const EurowagTrip& t : parsed) {
        if (t.distanceKm && *t.distanceKm > 0)
            distance += *t.distanceKm;
        else if (*t.odometerEnd - *t.odometerStart > 0)
            distance += *t.odometerEnd - *t.odometerStart;
    }
    GpsOdometerSummary summary;
    summary.endKm = *parsed.last().odometerEnd;
    summary.from = parsed.first().start;
    summary.to = parsed.last().end;
    summary.startKm = *parsed.first().odometerStart;
    summary.distanceKm = distance;
    return summary;
}

} // namespace quorvane
