// Tolls of GPS history: the request budget, the cache (bounded), the fallback along at most 25
// points, and pricing path by path at the time the vehicle entered each path. The matching and
// pricing are stand-ins that count their calls.

#include "gps/planner/HistoryTolls.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "domain/catalogue/RoutingEnums.h"
#include "routing/tests/StepGate.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

// Builds points one minute and 0.01 degrees of latitude apart, so positions and times within a
// range differ. The key is taken as given, and equal keys mean the same cache entry.
HistoryTollRange range(const QString& key, int points = 4)
{
    HistoryTollRange r{key, {}};
    for (int i = 0; i < points; ++i)
        r.points.append(HistoryRangePoint{LatLng{42.0 + i * 0.01, 23.0}, Instant::fromUtcMicros((1797667200LL + i * 60) * 1000000), 90.0});
    return r;
}

RouteResult priced(double total, QMap<QString, double> byCountry)
{
    RouteResult r;
    r.tollTotal = total;
    r.tollsByCountry = byCountry;
    return r;
}

// Counts the calls a HistoryTollService makes and answers them at once. The lambdas capture this,
// so a Matcher must stay where it was built. The counters stand before the service, so they exist
// before it is constructed and are destroyed after it.
struct Matcher {
    int matches = 0;
    int routeIdPrices = 0;
    int waypointPrices = 0;
    QList<int> waypointCounts;
    QList<Instant> departures;
    QList<std::chrono::milliseconds> pauses;
    // Ranges whose key starts with "unmatched" have a path without route id.
    HistoryTollService service{HistoryTollMatching{
                                   .match = [this](QList<TrackPosition> positions, PtvRequestBudget*) -> QCoro::Task<QList<HistoryMatchedPath>> {
                                       ++matches;
                                       // The matcher is not given the key, so the count of 7
                                       // points is what selects the path with an empty route id.
                                       if (positions.size() == 7)
                                           co_return QList<HistoryMatchedPath>{{u"r1"_s, 0}, {u""_s, 3}};
                                       // Start index 99 lies past the end of the ranges used here,
                                       // which exercises the clamping: in a range of 4 points it
                                       // becomes index 3.
                                       co_return QList<HistoryMatchedPath>{{u"r1"_s, 0}, {u"r2"_s, 99}};
                                   },
                                   .priceRouteId = [this](QString id, Instant at, TruckVehicleProfile, PtvRequestBudget*) -> QCoro::Task<RouteResult> {
                                       ++routeIdPrices;
                                       departures.append(at);
                                       co_return id == u"r1"_s ? priced(10, {{u"BG"_s, 10}}) : priced(5, {{u"RO"_s, 4}, {u"BG"_s, 1}});
                                   },
                                   .priceWaypoints = [this](Instant, TruckVehicleProfile, QList<LatLng> points, PtvRequestBudget*) -> QCoro::Task<RouteResult> {
                                       ++waypointPrices;
                                       waypointCounts.append(int(points.size()));
                                       co_return priced(7, {{u"HU"_s, 7}});
                                   }},
        [this](std::chrono::milliseconds pause) -> QCoro::Task<void> {
            // Records the pause and returns without waiting, so the tests can check pauses without
            // spending the time.
            pauses.append(pause);
            co_return;
        }};
};

TEST(HistoryTolls, BudgetTable)
{
    Matcher m;
    // Each uncached range is estimated at three calls: 83 ranges make 249 and still pass, 84 make
    // 252 and are refused.
    const struct {
        int ranges;
        int calls;
        bool over;
    } cases[] = {{0, 0, false}, {1, 3, false}, {83, 249, false}, {84, 252, true}};
    for (const auto& c : cases) {
        QList<HistoryTollRange> ranges;
        for (int i = 0; i < c.ranges; ++i)
            ranges.append(range(u"k%1"_s.arg(i)));
        const HistoryTollPlan plan = m.service.plan(ranges, 100, 50);
        EXPECT_EQ(plan.estimatedApiCalls, c.calls) << c.ranges;
        EXPECT_EQ(plan.overBudget, c.over) << c.ranges;
        EXPECT_EQ(m.service.preview(plan).overBudget, c.over) << c.ranges;
        if (c.over) {
            try {
                // The refusal is thrown inside the task and comes out through runTask; reaching
                // the next line means that nothing was thrown.
                runTask(m.service.calculate(plan, TruckVehicleProfile::standard()));
                ADD_FAILURE();
            } catch (const StateError& e) {
                EXPECT_EQ(e.message(), u"GPS history toll calculation would exceed the accuracy-safe API budget. Narrow the date range "
                                       "or calculate a single movement range."_s);
            }
            EXPECT_EQ(m.matches, 0) << "refused before any request";
        }
    }
}

