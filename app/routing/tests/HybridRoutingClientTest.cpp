// The hybrid setting: the company client compares PTV and TomTom (both fakes on 127.0.0.1) for
// every leg; an unavailable provider is named on the other's routes unless a stop demands both;
// a restriction at the last stop ends the comparison without waiting for the other provider; the
// providers' routes are ranked, grouped by common ends and kept distinct.

#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/clients/HybridRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/tests/RouteTestLines.h"
#include "routing/tests/StepGate.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;
using testing::runTask;
using testing::walkOn;

// Latitude comes first here, while the GeoJSON built further down puts longitude first. Several
// checks compare an exception's point with kHybridEnd by plain equality, so the same constant has
// to serve as the stop and as the expected value.
const LatLng kHybridStart{42.6977, 23.3219};
const LatLng kHybridEnd{42.1354, 24.7453};

// A stop is a bare position unless `both` is set; then it demands an answer from both providers,
// and one provider failing fails the whole calculation instead of being named on the other's
// routes.
RouteWaypoint hybridStop(LatLng position, bool both = false)
{
    RouteWaypoint w;
    w.position = position;
    w.requiresComparison = both;
    return w;
}

// The member order carries meaning. Both fakes hang on the one server, and the company client
// holds the clock by reference and reaches the TomTom fake through the captured `this`. Declared
// last, the client is built after them and destroyed before them. The captured `this` also means a
// fixture must stay where it was built.
struct HybridFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TomTomRoutingFake tomTomFake{server};
    testing::ManualClock clock;
    CompanyRoutingClient company{
        []() -> QCoro::Task<CompanyRoutingSettings> {
            // The setting is the same at every read and belongs to company "c1", the id the tests
            // hand to hybridFor. A test that needs a setting that changes during a call has to
            // build its own client.
            co_return CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::hybrid, .updatedAt = u"1"_s};
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) {
            // The argument is ignored: whatever is passed in, the client made here talks to the
            // fake with the fake's own key.
            return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(),
                QString::fromLatin1(testing::TomTomRoutingFake::kKey));
        },
        clock};

    // The TomTom fake keeps its own idea of the present and does not follow the manual clock. A
    // test that advances the clock and then asks TomTom again has to repeat this call with the new
    // time.
    HybridFixture() { tomTomFake.setNow(clock.now()); }
};

TEST(HybridRoutingClient, TheCompanysHybridSettingComparesBothProviders)
{
    HybridFixture f;
    // calculateLeg reads the company's setting first and takes the hybrid path because of it. One
    // logged request at each fake shows that both were asked, once each; which of them wins is
    // left open.
    const RouteResult route = runTask(f.company.calculateLeg(TruckVehicleProfile::standard(), kHybridStart, kHybridEnd, f.clock.now()));
    EXPECT_TRUE(route.verified);
    EXPECT_TRUE(route.unavailableProviders.isEmpty());
    EXPECT_TRUE(route.provider == u"ptv"_s || route.provider == u"tomtom"_s);
    EXPECT_EQ(f.ptvFake.requestLog().size(), 1);
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 1);
    // Sent as the fastest route whatever the profile asks.
    TruckVehicleProfile costly = TruckVehicleProfile::standard();
    costly.routingMode = RoutingMode::costEfficient;
    runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(costly, {hybridStop(kHybridStart), hybridStop({42.5, 24.0})}, f.clock.now(), false));
    EXPECT_FALSE(f.ptvFake.requestLog().last().contains(u"MONETARY"_s));
    // A single stop makes no route, so the call is refused with FormatError.
    EXPECT_THROW(runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(costly, {hybridStop(kHybridStart)})), FormatError);
}

TEST(HybridRoutingClient, AnUnavailableProviderIsNamedUnlessAStopDemandsBoth)
{
    // A 503 and a 401 both count as the provider being unavailable, which the other provider's
    // route can make up for. An answer that cannot be parsed is treated more strictly: it ends the
    // comparison with StateError even though no stop demands both.
    struct Case {
        const char* name;
        RoutingFakeFailure failure;
        bool both;
        bool unavailable; // else the PTV route, naming TomTom as missing
    };
    const QList<Case> cases{
        {"503, no stop demanding both", RoutingFakeFailure::serverError, false, false},
        {"401, no stop demanding both", RoutingFakeFailure::unauthorized, false, false},
        {"503 with stops demanding both", RoutingFakeFailure::serverError, true, true},
        {"an answer that is no JSON", RoutingFakeFailure::malformedJson, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HybridFixture f;
        // With its usual two alternatives PTV would return three routes, and the check for exactly
        // one would not hold.
        f.ptvFake.setAlternatives(0); // PTV's primary route alone
        f.tomTomFake.queue({c.failure});
        // Either way out of the try block is checked against the case: a returned list requires
        // `unavailable` to be false, a StateError requires it to be true. So a case that ends the
        // wrong way fails whichever way that is.
        try {
            const QList<RouteResult> routes = runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(TruckVehicleProfile::standard(),
                {hybridStop(kHybridStart, c.both), hybridStop(kHybridEnd, c.both)}, f.clock.now(), true));
            EXPECT_FALSE(c.unavailable);
            ASSERT_EQ(routes.size(), 1);
            EXPECT_EQ(routes[0].provider, u"ptv"_s);
            EXPECT_TRUE(routes[0].verified);
            EXPECT_EQ(routes[0].unavailableProviders, (QList<QString>{u"tomtom"_s}));
        } catch (const StateError& e) {
            EXPECT_TRUE(c.unavailable);
            EXPECT_EQ(e.message(), u"hybrid_routing_unavailable"_s);
        }
    }
}

