// Map matching against the fakes on 127.0.0.1: PTV's create-and-poll exchange, TomTom's Snap to
// Roads, TomTom routes priced through PTV (caches, shared runs, every toll error), and GPS history
// matched and priced under the company's routing setting, with the toll panel's state.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/backend/ClockDriver.h"
#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/PtvTollMatcher.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "gps/planner/HistoryTolls.h"
#include "gps/planner/HistoryTrackMatcher.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::PtvRoutingFake;
using testing::RoutingFakeFailure;
using testing::runTask;
using testing::TomTomRoutingFake;

// Positions every 200 m going east from Sofia, a minute apart.
QList<TrackPosition> track(int count, bool withHeadings = true)
{
    // With `withHeadings` false both the heading and the timestamp stay empty, so a caller gets
    // bare positions. With it true, position 1 lies 200 m east of the start and carries 08:01:00,
    // position 2 lies 400 m east with 08:02:00, and the heading stays 90.
    QList<TrackPosition> out;
    LatLng p{42.6977, 23.3219};
    const Instant start = *Instant::parseIso(u"2026-12-19T08:00:00Z"_s);
    for (int i = 0; i < count; ++i) {
        out.append(TrackPosition{p.latitude, p.longitude, withHeadings ? std::optional<double>(90.0) : std::nullopt,
            withHeadings ? std::optional<Instant>(start.addSecs(60 * i)) : std::nullopt});
        // The next point is measured from the one before, not from the start, so each leg leaves
        // due east and fits the constant heading of 90.
        p = vincentyDestination(p, 90, 200);
    }
    return out;
}

// Counts log lines, not occurrences: a line that holds `part` twice adds one. Tests pass a piece
// of the query that only one kind of request carries, such as `routeId=` for priced paths.
int countContaining(const QList<QString>& log, const QString& part)
{
    return int(std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.contains(part); }));
}

// The order of the members matters, because they are built from top to bottom: the fakes need the
// server, the clients need the fakes' hosts and the clock, and `company` needs `ptv`. The lambdas
// capture `this`, so a fixture has to stay where it was built and must not be copied or moved.
struct MatchFixture {
    testing::FakeHttpServer server;
    PtvRoutingFake ptvFake{server};
    TomTomRoutingFake tomTomFake{server};
    testing::ManualClock clock;
    // Held by shared pointer because `company` and the toll matchers that tests build use this
    // same client. Their requests therefore land in one log, and the replaced sleep below holds
    // for them too.
    std::shared_ptr<PtvRoutingClient> ptv = std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(),
        QString::fromLatin1(PtvRoutingFake::kKey));
    TomTomRoutingClient tomTom{std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(), QString::fromLatin1(TomTomRoutingFake::kKey)};
    // Waits that the PTV client asked for between polls, in order. They are recorded, not spent.
    QList<std::chrono::milliseconds> pauses;
    CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
    // Called on every settings read, with the read's number.
    std::function<void(int)> onRead;
    // Tests set this back to 0 before they install `onRead`, so that "read 2" means the second
    // read of the next call and not of the fixture's whole life.
    int reads = 0;
    CompanyRoutingClient company{
        [this]() -> QCoro::Task<CompanyRoutingSettings> {
            ++reads;
            // The hook runs before the settings are returned, so a change it makes on read 2 is
            // already visible in the answer to read 2. That is how tests place a change in the
            // middle of a single call.
            if (onRead)
                onRead(reads);
            co_return settings;
        },
        ptv,
        [this](const QString&) {
            // The factory ignores its argument and points the new client at the same fake as
            // `tomTom`, so requests made through `company` show up in `tomTomFake`'s log.
            return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(),
                QString::fromLatin1(TomTomRoutingFake::kKey));
        },
        clock};

    MatchFixture()
    {
        // The replaced sleep finishes at once and does not move `clock`. Polling tests therefore
        // run without real waiting, while waits that go through the clock still need it to be
        // advanced.
        ptv->setSleep([this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
            pauses.append(wait);
            co_return;
        });
    }
};

