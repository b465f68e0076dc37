// The hybrid setting: the company client compares PTV and TomTom (both fakes on 127.0.0.1) for
// every leg; an unavailable provider is named on the other's routes unless a stop demands both;
// a restriction at the last stop ends the comparison without waiting for the other provider; the
// providers' routes are ranked, grouped by common ends and kept distinct.

#include "core/backend/NetworkHttpClient.h"
#include "core/runtime/AppErrors.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/clients/CompanyRoutingClient.h"
#include "routing/clients/HybridRoutingClient.h"
#include "routing/clients/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;
using testing::runTask;

const LatLng kHybridStart{42.6977, 23.3219};
const LatLng kHybridEnd{42.1354, 24.7453};

RouteWaypoint hybridStop(LatLng position, bool both = false)
{
    RouteWaypoint w;
    w.position = position;
    w.requiresComparison = both;
    return w;
}

struct HybridFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TomTomRoutingFake tomTomFake{server};
    testing::ManualClock clock;
    CompanyRoutingClient company{
        []() -> QCoro::Task<CompanyRoutingSettings> {
            co_return CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::hybrid, .updatedAt = u"1"_s};
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) {
            return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(),
                QString::fromLatin1(testing::TomTomRoutingFake::kKey));
        }};

    HybridFixture() { tomTomFake.setNow(clock.now()); }
};

TEST(HybridRoutingClient, TheCompanysHybridSettingComparesBothProviders)
{
    HybridFixture f;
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
    EXPECT_THROW(runTask(f.company.hybridFor(u"c1"_s).calculateRoutes(costly, {hybridStop(kHybridStart)})), FormatError);
}

TEST(HybridRoutingClient, AnUnavailableProviderIsNamedUnlessAStopDemandsBoth)
{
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
        f.tomTomFake.queue({c.failure});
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
    f.ptvFake.addUnreachableZone(kHybridEnd, 500);
    bool tomTomDone = false;
    HybridRoutingClient hybrid(
        [&](TruckVehicleProfile p, QList<RouteWaypoint> stops, std::optional<Instant>, bool) -> QCoro::Task<QList<RouteResult>> {
            PtvRoutingClient ptv(std::make_shared<NetworkHttpClient>(), f.clock, f.ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey));
            auto route = ptv.calculateRouteForWaypoints(p, {stops.first().position, stops.last().position});
            RouteResult found = co_await std::move(route);
            co_return QList<RouteResult>{found};
        },
        // TomTom still calculating: it answers only when the clock moves on.
        [&](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool) -> QCoro::Task<QList<RouteResult>> {
            co_await f.clock.sleep(std::chrono::seconds(10));
            tomTomDone = true;
            co_return QList<RouteResult>{};
        });
    try {
        runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        EXPECT_EQ(e.destinationPoint(), kHybridEnd);
        EXPECT_FALSE(e.originPoint());
    }
    EXPECT_FALSE(tomTomDone);
    f.clock.advance(std::chrono::seconds(10));
    EXPECT_TRUE(testing::waitUntil([&] { return tomTomDone; }));
}

RouteResult hybridRoute(LatLng a, LatLng b, qint64 seconds, qint64 metres)
{
    RouteResult route;
    route.details.distance = metres;
    route.details.travelTime = seconds;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[%1,%2],[%3,%4]]}"_s
            .arg(a.longitude, 0, 'g', 17).arg(a.latitude, 0, 'g', 17).arg(b.longitude, 0, 'g', 17).arg(b.latitude, 0, 'g', 17)}};
    return route;
}

HybridRoutingClient::ProviderRoutes answeringWith(QList<RouteResult> routes)
{
    return [routes](TruckVehicleProfile, QList<RouteWaypoint>, std::optional<Instant>, bool) -> QCoro::Task<QList<RouteResult>> {
        co_return routes;
    };
}

TEST(HybridRoutingClient, RoutesAreRankedGroupedByCommonEndsAndKeptDistinct)
{
    const double metres = vincentyDistanceMeters(kHybridStart, kHybridEnd);
    const LatLng via1{42.6, 24.0}, via2{42.2, 23.9};
    const auto detour = [&](LatLng via, qint64 seconds) {
        RouteResult route = hybridRoute(kHybridStart, kHybridEnd, seconds, qint64(metres * 1.3));
        route.details.segments = {hybridRoute(kHybridStart, via, 0, 0).details.segments[0], hybridRoute(via, kHybridEnd, 0, 0).details.segments[0]};
        return route;
    };
    const RouteResult direct = hybridRoute(kHybridStart, kHybridEnd, 7000, qint64(metres));
    const RouteResult sameAsDirect = hybridRoute(kHybridStart, kHybridEnd, 7100, qint64(metres));
    HybridRoutingClient hybrid(answeringWith({direct, detour(via1, 9000), detour(via2, 9500)}),
        answeringWith({sameAsDirect, detour(via1, 8000), hybridRoute(kHybridStart, kHybridEnd, 6000, qint64(metres) + 50)}));
    const QList<RouteResult> routes = runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
    ASSERT_EQ(routes.size(), 3); // the same line three times over is offered once
    EXPECT_EQ(routes[0].details.travelTime, 6000);
    EXPECT_EQ(routes[0].provider, u"tomtom"_s);
    EXPECT_EQ(routes[1].details.travelTime, 8000);
    EXPECT_EQ(routes[2].details.travelTime, 9500);
    for (const RouteResult& r : routes)
        EXPECT_TRUE(r.verified);
    EXPECT_EQ(runTask(hybrid.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}, std::nullopt, false)).size(), 1);

    // Routes of the two providers that end 40 m apart share no group.
    const LatLng offEnd = vincentyDestination(kHybridEnd, 90, 40);
    HybridRoutingClient apart(answeringWith({direct}), answeringWith({hybridRoute(kHybridStart, offEnd, 7000, qint64(metres))}));
    try {
        runTask(apart.calculateRoutes(TruckVehicleProfile::standard(), {hybridStop(kHybridStart), hybridStop(kHybridEnd)}));
        ADD_FAILURE();
    } catch (const EndpointAccessException& e) {
        EXPECT_TRUE(e.anyViolation());
        EXPECT_TRUE(e.originPoint() && e.destinationPoint());
        EXPECT_EQ(e.destinationPoint(), kHybridEnd);
    }
}

} // namespace
} // namespace quorvane