TEST(HybridRoutingClient, ARestrictionAtTheLastStopEndsTheComparisonAtOnce)
{
    HybridFixture f;
    // The zone is centred on the last stop itself, so PTV refuses the destination while the origin
    // stays reachable. That is why the exception below names a destination point and no origin
    // point.
    f.ptvFake.addUnreachableZone(kHybridEnd, 500);
    bool tomTomDone = false;
    // The first function answers for PTV and the second for TomTom; the client knows the providers
    // by this position alone, since the functions carry no name. Both capture locals by reference,
    // so those locals are declared before the client.
    HybridRoutingClient hybrid(
        [&](TruckVehicleProfile p, QList<RouteWaypoint> stops, std::optional<Instant>, bool, auto) -> QCoro::Task<QList<RouteResult>> {
            PtvRoutingClient ptv(std::make_shared<NetworkHttpClient>(), f.clock, f.ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey));
            auto route = ptv.calculateRouteForWaypoints(p, {stops.first().position, stops.last().position});
            // `ptv` is a local of this coroutine and so lives in its frame across the wait. It
            // stays alive until the route has arrived.
            RouteResult found = co_await std::move(route);
            co_return QList<RouteResult>{found};
        },
        // TomTom still calculating: it answers only when the clock moves on.
        [&](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool, auto) -> QCoro::Task<QList<RouteResult>> {
            // Nothing moves the manual clock while runTask waits below. A comparison that waited
            // for both providers would therefore get no end, so reaching the catch block at all
            // shows that PTV's refusal was enough.
            co_await f.clock.sleep(std::chrono::seconds(10));
            tomTomDone = true;
            co_return QList<RouteResult>{};
        },
        f.clock);
    try {
        runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        EXPECT_EQ(e.destinationPoint(), kHybridEnd);
        EXPECT_FALSE(e.originPoint());
    }
    EXPECT_FALSE(tomTomDone);
    // The TomTom call outlives the comparison that started it and still refers to `f` and
    // `tomTomDone`. Moving the clock on lets it finish while both exist, and shows that it was
    // left running rather than already done.
    f.clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(testing::waitUntil([&] { return tomTomDone; }));
}

// A route of one straight segment from a to b. The provider is left unset, so a provider seen on a
// result was filled in by the client. Seventeen significant digits let a double survive the trip
// through text unchanged, so the line ends exactly on the stops.
RouteResult hybridRoute(LatLng a, LatLng b, qint64 seconds, qint64 metres)
{
    RouteResult route;
    route.details.distance = metres;
    route.details.travelTime = seconds;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[%1,%2],[%3,%4]]}"_s
            .arg(a.longitude, 0, 'g', 17).arg(a.latitude, 0, 'g', 17).arg(b.longitude, 0, 'g', 17).arg(b.latitude, 0, 'g', 17)}};
    return route;
}

// Gives the same routes to every call, whatever the profile, stops or alternatives flag, and
// reports no progress. The list lives in the closure and not in the coroutine's frame, so the
// function object has to outlive a running call.
HybridRoutingClient::ProviderRoutes answeringWith(QList<RouteResult> routes)
{
    return [routes](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool, HybridRoutingClient::RoutesProgress) -> QCoro::Task<QList<RouteResult>> {
        co_return routes;
    };
}

TEST(HybridRoutingClient, RoutesAreRankedGroupedByCommonEndsAndKeptDistinct)
{
    const double metres = vincentyDistanceMeters(kHybridStart, kHybridEnd);
    const LatLng via1{42.6, 24.0}, via2{42.2, 23.9};
    // Two straight segments that meet at `via`, so the line differs from the direct one while its
    // ends are the same. The helper routes are made only for their geometry, hence their zero time
    // and length; the outer route carries the figures.
    const auto detour = [&](LatLng via, qint64 seconds) {
        RouteResult route = hybridRoute(kHybridStart, kHybridEnd, seconds, qint64(metres * 1.3));
        route.details.segments = {hybridRoute(kHybridStart, via, 0, 0).details.segments[0], hybridRoute(via, kHybridEnd, 0, 0).details.segments[0]};
        return route;
    };
    const RouteResult direct = hybridRoute(kHybridStart, kHybridEnd, 7000, qint64(metres));
    const RouteResult sameAsDirect = hybridRoute(kHybridStart, kHybridEnd, 7100, qint64(metres));
    testing::ManualClock clock;
    // Six routes become three. The direct line is offered with 7000, 7100 and 6000 seconds, and
    // the 6000 of TomTom stays although it is 50 m longer. The line through via1 comes with 9000
    // and 8000, and 8000 stays. The line through via2 comes from PTV alone with 9500. Sorted by
    // time that gives 6000, 8000, 9500.
    HybridRoutingClient hybrid(answeringWith({direct, detour(via1, 9000), detour(via2, 9500)}),
        answeringWith({sameAsDirect, detour(via1, 8000), hybridRoute(kHybridStart, kHybridEnd, 6000, qint64(metres) + 50)}), clock);
    const QList<RouteResult> routes = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
    ASSERT_EQ(routes.size(), 3); // the same line three times over is offered once
    EXPECT_EQ(routes[0].details.travelTime, 6000);
    EXPECT_EQ(routes[0].provider, u"tomtom"_s);
    EXPECT_EQ(routes[1].details.travelTime, 8000);
    EXPECT_EQ(routes[2].details.travelTime, 9500);
    for (const RouteResult& r : routes)
        EXPECT_TRUE(r.verified);
    // The same providers asked without alternatives: the ranking still has three distinct lines to
    // choose from, but one route is handed back.
    EXPECT_EQ(runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}, std::nullopt, false)).size(), 1);

    // Routes of the two providers that end 40 m apart share no group.
    const LatLng offEnd = vincentyDestination(kHybridEnd, 90, 40);
    // PTV's line ends on the stop and TomTom's 40 m east of it. With no group that both providers
    // belong to there is nothing to compare, and the call fails as a restriction at the stops.
    HybridRoutingClient apart(answeringWith({direct}), answeringWith({hybridRoute(kHybridStart, offEnd, 7000, qint64(metres))}), clock);
    try {
        runTask(apart.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        // It is not known which stop is at fault, so both are named. The destination given is the
        // stop as it was asked for, not TomTom's end 40 m away.
        EXPECT_TRUE(e.originPoint() && e.destinationPoint());
        EXPECT_EQ(e.destinationPoint(), kHybridEnd);
    }
}