TEST(PtvMapMatchingClient, CreatesPollsAndReadsTheMatch)
{
    MatchFixture f;
    // Two pending answers and then the finished one make three polls with a pause before each
    // repeat. Nine positions have eight stretches between them, so a path size of 4 gives two
    // paths, over positions 0 to 4 and 4 to 8.
    f.ptvFake.setMatchScript({.pendingPolls = 2, .pathSize = 4});
    PtvRequestBudget budget;
    const MatchedTrack matched = runTask(f.ptv->matchTrackDetailed(track(9), &budget));
    EXPECT_EQ(f.pauses, (QList<std::chrono::milliseconds>{std::chrono::milliseconds(500), std::chrono::milliseconds(500)}));
    ASSERT_EQ(matched.paths.size(), 2);
    EXPECT_EQ(matched.paths[0].startIndex, 0);
    EXPECT_EQ(matched.paths[1].endIndex, 8);
    EXPECT_EQ(matched.positions.size(), 9);
    // A lower bound, because the point where the two halves meet may appear in both, which makes
    // the line longer than the number of positions.
    EXPECT_GE(matched.geometry.size(), 9) << "both halves of the collection";
    EXPECT_NO_THROW(ptvMatchQualityIssues(matched, track(9)));
    EXPECT_EQ(budget.ptvRequests, 4) << "one creation, three polls";
    EXPECT_EQ(budget.billablePtvTransactions, 1) << "only the creation is billable";

    // The log is in request order: the first entry is the creation and the last is the poll that
    // brought the result.
    const QList<QString> log = f.ptvFake.requestLog();
    EXPECT_TRUE(log.first().endsWith(u"/mapmatch/v1/tracks?calculationMode=QUALITY"_s)) << log.first().toStdString();
    EXPECT_TRUE(log.last().endsWith(u"?results=GEOMETRY,TRACK_POSITIONS,PATHS,ROUTE_ID"_s)) << log.last().toStdString();
    const Json sent = parseJson(f.ptvFake.trackBodies().first().toUtf8());
    // The whole object is compared, so an extra or a renamed field fails as well. Position 1 is
    // used because its time, one minute after the start, also shows that times are taken per
    // position.
    EXPECT_EQ(sent["positions"][1], (Json{{"latitude", track(9)[1].latitude}, {"longitude", track(9)[1].longitude}, {"heading", 90.0},
                                        {"timestamp", "2026-12-19T08:01:00.000000Z"}}));

    // Without heading and time only the position is sent.
    runTask(f.ptv->matchTrackDetailed(track(3, false)));
    // Two fields are latitude and longitude. An empty heading or time is left out of the body and
    // not sent as null.
    EXPECT_EQ(parseJson(f.ptvFake.trackBodies().last().toUtf8())["positions"][0].size(), 2u);

    // The geometry alone (the joint of the fake's two halves comes twice).
    EXPECT_EQ(runTask(f.ptv->matchTrack(track(5))).size(), 6);
}

TEST(PtvMapMatchingClient, Failures)
{
    // `requests` is the exact number of calls the fake must have seen: 0 where the input is
    // refused beforehand, 2 for a creation and one poll, 11 for a creation and ten polls before
    // giving up. `error` is compared as a beginning only, since some messages go on with further
    // detail.
    const struct {
        const char* name;
        PtvRoutingFake::MatchScript script;
        QList<RoutingFakeFailure> queued;
        int positions;
        QString error;
        int requests;
    } cases[] = {
        {"one position", {}, {}, 1, u"At least two positions are required for track matching"_s, 0},
        {"no id", {.outcome = PtvRoutingFake::MatchOutcome::noId}, {}, 4, u"PTV map matching did not return a track ID"_s, 1},
        {"failed", {.outcome = PtvRoutingFake::MatchOutcome::fails}, {}, 4, u"PTV map matching failed: NO_ROUTE_FOUND"_s, 2},
        {"never done", {.outcome = PtvRoutingFake::MatchOutcome::neverFinishes}, {}, 4, u"PTV map matching did not complete in time"_s, 11},
        {"creation refused", {}, {RoutingFakeFailure::serverError}, 4, u"Failed to create matched track: "_s, 1},
        {"429 three times", {}, {RoutingFakeFailure::rateLimited, RoutingFakeFailure::rateLimited, RoutingFakeFailure::rateLimited}, 4,
            u"PTV"_s, 3},
    };
    for (const auto& c : cases) {
        MatchFixture f;
        f.ptvFake.setMatchScript(c.script);
        f.ptvFake.queue(c.queued);
        try {
            // `runTask` would not do here, because the repeats after a 429 wait on the manual
            // clock, which stands still unless something advances it while the task runs.
            testing::driveWithClock(f.ptv->matchTrackDetailed(track(c.positions)), f.clock, std::chrono::milliseconds(50),
                std::chrono::milliseconds(20));
            ADD_FAILURE() << c.name;
        } catch (const PtvRateLimitException&) {
            // Only the last row expects three requests, so a rate-limit error thrown by another
            // row fails here instead of passing unnoticed.
            EXPECT_EQ(c.requests, 3) << c.name << ": three attempts on 429";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(c.error)) << c.name << ": " << e.message().toStdString();
        }
        // Checked after both kinds of exception, so a row cannot pass with the right message but
        // one call too many.
        EXPECT_EQ(f.ptvFake.requestLog().size(), c.requests) << c.name;
    }
    // 429 on creation, then success: the client's own retry.
    MatchFixture f;
    f.ptvFake.queue({RoutingFakeFailure::rateLimited});
    // The start is taken from the manual clock, since the wait is measured on it. The fixture's
    // sleep leaves that clock alone, so a pause recorded there would not count towards the second.
    const Instant started = f.clock.now();
    EXPECT_EQ(testing::driveWithClock(f.ptv->matchTrackDetailed(track(4)), f.clock, std::chrono::milliseconds(50),
                  std::chrono::milliseconds(20)).positions.size(), 4);
    EXPECT_GE(f.clock.now().microsSinceEpoch() - started.microsSinceEpoch(), 1000000) << "a second before the repeat";
}