TEST(HistoryTolls, PricesPathsCachesAndFallsBack)
{
    Matcher m;
    // The three ranges have 4, 7 and 30 points. Just the second has the 7 points that make the
    // matcher leave out a route id.
    const QList<HistoryTollRange> ranges{range(u"a"_s), range(u"unmatched"_s, 7), range(u"c"_s, 30)};
    QList<std::pair<int, int>> progress;
    const HistoryTollResult first = runTask(m.service.calculate(m.service.plan(ranges, 500, 41), TruckVehicleProfile::standard(),
        [&](int done, int total) { progress.append({done, total}); }));
    // a and c: two paths each (r1 10 BG; r2 4 RO + 1 BG); the unmatched one: 7 HU by waypoints.
    EXPECT_DOUBLE_EQ(first.totalToll, 15 + 7 + 15);
    // BG is 10 + 1 for each of a and c, so 22; RO is 4 + 4. Together with HU 7 this gives the
    // total of 37. The r1 path of the unmatched range adds nothing: one path without a route id
    // sends the whole range to waypoint pricing.
    EXPECT_EQ(first.tollsByCountry, (QMap<QString, double>{{u"BG"_s, 22}, {u"HU"_s, 7}, {u"RO"_s, 8}}));
    EXPECT_EQ(first.fallbackRanges, 1);
    EXPECT_TRUE(first.anyFallback);
    EXPECT_EQ(first.cachedRanges, 0);
    EXPECT_EQ(first.historyPoints, 500);
    // Progress is reported after each range, starting at 1 and ending at the total.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(m.pauses.size(), 2) << "250 ms before every uncached range after the first";
    EXPECT_EQ(m.pauses.value(0), std::chrono::milliseconds(250));
    // The path's departure is the time of its start point, clamped into the range.
    EXPECT_EQ(m.departures.value(0), ranges[0].points[0].time);
    EXPECT_EQ(m.departures.value(1), ranges[0].points[3].time);

    // Taken after the first run; the second run must leave this sum unchanged, which shows that
    // neither matching nor pricing was asked again.
    const int requests = m.matches + m.routeIdPrices + m.waypointPrices;
    const HistoryTollResult again = runTask(m.service.calculate(m.service.plan(ranges, 500, 41), TruckVehicleProfile::standard()));
    EXPECT_EQ(m.matches + m.routeIdPrices + m.waypointPrices, requests) << "every range from the cache";
    EXPECT_EQ(again.cachedRanges, 3);
    EXPECT_DOUBLE_EQ(again.totalToll, first.totalToll);
    // A cached range remembers that it was priced by waypoints, so a later plan can still tell how
    // many are fallbacks.
    EXPECT_EQ(m.service.plan(ranges, 500, 41).cachedFallbackRanges, 1);
}

// Matching that a test holds at "match" until it lets go.
QCoro::Task<QList<HistoryMatchedPath>> gatedMatch(std::shared_ptr<testing::StepGate> gate)
{
    co_await testing::passStep(gate, u"match"_s);
    co_return QList<HistoryMatchedPath>{{u"r1"_s, 0}};
}

QCoro::Task<RouteResult> countedPrice(std::shared_ptr<int> priced)
{
    ++*priced;
    // The parameter named priced hides the function of that name, hence the qualified call.
    co_return quorvane::priced(10, {{u"BG"_s, 10}});
}

