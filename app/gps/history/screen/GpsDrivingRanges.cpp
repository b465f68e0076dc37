/*
 * Turns raw history points into the figures, day groups and map lines of the history panel. Points
 * are first reduced to range points and cut by splitHistoryIntoDrivingRanges, then each range is
 * summarised and collected into its day; the map's journeys are cut separately, straight from the
 * raw points. Distances come from odometer readings, not from positions. The functions keep no
 * state between calls, so each result follows from its arguments, and most of them rely on the
 * points being in time order.
 */
#include "gps/history/screen/GpsDrivingRanges.h"

#include "core/shell/AppStrings.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

HistoryRangePoint historyRangePoint(const GpsHistoryPoint& point)
{
    HistoryRangePoint out;
    out.position = point.position;
    out.time = point.happens;
    out.heading = point.direction;
    out.ignition = point.ignition;
    out.engine = point.engine;
    out.odometerKm = point.cbKmmeter;
    return out;
}

QList<HistoryRangePoint> historyRangePoints(const QList<GpsHistoryPoint>& points)
{
    QList<HistoryRangePoint> out;
    out.reserve(points.size());
    for (const GpsHistoryPoint& p : points)
        out.append(historyRangePoint(p));
    return out;
}

// Start and end are simply the first and last elements, so the points have to be in time order. An
// empty list gives a default range, because constFirst() may not be called on it.
GpsDrivingRange buildDrivingRange(const QList<HistoryRangePoint>& points)
{
    GpsDrivingRange range;
    if (points.isEmpty())
        return range;
    const HistoryRangePoint& first = points.constFirst();
    const HistoryRangePoint& last = points.constLast();
    range.startTime = first.time;
    range.endTime = last.time;
    range.startPosition = first.position;
    range.endPosition = last.position;
    range.odometerAtStartKm = first.odometerKm;
    range.odometerAtEndKm = last.odometerKm;
    // The distance stays 0 unless both readings are known. A counter that went down still gives a
    // positive distance: 1000 to 990 counts as 10 km.
    if (first.odometerKm && last.odometerKm)
        range.distanceKm = std::abs(*last.odometerKm - *first.odometerKm);
    range.points = points;
    return range;
}

QList<GpsDrivingRange> gpsDrivingRanges(const QList<GpsHistoryPoint>& points)
{
    QList<GpsDrivingRange> out;
    for (const QList<HistoryRangePoint>& range : splitHistoryIntoDrivingRanges(historyRangePoints(points)))
        out.append(buildDrivingRange(range));
    return out;
}

// Each range is compared only with the last day opened, so ranges out of time order would open the
// same day twice. A range that runs past midnight counts wholly towards the day it starts on.
QList<GpsDrivingDay> groupDrivingRangesByDay(const QList<GpsDrivingRange>& ranges)
{
    QList<GpsDrivingDay> days;
    for (const GpsDrivingRange& range : ranges) {
        const QString key = formatDayKey(range.startTime);
        if (days.isEmpty() || days.constLast().dayKey != key)
            days.append(GpsDrivingDay{key, {}, 0, 0});
        // Taken after the append, which may move the list's storage and leave an earlier reference
        // dangling.
        GpsDrivingDay& day = days.last();
        day.ranges.append(range);
        day.distanceKm += range.distanceKm;
        day.drivingSeconds += range.durationSeconds();
    }
    return days;
}

// Collects positions in `open` and moves them to the result at each cut. With points on, on, off,
// on, on the result is two journeys, of points 0-1 and 3-4, and the off point is in neither.
QList<QList<LatLng>> historyJourneys(const QList<GpsHistoryPoint>& points)
{
    QList<QList<LatLng>> journeys;
    QList<LatLng> open;
    auto close = [&] {
        if (open.size() >= 2)
            journeys.append(open);
        open.clear();
    };
    auto off = [](const GpsHistoryPoint& p) { return p.ignition == false || p.engine == false; };
    for (qsizetype i = 0; i < points.size(); ++i) {
        const GpsHistoryPoint& p = points[i];
        // The cut comes before the append below, so a point marked with a break becomes the first
        // point of the next journey.
        if (p.routeBreakBefore || (i > 0 && off(points[i - 1])))
            close();
        if (off(p)) {
            close();
            continue;
        }
        open.append(p.position);
    }
    // A journey that runs up to the last point has met no cut yet and would be lost without this
    // call.
    close();
    return journeys;
}