TEST(TomTomTrackMatching, SnapsAndRefuses)
{
    MatchFixture f;
    PtvRequestBudget budget;
    const QList<LatLng> line = runTask(f.tomTom.matchTrack(track(5), &budget));
    EXPECT_EQ(line.size(), 5) << "each vertex came twice and is kept once";
    EXPECT_EQ(budget.tomTomRequests, 1);
    const QString target = f.tomTomFake.requestLog().first();
    // A log line starts with the method and then the target, which is why the check can pin the
    // POST and the path together.
    EXPECT_TRUE(target.startsWith(u"POST /tomtom/snapToRoads/1?key="_s)) << target.toStdString();
    EXPECT_TRUE(target.contains(u"vehicleType=Truck&measurementSystem=metric&fields="_s)) << target.toStdString();
    const Json body = parseJson(f.tomTomFake.snapBodies().first().toUtf8());
    EXPECT_EQ(body["points"][0]["properties"], (Json{{"heading", 90.0}, {"timestamp", "2026-12-19T08:00:00.000000Z"}}));
    // GeoJSON order puts longitude first. Swapping the two would still give a plausible number, so
    // the value is compared with the track's own longitude.
    EXPECT_EQ(body["points"][0]["geometry"]["coordinates"][0], track(1)[0].longitude);

    runTask(f.tomTom.matchTrack(track(2, false)));
    // `properties` stays in the body as an empty object when a position has neither heading nor
    // time.
    EXPECT_EQ(parseJson(f.tomTomFake.snapBodies().last().toUtf8())["points"][0]["properties"], Json::object());

    // The rows fall into two groups. One position and 5,001, just outside the range 2 to 5,000 at
    // either end, must be refused without a request. The others reach the fake and fail on its
    // answer. The unmatched zone sits on position 2 of the five, so one missing point in the
    // middle is enough to refuse the whole line.
    const struct {
        const char* name;
        int positions;
        std::function<void(MatchFixture&)> script;
        QString error;
    } cases[] = {
        {"one position", 1, {}, u"TomTom history matching requires 2\u20135000 positions per request."_s},
        {"5001 positions", 5001, {}, u"TomTom history matching requires 2\u20135000 positions per request."_s},
        {"a point unmatched", 5, [](MatchFixture& m) { m.tomTomFake.addSnapUnmatchedZone({track(3)[2].latitude, track(3)[2].longitude}, 20); },
            u"TomTom could not match the complete history."_s},
        {"429", 5, [](MatchFixture& m) { m.tomTomFake.queue({RoutingFakeFailure::rateLimited}); }, u"TomTom history matching unavailable (HTTP 429)."_s},
        {"malformed", 5, [](MatchFixture& m) { m.tomTomFake.queue({RoutingFakeFailure::malformedJson}); }, u"TomTom returned no matched history geometry."_s},
    };
    for (const auto& c : cases) {
        MatchFixture m;
        // Rows without a script hold an empty function, and calling that would throw
        // `std::bad_function_call`.
        if (c.script)
            c.script(m);
        try {
            runTask(m.tomTom.matchTrack(track(c.positions)));
            ADD_FAILURE() << c.name;
        } catch (const UnsupportedRouteRequestError& e) {
            EXPECT_EQ(e.message(), c.error) << c.name;
            // The exception type tells the two groups apart: this one promises that nothing was
            // sent, while the branch below requires exactly one request.
            EXPECT_TRUE(m.tomTomFake.requestLog().isEmpty()) << c.name << ": refused before any request";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), c.error) << c.name;
            // Unlike the PTV client above, which repeats a 429, a single refusal ends the TomTom
            // match.
            EXPECT_EQ(m.tomTomFake.requestLog().size(), 1) << c.name << ": never repeated";
        }
    }
}

// A TomTom route of `km` kilometres going east, 2 km between its vertices.
RouteResult tomTomRoute(double km)
{
    QList<LatLng> points;
    LatLng p{42.6977, 23.3219};
    // Both ends are included, so 100 km gives 51 vertices and 0 km gives one. The case of a route
    // with a single point relies on the latter.
    for (double d = 0; d <= km * 1000; d += 2000) {
        points.append(p);
        p = vincentyDestination(p, 90, 2000);
    }
    RouteResult route;
    route.provider = u"tomtom"_s;
    route.details.distance = qint64(km * 1000);
    // An average of 80 km/h: 100 km gives 100 / 80 * 3600 = 4,500 s. The expected start time of
    // the second path in the pricing test is worked out from this number.
    route.details.travelTime = qint64(km / 80 * 3600);
    Json coordinates = Json::array();
    for (const LatLng& q : points)
        coordinates.push_back(Json::array({q.longitude, q.latitude}));
    // The geometry travels as GeoJSON text in a single segment, so the reader has to parse it
    // again and gets longitude before latitude.
    route.details.segments = {RouteSegment{.geometry = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())}};
    return route;
}