// The service ends with the account while a range is matched or while it pauses between ranges;
// the wait then ends: the calculation fails with OwnerGoneError and asks nothing more.
TEST(HistoryTolls, ACalculationWhoseServiceEndedWhileItWaitedGoesNoFurther)
{
    for (const QString& step : {u"match"_s, u"pause"_s}) {
        auto gate = std::make_shared<testing::StepGate>();
        auto priced = std::make_shared<int>(0);
        // The lambdas given here are not coroutines themselves. They pass their captured pointer
        // by value to a function, whose frame holds its own copy. Captures of a coroutine lambda
        // would live in the closure, which is destroyed with the service while the coroutine still
        // waits.
        auto service = std::make_unique<HistoryTollService>(
            HistoryTollMatching{
                .match = [gate](QList<TrackPosition>, PtvRequestBudget*) { return gatedMatch(gate); },
                .priceRouteId = [priced](QString, Instant, TruckVehicleProfile, PtvRequestBudget*) { return countedPrice(priced); },
                .priceWaypoints = [priced](Instant, TruckVehicleProfile, QList<LatLng>, PtvRequestBudget*) { return countedPrice(priced); },
            },
            [gate](std::chrono::milliseconds) { return testing::passStep(gate, u"pause"_s); });
        // Picks the one step at which the gate stops the calculation; it has to be set before
        // calculate() starts, as the task runs right away.
        gate->holding = step;
        bool gone = false;
        // This lambda is a temporary that is gone after the statement, so it captures nothing. The
        // task and the flag come in as parameters, which the coroutine frame keeps.
        auto calculating = [](QCoro::Task<HistoryTollResult> task, bool* gone) -> QCoro::Task<void> {
            try {
                co_await std::move(task);
            } catch (const OwnerGoneError&) {
                *gone = true;
            }
        }(service->calculate(service->plan({range(u"a"_s), range(u"b"_s)}, 8, 8), TruckVehicleProfile::standard()), &gone);
        // The calculation must be parked at the gate before the service is destroyed, otherwise
        // the test would not cover an end in the middle of a wait.
        ASSERT_TRUE(testing::waitUntil([&] { return gate->waiting == 1; })) << step.toStdString();
        service.reset();
        gate->letGo();
        // Runs the calculation to its end, so the flag and the counter are final when they are
        // read below.
        runTask(std::move(calculating));
        EXPECT_TRUE(gone) << step.toStdString();
        // gatedMatch gives one path per range, so one price call stands for one range; a
        // calculation that went on would count 2.
        EXPECT_EQ(*priced, 1) << step.toStdString() << ": the second range is not priced";
    }
}

TEST(HistoryTolls, FallbackWaypointsAndBoundedCache)
{
    // Up to 25 points are all kept; beyond that the result is thinned to at most 25, and the first
    // and last points stay.
    const struct {
        int n;
        int expected;
    } cases[] = {{1, 1}, {25, 25}, {26, 25}, {100, 25}, {1000, 25}};
    for (const auto& c : cases) {
        const HistoryTollRange r = range(u"x"_s, c.n);
        const QList<HistoryRangePoint> w = historyFallbackWaypoints(r.points);
        EXPECT_LE(w.size(), c.expected) << c.n;
        EXPECT_EQ(w.first().time, r.points.first().time) << c.n;
        EXPECT_EQ(w.last().time, r.points.last().time) << c.n;
        if (c.n <= 25) {
            EXPECT_EQ(w.size(), c.n);
        }
    }

    Matcher m;
    QList<HistoryTollRange> ranges;
    for (int i = 0; i < 600; ++i)
        ranges.append(range(u"r%1"_s.arg(i)));
    // 80 ranges cost 240 calls and fit the budget, while all 600 in one plan would cost 1800 and
    // be refused. The last batch holds the remaining 40.
    for (qsizetype from = 0; from < ranges.size(); from += 80)
        runTask(m.service.calculate(m.service.plan(ranges.mid(from, 80), 0, 0), TruckVehicleProfile::standard()));
    EXPECT_EQ(m.service.cachedRangeCount(), kHistoryTollRangeCacheSize);
    // The oldest went first: the last 512 are still cached, the first are priced again.
    EXPECT_EQ(m.service.plan(ranges.mid(88), 0, 0).cachedRanges, 512);
    EXPECT_EQ(m.service.plan(ranges.mid(0, 88), 0, 0).cachedRanges, 0);
}

// A history sample: 'D' driving (ignition and engine on), 'I' ignition only, 'O' off; the odometer
// as given (negative: not reported).
HistoryRangePoint sample(char state, double odometer, int minute)
{
    // Position and time both follow the minute, so samples of different minutes never coincide.
    // Minute 4 gives latitude 42.004 and the time 1797667440 s, which the key test below spells
    // out.
    HistoryRangePoint p{LatLng{42.0 + minute * 0.001, 23.0}, Instant::fromUtcMicros((1797667200LL + minute * 60) * 1000000), std::nullopt};
    p.ignition = state != 'O';
    p.engine = state == 'D';
    if (odometer >= 0)
        p.odometerKm = odometer;
    return p;
}