// Each bound belongs to the next step: zoom 9.5 gives 15 or 20, zoom 10 gives 10. `rangeMode`
// matters only from 8 up to 10.
std::optional<int> historyArrowStep(double zoom, bool rangeMode)
{
    if (zoom < 8)
        return std::nullopt;
    if (zoom < 10)
        return rangeMode ? 20 : 15;
    if (zoom < 12)
        return 10;
    if (zoom < 14)
        return 5;
    if (zoom < 16)
        return 2;
    return 1;
}

QString formatDurationHoursMinutes(std::int64_t seconds, Language language)
{
    const bool en = language == Language::english;
    // Negative durations count as 0 and leftover seconds are cut, not rounded: 3659 s is 60
    // minutes and reads "1 h 0 min".
    const std::int64_t minutes = std::max<std::int64_t>(0, seconds) / 60;
    if (minutes < 60)
        return u"%1 %2"_s.arg(minutes).arg(en ? u"min"_s : u"мин"_s);
    return u"%1 %2 %3 %4"_s.arg(minutes / 60).arg(en ? u"h"_s : u"ч"_s).arg(minutes % 60).arg(en ? u"min"_s : u"мин"_s);
}

namespace {

std::int64_t secondsBetween(Instant a, Instant b)
{
    return (b.toUtc().microsSinceEpoch() - a.toUtc().microsSinceEpoch()) / 1'000'000;
}

// Reads figures.distanceKm, so the caller has to set the distance first. From 100 to 130 litres
// over 120 km gives 30 litres used and an average of 25 per 100 km. A missing reading or a counter
// that went down leaves both figures empty.
void addFuel(GpsRangeFigures& figures, const GpsHistoryPoint* first, const GpsHistoryPoint* last)
{
    if (first && last && first->totalFuelLiters && last->totalFuelLiters && *last->totalFuelLiters >= *first->totalFuelLiters)
        figures.fuelUsedLiters = *last->totalFuelLiters - *first->totalFuelLiters;
    // The lower bound keeps the division away from zero and from tiny distances that would blow up
    // the average.
    if (figures.fuelUsedLiters && figures.distanceKm >= 0.1)
        figures.averageLitersPer100Km = *figures.fuelUsedLiters / figures.distanceKm * 100;
}

} // namespace

GpsRangeFigures gpsHistorySummaryFigures(const GpsHistoryPoint& first, const GpsHistoryPoint& last)
{
    GpsRangeFigures f;
    f.startTime = first.happens;
    f.endTime = last.happens;
    f.startPosition = first.position;
    f.endPosition = last.position;
    f.startAddress = first.address;
    f.endAddress = last.address;
    f.startOdometerKm = first.cbKmmeter;
    f.endOdometerKm = last.cbKmmeter;
    f.durationSeconds = secondsBetween(first.happens, last.happens);
    if (first.cbKmmeter && last.cbKmmeter)
        f.distanceKm = std::abs(*last.cbKmmeter - *first.cbKmmeter);
    addFuel(f, &first, &last);
    return f;
}

// Times, ends, odometer and distance come from the range itself; the two history points add only
// addresses and fuel, and either may be null.
GpsRangeFigures gpsDrivingRangeFigures(const GpsDrivingRange& range, const GpsHistoryPoint* first, const GpsHistoryPoint* last)
{
    GpsRangeFigures f;
    f.startTime = range.startTime;
    f.endTime = range.endTime;
    f.startPosition = range.startPosition;
    f.endPosition = range.endPosition;
    if (first)
        f.startAddress = first->address;
    if (last)
        f.endAddress = last->address;
    f.startOdometerKm = range.odometerAtStartKm;
    f.endOdometerKm = range.odometerAtEndKm;
    f.durationSeconds = range.durationSeconds();
    f.distanceKm = range.distanceKm;
    if (!range.points.isEmpty())
        addFuel(f, first, last);
    return f;
}