TEST(PtvTollMatcher, PricesATomTomRouteOnceAndKeepsTheMatch)
{
    MatchFixture f;
    // One path covers up to 1,000 stretches, which makes the 2,000 stretches of this route fall
    // into two paths of equal length.
    f.ptvFake.setMatchScript({.pathSize = 1000});
    PtvTollMatcher matcher{f.ptv, u"c1"_s, f.clock};
    const Instant departure = *Instant::parseIso(u"2026-12-19T08:00:00Z"_s);
    const RouteResult route = tomTomRoute(100);

    // Both estimates are asked for before either is awaited, so the second call arrives while the
    // first is still in progress. Awaiting the first one here would test the cache instead of the
    // shared run.
    auto first = matcher.estimateTolls(route, departure, TruckVehicleProfile::standard());
    auto second = matcher.estimateTolls(route, departure, TruckVehicleProfile::standard());
    // A QCoro task cannot be copied, so a stored one has to be moved into `runTask`.
    const RouteResult a = runTask(std::move(first));
    const RouteResult b = runTask(std::move(second));
    ASSERT_TRUE(a.tollTotal) << a.tollError.value_or(QString()).toStdString();
    // 0.20 EUR per km in the fake's Bulgarian box, rounded per path.
    EXPECT_NEAR(*a.tollTotal, 20.0, 0.2);
    EXPECT_NEAR(a.tollsByCountry->value(u"BG"_s), *a.tollTotal, 1e-9);
    EXPECT_EQ(a.tollSource, u"ptv"_s);
    EXPECT_EQ(a.provider, u"tomtom"_s) << "the route stays TomTom's";
    EXPECT_EQ(b.tollTotal, a.tollTotal);
    const QList<QString> log = f.ptvFake.requestLog();
    EXPECT_EQ(countContaining(log, u"calculationMode=QUALITY"_s), 1) << "overlapping requests share one calculation";
    // 100 km every 50 m: 2,001 positions, in two paths of 1,000 stretches.
    EXPECT_EQ(parseJson(f.ptvFake.trackBodies().first().toUtf8())["positions"].size(), 2001u);
    // One priced request for each of the two paths, although two callers received the result.
    EXPECT_EQ(countContaining(log, u"routeId="_s), 2);

    // Within 300 s: from the result cache.
    runTask(matcher.estimateTolls(route, departure.addSecs(60), TruckVehicleProfile::standard()));
    // `log` is a copy made before this call, so equal sizes mean that no request was added. The
    // clock has not moved; only the departure is a minute later.
    EXPECT_EQ(f.ptvFake.requestLog().size(), log.size());

    // Six minutes later: priced again, the match reused.
    const RouteResult later = runTask(matcher.estimateTolls(route, departure.addSecs(360), TruckVehicleProfile::standard()));
    EXPECT_EQ(later.tollTotal, a.tollTotal);
    EXPECT_EQ(countContaining(f.ptvFake.requestLog(), u"calculationMode=QUALITY"_s), 1);
    // Two more than before, one for each path, while the number of creations above has stayed at
    // one.
    EXPECT_EQ(countContaining(f.ptvFake.requestLog(), u"routeId="_s), 4);

    // The paths are priced at the time the truck reaches them.
    const QList<QString> priced = f.ptvFake.requestLog().filter(u"routeId="_s).mid(0, 2);
    // The closing bracket of the parameter name may appear percent-encoded as %5D or as it is, and
    // both spellings are accepted.
    EXPECT_TRUE(priced[0].contains(u"startTime%5D=2026-12-19T08:00:00.000Z"_s) || priced[0].contains(u"startTime]=2026-12-19T08:00:00.000Z"_s))
        << priced[0].toStdString();
    // Path 2 starts at position 1000 of 2000: half of the 4,500 s.
    EXPECT_TRUE(priced[1].contains(u"2026-12-19T08:37:30.000Z"_s)) << priced[1].toStdString();

    // After 11 hours the match is made again.
    f.clock.advance(std::chrono::hours(11) + std::chrono::seconds(1));
    // The departure moves on by another six minutes so that the result cache cannot answer.
    // Otherwise the age of the match would not matter and no request would be made.
    runTask(matcher.estimateTolls(route, departure.addSecs(720), TruckVehicleProfile::standard()));
    EXPECT_EQ(countContaining(f.ptvFake.requestLog(), u"calculationMode=QUALITY"_s), 2);
}