TEST(HistoryTollRangePlan, DrivingRangesTable)
{
    const struct {
        const char* name;
        QList<std::pair<char, double>> points;
        // The number of points in each range, in order; an empty list means that no range was cut.
        QList<int> rangeSizes;
    } cases[] = {
        {"drive, then off", {{'D', 10}, {'D', 11}, {'D', 12}, {'O', 12}}, {3}},
        {"the closing point belongs to no range", {{'D', 10}, {'D', 11}, {'O', 12}, {'O', 13}}, {2}},
        {"ignition alone keeps a range open", {{'D', 10}, {'I', 10}, {'I', 10}, {'O', 10}}, {3}},
        {"engine off does not open", {{'I', 10}, {'I', 11}, {'O', 12}}, {}},
        {"no odometer never opens", {{'D', -1}, {'D', -1}, {'D', -1}}, {}},
        {"a standing vehicle after a reading does not open", {{'O', 10}, {'D', 10.00005}, {'D', 10.00009}}, {}},
        {"moving more than 0.0001 km opens", {{'O', 10}, {'D', 10.0002}, {'D', 10.5}}, {2}},
        {"after a close the next reading opens again", {{'D', 10}, {'D', 11}, {'O', 11}, {'D', 11}, {'D', 11}}, {2, 2}},
        {"a range of one point is dropped", {{'D', 10}, {'O', 10}, {'D', 10}}, {}},
        {"still open at the end", {{'D', 1}, {'I', -1}}, {2}},
    };
    // The index of a point serves as its minute, so the samples are already in time order. A
    // reading opens a range when it is the first one or has grown by more than 0.0001 km: 10 to
    // 10.00009 stays closed, 10 to 10.0002 opens. A close forgets the last reading, which is why
    // an unchanged 11 opens the next range.
    for (const auto& c : cases) {
        QList<HistoryRangePoint> points;
        for (int i = 0; i < c.points.size(); ++i)
            points.append(sample(c.points[i].first, c.points[i].second, i));
        QList<int> sizes;
        for (const auto& r : splitHistoryIntoDrivingRanges(points))
            sizes.append(int(r.size()));
        EXPECT_EQ(sizes, c.rangeSizes) << c.name;
    }
}

TEST(HistoryTollRangePlan, RangesAreKeyedByProfileAndPointsAndCostOnlyUntilPriced)
{
    // Three driving points, one with everything off, then two driving points: ranges of 3 and 2
    // points out of 6. Each range is straight, so it is sampled at its two ends, 4 points in all.
    QList<HistoryRangePoint> points;
    for (int i = 0; i < 3; ++i)
        points.append(sample('D', 10 + i, i));
    points.append(sample('O', 12, 3));
    points.append(sample('D', 12, 4));
    points.append(sample('D', 13, 5));
    const TruckVehicleProfile profile = TruckVehicleProfile::standard();
    const HistoryTollRanges cut = historyTollRanges(points, profile);
    ASSERT_EQ(cut.ranges.size(), 2);
    EXPECT_EQ(cut.historyPoints, 6);
    EXPECT_EQ(cut.sampledPoints, 4) << "a straight range is priced along its ends";
    // The key is the profile fingerprint, then the sampled points as latitude, longitude (five
    // decimals) and time in milliseconds. Any change to one of these gives another cache entry.
    EXPECT_EQ(cut.ranges[1].key, truckProfileFingerprint(profile) + u"::42.00400,23.00000,1797667440000|42.00500,23.00000,1797667500000"_s);

    TruckVehicleProfile heavier = profile;
    heavier.weight = profile.weight + 4;
    EXPECT_NE(historyTollRanges(points, heavier).ranges[1].key, cut.ranges[1].key) << "another truck is priced apart";

    // The notifier cuts the points itself: the first preview costs two ranges, after a
    // calculation nothing.
    Matcher m;
    // The deleter does nothing because the Matcher owns the service as a member. The notifier
    // merely borrows it, so the Matcher is declared first and destroyed last.
    auto service = std::shared_ptr<HistoryTollService>(&m.service, [](HistoryTollService*) {});
    HistoryTollNotifier notifier{service};
    runTask(notifier.preview(points, u"v|day"_s, profile));
    ASSERT_TRUE(notifier.state().preview);
    EXPECT_EQ(notifier.state().preview->ranges, 2);
    // Two uncached ranges at three calls each.
    EXPECT_EQ(notifier.state().preview->estimatedApiCalls, 6);
    runTask(notifier.calculate(points, u"v|day"_s, profile));
    ASSERT_TRUE(notifier.state().result);
    EXPECT_EQ(notifier.state().result->ranges, 2);
    EXPECT_EQ(notifier.state().result->sampledPoints, 4);
    runTask(notifier.preview(points, u"v|day"_s, profile));
    EXPECT_EQ(notifier.state().preview->cachedRanges, 2);
    EXPECT_EQ(notifier.state().preview->estimatedApiCalls, 0);

    // A history without a driving range (no ignition reported) is priced as one range of all its
    // points; one without two usable points has nothing to price.
    runTask(notifier.calculate({sample('O', 1, 0), sample('O', 1, 1)}, u"v|parked"_s, profile));
    ASSERT_TRUE(notifier.state().result);
    EXPECT_EQ(notifier.state().result->ranges, 1);
    HistoryRangePoint nowhere = sample('D', 1, 2);
    // The position 0, 0 counts as not usable, which leaves one point: too few for a range, though
    // it is still counted as sampled.
    nowhere.position = LatLng{0, 0};
    runTask(notifier.calculate({sample('D', 1, 0), nowhere}, u"v|one"_s, profile));
    ASSERT_TRUE(notifier.state().result);
    EXPECT_EQ(notifier.state().result->ranges, 0);
    EXPECT_EQ(notifier.state().result->sampledPoints, 1);
}