TEST(HybridRoutingClient, ProgressShowsComparableStatesAndACachedComparisonFirst)
{
    HybridFixture f;
    HybridRoutingClient& hybrid = f.company.hybridFor(u"c1"_s);
    QList<QList<RouteResult>> reported;
    // Keeps each reported list in order, so the first and last reports can be looked at
    // separately.
    const auto follow = [&](const QList<RouteResult>& list) { reported.append(list); };
    const QList<RouteResult> routes = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(),
        {hybridStop(kHybridStart), hybridStop(kHybridEnd)}, f.clock.now(), true, follow));
    ASSERT_FALSE(routes.isEmpty());
    ASSERT_FALSE(reported.isEmpty());
    EXPECT_EQ(reported.last(), routes) << "the result is reported last";
    QSet<QString> providers;
    for (const RouteResult& r : routes)
        providers.insert(r.provider.value_or(QString()));
    EXPECT_EQ(providers, (QSet<QString>{u"ptv"_s, u"tomtom"_s}));
    EXPECT_EQ(hybrid.cachedEntries(), 1) << "the routes start and end at the stops: one key";

    // Within two minutes the cached comparison shows before anything is asked again.
    reported.clear();
    const qsizetype asked = f.ptvFake.requestLog().size();
    // -1 marks that nothing was reported yet. The callback notes the size of PTV's log at the
    // first report only; if it equals the size before the call, that report came from the cache
    // and not from a new answer.
    qsizetype askedAtFirstReport = -1;
    const QList<RouteResult> again = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(),
        {hybridStop(kHybridStart), hybridStop(kHybridEnd)}, f.clock.now(), true, [&](const QList<RouteResult>& list) {
            if (reported.isEmpty())
                askedAtFirstReport = f.ptvFake.requestLog().size();
            reported.append(list);
        }));
    ASSERT_GE(reported.size(), 2);
    EXPECT_EQ(askedAtFirstReport, asked);
    EXPECT_EQ(reported.first(), QList<RouteResult>{routes.first()}) << "both providers' best routes are the one line of the fakes";
    EXPECT_EQ(reported.last(), again);

    // A provider failing drops the comparison it shared routes with; an incomplete one is not kept.
    f.tomTomFake.queue({RoutingFakeFailure::serverError});
    f.clock.advance(std::chrono::minutes(1));
    // The clock was just moved by a minute, so the fake has to be told the new time as well.
    f.tomTomFake.setNow(f.clock.now());
    TruckVehicleProfile other = TruckVehicleProfile::standard();
    // Another weight makes this a different comparison from the cached one. At the end one entry
    // is left: the standard profile's, a minute old and still within its lifetime. The incomplete
    // result for weight 30 added nothing.
    other.weight = 30;
    const QList<RouteResult> ptvOnly = runTask(hybrid.calculateRoutes(other, {hybridStop(kHybridStart), hybridStop(kHybridEnd)}, f.clock.now(), true));
    ASSERT_EQ(ptvOnly.size(), 3) << "PTV's primary and both alternatives";
    for (const RouteResult& r : ptvOnly) {
        EXPECT_EQ(r.provider, u"ptv"_s);
        EXPECT_EQ(r.unavailableProviders, (QList<QString>{u"tomtom"_s}));
    }
    EXPECT_EQ(hybrid.cachedEntries(), 1);
}

