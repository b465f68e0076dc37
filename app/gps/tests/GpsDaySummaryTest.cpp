// Today's figures of a GPS vehicle: movement, driving minutes by the driver's work type, the
// odometer distance and the work period's start; the refresh over the day and the last 15 hours,
// then only since the last point; the day data kept for 12 vehicles in the account; a signed-out
// client clearing the time-based figures.

#include "core/util/SofiaTime.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/tests/QuietGpsProviderClient.h"
#include "gps/history/screen/GpsDaySummary.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

namespace quorvane::testing::daySummary {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

Instant sofia(int y, int mo, int d, int h, int mi) { return sofiaDateTimeToUtc(QDate(y, mo, d), h, mi); }

GpsHistoryPoint point(Instant at, double speed = 0, LatLng where = {42.6977, 23.3219})
{
    GpsHistoryPoint p;
    p.happens = at;
    p.position = where;
    p.speed = speed;
    p.hasSpeed = true;
    return p;
}

GpsHistoryPoint working(Instant at, bool isWorking)
{
    GpsHistoryPoint p = point(at);
    p.driverWorktype = isWorking ? u" working "_s : u"REST"_s;
    return p;
}

LatLng northOf(double meters) { return {42.6977 + meters / 111'130.0, 23.3219}; }

TEST(GpsDaySummary, MovementDrivingMinutesOdometerAndTheWorkPeriod)
{
    const Instant t = sofia(2026, 3, 10, 10, 0);
    EXPECT_TRUE(hasMovement({point(t, 0.2)}));
    EXPECT_FALSE(hasMovement({point(t), point(t.addSecs(60), 0, northOf(49))}));
    EXPECT_TRUE(hasMovement({point(t), point(t.addSecs(60), 0, northOf(50.4))}));

    // 5 + 10 (the 15-minute gap counts 10) + 1 minutes; a last working point 20 minutes ago adds 10.
    const QList<GpsHistoryPoint> shift{working(t, true), working(t.addSecs(300), true), working(t.addSecs(1200), true),
        working(t.addSecs(1260), false)};
    EXPECT_EQ(drivingMinutesFromPoints(shift, t.addSecs(3600)), 16);
    EXPECT_EQ(drivingMinutesFromPoints({working(t, true)}, t.addSecs(1200)), 10);
    EXPECT_EQ(drivingMinutesFromPoints({working(t, true), working(t.addSecs(30), false)}, t.addSecs(60)), 0);
    EXPECT_EQ(drivingMinutesFromPoints({}, t), std::nullopt);

    const auto odometer = [&](QList<double> readings) {
        QList<GpsHistoryPoint> points;
        for (qsizetype i = 0; i < readings.size(); ++i) {
            points.append(point(t.addSecs(i * 60)));
            points.last().cbKmmeter = readings[i];
        }
        return odometerDistanceKm(points);
    };
    EXPECT_EQ(odometer({0, 1200.5, 1260.0}), 59.5);
    EXPECT_EQ(odometer({0, 1200.5}), std::nullopt);
    EXPECT_EQ(odometer({1260.0, 1200.5}), std::nullopt);

    const Instant evening = sofia(2026, 3, 9, 20, 0);
    const QList<GpsHistoryPoint> afterLongPause{point(evening, 40), point(evening.addSecs(3600), 40),
        point(sofia(2026, 3, 10, 6, 30), 40)};
    EXPECT_EQ(findWorkPeriodStart(afterLongPause), sofia(2026, 3, 10, 6, 30));
    const QList<GpsHistoryPoint> shortPause{point(evening, 40), point(evening.addSecs(3600), 40),
        point(evening.addSecs(3600 + 8 * 3600 + 59 * 60), 40)};
    EXPECT_EQ(findWorkPeriodStart(shortPause), evening);

    EXPECT_TRUE(isOutsideCurrentDay(std::nullopt, t));
    EXPECT_FALSE(isOutsideCurrentDay(sofia(2026, 3, 10, 0, 0), t));
    EXPECT_EQ(incrementalFetchStart(sofia(2026, 3, 10, 0, 0), sofia(2026, 3, 10, 0, 0).addSecs(10)),
        sofia(2026, 3, 10, 0, 0));

    // A point of the second list replaces the first's at the same time and place.
    GpsHistoryPoint newer = point(t, 12);
    const QList<GpsHistoryPoint> merged = mergeHistoryPoints({point(t.addSecs(60)), point(t)}, {newer});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].speed, 12);

    GpsDayCache cache;
    for (int i = 0; i < 13; ++i)
        cache.put(QString::number(i), GpsDayData{t, {}, {}, true, t});
    EXPECT_EQ(cache.size(), 12);
    EXPECT_EQ(cache.find(u"0"_s), nullptr);
    EXPECT_NE(cache.find(u"12"_s), nullptr);
}

// A client answering history from a fixed list, recording what was asked.
class DayHistoryClient final : public testing::QuietGpsProviderClient {
public:
    explicit DayHistoryClient(ManualClock& clock) : m_clock(clock) {}
    QList<GpsHistoryPoint> history;
    QList<std::pair<Instant, Instant>> asked;