// The points a history is priced along: usable ones by time, a repeated position once; of a
// range its ends, its turns and its long gaps, simplified.
TEST(HistoryTollRangePlan, ValidPointsAndSamplesTable)
{
    const auto at = [](double lat, double lng, int second) {
        return HistoryRangePoint{LatLng{lat, lng}, Instant::fromUtcMicros((1797667200LL + second) * 1000000), std::nullopt};
    };
    // Given out of order on purpose. Seconds 0 and 10 share a position, so the later one goes;
    // 0/0, NaN, latitude 91 and longitude 181 are not usable. That leaves seconds 0, 20 and 30.
    const QList<HistoryRangePoint> valid = historyTollValidPoints({at(42.2, 23.0, 30), at(42.0, 23.0, 0), at(42.0, 23.0, 10),
        at(0, 0, 15), at(qQNaN(), 23.0, 16), at(91, 23.0, 17), at(42.1, 181, 18), at(42.1, 23.0, 20)});
    QList<double> latitudes;
    for (const HistoryRangePoint& p : valid)
        latitudes.append(p.position.latitude);
    EXPECT_EQ(latitudes, (QList<double>{42.0, 42.1, 42.2})) << "sorted, the repeat and the unusable ones dropped";

    // About 111 m a point; every point 10 s after the last.
    const double step = 0.001;
    // Goes north first and then east, with the corner at index north: line(10, 10, 10) has 21
    // points and turns at index 10. With both counts 0 it gives a single point.
    const auto line = [&](int north, int east, int everySecs) {
        QList<HistoryRangePoint> points;
        for (int i = 0; i <= north; ++i)
            points.append(at(42.0 + i * step, 23.0, i * everySecs));
        for (int j = 1; j <= east; ++j)
            points.append(at(42.0 + north * step, 23.0 + j * step, (north + j) * everySecs));
        return points;
    };
    const struct {
        const char* name;
        QList<HistoryRangePoint> range;
        QList<int> sampledAt; // indexes into the range
    } cases[] = {
        {"a straight drive: its ends", line(20, 0, 10), {0, 20}},
        {"a right-angle turn is kept", line(10, 10, 10), {0, 10, 20}},
        {"points 200 s apart are all kept, then simplified to the bend", line(3, 3, 200), {0, 3, 6}},
        {"two points", line(1, 0, 10), {0, 1}},
        {"one point has none", line(0, 0, 10), {}},
    };
    for (const auto& c : cases) {
        const QList<HistoryRangePoint> samples = sampleHistoryTollRange(c.range);
        // Samples are traced back to their index by time, which works because each point of a line
        // has its own time.
        QList<int> found;
        for (const HistoryRangePoint& s : samples)
            found.append(int(std::find_if(c.range.cbegin(), c.range.cend(), [&](const HistoryRangePoint& p) {
                return p.time == s.time;
            }) - c.range.cbegin()));
        EXPECT_EQ(found, c.sampledAt) << c.name;
    }

    // The fingerprint follows what prices a toll, not the fuel.
    const TruckVehicleProfile standard = TruckVehicleProfile::standard();
    TruckVehicleProfile otherFuel = standard;
    // Neither fuel consumption nor CO2 class is part of the fingerprint, so changing them keeps
    // the cached tolls in use.
    otherFuel.fuelConsumption = standard.fuelConsumption + 5;
    otherFuel.co2Class = u"5"_s;
    EXPECT_EQ(truckProfileFingerprint(otherFuel), truckProfileFingerprint(standard));
    TruckVehicleProfile avoiding = standard;
    // Avoiding tolls can change the route, so it has to give another fingerprint and with it other
    // cache keys.
    avoiding.avoidTolls = !standard.avoidTolls;
    EXPECT_NE(truckProfileFingerprint(avoiding), truckProfileFingerprint(standard));
    EXPECT_TRUE(truckProfileFingerprint(standard).startsWith(standard.profile + u'|' + QString::number(axleCountNumber(standard.axles))));
}

} // namespace
} // namespace quorvane