TEST(PtvTollMatcher, EveryProblemBecomesARetryableTollError)
{
    // A caller sees the same sentence around each reason. The comparison below is exact, so a
    // change to either part shows in each row.
    const QString prefix = u"Toll estimate unavailable: "_s;
    const QString suffix = u". Retry toll calculation."_s;
    const struct {
        const char* name;
        std::function<void(MatchFixture&)> script;
        RouteResult route;
        QString reason;
    } cases[] = {
        {"a route of one point", {}, [] {
             // Zero kilometres leaves only the starting vertex, which is too little to build a
             // track from.
             RouteResult r = tomTomRoute(0);
             r.provider = u"tomtom"_s;
             return r;
         }(), u"FormatError"_s},
        {"no toll price", [](MatchFixture& f) { f.ptvFake.setRouteIdPricesMissing(true); }, tomTomRoute(20), u"PTV returned no toll price."_s},
        {"a path without route id", [](MatchFixture& f) { f.ptvFake.setMatchScript({.pathSize = 100, .pathWithoutRouteId = 1}); },
            tomTomRoute(20), u"Matched route contains gaps."_s},
        {"a stretch matched elsewhere", [](MatchFixture& f) {
             // The zone is centred 10 km along a 20 km route, so only a stretch in the middle is
             // moved. The next row moves the geometry as a whole and gets a different reason.
             f.ptvFake.setMatchScript({.shiftZones = {{vincentyDestination({42.6977, 23.3219}, 90, 10000), 500}}, .shiftMetres = 300});
         }, tomTomRoute(20), u"PTV matched a different road corridor."_s},
        {"another road", [](MatchFixture& f) { f.ptvFake.setMatchScript({.geometryShiftMetres = 150}); }, tomTomRoute(20),
            u"PTV geometry differs from the selected route."_s},
        {"matching failed", [](MatchFixture& f) { f.ptvFake.setMatchScript({.outcome = PtvRoutingFake::MatchOutcome::fails}); }, tomTomRoute(20),
            u"AppError"_s},
    };
    for (const auto& c : cases) {
        // A fixture of its own for each row keeps the script, the log and the caches of one
        // failure from reaching the next.
        MatchFixture f;
        if (c.script)
            c.script(f);
        PtvTollMatcher matcher{f.ptv, u"c1"_s, f.clock};
        RouteResult route = c.route;
        // The field is filled beforehand so that the check for an empty one below proves that a
        // failed estimate clears it.
        route.guidedNavigation = u"keep"_s;
        const RouteResult out = runTask(matcher.estimateTolls(route, f.clock.now(), TruckVehicleProfile::standard()));
        EXPECT_EQ(out.tollError, prefix + c.reason + suffix) << c.name;
        EXPECT_FALSE(out.tollTotal) << c.name;
        EXPECT_FALSE(out.guidedNavigation) << c.name;
        // The source is set on failures too, so a reader can tell who was asked for the price even
        // though there is no total.
        EXPECT_EQ(out.tollSource, u"ptv"_s) << c.name;
        EXPECT_EQ(matcher.cachedResults(), 0) << c.name << ": a failure is not kept";
    }

    // A failure is calculated again next time, and then priced.
    MatchFixture f;
    // The same matcher and the same route are used for both calls and only the fake's script
    // changes. A remembered failure would make the second call fail as well.
    f.ptvFake.setMatchScript({.outcome = PtvRoutingFake::MatchOutcome::fails});
    PtvTollMatcher matcher{f.ptv, u"c1"_s, f.clock};
    EXPECT_TRUE(runTask(matcher.estimateTolls(tomTomRoute(20), f.clock.now(), TruckVehicleProfile::standard())).tollError);
    f.ptvFake.setMatchScript({});
    EXPECT_TRUE(runTask(matcher.estimateTolls(tomTomRoute(20), f.clock.now(), TruckVehicleProfile::standard())).tollTotal);
}

TEST(PtvTollMatcher, ALongRouteIsMatchedWithSixteenThousandPositions)
{
    MatchFixture f;
    // 900 km at one position per 50 m would be 18,001 positions, more than the 16,000 that are
    // sent, so the spacing has to widen to cover the whole route.
    f.ptvFake.setMatchScript({.pathSize = 8000});
    PtvTollMatcher matcher{f.ptv, u"c1"_s, f.clock};
    const RouteResult out = runTask(matcher.estimateTolls(tomTomRoute(900), f.clock.now(), TruckVehicleProfile::standard()));
    EXPECT_TRUE(out.tollTotal) << out.tollError.value_or(QString()).toStdString();
    const Json sent = parseJson(f.ptvFake.trackBodies().first().toUtf8());
    ASSERT_EQ(sent["positions"].size(), 16000u);
    // Going east, every heading comes from the dense neighbours and points east.
    EXPECT_NEAR(sent["positions"][8000]["heading"].get<double>(), 90.0, 3.0);
    // The last position has no neighbour ahead of it, so its heading rests on one side only and is
    // given twice the tolerance of the one in the middle.
    EXPECT_NEAR(sent["positions"][15999]["heading"].get<double>(), 90.0, 6.0);
}

TEST(CompanyRoutingClientTolls, TomTomRoutesArePricedThroughPtv)
{
    MatchFixture f;
    // `company` reads the settings on its calls, so a change made before the first one is enough
    // and the client need not be built again.
    f.settings.provider = RoutingProvider::tomtom;
    const RouteResult priced = runTask(f.company.estimateTolls(tomTomRoute(20), f.clock.now(), TruckVehicleProfile::standard()));
    EXPECT_TRUE(priced.tollTotal) << priced.tollError.value_or(QString()).toStdString();
    EXPECT_EQ(priced.tollSource, u"ptv"_s);
    EXPECT_EQ(countContaining(f.ptvFake.requestLog(), u"calculationMode=QUALITY"_s), 1);
}

// History ranges of the track above, two per call.
HistoryTollRange historyRange(const QString& key, int points)
{
    // The timestamp is dereferenced without a check, so the track must be made with headings and
    // times, which is the default of `track`.
    HistoryTollRange range{key, {}};
    for (const TrackPosition& p : track(points))
        range.points.append(HistoryRangePoint{{p.latitude, p.longitude}, *p.timestamp, p.heading});
    return range;
}