    QCoro::Task<QList<GpsHistoryPoint>> historyPoints(GpsHistoryQuery query) override
    {
        asked.append({query.from, query.to});
        co_await m_clock.sleep(1s);
        QList<GpsHistoryPoint> out;
        for (const GpsHistoryPoint& p : history)
            if (!(p.happens < query.from) && !(p.happens > query.to))
                out.append(p);
        co_return out;
    }

private:
    ManualClock& m_clock;
};

TEST(GpsDaySummary, TheDayAndFifteenHoursFirstThenOnlyTheNewPointsAndTheCacheOnReselection)
{
    ManualClock clock(sofia(2026, 3, 10, 10, 0));
    DayHistoryClient client(clock);
    GpsVehicle vehicle;
    vehicle.id = u"77"_s;
    vehicle.provider = GpsProvider::rangeGps;
    // Driving from 21:00 the evening before and again this morning after a pause shorter than 9
    // hours: the work period began before midnight.
    client.history = {point(sofia(2026, 3, 9, 11, 0), 50), point(sofia(2026, 3, 9, 21, 0), 50),
        point(sofia(2026, 3, 9, 23, 30), 40), point(sofia(2026, 3, 10, 7, 0), 60), point(sofia(2026, 3, 10, 9, 59), 0)};
    client.history[3].cbKmmeter = 1000;
    client.history[4].cbKmmeter = 1150;
    const VehicleDaySummaryNotifier::Sources sources{
        [&](const QString& key) { return key == vehicle.key() ? std::optional<GpsVehicle>(vehicle) : std::nullopt; },
        [&](const GpsVehicle&) -> GpsProviderClient* { return &client; }};
    GpsDayCache cache;
    {
        VehicleDaySummaryNotifier notifier(vehicle.key(), sources, cache, clock);
        EXPECT_TRUE(notifier.summary().isLoading);
        clock.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return !notifier.summary().isLoading; }));
        ASSERT_EQ(client.asked.size(), 1);
        EXPECT_EQ(client.asked[0].first, sofia(2026, 3, 9, 19, 0));
        EXPECT_EQ(notifier.summary().points.size(), 2); // today's only
        EXPECT_EQ(notifier.summary().odometerDistanceKm, 150);
        EXPECT_EQ(notifier.summary().workPeriodStart, sofia(2026, 3, 9, 21, 0));
        EXPECT_TRUE(notifier.summary().hasMovement);

        // Ten seconds on: only since the last point, less 30 s.
        client.history.append(point(sofia(2026, 3, 10, 10, 0).addSecs(5), 30));
        clock.advance(9s);
        ASSERT_EQ(client.asked.size(), 2);
        EXPECT_TRUE(notifier.summary().isRefreshing);
        clock.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return !notifier.summary().isRefreshing; }));
        EXPECT_EQ(client.asked[1].first, sofia(2026, 3, 10, 9, 59).addSecs(-30));
        EXPECT_EQ(notifier.summary().points.size(), 3);
    }
    // Selected again the same day: the figures are there before any answer.
    {
        VehicleDaySummaryNotifier again(vehicle.key(), sources, cache, clock);
        EXPECT_EQ(again.summary().points.size(), 3);
        EXPECT_EQ(again.summary().odometerDistanceKm, 150);
        EXPECT_TRUE(again.summary().isRefreshing);
        clock.advance(1s);
        ASSERT_TRUE(waitUntil([&] { return !again.summary().isRefreshing; }));
        EXPECT_EQ(client.asked.last().first, sofia(2026, 3, 10, 10, 0).addSecs(5 - 30));

        // Signed out: no request, history not available, the time-based figures gone.
        client.signedIn = false;
        const qsizetype asked = client.asked.size();
        again.refresh(true);
        EXPECT_FALSE(again.summary().providerAvailable);
        EXPECT_EQ(again.summary().workPeriodStart, std::nullopt);
        EXPECT_EQ(again.summary().odometerDistanceKm, std::nullopt);
        EXPECT_EQ(client.asked.size(), asked);
    }
    // Another account has a cache of its own.
    ProviderContainer app({}, clock);
    ProviderContainer first(app, ProviderScope::account, {});
    ProviderContainer second(app, ProviderScope::account, {});
    first.read(gpsDayCacheProvider).put(vehicle.key(), GpsDayData{});
    EXPECT_EQ(second.read(gpsDayCacheProvider).find(vehicle.key()), nullptr);
}

} // namespace
} // namespace quorvane::testing::daySummary
