// The live route of a followed truck on its own: which reroutes are believed, how failing routes
// back off and shared ones are reused, the truck profile asked for, and the monitor's verdicts
// over consecutive positions.

#include "eta/LiveRoute.h"

#include <QLoggingCategory>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using namespace quorvane::backend::eta;

// Points from a to b, evenly spaced, bent sideways by `bendDegrees` in the middle.
Polyline line(GeoPoint a, GeoPoint b, int points, double bendDegrees = 0)
{
    Polyline out;
    for (int i = 0; i < points; ++i) {
        const double t = points > 1 ? double(i) / (points - 1) : 0;
        const double bend = bendDegrees * (1 - std::abs(2 * t - 1));
        out.push_back({a.lat + t * (b.lat - a.lat) + bend, a.lng + t * (b.lng - a.lng)});
    }
    return out;
}

constexpr GeoPoint kSofia{42.6977, 23.3219};
// About 6 km east of Sofia, and about 200 m.
constexpr GeoPoint kSixKm{42.6977, 23.3951};
constexpr GeoPoint kTwoHundredMetres{42.6977, 23.3243};

TEST(LiveRoute, OnlyAPlausibleRouteIsBelieved)
{
    struct Case {
        const char *name;
        Polyline route;
        GeoPoint to;
        bool accepted;
    };
    const Case cases[] = {
        {"the straight segment with points on it, 6 km", line(kSofia, kSixKm, 8), kSixKm, false},
        {"a bending road, 6 km", line(kSofia, kSixKm, 8, 0.01), kSixKm, true},
        {"the straight segment below 250 m", line(kSofia, kTwoHundredMetres, 4), kTwoHundredMetres, true},
        {"4 positions for 6 km", line(kSofia, kSixKm, 4, 0.01), kSixKm, false},
        {"5 positions for 6 km", line(kSofia, kSixKm, 5, 0.01), kSixKm, true},
        {"starting 6 km from the truck", line({42.7517, 23.3219}, kSixKm, 8, 0.01), kSixKm, false},
        {"a position out of range", Polyline{kSofia, {91, 23.35}, {42.70, 23.36}, {42.70, 23.38}, kSixKm}, kSixKm, false},
        {"one position", Polyline{kSofia}, kTwoHundredMetres, false},
    };
    for (const Case &item : cases)
        EXPECT_EQ(acceptableReroute(item.route, kSofia, item.to), item.accepted) << item.name;
}

TEST(LiveRoute, TheTruckProfileTakesTheFleetRecordElseItsProfilesDefaults)
{
    RerouteTruck light;
    light.vehicleProfile = QStringLiteral("EUR_TRUCK_7_49T");
    const RerouteProfile lightProfile = rerouteProfileOf(light);
    EXPECT_EQ(lightProfile.weightTonnes, 12);
    EXPECT_EQ(lightProfile.axles, 3);
    EXPECT_EQ(lightProfile.maxAxleWeightTonnes, 11);

    const RerouteProfile none = rerouteProfileOf({});
    EXPECT_EQ(none.name, QStringLiteral("EUR_TRUCK_40T"));
    EXPECT_EQ(none.weightTonnes, 40);
    EXPECT_EQ(none.axles, 5);
    EXPECT_EQ(none.maxHeightCm, 400);

    RerouteTruck recorded;
    recorded.vehicleProfile = QStringLiteral("EUR_TRUCK_18T");
    recorded.totalPermittedWeightKg = 18500; // halves away from zero: 19 t
    recorded.maxAxleLoadKg = 400;            // under a tonne: the fallback
    recorded.axleCount = 3;
    const RerouteProfile own = rerouteProfileOf(recorded);
    EXPECT_EQ(own.weightTonnes, 19);
    EXPECT_EQ(own.maxAxleWeightTonnes, 11);
    EXPECT_EQ(own.axles, 3);
    EXPECT_EQ(own.technicallyPermittedWeightKg, 18500) << "the total permitted weight stands in";
    EXPECT_NE(own.key(), none.key());
}