TEST(HistoryTrackMatcher, MatchesAndPricesUnderTheCompanysSetting)
{
    MatchFixture f;
    // Eleven positions have ten stretches, which gives two paths of five and so two route ids to
    // price later.
    f.ptvFake.setMatchScript({.pathSize = 5});
    HistoryTrackMatcher matcher{f.company};
    const MatchedTrack matched = runTask(matcher.match(track(11)));
    ASSERT_EQ(matched.paths.size(), 2);
    EXPECT_EQ(matcher.recordedRouteIds(), 2);
    const RouteResult toll = runTask(matcher.priceRouteId(*matched.paths[0].routeId, f.clock.now(), TruckVehicleProfile::standard()));
    EXPECT_TRUE(toll.tollTotal);
    EXPECT_TRUE(f.tomTomFake.requestLog().isEmpty()) << "under PTV no TomTom snap";

    // Returns the message of a `StateError`, or an empty string when the task succeeds, so a
    // missing error shows up as a mismatch in the comparison. Other exceptions pass through and
    // fail the test. The task comes by value and is moved on because it cannot be copied.
    const auto failure = [](auto task) {
        try {
            runTask(std::move(task));
        } catch (const StateError& e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(failure(matcher.priceRouteId(u"never-matched"_s, f.clock.now(), TruckVehicleProfile::standard())),
        u"History toll calculation expired. Match the history again."_s);

    // Another user saved the setting between matching and pricing.
    f.settings.updatedAt = u"2"_s;
    // The id is a recorded one that has not been priced yet, so only the new stamp can be the
    // reason for the refusal.
    EXPECT_EQ(failure(matcher.priceRouteId(*matched.paths[1].routeId, f.clock.now(), TruckVehicleProfile::standard())),
        u"History toll calculation expired. Match the history again."_s);

    // A change while matching: the second read of the call sees another stamp.
    f.reads = 0;
    f.onRead = [&](int read) {
        if (read == 2)
            f.settings.updatedAt = u"changed"_s;
    };
    EXPECT_EQ(failure(matcher.match(track(6))), u"Company routing settings changed during history matching."_s);

    // A change while pricing.
    f.onRead = {};
    // Matched again under the current stamp, with no hook in place. With an id from an earlier
    // match the call below would end as expired and not reach the change during pricing.
    const MatchedTrack fresh = runTask(matcher.match(track(6)));
    f.reads = 0;
    f.onRead = [&](int read) {
        if (read == 2)
            f.settings.updatedAt = u"changed again"_s;
    };
    EXPECT_EQ(failure(matcher.priceRouteId(*fresh.paths[0].routeId, f.clock.now(), TruckVehicleProfile::standard())),
        u"Company routing settings changed during toll pricing."_s);
}

TEST(HistoryTrackMatcher, UnderTomTomPtvMustFollowTomTomsRoad)
{
    MatchFixture f;
    f.settings.provider = RoutingProvider::tomtom;
    f.ptvFake.setMatchScript({.pathSize = 5});
    HistoryTrackMatcher matcher{f.company};
    const MatchedTrack matched = runTask(matcher.match(track(11)));
    EXPECT_EQ(matched.paths.size(), 2);
    // Under the TomTom setting a single match asks both services: PTV gives the two paths, and one
    // snap gives the road they are compared with.
    EXPECT_EQ(f.tomTomFake.snapBodies().size(), 1);

    // 400 m is far enough for the two lines to count as different roads, while the unshifted match
    // above was accepted.
    f.tomTomFake.setSnapShift(400);
    try {
        runTask(matcher.match(track(11)));
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"PTV toll path differs from the TomTom history match."_s);
    }
    try {
        // Pricing along plain waypoints must not become a way round the failed comparison, so it
        // is refused with an error of its own.
        runTask(matcher.priceWaypoints(f.clock.now(), TruckVehicleProfile::standard(), {{42.0, 23.0}, {42.1, 23.1}}));
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"History toll estimate unavailable. A verified TomTom match is required."_s);
    }
}