TEST(HybridRoutingClient, AFailureDropsTheComparisonItSharedRoutesWith)
{
    testing::ManualClock clock;
    const double metres = vincentyDistanceMeters(kHybridStart, kHybridEnd);
    bool tomTomDown = false;
    // TomTom reports 500 seconds and 20 km more than PTV, but its geometry is the same line. That
    // is enough for the two to count as one route, so the comparison yields a single entry.
    HybridRoutingClient hybrid(answeringWith({hybridRoute(kHybridStart, kHybridEnd, 7000, qint64(metres))}),
        [&](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool, auto) -> QCoro::Task<QList<RouteResult>> {
            // The lambda is a coroutine, so the exception is stored in its task and surfaces where
            // the client awaits the answer, as a provider's failure would. The flag is captured by
            // reference and can be switched between calls.
            if (tomTomDown)
                throw StateError(u"TomTom routing unavailable (HTTP 503). Retry the route calculation."_s);
            co_return QList<RouteResult>{hybridRoute(kHybridStart, kHybridEnd, 7500, qint64(metres) + 20000)};
        },
        clock);
    const QList<RouteWaypoint> stops{hybridStop(kHybridStart), hybridStop(kHybridEnd)};
    const QList<RouteResult> compared = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), stops, clock.now()));
    ASSERT_EQ(compared.size(), 1) << "the same line twice is offered once";
    EXPECT_TRUE(compared[0].unavailableProviders.isEmpty());
    EXPECT_EQ(hybrid.cachedEntries(), 1);
    tomTomDown = true;
    const QList<RouteResult> ptvOnly = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), stops, clock.now()));
    ASSERT_EQ(ptvOnly.size(), 1);
    EXPECT_EQ(ptvOnly[0].unavailableProviders, (QList<QString>{u"tomtom"_s}));
    // This call had the same profile, stops and departure as the first one. Keeping the old entry
    // would show routes compared with a provider that no longer answers, so the count falls from 1
    // to 0.
    EXPECT_EQ(hybrid.cachedEntries(), 0);
    // An entry lives two minutes.
    tomTomDown = false;
    runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), stops, clock.now()));
    // The clock moves by exactly the lifetime, so an entry of that very age already counts as
    // expired.
    clock.advance(HybridRoutingClient::kCacheLifetime);
    TruckVehicleProfile other = TruckVehicleProfile::standard();
    // The other weight gives the new comparison a key of its own. With the same profile it would
    // replace the old entry, and the count of 1 would hold even if nothing were ever cleared out.
    other.weight = 30;
    runTask(hybrid.calculateRoutes(other, stops, clock.now()));
    EXPECT_EQ(hybrid.cachedEntries(), 1) << "the expired entry is gone";
}

TEST(HybridRoutingClient, AWaypointRouteCarriesItsTollEstimate)
{
    testing::ManualClock clock;
    const double metres = vincentyDistanceMeters(kHybridStart, kHybridEnd);
    QList<QString> priced;
    // Stands in for the toll calculation: it notes which provider's route it was given and adds a
    // fixed total. The provider is read here, so it must already be set when the route is passed
    // on for pricing.
    const auto tolls = [&](RouteResult route, Instant, TruckVehicleProfile) -> QCoro::Task<RouteResult> {
        priced.append(route.provider.value_or(QString()));
        route.tollTotal = 12.5;
        co_return route;
    };
    // The empty fourth argument leaves out the function for guided TomTom routes; the toll
    // function comes fifth.
    HybridRoutingClient hybrid(answeringWith({hybridRoute(kHybridStart, kHybridEnd, 7000, qint64(metres))}),
        answeringWith({hybridRoute(kHybridStart, kHybridEnd, 7500, qint64(metres) + 20000)}), clock, {}, tolls);
    const RouteResult route = runTask(hybrid.calculateRouteForWaypoints(TruckVehicleProfile::standard(), {kHybridStart, kHybridEnd}));
    EXPECT_EQ(route.provider, u"ptv"_s);
    EXPECT_EQ(route.tollTotal, 12.5);
    // PTV wins with 7000 seconds against 7500, and one entry in the list shows that pricing comes
    // after the choice: the losing route is not priced.
    EXPECT_EQ(priced, (QList<QString>{u"ptv"_s}));
}