QString formatGpsDuration(std::int64_t seconds)
{
    const std::int64_t s = std::max<std::int64_t>(0, seconds);
    const std::int64_t hours = s / 3600;
    // Minutes are taken modulo 60 because the hours are written apart: 3605 s gives "00:05" here
    // and "01:00:05" in the end. Hours do not wrap at a day.
    const QString minutesSeconds = u"%1:%2"_s.arg(s / 60 % 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    return hours < 1 ? minutesSeconds : u"%1:"_s.arg(hours, 2, 10, QLatin1Char('0')) + minutesSeconds;
}

QString formatGpsKm(double km, Language language)
{
    // QString::number writes a dot whatever the system locale, so replacing it is enough. No space
    // is added here; the unit text has to bring its own.
    return QString::number(km, 'f', 2).replace(u'.', u',') + sharedTexts::km.pick(language);
}

QString formatGpsPointTime(Instant instant, bool withDate, Language language)
{
    const QString tag = language == Language::english ? u"BG"_s : u"БГ"_s;
    const QString clock = withDate ? formatSofiaDayMonthYearTime(instant) : formatSofiaTimeOfDay(instant);
    return clock + u' ' + tag + u" ("_s + sofiaZoneAbbreviation(instant.toUtc()) + u')';
}

bool spansTwoDays(Instant first, Instant last)
{
    return sofiaCalendarDay(first.toUtc()) != sofiaCalendarDay(last.toUtc());
}

// The header tops come by value because they are filtered and sorted here. With tops -300, -20 and
// 25 and a height of 40, the second day is pinned and the third pushes it to offset 25 - 40 = -15.
std::optional<PinnedDayHeader> pinnedDayHeader(
    const QList<QString>& dayKeys, QList<std::pair<QString, int>> headerTops, int headerHeight)
{
    // Headers of days that are not in the list go first, so the lookups in `dayKeys` below always
    // find their key.
    headerTops.removeIf([&](const std::pair<QString, int>& top) { return !dayKeys.contains(top.first); });
    if (dayKeys.isEmpty() || headerTops.isEmpty())
        return std::nullopt;
    // The steps below depend on this order: the last top at or above 0 is the nearest one to the
    // edge, and the first entry is the topmost header.
    std::stable_sort(headerTops.begin(), headerTops.end(),
        [](const std::pair<QString, int>& a, const std::pair<QString, int>& b) { return a.second < b.second; });
    PinnedDayHeader pinned;
    // Runs on without a break, so each later header that has met the edge replaces the one before.
    for (const auto& [key, top] : std::as_const(headerTops))
        if (top <= 0) {
            pinned.dayKey = key;
            pinned.reached = true;
        }
    // With all headers below the edge, the rows at the top belong to the day before the topmost
    // header. The clamp keeps the first day when there is none before it.
    if (!pinned.reached) {
        const qsizetype first = dayKeys.indexOf(headerTops.constFirst().first);
        pinned.dayKey = dayKeys[std::max<qsizetype>(0, first - 1)];
    }
    const qsizetype index = dayKeys.indexOf(pinned.dayKey);
    // A header exactly at the edge is itself the pinned one, and one a full height below does not
    // touch it yet, so both bounds are excluded.
    const auto pushes = [&](int top) { return top > 0 && top < headerHeight; };
    const auto laterTop = std::find_if(headerTops.cbegin(), headerTops.cend(),
        [&](const std::pair<QString, int>& top) { return dayKeys.indexOf(top.first) > index; });
    if (laterTop != headerTops.cend() && pushes(laterTop->second)) {
        pinned.offset = laterTop->second - headerHeight;
    } else if (index + 1 < dayKeys.size()) {
        const auto next = std::find_if(headerTops.cbegin(), headerTops.cend(),
            [&](const std::pair<QString, int>& top) { return top.first == dayKeys[index + 1]; });
        if (next != headerTops.cend() && pushes(next->second))
            pinned.offset = next->second - headerHeight;
    }
    return pinned;
}

} // namespace quorvane