TEST(HistoryTrackMatcher, TheServicePricesRangesAndFallsBack)
{
    MatchFixture f;
    f.ptvFake.setMatchScript({.pathSize = 5});
    // Shared, because the service keeps using the matcher through the functions that `matching`
    // returns.
    auto matcher = std::make_shared<HistoryTrackMatcher>(f.company);
    QList<std::chrono::milliseconds> pauses;
    HistoryTollService service{HistoryTrackMatcher::matching(matcher), [&](std::chrono::milliseconds pause) -> QCoro::Task<void> {
                                   pauses.append(pause);
                                   co_return;
                               }};
    // Seventeen is the sum of the points in both ranges, 11 and 6. With five stretches to a path,
    // range a gives two paths and range b gives one.
    const HistoryTollPlan plan = service.plan({historyRange(u"a"_s, 11), historyRange(u"b"_s, 6)}, 17, 17);
    const HistoryTollResult result = runTask(service.calculateCounted(plan, TruckVehicleProfile::standard()));
    EXPECT_GT(result.totalToll, 0);
    EXPECT_FALSE(result.anyFallback);
    EXPECT_EQ(result.tollsByCountry.keys(), QList<QString>{u"BG"_s});
    // Two ranges lead to a single pause, so the service does not wait once per range.
    EXPECT_EQ(pauses, QList<std::chrono::milliseconds>{std::chrono::milliseconds(250)});
    // Two creations, two polls and three priced paths.
    EXPECT_EQ(result.apiRequests, 7);
    // The two creations and the three priced paths are billable; the two polls count as requests
    // only.
    EXPECT_EQ(result.billableTransactions, 5);

    const HistoryTollResult again = runTask(service.calculateCounted(service.plan(plan.ranges, 17, 17), TruckVehicleProfile::standard()));
    // Both ranges are answered from the service's own cache, so even the match is not asked for
    // again.
    EXPECT_EQ(again.apiRequests, 0);
    EXPECT_EQ(again.cachedRanges, 2);
    EXPECT_EQ(again.totalToll, result.totalToll);

    // A path without route id: the range is priced along its points instead.
    f.ptvFake.setMatchScript({.pathSize = 5, .pathWithoutRouteId = 0});
    // Range c has the same points as range a but a key of its own. Under the old key the stored
    // price would answer and the fallback would not be reached.
    const HistoryTollResult fallback = runTask(service.calculateCounted(service.plan({historyRange(u"c"_s, 11)}, 11, 11),
        TruckVehicleProfile::standard()));
    EXPECT_TRUE(fallback.anyFallback);
    EXPECT_GT(fallback.totalToll, 0);

    // Under TomTom with PTV on another road, the fallback refuses and the calculation fails.
    f.settings.provider = RoutingProvider::tomtom;
    // The stamp changes together with the provider, as it would after a real save, so nothing
    // recorded under the PTV setting counts as current.
    f.settings.updatedAt = u"3"_s;
    f.ptvFake.setMatchScript({.pathSize = 5});
    f.tomTomFake.setSnapShift(400);
    try {
        runTask(service.calculateCounted(service.plan({historyRange(u"d"_s, 11)}, 11, 11), TruckVehicleProfile::standard()));
        ADD_FAILURE();
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), u"History toll estimate unavailable. A verified TomTom match is required."_s);
    }
}

TEST(HistoryTollNotifier, PanelStateFollowsTheCurrentSelection)
{
    MatchFixture f;
    f.ptvFake.setMatchScript({.pathSize = 5});
    auto matcher = std::make_shared<HistoryTrackMatcher>(f.company);
    auto service = std::make_shared<HistoryTollService>(HistoryTrackMatcher::matching(matcher), HistoryTollService::Delay{});
    // Each selection's points form one range.
    HistoryTollNotifier notifier{service, [](const QList<HistoryRangePoint>& points) {
                                     // The key comes from the number of points alone, so two
                                     // selections of 11 points share `range-11` and its stored
                                     // result, while one of 7 points gets a new range.
                                     return HistoryTollRanges{{HistoryTollRange{u"range-%1"_s.arg(points.size()), points}}, int(points.size()),
                                         int(points.size())};
                                 }};
    QList<std::pair<int, int>> progress;
    // Only states that are still calculating are kept. The last entry is therefore the final
    // progress step and not the finished state that follows it.
    notifier.addListener([&] {
        if (notifier.state().calculating)
            progress.append({notifier.state().rangesDone, notifier.state().rangesTotal});
    });

    runTask(notifier.calculate(historyRange(u"x"_s, 1).points, u"truck-1|day"_s, TruckVehicleProfile::standard()));
    EXPECT_EQ(notifier.state().error, u"Not enough history points for toll calculation"_s);
    // A selection that is too short must also leave the calculating state, or the panel would stay
    // busy after the error.
    EXPECT_FALSE(notifier.state().calculating);

    runTask(notifier.calculate(historyRange(u"x"_s, 11).points, u"truck-1|day"_s, TruckVehicleProfile::standard()));
    ASSERT_TRUE(notifier.state().result);
    EXPECT_FALSE(notifier.state().error);
    EXPECT_EQ(notifier.state().rangesDone, 1);
    EXPECT_EQ(progress.last(), (std::pair<int, int>{1, 1}));

    // A selection change while calculating: the late answer is dropped.
    auto stale = notifier.calculate(historyRange(u"x"_s, 9).points, u"truck-1|week"_s, TruckVehicleProfile::standard());
    // The preview moves the notifier to another key while the older calculation is still open, so
    // that calculation no longer belongs to the selection.
    runTask(notifier.preview({}, u"truck-1|other"_s, TruckVehicleProfile::standard()));
    auto current = notifier.calculate(historyRange(u"x"_s, 1).points, u"truck-2|day"_s, TruckVehicleProfile::standard());
    // The newer calculation is finished first and the older one last. This is the order in which a
    // late answer could overwrite the current state.
    runTask(std::move(current));
    runTask(std::move(stale));
    EXPECT_EQ(notifier.state().calculationKey, u"truck-2|day"_s);
    EXPECT_FALSE(notifier.state().result) << "the older selection's result never lands";
    EXPECT_EQ(notifier.state().error, u"Not enough history points for toll calculation"_s);

    // The preview counts what a calculation would cost: the cached range costs nothing.
    runTask(notifier.preview(historyRange(u"x"_s, 11).points, u"truck-1|day"_s, TruckVehicleProfile::standard()));
    // `range-11` was calculated earlier in this test, so the preview finds it stored and expects
    // no calls.
    ASSERT_TRUE(notifier.state().preview);
    EXPECT_EQ(notifier.state().preview->cachedRanges, 1);
    EXPECT_EQ(notifier.state().preview->estimatedApiCalls, 0);
    runTask(notifier.preview(historyRange(u"x"_s, 7).points, u"truck-1|day"_s, TruckVehicleProfile::standard()));
    // Seven points form `range-7`, which has not been calculated here, so the estimate is no
    // longer zero.
    EXPECT_EQ(notifier.state().preview->estimatedApiCalls, 3);
    EXPECT_FALSE(notifier.state().previewing);
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

TEST(CompanyRoutingGuard, SettingsTokensFollowTheSetting)
{
    MatchFixture f;
    // Tokens are compared by address. Holding on to `first` keeps its object alive, so a later
    // token cannot get the same address by chance.
    const std::shared_ptr<const void> first = runTask(f.company.settingsToken());
    EXPECT_EQ(runTask(f.company.settingsToken()), first) << "one object while the setting stays";
    f.settings.updatedAt = u"2"_s;
    const std::shared_ptr<const void> resaved = runTask(f.company.settingsToken());
    EXPECT_NE(resaved, first) << "a new save is a new setting, even with the same provider";
    f.settings.updatedAt = u"1"_s;
    // Going back to stamp 1 gives the old object again, so work that was started under that
    // setting still counts as current.
    EXPECT_EQ(runTask(f.company.settingsToken()), first) << "kept while fewer than 32 were made";

    f.reads = 0;
    f.onRead = [&](int read) {
        // Only the provider changes and the stamp stays as it was, which shows that the two reads
        // are compared by more than their stamp.
        if (read == 2)
            f.settings.provider = RoutingProvider::tomtom;
    };
    EXPECT_THROW(runTask(f.company.settingsToken()), RoutingSettingsChangedException);
}

TEST(CompanyRoutingGuard, AProviderSwitchDuringATrackMatchDropsTheMatch)
{
    MatchFixture f;
    f.settings.provider = RoutingProvider::tomtom;
    // A first match without a hook shows that the setting works by itself, and it accounts for one
    // of the two TomTom requests counted below.
    EXPECT_GE(runTask(f.company.matchTrack(track(6))).size(), 2);
    // Switched to PTV while TomTom snapped: TomTom's line is not the company's any more.
    f.reads = 0;
    f.onRead = [&](int read) {
        if (read == 2)
            f.settings.provider = RoutingProvider::ptv;
    };
    EXPECT_THROW(runTask(f.company.matchTrack(track(6))), RoutingSettingsChangedException);
    // The second request was sent before the switch was seen: the answer is dropped after the
    // work, not prevented.
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 2);
    // The call ends with the exception and does not start over with the new provider.
    EXPECT_TRUE(f.ptvFake.requestLog().isEmpty());
}

