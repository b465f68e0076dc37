#pragma once

// A vehicle's history cut into driving ranges (the one cutter of the toll plan), each summarised
// for the history panel, and grouped by Sofia day.

#include "core/runtime/Instant.h"
#include "core/runtime/TextPair.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "gps/planner/HistoryTolls.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

struct GpsDrivingRange {
    Instant startTime;
    Instant endTime;
    LatLng startPosition;
    LatLng endPosition;
    std::optional<double> odometerAtStartKm;
    std::optional<double> odometerAtEndKm;
    // The absolute odometer difference when both readings are known, else 0.
    double distanceKm = 0;
    QList<HistoryRangePoint> points;

    std::int64_t durationSeconds() const
    {
        return (endTime.toUtc().microsSinceEpoch() - startTime.toUtc().microsSinceEpoch()) / 1'000'000;
    }
    friend bool operator==(const GpsDrivingRange& a, const GpsDrivingRange& b)
    {
        return a.startTime == b.startTime && a.endTime == b.endTime && a.points.size() == b.points.size();
    }
};

HistoryRangePoint historyRangePoint(const GpsHistoryPoint& point);
QList<HistoryRangePoint> historyRangePoints(const QList<GpsHistoryPoint>& points);
// The summary of a range's points (at least one).
GpsDrivingRange buildDrivingRange(const QList<HistoryRangePoint>& points);
QList<GpsDrivingRange> gpsDrivingRanges(const QList<GpsHistoryPoint>& points);

struct GpsDrivingDay {
    QString dayKey; // "dd-MM-yyyy" of the Sofia day of the first range's start
    QList<GpsDrivingRange> ranges;
    double distanceKm = 0;
    std::int64_t drivingSeconds = 0;
};
// Ranges grouped by the Sofia day they start on, in time order.
QList<GpsDrivingDay> groupDrivingRangesByDay(const QList<GpsDrivingRange>& ranges);

// The driven track as separate journeys: a journey ends before a point that starts a new one and
// after a point whose ignition or engine is off (that point belongs to none); journeys of fewer
// than two points are dropped, so no line crosses a parked period.
QList<QList<LatLng>> historyJourneys(const QList<GpsHistoryPoint>& points);

// Every how many history points a direction arrow is drawn at a zoom: none below 8, then 15 (20
// for a picked range) below 10, 10 below 12, 5 below 14, 2 below 16, else every point.
std::optional<int> historyArrowStep(double zoom, bool rangeMode);

// The figures of a history's summary or of one driving range: from the first to the last point
// (a range's own times, ends and distance), the fuel used by the provider's counter when it did
// not go down, and the average consumption over at least 0.1 km.
struct GpsRangeFigures {
    Instant startTime;
    Instant endTime;
    LatLng startPosition;
    LatLng endPosition;
    std::optional<QString> startAddress;
    std::optional<QString> endAddress;
    std::optional<double> startOdometerKm;
    std::optional<double> endOdometerKm;
    std::int64_t durationSeconds = 0;
    double distanceKm = 0;
    std::optional<double> fuelUsedLiters;
    std::optional<double> averageLitersPer100Km;
};
GpsRangeFigures gpsHistorySummaryFigures(const GpsHistoryPoint& first, const GpsHistoryPoint& last);
// `first` and `last`: the range's first and last history points, for their addresses and fuel
// counters (none when unknown).
GpsRangeFigures gpsDrivingRangeFigures(
    const GpsDrivingRange& range, const GpsHistoryPoint* first, const GpsHistoryPoint* last);

// "59:59" under an hour, else "01:00:05", "26:03:00".
QString formatGpsDuration(std::int64_t seconds);
// "12,50 km" ("12,50 км" in Bulgarian): two decimals with a decimal comma.
QString formatGpsKm(double km, Language language = Language::english);
// "14:05 BG (EEST)", with the date first ("06-07-2025 14:05 BG (EEST)") when asked; "БГ" in
// Bulgarian.
QString formatGpsPointTime(Instant instant, bool withDate, Language language);
// The two instants fall on different Sofia calendar days.
bool spansTwoDays(Instant first, Instant last);

// The day header pinned over a scrolled day list. `headerTops`: each laid-out inline day header's
// key and top relative to the list's top edge (any order); `dayKeys`: the list's days in order.
// The pinned day is the last header at or above the top edge, else the day before the topmost
// header (the first day's own); the next day's header pushes it up while it is less than
// `headerHeight` below the edge (offset from 0 down to -headerHeight). `reached`: some header has
// met the top edge. None without days or headers.
struct PinnedDayHeader {
    QString dayKey;
    int offset = 0;
    bool reached = false;
    friend bool operator==(const PinnedDayHeader&, const PinnedDayHeader&) = default;
};
inline constexpr int kDayHeaderHeight = 40;
std::optional<PinnedDayHeader> pinnedDayHeader(const QList<QString>& dayKeys,
    QList<std::pair<QString, int>> headerTops, int headerHeight = kDayHeaderHeight);

// "<m> min" under an hour, else "<h> h <m> min" ("мин", "ч").
QString formatDurationHoursMinutes(std::int64_t seconds, Language language);

} // namespace quorvane
