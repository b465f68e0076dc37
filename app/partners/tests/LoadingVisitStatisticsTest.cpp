// The loading-visit computation on small synthetic tracks: entry and exit by interpolated
// crossing, unsound steps, the stored geofence entry, the 8-hour exclusion, the time window and
// the visit nearest the planned time; and the driver's small pieces.

#include "partners/api/LoadingVisitStatistics.h"
#include "domain/tests/catalogue/TripStops.h"
#include "testing/LocalTimeZone.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

constexpr std::int64_t kMinute = 60LL * 1000000;
const Instant kPlanned = *Instant::parseIso(u"2026-12-10T08:00:00Z");

// A point `minutes` after the planned time, `metres` north of the stop (about 111 km a degree).
GpsHistoryPoint pointAt(double minutes, double metres)
{
    GpsHistoryPoint p;
    p.happens = kPlanned.addMicros(std::int64_t(minutes * kMinute));
    p.position = LatLng{42.0 + metres / 111000.0, 23.0};
    return p;
}

TripWithTrack trip(QList<GpsHistoryPoint> points, const char* address = "Acme Depot, Sofia")
{
    TripWithTrack t;
    t.trip.id = u"w1"_qs;
    t.trip.activities = {testing::tripStop(TripActivityType::loading, address, kPlanned, 42.0, 23.0)};
    t.points = std::move(points);
    return t;
}

TEST(LoadingVisits, EntryAndExitAreInterpolatedOnSoundSteps)
{
    // Outside at 3000 m, inside at 1000 m ten minutes later: the circle (2000 m) is crossed halfway.
    const LoadingVisitStatistics s = computeLoadingVisitStatistics(
        u"acme depot sofia"_qs, {trip({pointAt(-10, 3000), pointAt(0, 1000), pointAt(10, 500), pointAt(20, 500), pointAt(30, 500), pointAt(40, 500), pointAt(50, 500),
                                        pointAt(60, 1000), pointAt(70, 3000)})});
    ASSERT_EQ(s.visitMicros.size(), 1);
    EXPECT_NEAR(double(s.visitMicros[0]) / kMinute, 70.0, 0.2);
    ASSERT_TRUE(s.averageMicros);
    EXPECT_EQ(*s.averageMicros, s.visitMicros[0]);
}

TEST(LoadingVisits, TracksThatGiveNoVisitOrAnExcludedOne)
{
    // A gap over 15 minutes inside, no stored entry: the visit is broken and not counted.
    EXPECT_TRUE(computeLoadingVisitStatistics(u"Acme Depot"_qs, {trip({pointAt(-10, 3000), pointAt(0, 500), pointAt(40, 500), pointAt(45, 3000)})})
                    .visitMicros.isEmpty());
    // A gap over 15 minutes on entry, no stored entry: not counted.
    EXPECT_TRUE(computeLoadingVisitStatistics(u"Acme Depot"_qs, {trip({pointAt(-30, 3000), pointAt(0, 500), pointAt(10, 500), pointAt(20, 3000)})})
                    .visitMicros.isEmpty());
    // A visit still open at the end of the track is not recorded.
    EXPECT_TRUE(computeLoadingVisitStatistics(u"Acme Depot"_qs, {trip({pointAt(-10, 3000), pointAt(0, 500), pointAt(10, 500)})})
                    .visitMicros.isEmpty());
    // Another place's stop is not measured.
    EXPECT_TRUE(computeLoadingVisitStatistics(u"Beta Port"_qs, {trip({pointAt(-10, 3000), pointAt(0, 500), pointAt(10, 3000)})})
                    .visitMicros.isEmpty());
    // Points outside the window (12 h before) are ignored.
    EXPECT_TRUE(computeLoadingVisitStatistics(u"Acme Depot"_qs, {trip({pointAt(-800, 3000), pointAt(-790, 500), pointAt(-780, 3000)})})
                    .visitMicros.isEmpty());

    // Nine hours inside with a point every 10 minutes: excluded over 8 hours.
    QList<GpsHistoryPoint> long_{pointAt(-10, 3000)};
    for (int m = 0; m <= 540; m += 10)
        long_.append(pointAt(m, 100));
    long_.append(pointAt(550, 3000));
    const LoadingVisitStatistics over = computeLoadingVisitStatistics(u"Acme Depot"_qs, {trip(long_)});
    EXPECT_TRUE(over.visitMicros.isEmpty());
    EXPECT_EQ(over.excludedOverLimit, 1);
    EXPECT_FALSE(over.averageMicros);
}