TEST(CompanyRoutingGuard, ApproachPointsComeFromTheSettingsProvider)
{
    const LatLng stop{42.6977, 23.3219};
    // The other end lies 80 km away, well beyond the restricted zone, so the route has room to
    // leave it.
    const LatLng other = vincentyDestination(stop, 90, 80000);
    MatchFixture f;
    // A restricted town edge 1-3 km east of the stop.
    f.ptvFake.addRestrictionZone(vincentyDestination(stop, 90, 2000), 1000);
    const std::optional<LatLng> found = runTask(f.company.findTruckApproach(std::nullopt, stop, other, TruckVehicleProfile::standard(), true));
    ASSERT_TRUE(found);
    // The zone begins 1,000 m from the stop, and 900 leaves some slack for that edge. The upper
    // limit makes sure the point is still near the stop and not somewhere along the 80 km.
    EXPECT_GT(vincentyDistanceMeters(stop, *found), 900);
    EXPECT_LT(vincentyDistanceMeters(stop, *found), 15000);
    // Latitude comes first in this parameter, and the trailing `&` pins the end of the value, so
    // further digits would not match.
    EXPECT_TRUE(f.ptvFake.requestLog().first().contains(u"waypoints=42.6977,23.3219&"_s)) << "the probe starts at the stop";
    EXPECT_TRUE(f.tomTomFake.requestLog().isEmpty());

    // Under the TomTom setting the probe is TomTom's.
    f.settings.provider = RoutingProvider::tomtom;
    // The answer itself is not looked at. What counts is that exactly one request went to TomTom.
    runTask(f.company.findTruckApproach(std::nullopt, stop, other, TruckVehicleProfile::standard(), true));
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 1);

    // A switch while probing drops the answer.
    f.settings.provider = RoutingProvider::ptv;
    // Earlier probes have already raised the counter, so without this reset read 2 would not come
    // again and the switch would not happen.
    f.reads = 0;
    f.onRead = [&](int read) {
        if (read == 2)
            f.settings.provider = RoutingProvider::tomtom;
    };
    EXPECT_THROW(runTask(f.company.findTruckApproach(std::nullopt, stop, other, TruckVehicleProfile::standard(), true)),
        RoutingSettingsChangedException);
}

} // namespace
} // namespace quorvane