TEST(HybridRoutingClient, ExcludedCountriesArePlannedByPtvAndComparedWithAGuidedTomTomRoute)
{
    TruckVehicleProfile avoiding = TruckVehicleProfile::standard();
    avoiding.excludeCountries = {u"SRB"_s};
    const QList<RouteWaypoint> stops{hybridStop(kHybridStart), hybridStop(kHybridEnd)};
    {
        // One route asked of PTV and handed back as it is.
        HybridFixture f;
        // With alternatives off, no comparison takes place: PTV alone is asked, with the excluded
        // country translated from the three-letter "SRB" to the two-letter "RS". The route stays
        // unverified because no second provider confirmed it.
        const QList<RouteResult> routes = runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(avoiding, stops, f.clock.now(), false));
        ASSERT_EQ(routes.size(), 1);
        EXPECT_EQ(routes[0].provider, u"ptv"_s);
        EXPECT_FALSE(routes[0].verified);
        EXPECT_EQ(f.ptvFake.requestLog().size(), 1);
        EXPECT_TRUE(f.ptvFake.requestLog()[0].contains(u"options[prohibitedCountries]=RS"_s));
        EXPECT_TRUE(f.tomTomFake.requestLog().isEmpty());
    }
    {
        HybridFixture f;
        QList<QList<RouteResult>> reported;
        // With alternatives on, PTV plans first and its route is reported at once. TomTom is then
        // guided along that route, and the second and last report holds one route of each
        // provider.
        const QList<RouteResult> routes = runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(avoiding, stops, f.clock.now(), true,
            [&](const QList<RouteResult>& list) { reported.append(list); }));
        ASSERT_EQ(routes.size(), 2);
        QSet<QString> providers;
        for (const RouteResult& r : routes) {
            providers.insert(r.provider.value_or(QString()));
            EXPECT_TRUE(r.verified);
            EXPECT_TRUE(r.unavailableProviders.isEmpty());
        }
        EXPECT_EQ(providers, (QSet<QString>{u"ptv"_s, u"tomtom"_s}));
        ASSERT_EQ(f.tomTomFake.requestLog().size(), 1);
        EXPECT_TRUE(f.tomTomFake.requestLog()[0].startsWith(u"POST "_s)) << "guided through supporting points";
        ASSERT_EQ(reported.size(), 2);
        EXPECT_EQ(reported.first().size(), 1) << "PTV's route shows before the comparison";
        EXPECT_EQ(reported.last(), routes);
    }
    {
        // TomTom not answering within 6 s keeps PTV's route, naming TomTom as missing.
        HybridFixture f;
        f.tomTomFake.queue({RoutingFakeFailure::stalled});
        // The task is kept and not run to its end here, because the clock has to move while the
        // call is waiting. It moves only after TomTom's request has arrived, so the limit runs out
        // on a question already asked, without six real seconds passing.
        auto running = f.company.hybridFor(u"c1"_s).calculateRoutes(avoiding, stops, f.clock.now(), true);
        ASSERT_TRUE(testing::waitUntil([&] { return f.tomTomFake.requestLog().size() == 1; }));
        f.clock.advance(HybridRoutingClient::kGuidedLimit);
        const QList<RouteResult> routes = runTask(std::move(running));
        ASSERT_EQ(routes.size(), 1);
        EXPECT_EQ(routes[0].provider, u"ptv"_s);
        EXPECT_TRUE(routes[0].verified);
        EXPECT_EQ(routes[0].unavailableProviders, (QList<QString>{u"tomtom"_s}));
    }
}

TEST(HybridRoutingClient, GuidedSupportingPointsAndReferenceChecks)
{
    testing::ManualClock clock;
    QList<LatLng> sent;
    // The fourth function answers for guided TomTom routes. It keeps the supporting points it was
    // given and returns no routes, which the client accepts here.
    HybridRoutingClient hybrid(answeringWith({}), answeringWith({}), clock, [&](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>,
                                                                                 QList<LatLng> supporting) -> QCoro::Task<QList<RouteResult>> {
        sent = supporting;
        co_return QList<RouteResult>{};
    });
    // 7,000 points: every 5th one between the ends.
    RouteResult reference;
    reference.provider = u"ptv"_s;
    QStringList coordinates;
    // The points lie 0.0001 degrees apart, from 23.0000 to 23.6999. Four fixed decimals write each
    // longitude exactly as meant, so the values read back can be compared as doubles.
    for (int i = 0; i < 7000; ++i)
        coordinates.append(u"[%1,42.0]"_s.arg(23.0 + i * 0.0001, 0, 'f', 4));
    reference.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":["_s + coordinates.join(u',') + u"]}"_s}};
    const QList<RouteWaypoint> ends{hybridStop({42.0, 23.0}), hybridStop({42.0, 23.6999})};
    runTask(hybrid.constrainedTomTomComparison(reference, clock.now(), TruckVehicleProfile::standard(), ends));
    // The points between the ends are those at index 5, 10 and so on up to 6995, which makes 1399;
    // the first and the last point come on top. So sent[1] is index 5, at 23.0 + 5 * 0.0001 =
    // 23.0005, and the last is index 6999.
    ASSERT_EQ(sent.size(), 1 + 1399 + 1);
    EXPECT_DOUBLE_EQ(sent[1].longitude, 23.0005);
    EXPECT_DOUBLE_EQ(sent.last().longitude, 23.6999);

    // Each case departs from the accepted call above in one respect: the provider, a violation on
    // the route, or a last stop that lies 30 m north of the line's end. The third shows that a
    // reference must end closer than 30 m to the stops.
    const struct {
        const char* name;
        RouteResult route;
        QList<RouteWaypoint> stops;
        QString error;
    } cases[] = {
        {"not PTV's", [&] { RouteResult r = reference; r.provider = u"tomtom"_s; return r; }(), ends, u"A verified PTV reference is required."_s},
        {"restricted", [&] { RouteResult r = reference; r.details.violations = {RouteViolation{}}; return r; }(), ends,
            u"A verified PTV reference is required."_s},
        {"ends 30 m away", reference, {hybridStop({42.0, 23.0}), hybridStop(vincentyDestination({42.0, 23.6999}, 0, 30))},
            u"Invalid country corridor reference."_s},
    };
    for (const auto& c : cases) {
        try {
            runTask(hybrid.constrainedTomTomComparison(c.route, clock.now(), TruckVehicleProfile::standard(), c.stops));
            ADD_FAILURE() << c.name;
        } catch (const FormatError& e) {
            EXPECT_EQ(e.message(), c.error) << c.name;
        }
    }
}

