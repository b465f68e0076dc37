// The editor's route calculation over the route draft, on the manual clock, with the company's
// routing client against the PTV and TomTom fakes: a burst of stop edits gives one run with its
// progress, the legs land in their rows, an unreachable stop names itself, a switch of setting
// moves the next run to TomTom, late tolls arrive after the route, a re-saved setting recalculates
// and a stalled leg ends after 15 s.

#include "core/backend/NetworkHttpClient.h"
#include "routing/clients/CompanyRoutingClient.h"
#include "routing/clients/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;

ActivityFormRow stop(const char* address, double lat, double lng)
{
    ActivityFormRow row;
    row.stopId = QString::fromLatin1(address);
    row.activity = ActivityType::unloading;
    row.address = QString::fromLatin1(address);
    row.location = LatLng{lat, lng};
    row.addressResolutionState = ActivityAddressResolutionState::resolved;
    return row;
}

struct CalculationFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TomTomRoutingFake tomTomFake{server};
    testing::ManualClock clock;
    CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
    // Changed between the two readings of one call, when set.
    std::optional<CompanyRoutingSettings> changeAfterFirstRead;
    CompanyRoutingClient routing{
        [this]() -> QCoro::Task<CompanyRoutingSettings> {
            const CompanyRoutingSettings now = settings;
            if (changeAfterFirstRead)
                settings = *std::exchange(changeAfterFirstRead, std::nullopt);
            co_return now;
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) {
            return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(),
                QString::fromLatin1(testing::TomTomRoutingFake::kKey));
        }};
    RouteDraftController draft{clock};
    QList<double> kilometres;
    QList<QString> progress;
    int tollEstimates = 0;
    EditorRouteCalculation calculation{draft, clock,
        EditorRouteCalculationHooks{
            .calculateLeg = [this](TruckVehicleProfile p, LatLng a, LatLng b, std::optional<Instant> at) { return routing.calculateLeg(p, a, b, at); },
            .estimateTolls = [this](RouteResult route, Instant, TruckVehicleProfile) -> QCoro::Task<RouteResult> {
                ++tollEstimates;
                route.tollTotal = 42.5;
                route.tollSource = u"ptv"_s;
                co_return route;
            },
            .vehicleProfile = [] { return TruckVehicleProfile::standard(); },
            .setPricingTotalKilometers = [this](double km) { kilometres.append(km); },
        }};

    CalculationFixture()
    {
        tomTomFake.setNow(clock.now());
        calculation.install();
        draft.addListener([this] {
            if (draft.state().progressTitle && (progress.isEmpty() || progress.last() != *draft.state().progressTitle))
                progress.append(*draft.state().progressTitle);
        });
    }
    void setStops()
    {
        draft.replaceRows({stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)}, {});
    }
    bool settled()
    {
        return !draft.hasPendingRecalculation() && !draft.state().isCalculating && calculation.runsStarted() > 0;
    }
    void runPending()
    {
        clock.advance(RouteDraftController::kRecalculationDelay);
        ASSERT_TRUE(testing::waitUntil([&] { return settled() && (!draft.state().stopMarkers.isEmpty() || draft.state().routeFailed); }));
    }
};

TEST(EditorRouteCalculation, ABurstOfEditsGivesOneRunWithProgress)
{
    CalculationFixture f;
    f.setStops();
    // Three edits within the debounce: one run.
    for (double lng : {24.7453, 24.7454, 24.7455}) {
        ActivityFormRow moved = f.draft.rows()[1];
        moved.location = LatLng{42.1354, lng};
        f.draft.setRow(1, moved);
    }
    f.runPending();
    EXPECT_EQ(f.calculation.runsStarted(), 1);
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2); // two legs
    EXPECT_EQ(f.progress.value(0), u"Preparing route calculation..."_s);
    EXPECT_TRUE(f.progress.contains(u"Calculating truck routes"_s));
    EXPECT_EQ(f.progress.last(), u"Preparing route map..."_s);
    const RouteDraftState& state = f.draft.state();
    EXPECT_FALSE(state.routeFailed);
    EXPECT_EQ(state.stopMarkers.size(), 3);
    ASSERT_EQ(state.legPolylines.size(), 2);
    EXPECT_GT(state.rows[0].distanceToNext.value_or(0), 100000);
    EXPECT_EQ(state.rows[0].routingProviderToNext, u"ptv"_s);
    EXPECT_TRUE(state.rows[0].tollCostToNext);
    EXPECT_FALSE(state.rows[2].distanceToNext);
    ASSERT_EQ(f.kilometres.size(), 1);
    EXPECT_NEAR(f.kilometres[0], (state.rows[0].distanceToNext.value() + state.rows[1].distanceToNext.value()) / 1000, 1e-6);
    EXPECT_FALSE(state.progressTitle);
}

TEST(EditorRouteCalculation, AnUnreachableStopNamesItself)
{
    CalculationFixture f;
    f.ptvFake.addUnreachableZone({42.5048, 27.4626}, 500);
    f.setStops();
    f.runPending();
    EXPECT_TRUE(f.draft.state().routeFailed);
    EXPECT_EQ(f.draft.state().routeError, u"tomtom_truck_access_unavailable:3"_s);
    EXPECT_TRUE(f.draft.state().legPolylines.isEmpty());
}

TEST(EditorRouteCalculation, TheNextRunFollowsTheSettingAndTollsArriveLater)
{
    CalculationFixture f;
    f.settings = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::tomtom, .updatedAt = u"2"_s};
    f.setStops();
    f.runPending();
    EXPECT_TRUE(f.ptvFake.requestLog().isEmpty());
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 2);
    EXPECT_EQ(f.draft.state().rows[0].routingProviderToNext, u"tomtom"_s);
    // TomTom routes come without tolls: they are estimated 100 ms after the route is shown.
    EXPECT_EQ(f.draft.state().pendingTollLegs, (QSet<int>{0, 1}));
    EXPECT_FALSE(f.draft.state().rows[0].tollCostToNext);
    f.clock.advance(EditorRouteCalculation::kTollDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().pendingTollLegs.isEmpty(); }));
    EXPECT_EQ(f.tollEstimates, 2);
    EXPECT_EQ(f.draft.state().rows[0].tollCostToNext, 42.5);
    EXPECT_EQ(f.draft.state().rows[1].tollSourceToNext, u"ptv"_s);
}

TEST(EditorRouteCalculation, ASettingSavedDuringARunRecalculates)
{
    CalculationFixture f;
    // Saved again with the same provider while the first leg runs: a new stamp.
    f.changeAfterFirstRead = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"3"_s};
    f.setStops();
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.hasPendingRecalculation(); }));
    EXPECT_FALSE(f.draft.state().routeFailed);
    f.runPending();
    EXPECT_EQ(f.calculation.runsStarted(), 2);
    EXPECT_EQ(f.draft.state().stopMarkers.size(), 3);
}

TEST(EditorRouteCalculation, AStalledLegEndsAfterFifteenSeconds)
{
    CalculationFixture f;
    f.ptvFake.queue({RoutingFakeFailure::stalled});
    f.setStops();
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(f.server.waitForRequests(1));
    f.clock.advance(EditorRouteCalculation::kLegTimeout);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().routeFailed; }));
    EXPECT_EQ(f.draft.state().routeError, u"route_calculation_timed_out"_s);
}

} // namespace
} // namespace quorvane
