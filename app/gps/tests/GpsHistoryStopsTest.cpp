// Stops of a loaded history: 15 minutes standing is a stop and 14 is not; gaps, drift, the odometer
// and failed windows end one; a stop running out of the period is cut and marked; breaks in the
// same failed window count once; and the tracker keeps a selection only while its stop is found.

#include "gps/history/screen/GpsHistoryStops.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;

constexpr std::int64_t kBase = 1'780'000'000; // seconds since the epoch
constexpr LatLng kDepot{42.6977, 23.3219};

Instant at(std::int64_t seconds) { return Instant::fromUtcMicros((kBase + seconds) * 1'000'000); }

GpsHistoryPoint point(std::int64_t seconds, double speed = 0, LatLng where = kDepot)
{
    GpsHistoryPoint p;
    p.happens = at(seconds);
    p.position = where;
    p.speed = speed;
    p.hasSpeed = true;
    return p;
}

// Standing every `step` seconds from `from` to `to`, both included.
QList<GpsHistoryPoint> standing(std::int64_t from, std::int64_t to, std::int64_t step = 60)
{
    QList<GpsHistoryPoint> out;
    for (std::int64_t s = from; s <= to; s += step)
        out.append(point(s));
    return out;
}

LatLng north(double meters) { return {kDepot.latitude + meters / 111'195.0, kDepot.longitude}; }

TEST(GpsHistoryStops, StandingFifteenMinutesIsAStopAndWhatEndsOne)
{
    struct Case {
        const char* name;
        QList<GpsHistoryPoint> points;
        QList<std::pair<std::int64_t, std::int64_t>> stops; // start and end, seconds
        QList<std::pair<bool, bool>> uncertain;
        int breaks = 0;
    };
    QList<GpsHistoryPoint> withGap = standing(0, 960);
    withGap.append(standing(1660, 2620));
    QList<GpsHistoryPoint> drift = standing(0, 960);
    drift.append(point(1020, 0, north(160)));
    drift.append(point(1080, 0, north(160)));
    QList<GpsHistoryPoint> odometerKept = standing(0, 960);
    QList<GpsHistoryPoint> odometerMoved = standing(0, 960);
    for (qsizetype i = 0; i < odometerKept.size(); ++i) {
        odometerKept[i].cbKmmeter = i == 8 ? 1000.04 : 1000.0;
        odometerMoved[i].cbKmmeter = i >= 8 ? 1000.06 : 1000.0;
    }
    QList<GpsHistoryPoint> driveThenStand{point(0, 60), point(60, 40)};
    driveThenStand.append(standing(120, 1200));
    driveThenStand.append(point(1260, 50));
    const QList<Case> cases{
        {"14 minutes", standing(0, 840), {}, {}, 0},
        {"15 minutes", standing(0, 900), {{0, 900}}, {{true, true}}, 0},
        {"observed arrival and departure", driveThenStand, {{120, 1200}}, {{false, false}}, 0},
        {"a 700 s gap splits the stand", withGap, {{0, 960}, {1660, 2620}}, {{true, true}, {true, true}}, 1},
        {"drifting 160 m ends it", drift, {{0, 960}}, {{true, false}}, 0},
        {"odometer +0.04 km keeps it", odometerKept, {{0, 960}}, {{true, true}}, 0},
        {"odometer +0.06 km ends it", odometerMoved, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HistoryStopScan scan = detectHistoryStops(c.points, {}, std::nullopt, std::nullopt);
        ASSERT_EQ(scan.stops.size(), c.stops.size());
        for (qsizetype i = 0; i < c.stops.size(); ++i) {
            EXPECT_EQ(scan.stops[i].start, at(c.stops[i].first));
            EXPECT_EQ(scan.stops[i].end, at(c.stops[i].second));
            EXPECT_EQ(scan.stops[i].startUncertain, c.uncertain[i].first);
            EXPECT_EQ(scan.stops[i].endUncertain, c.uncertain[i].second);
        }
        EXPECT_EQ(scan.dataBreaks, c.breaks);
        EXPECT_FALSE(scan.speedDataMissing);
    }
}

TEST(GpsHistoryStops, ThePeriodCutsAStopAndBreaksInOneFailedWindowCountOnce)
{
    // Standing since before the period: cut to its start and marked.
    HistoryStopScan scan = detectHistoryStops(standing(0, 3600), {}, std::nullopt, at(1230));
    ASSERT_EQ(scan.stops.size(), 1);
    EXPECT_EQ(scan.stops[0].start, at(1230));
    EXPECT_TRUE(scan.stops[0].startUncertain);
    scan = detectHistoryStops(standing(0, 3600), {}, at(1830), std::nullopt);
    ASSERT_EQ(scan.stops.size(), 1);
    EXPECT_EQ(scan.stops[0].end, at(1830));
    EXPECT_TRUE(scan.stops[0].endUncertain);

    // Three pairs inside one failed window are one break; the stands on either side stay apart.
    QList<GpsHistoryPoint> points = standing(0, 1200);
    points.append(standing(1260, 1380));
    points.append(standing(1440, 2700));
    scan = detectHistoryStops(points, {GpsHistoryInterval{at(1230), at(1410)}}, std::nullopt, std::nullopt);
    EXPECT_EQ(scan.dataBreaks, 1);
    ASSERT_EQ(scan.stops.size(), 2);
    EXPECT_EQ(scan.stops[0].end, at(1200));
    EXPECT_EQ(scan.stops[1].start, at(1440));

    // Without speeds nothing can be told.
    points = standing(0, 3600);
    for (GpsHistoryPoint& p : points)
        p.hasSpeed = false;
    scan = detectHistoryStops(points, {}, std::nullopt, std::nullopt);
    EXPECT_TRUE(scan.stops.isEmpty());
    EXPECT_TRUE(scan.speedDataMissing);
    EXPECT_EQ(scan.dataBreaks, 0);

    // Points arriving out of order are read in time order; a point at 0,0 is no position.
    points = standing(0, 1200);
    std::reverse(points.begin(), points.end());
    EXPECT_EQ(detectHistoryStops(points, {}, std::nullopt, std::nullopt).stops.size(), 1);
    points = standing(0, 1200);
    points[7].position = LatLng{0, 0};
    EXPECT_TRUE(detectHistoryStops(points, {}, std::nullopt, std::nullopt).stops.isEmpty());
}

TEST(GpsHistoryStops, TheKeyAndTheTrackerKeepTheSelectionOnlyWhileItsStopIsFound)
{
    EXPECT_EQ(historyPointKey(Instant::fromUtcMicros(1'700'000'000'000'001), LatLng{42.6977, 23.0}),
        u"1700000000000001|42.6977|23.0"_s);

    QList<GpsHistoryPoint> points = standing(0, 1200);
    points.append(point(1260, 50, north(2000)));
    points.append(standing(1320, 3000));
    GpsHistoryStopTracker tracker;
    EXPECT_TRUE(tracker.update(points, {}, u"CA1234"_s, at(0), at(4000)));
    ASSERT_EQ(tracker.scan().stops.size(), 2);
    const HistoryStop second = tracker.scan().stops[1];
    tracker.select(second, true);
    EXPECT_EQ(tracker.focusCount(), 1);
    // The same inputs again: nothing changes.
    EXPECT_FALSE(tracker.update(points, {}, u"CA1234"_s, at(0), at(4000)));
    // More points at the end: found again, so still selected.
    points.append(point(3060));
    EXPECT_TRUE(tracker.update(points, {}, u"CA1234"_s, at(0), at(4000)));
    ASSERT_TRUE(tracker.selected());
    EXPECT_EQ(tracker.selected()->key(), second.key());
    EXPECT_EQ(tracker.selected()->end, at(3060));
    // The second stand broken into pieces too short: its stop is gone, and so is the selection.
    for (qsizetype i = 25; i < points.size(); i += 10)
        points[i].speed = 30;
    EXPECT_TRUE(tracker.update(points, {}, u"CA1234"_s, at(0), at(4000)));
    EXPECT_FALSE(tracker.selected());
    // Another vehicle drops the selection even with the same stops.
    tracker.select(tracker.scan().stops[0], false);
    EXPECT_EQ(tracker.focusCount(), 1);
    EXPECT_TRUE(tracker.update(points, {}, u"CB9876"_s, at(0), at(4000)));
    EXPECT_FALSE(tracker.selected());
}

} // namespace
} // namespace quorvane::testing