TEST(LiveRoute, FailingRoutesBackOffDoublingAndASuccessClearsIt)
{
    qint64 now = 1'000'000;
    LiveRerouteService service([&now] { return now; });
    int calls = 0;
    Polyline answer = line(kSofia, kSixKm, 8); // straight: refused
    const RerouteSource source = [&](const RerouteProfile &, GeoPoint, GeoPoint) {
        ++calls;
        return answer;
    };
    const QString route = QStringLiteral("trip|1|stop");
    for (const qint64 expected : {30, 60, 120}) {
        EXPECT_FALSE(service.requestReroute(kSofia, route + QStringLiteral("|k"), kSixKm, route, source, {}));
        EXPECT_FALSE(service.shouldStartReroute(route, route + QStringLiteral("|k"), now + expected * 1000 - 1));
        EXPECT_TRUE(service.shouldStartReroute(route, route + QStringLiteral("|k"), now + expected * 1000));
        now += expected * 1000;
    }
    // A failing service is the same as a refused answer.
    const RerouteSource broken = [](const RerouteProfile &, GeoPoint, GeoPoint) -> Polyline { throw std::runtime_error("503"); };
    EXPECT_THROW(service.requestReroute(kSofia, route + QStringLiteral("|k"), kSixKm, route, broken, {}), std::runtime_error);
    EXPECT_FALSE(service.shouldStartReroute(route, QStringLiteral("another"), now + 239'999)) << "the fourth: 240 s";
    EXPECT_TRUE(service.shouldStartReroute(route, QStringLiteral("another"), now + 240'000));

    answer = line(kSofia, kSixKm, 8, 0.01);
    const auto found = service.requestReroute(kSofia, route + QStringLiteral("|k"), kSixKm, route, source, {});
    ASSERT_TRUE(found);
    EXPECT_TRUE(service.shouldStartReroute(route, QStringLiteral("another"), now)) << "a route found clears the back-off";
    // Reused for 600 s under its key, and by a position on it under the route key.
    EXPECT_TRUE(service.cachedRerouteFor(route + QStringLiteral("|k"), now + 600'000));
    EXPECT_TRUE(service.findReusableReroute(route, found->points[3], now + 600'000));
    EXPECT_FALSE(service.findReusableReroute(route, {42.80, 23.35}, now)) << "a position far from it";
    EXPECT_FALSE(service.cachedRerouteFor(route + QStringLiteral("|k"), now + 600'001));
    EXPECT_EQ(calls, 4);

    // Attempts are throttled 30 s per key, and 600 s for a key whose route is cached.
    service.markRerouteAttempt(route, now);
    EXPECT_FALSE(service.shouldStartReroute(route, QStringLiteral("other"), now + 29'999));
    EXPECT_TRUE(service.shouldStartReroute(route, QStringLiteral("other"), now + 30'000));
}

// Whether the thread `tid` of this process sleeps in the kernel, as one waiting on a future does.
bool threadAsleep(pid_t tid)
{
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The state follows the command name, which is in parentheses and may hold blanks.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

TEST(LiveRoute, ASecondAskerOfTheSameRerouteSharesTheFirstsComputation)
{
    LiveRerouteService service([] { return qint64(1'000'000); });
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
    const RerouteSource slow = [&](const RerouteProfile &, GeoPoint, GeoPoint) {
        ++calls;
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return line(kSofia, kSixKm, 8, 0.01);
    };
    std::optional<CachedReroute> first;
    std::thread asking([&] { first = service.requestReroute(kSofia, QStringLiteral("r|k"), kSixKm, QStringLiteral("r"), slow, {}); });
    while (calls == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(service.shouldStartReroute(QStringLiteral("r"), QStringLiteral("r|k"), 1'000'000)) << "joins the one in flight";
    std::optional<CachedReroute> second;
    std::atomic<pid_t> joiner{0};
    std::thread joining([&] {
        joiner = ::gettid();
        second = service.requestReroute(kSofia, QStringLiteral("r|k"), kSixKm, QStringLiteral("r"), slow, {});
    });
    // The second asker blocks nowhere but on the computation it joined: released once it waits there.
    const auto asked = std::chrono::steady_clock::now();
    while ((joiner == 0 || !threadAsleep(joiner)) && std::chrono::steady_clock::now() - asked < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(joiner != 0 && threadAsleep(joiner)) << "the second asker did not wait";
    release = true;
    asking.join();
    joining.join();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->points, second->points);
    EXPECT_EQ(calls, 1);
}

// A truck heading east from Sofia along a planned leg, sampled once a minute.
struct Followed {
    qint64 now = 1'000'000'000;
    LiveRerouteService reroutes{[this] { return now; }};
    LiveRouteMonitor monitor;
    Polyline answer = line({42.60, 23.60}, kSixKm, 12, 0.02);
    int calls = 0;
    RerouteSource source = [this](const RerouteProfile &, GeoPoint, GeoPoint) {
        ++calls;
        return answer;
    };

    LiveRouteState at(GeoPoint position, bool stationary = false, qint64 stepMs = 60'000)
    {
        now += stepMs;
        LiveRouteSample sample;
        sample.tripId = QStringLiteral("trip-1");
        sample.targetIndex = 1;
        sample.targetStopId = QStringLiteral("stop-2");
        sample.target = kSixKm;
        sample.plannedLeg = line(kSofia, kSixKm, 30);
        sample.position = position;
        sample.positionAtMs = now - 5'000;
        sample.stationary = stationary;
        sample.nowMs = now;
        return monitor.update(sample, reroutes, source, deferred ? runner : RerouteRunner());
    }

    // With `deferred`, a reroute waits in `jobs` until the test runs it, as one still computing.
    bool deferred = false;
    std::vector<std::function<void()>> jobs;
    RerouteRunner runner = [this](std::function<void()> job) { jobs.push_back(std::move(job)); };
    void finishReroutes()
    {
        for (auto &job : std::exchange(jobs, {}))
            job();
    }
};

// The reroute lines of the debug log while it lives.
struct RerouteLog {
    static inline QStringList lines;
    QtMessageHandler previous;
    RerouteLog()
    {
        lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.eta.reroute.debug=true"));
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &message) {
            if (context.category && QByteArray(context.category) == "quorvane.eta.reroute")
                lines.append(message);
        });
    }
    ~RerouteLog()
    {
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
    }
};

TEST(LiveRoute, ThreeSamplesOffTheLegConfirmTheDeviationAndTheTruckIsRerouted)
{
    Followed truck;
    EXPECT_EQ(truck.at({42.6977, 23.34}).status, LiveRouteStatus::followingPlannedRoute);
    // 2 km south of the leg: off it, not yet confirmed.
    const GeoPoint south{42.6797, 23.35};
    EXPECT_EQ(truck.at(south).status, LiveRouteStatus::maybeOffRoute);
    EXPECT_EQ(truck.at({42.6795, 23.352}).status, LiveRouteStatus::maybeOffRoute);
    EXPECT_EQ(truck.calls, 0);
    // The third: the service is asked from where the truck is; the answer starts 5 km or more
    // away from it, so it is refused.
    const LiveRouteState refused = truck.at({42.6793, 23.354});
    EXPECT_EQ(refused.status, LiveRouteStatus::rerouteFailed);
    EXPECT_EQ(truck.calls, 1);
    // Backed off for 30 s: a sample 20 s later asks nothing.
    EXPECT_EQ(truck.at({42.6792, 23.355}, false, 20'000).status, LiveRouteStatus::rerouteFailed);
    EXPECT_EQ(truck.calls, 1);
    // Asked again after it, refused again: 60 s now.
    EXPECT_EQ(truck.at({42.6791, 23.356}, false, 20'000).status, LiveRouteStatus::rerouteFailed);
    EXPECT_EQ(truck.calls, 2);
    EXPECT_EQ(truck.at({42.6790, 23.357}, false, 40'000).status, LiveRouteStatus::rerouteFailed);
    EXPECT_EQ(truck.calls, 2);

    // After the back-off a plausible road from the truck is taken and followed.
    truck.answer = line({42.6789, 23.358}, kSixKm, 12, 0.005);
    const LiveRouteState rerouted = truck.at({42.6789, 23.358}, false, 20'000);
    EXPECT_EQ(truck.calls, 3);
    EXPECT_EQ(rerouted.status, LiveRouteStatus::liveRerouted);
    EXPECT_TRUE(rerouted.isLiveRerouted);
    EXPECT_GE(rerouted.remainingRoute->size(), 10u);
    EXPECT_EQ(truck.at(truck.answer[4]).status, LiveRouteStatus::liveRerouted);
}

// A sample never waits for the routing service: the confirming one says "rerouting", a repeated
// or further sample meanwhile still does and starts nothing more, and the sample after the answer
// follows the reroute.
TEST(LiveRoute, TheConfirmingSampleIsReroutingUntilTheAnswerArrivesAndThenFollowsIt)
{
    RerouteLog log;
    Followed truck;
    truck.deferred = true;
    const GeoPoint far{42.8327, 23.35};
    truck.answer = line(far, kSixKm, 12, 0.01);
    const LiveRouteState asked = truck.at(far);
    EXPECT_EQ(asked.status, LiveRouteStatus::rerouting);
    EXPECT_FALSE(asked.isLiveRerouted);
    ASSERT_EQ(truck.jobs.size(), 1u);
    EXPECT_EQ(truck.at(far, false, 5'000).status, LiveRouteStatus::rerouting) << "still computing";
    EXPECT_EQ(truck.jobs.size(), 1u) << "one reroute at a time";
    truck.finishReroutes();
    EXPECT_EQ(truck.calls, 1);
    const LiveRouteState followed = truck.at(truck.answer[1], false, 5'000);
    EXPECT_EQ(followed.status, LiveRouteStatus::liveRerouted);
    EXPECT_TRUE(followed.isLiveRerouted);
    ASSERT_EQ(log.lines.size(), 1) << log.lines.join(u'\n').toStdString();
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("[GPS_REROUTE] reroute_succeeded tripId=trip-1 routePoints=")))
        << log.lines[0].toStdString();
}

// Back on the planned leg while the reroute computes, the truck follows the leg, and the answer
// that comes later is discarded (and said so in the debug log); so is one for a route that
// changed meanwhile. A failure for a superseded route leaves the current one as it is.
TEST(LiveRoute, AnAnswerForASupersededStateIsDiscarded)
{
    const GeoPoint far{42.8327, 23.35};
    const GeoPoint onLeg{42.6977, 23.34};
    {
        RerouteLog log;
        Followed truck;
        truck.deferred = true;
        truck.answer = line(far, kSixKm, 12, 0.01);
        EXPECT_EQ(truck.at(far).status, LiveRouteStatus::rerouting);
        EXPECT_EQ(truck.at(onLeg, false, 5'000).status, LiveRouteStatus::followingPlannedRoute);
        truck.finishReroutes();
        const LiveRouteState after = truck.at({42.6977, 23.36}, false, 5'000);
        EXPECT_EQ(after.status, LiveRouteStatus::followingPlannedRoute);
        EXPECT_FALSE(after.isLiveRerouted) << "the late answer is not followed";
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join(u'\n').toStdString();
        // The return to the route moved the generation on by one.
        const QRegularExpressionMatch discarded =
            QRegularExpression(QStringLiteral("^\\[GPS_REROUTE\\] reroute_result_discarded tripId=trip-1 expectedRouteGeneration=(\\d+) "
                                              "currentRouteGeneration=(\\d+) routeChanged=false$"))
                .match(log.lines[0]);
        ASSERT_TRUE(discarded.hasMatch()) << log.lines[0].toStdString();
        EXPECT_EQ(discarded.captured(2).toULongLong(), discarded.captured(1).toULongLong() + 1);
    }
    {
        // The route itself changed (another target stop) before the answer came.
        RerouteLog log;
        Followed truck;
        truck.deferred = true;
        truck.answer = line(far, kSixKm, 12, 0.01);
        EXPECT_EQ(truck.at(far).status, LiveRouteStatus::rerouting);
        LiveRouteSample other;
        other.tripId = QStringLiteral("trip-1");
        other.targetIndex = 2;
        other.targetStopId = QStringLiteral("stop-3");
        other.target = kSixKm;
        other.plannedLeg = line(kSofia, kSixKm, 30);
        other.position = onLeg;
        truck.now += 5'000;
        other.positionAtMs = truck.now - 1'000;
        other.nowMs = truck.now;
        EXPECT_EQ(truck.monitor.update(other, truck.reroutes, truck.source, truck.runner).status, LiveRouteStatus::followingPlannedRoute);
        truck.finishReroutes();
        other.nowMs += 5'000;
        other.positionAtMs = other.nowMs - 1'000;
        const LiveRouteState after = truck.monitor.update(other, truck.reroutes, truck.source, truck.runner);
        EXPECT_FALSE(after.isLiveRerouted);
        ASSERT_EQ(log.lines.size(), 1) << log.lines.join(u'\n').toStdString();
        EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("[GPS_REROUTE] reroute_result_discarded tripId=trip-1 ")));
        EXPECT_TRUE(log.lines[0].endsWith(QStringLiteral(" routeChanged=true"))) << log.lines[0].toStdString();
    }
    {
        // A failing service, answered after the truck came back: nothing fails on the leg.
        Followed truck;
        truck.deferred = true;
        truck.source = [](const RerouteProfile &, GeoPoint, GeoPoint) -> Polyline { throw std::runtime_error("503"); };
        EXPECT_EQ(truck.at(far).status, LiveRouteStatus::rerouting);
        EXPECT_EQ(truck.at(onLeg, false, 5'000).status, LiveRouteStatus::followingPlannedRoute);
        truck.finishReroutes();
        EXPECT_EQ(truck.at({42.6977, 23.36}, false, 5'000).status, LiveRouteStatus::followingPlannedRoute);
    }
}

TEST(LiveRoute, OneSampleFarOffOrStandingOffConfirmsAndStaleOrRepeatedSamplesChangeNothing)
{
    struct Case {
        const char *name;
        GeoPoint position;
        bool stationary;
    };
    const Case cases[] = {
        {"15 km off", {42.8327, 23.35}, false},
        {"2 km off and standing", {42.6797, 23.35}, true},
    };
    for (const Case &item : cases) {
        Followed truck;
        truck.answer = line(item.position, kSixKm, 12, 0.01);
        EXPECT_EQ(truck.at(item.position, item.stationary).status, LiveRouteStatus::liveRerouted) << item.name;
        EXPECT_EQ(truck.calls, 1) << item.name;
    }

    Followed truck;
    EXPECT_EQ(truck.at({42.6977, 23.34}).status, LiveRouteStatus::followingPlannedRoute);
    DeviationTracker tracker;
    const qint64 now = 1'000'000;
    EXPECT_EQ(tracker.classify(2000, false, kSofia, now - 301'000, now), DeviationSample::stale) << "older than 300 s";
    EXPECT_EQ(tracker.classify(2000, true, kSofia, now - 301'000, now), DeviationSample::confirmedDeviation)
        << "a standing truck's position keeps a day, and standing off the route confirms";
    EXPECT_EQ(tracker.classify(2000, false, kSofia, now - 301'000, now), DeviationSample::stale);
    EXPECT_EQ(tracker.classify(2000, false, kSofia, now - 1'000, now), DeviationSample::possibleDeviation);
    EXPECT_EQ(tracker.classify(2000, false, kSofia, now - 1'000, now), DeviationSample::duplicate) << "the same instant";
    EXPECT_EQ(tracker.classify(2000, false, kSofia, now + 61'000, now), DeviationSample::stale) << "too far ahead";
    EXPECT_EQ(tracker.classify(100, false, kSofia, now, now), DeviationSample::onRoute);
}

TEST(LiveRoute, KeysFollowTheLegAndTheGrid)
{
    EXPECT_EQ(plannedRouteKey({}), QStringLiteral("no-planned-route"));
    // 17 × 1369 + 4269770 × 37 + 2332190 for the one point.
    EXPECT_EQ(plannedRouteKey({kSofia}), QStringLiteral("1:%1").arg(17 * 1369 + 4269770LL * 37 + 2332190));
    EXPECT_NE(plannedRouteKey(line(kSofia, kSixKm, 30)), plannedRouteKey(line(kSofia, kSixKm, 31)));
    EXPECT_EQ(rerouteKeyOf(QStringLiteral("r"), {42.6977, 23.3219}), QStringLiteral("r|42.700,23.320"));
    EXPECT_EQ(rerouteKeyOf(QStringLiteral("r"), {42.6977, 23.3219}), rerouteKeyOf(QStringLiteral("r"), {42.6990, 23.3201}))
        << "within one grid cell";
}

} // namespace

TEST(LiveRoute, AStoredRouteKeepsItsEndsAndAtMostItsShareOfPoints)
{
    const Polyline route = line(kSofia, {42.1354, 24.7453}, 10000);
    struct Case {
        size_t points;
        size_t max;
        size_t kept;
    };
    for (const Case c : {Case{10000, 2000, 2000}, Case{10000, 2, 2}, Case{10000, 1, 2}, Case{3, 2000, 3}, Case{2001, 2000, 2000}}) {
        const Polyline from(route.begin(), route.begin() + long(c.points));
        const Polyline kept = thinnedRoute(from, c.max);
        ASSERT_EQ(kept.size(), c.kept) << c.points << " points, at most " << c.max;
        EXPECT_EQ(kept.front(), from.front());
        EXPECT_EQ(kept.back(), from.back());
        // Evenly spaced: no gap more than one step wider than the others.
        size_t at = 0;
        std::vector<size_t> gaps;
        for (size_t i = 1; i < kept.size(); ++i) {
            const size_t next = size_t(std::find(from.begin() + long(at) + 1, from.end(), kept[i]) - from.begin());
            ASSERT_LT(next, from.size()) << "a point of the route, in its order";
            gaps.push_back(next - at);
            at = next;
        }
        EXPECT_LE(*std::max_element(gaps.begin(), gaps.end()) - *std::min_element(gaps.begin(), gaps.end()), 1u);
    }
    EXPECT_TRUE(thinnedRoute({}).empty());
}