TEST(LoadingVisits, StoredEntryStartsAVisitAcrossAGapAndTheNearestVisitWins)
{
    TripWithTrack t = trip({pointAt(-60, 3000), pointAt(0, 500), pointAt(10, 500), pointAt(14, 3000)});
    t.trip.activities[0].enteredGeofenceAt = kPlanned.addMicros(-20 * kMinute);
    const LoadingVisitStatistics s = computeLoadingVisitStatistics(u"Acme Depot"_qs, {t});
    ASSERT_EQ(s.visitMicros.size(), 1);
    EXPECT_GT(s.visitMicros[0], 30 * kMinute) << "from the stored entry 20 minutes before";

    // Two visits: the one starting nearest the planned time counts.
    const LoadingVisitStatistics two = computeLoadingVisitStatistics(
        u"Acme Depot"_qs,
        {trip({pointAt(-200, 3000), pointAt(-195, 500), pointAt(-190, 3000), pointAt(-5, 3000), pointAt(0, 500), pointAt(10, 500), pointAt(20, 500),
               pointAt(30, 500), pointAt(40, 500), pointAt(45, 3000)})});
    ASSERT_EQ(two.visitMicros.size(), 1);
    EXPECT_GT(two.visitMicros[0], 40 * kMinute);
}

// A stop's planned time without a zone is Sofia's, on a computer in any zone: the visit nearest
// 10:00 in Sofia (08:00 UTC in winter) counts, not one nearer 10:00 of the computer's own clock.
TEST(LoadingVisits, AZonelessPlannedTimeIsSofiasOnAnyComputer)
{
    TripWithTrack t = trip({pointAt(-5, 3000), pointAt(0, 500), pointAt(10, 500), pointAt(20, 500), pointAt(25, 3000),
        pointAt(175, 3000), pointAt(180, 500), pointAt(190, 500), pointAt(200, 500), pointAt(210, 500), pointAt(220, 500),
        pointAt(230, 500), pointAt(235, 3000)});
    t.trip.activities[0].dateTime = *Instant::parseIso(u"2026-12-10T10:00:00"_qs);
    for (const char* zone : {"Europe/Sofia", "UTC", "America/New_York", "Asia/Tokyo"}) {
        SCOPED_TRACE(zone);
        const testing::LocalTimeZone machine(zone);
        const LoadingVisitStatistics s = computeLoadingVisitStatistics(u"Acme Depot"_qs, {t});
        ASSERT_EQ(s.visitMicros.size(), 1);
        EXPECT_NEAR(double(s.visitMicros[0]) / kMinute, 26.0, 1.0) << "the visit from 08:00 UTC, not the hour-long one from 11:00";
    }
}

TEST(LoadingVisits, DriverPieces)
{
    EXPECT_EQ(loadingVisitCacheKey(42.5, std::nullopt, u"acme"_qs), u"acme|42.50000|"_qs);
    const QList<GpsHistoryPoint> merged = mergeTrackPoints({pointAt(0, 1), pointAt(10, 1)}, {pointAt(10, 2), pointAt(5, 3)});
    ASSERT_EQ(merged.size(), 3);
    EXPECT_EQ(merged[1].happens, pointAt(5, 0).happens);
    EXPECT_NEAR(merged[2].position.latitude, pointAt(10, 2).position.latitude, 1e-12) << "the fetched point wins";
    const struct {
        std::int64_t minutes;
        const char* en;
        const char* bg;
    } texts[] = {{45, "45m", "45 мин"}, {120, "2h", "2 ч"}, {85, "1h 25m", "1 ч 25 мин"}};
    for (const auto& c : texts) {
        EXPECT_EQ(loadingDurationText(c.minutes * kMinute, true), QString::fromUtf8(c.en));
        EXPECT_EQ(loadingDurationText(c.minutes * kMinute, false), QString::fromUtf8(c.bg));
    }
}

} // namespace
} // namespace quorvane