TEST(CompanyRoutingClient, ProgressPassesOnlyUnderTheSettingTheCallBeganWith)
{
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::ManualClock clock;
    CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
    int reads = 0;
    std::optional<int> switchAfterRead;
    // The TomTom client made here has no HTTP client behind it, so the test relies on TomTom not
    // being asked, even after the setting has switched to it.
    CompanyRoutingClient company{
        [&]() -> QCoro::Task<CompanyRoutingSettings> {
            // The copy is taken before the switch below, so the read that triggers the change
            // still returns the old setting and the next one sees the new.
            const CompanyRoutingSettings now = settings;
            // Reads are counted only while switchAfterRead has a value, because the left side is
            // checked first. The first call's reads therefore don't count, and a value of 1 means
            // the first read of the second call. The comma keeps both assignments under the
            // condition.
            if (switchAfterRead && ++reads == *switchAfterRead)
                settings.provider = RoutingProvider::tomtom, settings.updatedAt = u"2"_s;
            co_return now;
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [&](const QString&) { return std::make_unique<TomTomRoutingClient>(nullptr, clock, QString(), QString()); }, clock};
    const QList<RouteWaypoint> stops{hybridStop(kHybridStart), hybridStop(kHybridEnd)};

    QList<qsizetype> sizes;
    const QList<RouteResult> routes = runTask(company.calculateRoutes(TruckVehicleProfile::standard(), stops, clock.now(), true,
        [&](const QList<RouteResult>& list) { sizes.append(list.size()); }));
    EXPECT_EQ(routes.size(), 3);
    // The list grows as PTV's primary route and its two alternatives come in, and the finished
    // result is reported once more at the end, hence 3 twice.
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 2, 3, 3}));

    // The owner switches to TomTom right after the call began: nothing more is shown, and the
    // answer of the old setting is dropped.
    sizes.clear();
    switchAfterRead = 1;
    EXPECT_THROW(runTask(company.calculateRoutes(TruckVehicleProfile::standard(), stops, clock.now().addSecs(600), true,
                     [&](const QList<RouteResult>& list) { sizes.append(list.size()); })),
        RoutingSettingsChangedException);
    EXPECT_TRUE(sizes.isEmpty());
}

} // namespace
} // namespace quorvane

namespace quorvane {
namespace {

// A route through `points` (a line every 50 m when densified), PTV's or TomTom's.
RouteResult lineThrough(const QList<LatLng>& points, const QString& provider)
{
    Json coordinates = Json::array();
    for (const LatLng& p : points)
        coordinates.push_back(Json::array({p.longitude, p.latitude}));
    RouteResult route;
    route.provider = provider;
    route.details.distance = 20000;
    route.details.travelTime = 900;
    // Distance and time are fixed and don't follow the points, so routes made here cannot be told
    // apart by them. Each inner pair begins with a string, which makes the JSON library build an
    // object and not an array.
    route.details.segments = {RouteSegment{.geometry = QString::fromStdString(Json{{"type", "LineString"}, {"coordinates", coordinates}}.dump())}};
    return route;
}

QList<LatLng> roadEast(LatLng from, int points, double spacing)
{
    // The start is itself a point, so one step fewer is walked: 401 points at 50 m are 400 steps,
    // or 20 km due east.
    return walkOn({from}, 90, points - 1, spacing);
}

// The company's setting as a test lets it be read: held at "setting".
QCoro::Task<CompanyRoutingSettings> readThrough(std::shared_ptr<testing::StepGate> gate, CompanyRoutingSettings settings)
{
    // Both parameters are taken by value and so live in this coroutine's frame. The company
    // client, and with it the function that started the read, can be destroyed during the wait
    // without taking them along.
    co_await testing::passStep(gate, u"setting"_s);
    co_return settings;
}

// How a call ended: "gone" (OwnerGoneError), "setting changed", a failure's text or its answer.
QCoro::Task<void> noteRoutingEnd(QCoro::Task<QString> task, QString* ended)
{
    // Turns every standard exception into text, so the waiting test can look at the outcome
    // without catching anything. The two specific types are tried before the general one. `ended`
    // is written when the task finishes, so the string must live until then.
    try {
        *ended = co_await std::move(task);
    } catch (const OwnerGoneError&) {
        *ended = u"gone"_s;
    } catch (const RoutingSettingsChangedException&) {
        *ended = u"setting changed"_s;
    } catch (const std::exception& error) {
        *ended = u"failed: "_s + QString::fromUtf8(error.what());
    }
}

// The account ends, and with it the company's routing client and its PTV client, while a call
// waits for the company's setting or for PTV's answer; the wait then ends: the call fails (with
// OwnerGoneError, or as PTV's request that the ended client cancelled) and touches nothing of the
// ended clients.
TEST(CompanyRoutingClient, ACallWhoseClientsEndedWhileItWaitedTouchesNothingOfThem)
{
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::ManualClock clock;
    auto gate = std::make_shared<testing::StepGate>();
    bool holdPtv = false;
    // The predicate reads holdPtv anew through the reference, so holding can be switched between
    // and during cases. All cases share this client, and its counters run on from one to the next.
    auto held = std::make_shared<testing::HeldHttpClient>(std::make_shared<NetworkHttpClient>(),
        [&holdPtv](const BackendRequest&) { return holdPtv; });
    const TruckVehicleProfile truck = TruckVehicleProfile::standard();
    const QList<RouteWaypoint> stops{hybridStop(kHybridStart), hybridStop(kHybridEnd)};
    using Call = std::function<QCoro::Task<QString>(CompanyRoutingClient&)>;
    // Each of these calls reaches the client through a reference that dangles once the client is
    // destroyed, so after its wait it merely returns a text. The captures sit in the function
    // object, which `cases` keeps alive for the whole test.
    const Call leg = [truck, &clock](CompanyRoutingClient& company) -> QCoro::Task<QString> {
        co_await company.calculateLeg(truck, kHybridStart, kHybridEnd, clock.now());
        co_return u"answered"_s;
    };
    const Call routes = [truck, stops, &clock](CompanyRoutingClient& company) -> QCoro::Task<QString> {
        const CompanyRoutingClient::RoutesProgress silent;
        co_await company.calculateRoutes(truck, stops, clock.now(), true, silent);
        co_return u"answered"_s;
    };
    const Call track = [](CompanyRoutingClient& company) -> QCoro::Task<QString> {
        const QList<TrackPosition> positions{TrackPosition{42.6977, 23.3219, std::nullopt, Instant()},
            TrackPosition{42.1354, 24.7453, std::nullopt, Instant()}};
        co_await company.matchTrack(positions, nullptr);
        co_return u"answered"_s;
    };
    const Call approach = [truck, &clock](CompanyRoutingClient& company) -> QCoro::Task<QString> {
        co_await company.findTruckApproach(clock.now(), kHybridStart, kHybridEnd, truck, true);
        co_return u"answered"_s;
    };
    const Call token = [](CompanyRoutingClient& company) -> QCoro::Task<QString> {
        co_await company.settingsToken();
        co_return u"answered"_s;
    };
    // The place of the wait decides the ending. Held at the setting, the company client finds
    // itself gone on waking; held at PTV, the request is cancelled by the ending PTV client and
    // its message comes through.
    struct Case {
        const char* what;
        Call call;
        // Held at the setting's read, else at PTV's first answer.
        bool atSetting;
        QString ended;
    };
    const QList<Case> cases{
        {"a leg, at the setting", leg, true, u"gone"_s},
        {"routes, at the setting", routes, true, u"gone"_s},
        {"a track, at the setting", track, true, u"gone"_s},
        {"a truck approach, at the setting", approach, true, u"gone"_s},
        {"the setting's token, at the setting", token, true, u"gone"_s},
        {"a leg, at PTV", leg, false, u"failed: PTV API request cancelled"_s},
        {"routes with alternatives, at PTV", routes, false, u"failed: PTV API request cancelled"_s},
    };
    for (const Case& one : cases) {
        const CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
        // The client is on the heap so that it can be ended in the middle of a call. The PTV
        // client is handed to it and kept nowhere else in the test.
        auto company = std::make_unique<CompanyRoutingClient>([gate, settings] { return readThrough(gate, settings); },
            std::make_shared<PtvRoutingClient>(held, clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
            [&clock](const QString&) { return std::make_unique<TomTomRoutingClient>(nullptr, clock, QString(), QString()); }, clock);
        // The requests of earlier cases are already counted, so this is the number the next
        // request will get.
        const int turn = held->sent;
        // Exactly one of the two holds is on in each case, so the call stops at the intended place
        // and passes the other.
        gate->holding = one.atSetting ? u"setting"_s : QString();
        holdPtv = !one.atSetting;
        QString ended;
        auto waiting = noteRoutingEnd(one.call(*company), &ended);
        // The clients may end only once the call is really parked. Ending them earlier would test
        // a call that had not yet reached its wait.
        if (one.atSetting)
            ASSERT_TRUE(testing::waitUntil([&] { return gate->waiting == 1; })) << one.what;
        else
            ASSERT_TRUE(testing::waitUntil([&] { return held->answered.contains(turn); })) << one.what;
        // The order matters: the client goes first and the wait is released afterwards, so the
        // call wakes up with its owner already gone.
        company.reset();
        gate->letGo();
        holdPtv = false;
        held->releaseBelow(held->sent);
        // Waits for the call's ending and also for the gate and the HTTP client to be empty.
        // `ended` belongs to this round of the loop, and a call left over would disturb the next
        // case's counts.
        ASSERT_TRUE(testing::waitUntil([&] { return !ended.isEmpty() && gate->waiting == 0 && held->inFlight == 0; })) << one.what;
        runTask(std::move(waiting));
        EXPECT_EQ(ended, one.ended) << one.what;
    }
}

TEST(HybridCountryComparison, StopsMovedOntoPtvsRoad)
{
    const QList<LatLng> road = roadEast({42.0, 22.0}, 401, 50);
    // 80 m off the road beside its 390th point.
    const LatLng reported = vincentyDestination(road[390], 0, 80);
    EXPECT_EQ(moveEndpointOntoReference(road, reported, false), road[387]) << "three 50 m steps back reach 150 m, past 120 m";
    // `true` marks the first stop, which moves forward along the road where a last stop moves
    // back. Two steps from road[10] reach 100 m, short of 120 m; the third reaches 150 m, at
    // road[13].
    EXPECT_EQ(moveEndpointOntoReference(road, vincentyDestination(road[10], 0, 80), true), road[13]);
    EXPECT_EQ(moveEndpointOntoReference(road, vincentyDestination(road[1], 180, 80), false), road[0]) << "the walk stops at the road's start";
    const LatLng far = vincentyDestination(road[200], 0, 300);
    EXPECT_EQ(moveEndpointOntoReference(road, far, true), far) << "a road 300 m away is not the stop's";
    // The last step is 2 km long. The stop is just 20 m from road[100], so it is the gap ahead,
    // not the distance from the road, that leaves it where it was.
    const QList<LatLng> sparse{road[0], road[100], vincentyDestination(road[100], 90, 2000)};
    EXPECT_EQ(moveEndpointOntoReference(sparse, vincentyDestination(road[100], 0, 20), true), vincentyDestination(road[100], 0, 20))
        << "a step longer than 500 m";
}

TEST(HybridCountryComparison, AnUnreachableLastStopIsReplannedFromPtvsRoad)
{
    TruckVehicleProfile avoiding = TruckVehicleProfile::standard();
    avoiding.excludeCountries = {u"SRB"_s};
    const QList<LatLng> road = roadEast({42.0, 22.0}, 401, 50);
    const LatLng reported = vincentyDestination(road[390], 0, 80);

    // Two stops allow the route to be planned again with a moved end; a third one between them
    // rules that out. Both start with the same refusal from TomTom.
    for (const int stops : {2, 3}) {
        testing::ManualClock clock;
        QList<QList<RouteWaypoint>> ptvAsked;
        QList<QList<RouteWaypoint>> tomTomAsked;
        // The plain TomTom function returns no routes, so a TomTom route in the result has to come
        // from the guided function given last.
        HybridRoutingClient hybrid(
            [&](TruckVehicleProfile, QList<RouteWaypoint> waypoints, std::optional<Instant>, bool, HybridRoutingClient::RoutesProgress)
                -> QCoro::Task<QList<RouteResult>> {
                ptvAsked.append(waypoints);
                if (ptvAsked.size() == 1)
                    co_return QList<RouteResult>{lineThrough(road, u"ptv"_s)};
                // Re-planned from the moved stop: the same road, ending there.
                QList<LatLng> shorter = road.mid(0, road.indexOf(waypoints.last().position) + 1);
                // indexOf compares exactly, so this works because the moved stop is itself a point
                // of the road. With road[387] the line keeps the 388 points from 0 to 387.
                co_return QList<RouteResult>{lineThrough(shorter, u"ptv"_s)};
            },
            answeringWith({}), clock,
            [&](TruckVehicleProfile, QList<RouteWaypoint> waypoints, std::optional<Instant>, QList<LatLng>) -> QCoro::Task<QList<RouteResult>> {
                tomTomAsked.append(waypoints);
                // The first guided request is refused at the destination only; the empty origin
                // says that the first stop was reached. The second request succeeds with a
                // straight line between the stops it was given, so that line ends on the moved
                // stop.
                if (tomTomAsked.size() == 1)
                    throw EndpointAccessException(std::nullopt, reported, true);
                co_return QList<RouteResult>{lineThrough({waypoints.first().position, waypoints.last().position}, u"tomtom"_s)};
            });
        QList<RouteWaypoint> request{hybridStop(road.first())};
        if (stops == 3)
            request.append(hybridStop(road[200]));
        request.append(hybridStop(road.last()));
        const QList<RouteResult> routes = runTask(hybrid.calculateRoutesAvoidingCountries(true, {}, clock.now(), avoiding, request));
        if (stops == 3) {
            // No re-planning with stops between: PTV's routes, TomTom missing.
            EXPECT_EQ(ptvAsked.size(), 1);
            ASSERT_EQ(routes.size(), 1);
            EXPECT_EQ(routes[0].unavailableProviders, QList<QString>{u"tomtom"_s});
            continue;
        }
        ASSERT_EQ(ptvAsked.size(), 2);
        const QList<RouteWaypoint> replan = ptvAsked[1];
        EXPECT_EQ(replan.first().position, road.first()) << "the origin TomTom reached stays";
        EXPECT_EQ(replan.last().position, road[387]);
        // The stops in between pin the new plan to PTV's first road. They keep 3 km clear of both
        // ends; with the road now 387 * 50 m = 19.35 km long, that leaves about 13 km to place
        // them in.
        for (qsizetype i = 1; i + 1 < replan.size(); ++i) {
            EXPECT_EQ(replan[i].radius, 1000);
            EXPECT_GE(vincentyDistanceMeters(replan[i].position, road.first()), 3000);
            EXPECT_GE(vincentyDistanceMeters(replan[i].position, road[387]), 3000);
        }
        // Without a stop in between, the loop above would have checked nothing and still passed.
        EXPECT_GT(replan.size(), 2);
        ASSERT_EQ(tomTomAsked.size(), 2) << "TomTom asked again from the moved stop";
        EXPECT_EQ(tomTomAsked[1].last().position, road[387]);
        ASSERT_EQ(routes.size(), 2);
        QSet<QString> providers;
        for (const RouteResult& r : routes) {
            providers.insert(r.provider.value_or(QString()));
            EXPECT_TRUE(r.unavailableProviders.isEmpty());
        }
        EXPECT_EQ(providers, (QSet<QString>{u"ptv"_s, u"tomtom"_s}));
    }
}

} // namespace
} // namespace quorvane
