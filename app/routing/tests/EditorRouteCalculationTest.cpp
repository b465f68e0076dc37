// The editor's route calculation over the route draft, on the manual clock, with the company's
// routing client against the PTV and TomTom fakes: a burst of stop edits gives one run with its
// progress, the legs land in their rows, an unreachable stop names itself, a switch of setting
// moves the next run to TomTom, late tolls arrive after the route, a re-saved setting recalculates
// and a stalled leg ends after 15 s. Through the routing module, the run routes the editor's
// vehicle profile and prices its kilometres.

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/shell/AppModules.h"
#include "core/util/GeoMath.h"
#include "partners/api/PlacesProviders.h"
#include "routing/RoutingModule.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/planning/RouteStatusTexts.h"
#include "routing/planning/RouteErrorTexts.h"
#include "routing/planning/RouteTimes.h"
#include "routing/tests/RouteTestRows.h"
#include "work_orders/editor/LoadedWorkOrder.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/HereRoutingFake.h"
#include "testing/fakes/PlacesFake.h"
#include "testing/fakes/PtvRoutingFake.h"
#include "testing/fakes/TomTomRoutingFake.h"
#include "work_orders/api/WorkOrderEditorProviders.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::RoutingFakeFailure;

// Builds an unloading stop that already has a position. The module tests below also give such rows
// a time zone before they hand them to the draft.
ActivityFormRow stop(const char* address, double lat, double lng)
{
    return testing::resolvedStop(address, ActivityType::unloading, lat, lng);
}

// Members are built in the order they are declared, and later ones hold on to earlier ones: the
// fakes take the server, the routing client takes the clock and the PTV host, and the calculation
// takes the draft. Keep that order when adding a member.
struct CalculationFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TomTomRoutingFake tomTomFake{server};
    testing::ManualClock clock;
    // The stamp in `updatedAt` marks one save of the setting. Tests that save the same provider
    // again change only this stamp.
    CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
    // Changed between the two readings of one call, when set.
    std::optional<CompanyRoutingSettings> changeAfterFirstRead;
    // Run at each reading of the setting, which every leg makes as it starts, when set.
    std::function<void()> onSettingsRead;
    // The client gets the setting through a callback and never holds it itself, so a test can
    // assign `settings` at any moment and the next reading answers with the new value.
    CompanyRoutingClient routing{
        [this]() -> QCoro::Task<CompanyRoutingSettings> {
            if (onSettingsRead)
                onSettingsRead();
            // The copy is taken before the change below, so this reading still answers the old
            // setting and the next one sees the new. Assigning first would hide the change from
            // the call under test.
            const CompanyRoutingSettings now = settings;
            // `std::exchange` empties the optional as it hands the value over, so the change
            // happens once; later readings leave `settings` alone.
            if (changeAfterFirstRead)
                settings = *std::exchange(changeAfterFirstRead, std::nullopt);
            co_return now;
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) {
            // TomTom's client is made on demand from this factory, with the fake's key whatever
            // argument is passed, while PTV's client above is made once and shared.
            return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, tomTomFake.host(),
                QString::fromLatin1(testing::TomTomRoutingFake::kKey));
        },
        clock};
    RouteDraftController draft{clock};
    QList<double> kilometres;
    QList<QString> progress;
    int tollEstimates = 0;
    // The run's services over the fixture's company client: tolls priced at 42.5, the standard
    // profile, no approach provider and no place search.
    struct Services : EditorRouteServices {
        // A reference back to the fixture that owns the calculation, so counters such as
        // `tollEstimates` can be read directly by the tests. It stays valid because the
        // calculation is a member of that same fixture.
        CalculationFixture& f;
        explicit Services(CalculationFixture& fixture) : f(fixture) {}
        QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile p, LatLng a, LatLng b, Instant at) override
        {
            // The legs go through the real company client and over HTTP to the fakes; the tolls
            // and places below are canned answers.
            return f.routing.calculateLeg(p, a, b, at);
        }
        QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant, TruckVehicleProfile) override
        {
            // Counted as the estimate starts, so the tests can tell a toll that was never asked
            // for from one that was asked for and then dropped.
            ++f.tollEstimates;
            route.tollTotal = 42.5;
            route.tollSource = u"ptv"_s;
            co_return route;
        }
        TruckApproachProvider approachProvider() override { return {}; }
        TruckVehicleProfile vehicleProfile() override { return TruckVehicleProfile::standard(); }
        // Each report is appended instead of overwriting the last, which lets a test check that
        // one run reported its kilometres exactly once.
        void setPricingTotalKilometers(double km) override { f.kilometres.append(km); }
        QCoro::Task<std::optional<FoundStopPlace>> placeOfId(QString) override { co_return std::nullopt; }
        QCoro::Task<std::optional<FoundStopPlace>> placeOfAddress(QString) override { co_return std::nullopt; }
    };
    // The fixture is still under construction here. That is fine as `Services` merely stores the
    // reference in its constructor and does not use any member yet.
    EditorRouteCalculation calculation{draft, clock, std::make_shared<Services>(*this)};

    CalculationFixture()
    {
        // The TomTom fake is given the manual clock's time, so both sides start from the same
        // moment and not from the machine's clock.
        tomTomFake.setNow(clock.now());
        calculation.install();
        draft.addListener([this] {
            // Records a title only when it differs from the last one recorded, since the draft can
            // notify several times under one title. The check for an empty list comes first
            // because `last()` needs at least one element.
            if (draft.state().progressTitle && (progress.isEmpty() || progress.last() != *draft.state().progressTitle))
                progress.append(*draft.state().progressTitle);
        });
    }
    void setStops()
    {
        // Three stops make two legs. Row i carries the leg from stop i to stop i + 1: row 0 has
        // Sofia to Plovdiv, row 1 has Plovdiv to Burgas, and row 2 has none.
        draft.replaceRows({stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)}, {});
    }
    bool settled()
    {
        // Before the first run nothing is pending or calculating either, so the count of started
        // runs is needed to tell "finished" from "not begun".
        return !draft.hasPendingRecalculation() && !draft.state().isCalculating && calculation.runsStarted() > 0;
    }
    // Moves the clock past the pause after an edit and waits for the run to end with a map or an
    // error. An ASSERT that fails in here leaves this helper, not the calling test, which then
    // goes on to its own checks.
    void runPending()
    {
        // The pause is measured on the manual clock, but the fakes answer over real HTTP, so the
        // clock is moved once and the rest is waited for.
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
        // The clock stands still during the loop, so the pause cannot run out between two edits.
        // The first value equals Plovdiv's position from `setStops`; the other two move the stop
        // by about 8 m each.
        ActivityFormRow moved = f.draft.rows()[1];
        moved.location = LatLng{42.1354, lng};
        f.draft.setRow(1, moved);
    }
    f.runPending();
    EXPECT_EQ(f.calculation.runsStarted(), 1);
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2); // two legs
    // `value(0)` gives an empty string when no title was recorded, so the check fails with a
    // message where `first()` would stop the whole test program.
    EXPECT_EQ(f.progress.value(0), u"Preparing route calculation..."_s);
    EXPECT_TRUE(f.progress.contains(u"Checking truck routes..."_s));
    EXPECT_EQ(f.progress.last(), u"Preparing route map..."_s);
    const RouteDraftState& state = f.draft.state();
    EXPECT_FALSE(state.routeFailed);
    EXPECT_EQ(state.stopMarkers.size(), 3);
    ASSERT_EQ(state.legPolylines.size(), 2);
    // Distances in the rows are in metres. Sofia and Plovdiv lie about 133 km apart in a straight
    // line, so a real route between them must exceed 100000.
    EXPECT_GT(state.rows[0].distanceToNext.value_or(0), 100000);
    EXPECT_EQ(state.rows[0].routingProviderToNext, u"ptv"_s);
    EXPECT_TRUE(state.rows[0].tollCostToNext);
    // The last stop has no stop after it, so its row must stay without a distance.
    EXPECT_FALSE(state.rows[2].distanceToNext);
    // One entry means that the run reported its total once, after adding up the legs, and not once
    // for each leg.
    ASSERT_EQ(f.kilometres.size(), 1);
    // The rows hold metres and the price takes kilometres: the sum of both legs divided by 1000.
    EXPECT_NEAR(f.kilometres[0], (state.rows[0].distanceToNext.value() + state.rows[1].distanceToNext.value()) / 1000, 1e-6);
    EXPECT_FALSE(state.progressTitle);
}

TEST(EditorRouteCalculation, AnUnreachableStopNamesItself)
{
    CalculationFixture f;
    // Wider than a stop's reach: no approach point near it helps.
    f.ptvFake.addUnreachableZone({42.5048, 27.4626}, 4000);
    f.setStops();
    f.runPending();
    EXPECT_TRUE(f.draft.state().routeFailed);
    // The number after the colon counts stops from 1, so Burgas in row 2 is reported as 3. The
    // prefix does not tell which provider was asked: the setting here is PTV.
    EXPECT_EQ(f.draft.state().routeError, u"tomtom_truck_access_unavailable:3"_s);
    // No route was shown before this run, so nothing is left on the map. After an earlier good
    // route the outcome differs, as the module tests on excluded countries and routing modes show.
    EXPECT_TRUE(f.draft.state().legPolylines.isEmpty());
}

TEST(EditorRouteCalculation, AStopTheTruckCannotReachIsApproachedNearby)
{
    CalculationFixture f;
    const LatLng burgas{42.5048, 27.4626};
    // The zone covers the stop itself but ends well within the 3000 m that the check below allows
    // for an approach, so a nearby point can still be reached.
    f.ptvFake.addUnreachableZone(burgas, 500);
    f.setStops();
    f.runPending();
    ASSERT_FALSE(f.draft.state().routeFailed) << f.draft.state().routeError.value_or(QString()).toStdString();
    EXPECT_TRUE(f.progress.contains(u"Finding a truck approach..."_s));
    // A copy and not a reference, because it is compared with the row again after the second
    // calculation has rewritten the state.
    const ActivityFormRow leg = f.draft.state().rows[1];
    ASSERT_EQ(leg.routeAccessToNext.size(), 1);
    const WaypointApproach approach = records::fromJson<WaypointApproach>(leg.routeAccessToNext[0]);
    // The index counts the two ends of the leg, not the rows: 1 is the leg's destination, Burgas,
    // which is row 2 of the draft.
    EXPECT_EQ(approach.waypointIndex, 1);
    EXPECT_EQ(approach.kind, TruckRouteAccessKind::suggestedApproach);
    EXPECT_EQ(approach.requested, burgas);
    const double offset = vincentyDistanceMeters(approach.requested, approach.approach);
    // The approach must lie outside the blocked 500 m and still within 3000 m of the stop that was
    // asked for.
    EXPECT_GT(offset, 500);
    EXPECT_LE(offset, 3000);
    // The leg from Sofia to Plovdiv does not touch Burgas, so it needs no approach of its own.
    EXPECT_TRUE(f.draft.state().rows[0].routeAccessToNext.isEmpty());

    // The next calculation of the same stops goes straight to the approach that worked.
    const int before = f.ptvFake.requestLog().size();
    f.draft.restartCalculation();
    f.runPending();
    ASSERT_FALSE(f.draft.state().routeFailed);
    EXPECT_EQ(f.draft.state().rows[1].routeAccessToNext, leg.routeAccessToNext);
    // At most one request for each of the two legs. Searching for the approach again would take
    // more, as the blocked stop would have to be tried first.
    EXPECT_LE(f.ptvFake.requestLog().size() - before, 2);
}

TEST(EditorRouteCalculation, TheNextRunFollowsTheSettingAndTollsArriveLater)
{
    CalculationFixture f;
    // Set before the stops, so the first run already reads TomTom. Nothing has to be reinstalled,
    // because each leg asks for the setting as it starts.
    f.settings = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::tomtom, .updatedAt = u"2"_s};
    f.setStops();
    f.runPending();
    EXPECT_TRUE(f.ptvFake.requestLog().isEmpty());
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 2);
    EXPECT_EQ(f.draft.state().rows[0].routingProviderToNext, u"tomtom"_s);
    // TomTom routes come without tolls: they are estimated 100 ms after the route is shown.
    EXPECT_EQ(f.draft.state().pendingTollLegs, (QSet<int>{0, 1}));
    EXPECT_FALSE(f.draft.state().rows[0].tollCostToNext);
    // The toll timer begins when the route is shown, so it needs its own step of the clock; the
    // one in `runPending` is already spent by then.
    f.clock.advance(EditorRouteCalculation::kTollDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().pendingTollLegs.isEmpty(); }));
    EXPECT_EQ(f.tollEstimates, 2);
    EXPECT_EQ(f.draft.state().rows[0].tollCostToNext, 42.5);
    // The source names who priced the leg, not who routed it: this row was routed by TomTom and
    // its toll is marked as PTV's.
    EXPECT_EQ(f.draft.state().rows[1].tollSourceToNext, u"ptv"_s);
}

TEST(EditorRouteCalculation, ALateTollGoesOnlyToTheLineItWasAskedFor)
{
    CalculationFixture f;
    f.settings = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::tomtom, .updatedAt = u"2"_s};
    f.setStops();
    f.runPending();
    ASSERT_EQ(f.draft.state().pendingTollLegs, (QSet<int>{0, 1}));
    // The first row is edited before its leg's toll comes back, its line replaced by an equal
    // copy: it is another line, and the toll is not written onto it.
    QList<ActivityFormRow> rows = f.draft.rows();
    rows[0].comment = u"Ring first"_s;
    // This second handle keeps the data of the old line alive, so the check further down can
    // compare identity against it.
    const QList<QList<double>> shown = *rows[0].routePointsToNext;
    // The points are copied one by one on purpose. Plain assignment of a `QList` shares its data,
    // and the "new" line would then be the very line the toll was asked for.
    QList<QList<double>> copy;
    for (const QList<double>& p : shown)
        copy.append(QList<double>{p[0], p[1]});
    rows[0].routePointsToNext = copy;
    // `setRow` would lead to a new route in place of the old one. This call puts the edited rows
    // in and leaves the route and its waiting tolls standing.
    f.draft.setRowsKeepingRoute(rows);
    // Guards the order of the test: the row has to change before any estimate has started.
    ASSERT_EQ(f.tollEstimates, 0);
    // Equal points are not enough here; the two lists must also have separate data, or the test
    // would prove nothing.
    ASSERT_FALSE(f.draft.rows()[0].routePointsToNext->isSharedWith(shown));
    f.clock.advance(EditorRouteCalculation::kTollDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().pendingTollLegs.isEmpty(); }));
    // Leg 0 leaves the pending set without a toll. It must still leave it, or the editor would
    // show that leg as waiting for good.
    EXPECT_FALSE(f.draft.state().rows[0].tollCostToNext);
    EXPECT_EQ(f.draft.state().rows[1].tollCostToNext, 42.5);
    // One estimate for two legs: the replaced line is noticed before the service is asked, so no
    // request is spent on it.
    EXPECT_EQ(f.tollEstimates, 1);
}

TEST(EditorRouteCalculation, UnderTheHybridSettingEveryLegIsCompared)
{
    CalculationFixture f;
    f.settings = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::hybrid, .updatedAt = u"4"_s};
    f.setStops();
    f.runPending();
    ASSERT_FALSE(f.draft.state().routeFailed) << f.draft.state().routeError.value_or(QString()).toStdString();
    // Two legs, each asked of both providers: two requests in each log, four together.
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2);
    EXPECT_EQ(f.tomTomFake.requestLog().size(), 2);
    EXPECT_EQ(f.draft.state().legPolylines.size(), 2);
    // Both stops demand the comparison: one provider failing fails the leg.
    f.tomTomFake.queue({RoutingFakeFailure::serverError});
    ActivityFormRow moved = f.draft.rows()[2];
    moved.location = LatLng{42.51, 27.47};
    f.draft.setRow(2, moved);
    f.runPending();
    // PTV could still answer this leg, but the run does not fall back to that one answer and
    // reports the comparison as unavailable.
    EXPECT_EQ(f.draft.state().routeError, u"hybrid_routing_unavailable"_s);
}

TEST(EditorRouteCalculation, ASettingSavedDuringARunRecalculates)
{
    CalculationFixture f;
    // Saved again with the same provider while the first leg runs: a new stamp.
    f.changeAfterFirstRead = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"3"_s};
    f.setStops();
    // `runPending` would wait in vain here. This run ends with another one pending, and that one
    // starts only when the clock is moved again.
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.hasPendingRecalculation(); }));
    EXPECT_FALSE(f.draft.state().routeFailed);
    f.runPending();
    // The first run, whose answer was dropped for the new stamp, and the one that replaced it.
    EXPECT_EQ(f.calculation.runsStarted(), 2);
    EXPECT_EQ(f.draft.state().stopMarkers.size(), 3);
}

// What a run routes changes while it runs, through an edit that starts no run of its own (the
// goods grow heavier, an appointment moves): the run's answer no longer counts, and a run for the
// inputs as they are now follows, up to its tolls.
struct ChangingInputs {
    CalculationFixture f;
    // Stands for the whole key of the route inputs. A test changes it without touching a row, so
    // the draft gets no edit that would start a run.
    QString goodsWeight = u"12000"_s;

    explicit ChangingInputs(RoutingProvider provider)
    {
        f.settings = CompanyRoutingSettings{.companyId = u"c1"_s, .provider = provider, .updatedAt = u"5"_s};
        // The hooks are read, one is replaced and the set is put back, so the ones put there by
        // `install()` stay in force. Building a fresh `RouteDraftHooks` would lose them.
        RouteDraftHooks hooks = f.draft.hooks();
        hooks.truckAccessKey = [this](const QList<ActivityFormRow>&) { return goodsWeight; };
        f.draft.setHooks(std::move(hooks));
        // The stops come last, so the setting and the key are already in place when the first run
        // is scheduled.
        f.setStops();
    }
    // The run has ended and one for the new inputs waits for its pause.
    void expectOneMoreRun()
    {
        // Waits for the tolls as well as the legs, so the same helper serves a change during the
        // legs and one during the estimates.
        ASSERT_TRUE(testing::waitUntil([&] { return !f.draft.state().isCalculating && f.draft.state().pendingTollLegs.isEmpty(); }));
        // Without this check a dropped answer would pass unnoticed until `runPending` timed out,
        // with no hint of the cause.
        ASSERT_TRUE(f.draft.hasPendingRecalculation()) << "the run's answer was dropped and nothing took its place";
        f.runPending();
        // Exactly two: the new inputs bring one further run and do not set off a chain of them.
        EXPECT_EQ(f.calculation.runsStarted(), 2);
        const RouteDraftState& state = f.draft.state();
        EXPECT_FALSE(state.routeFailed);
        EXPECT_EQ(state.stopMarkers.size(), 3);
        EXPECT_EQ(state.legPolylines.size(), 2);
        EXPECT_GT(state.rows[0].distanceToNext.value_or(0), 100000);
        EXPECT_GT(state.rows[1].distanceToNext.value_or(0), 100000);
    }
};

TEST(EditorRouteCalculation, InputsChangedWhileTheLegsAreAskedForAreRoutedAgain)
{
    ChangingInputs c(RoutingProvider::ptv);
    // The setting is read as a leg starts, when the run has already taken its inputs, so the key
    // changes in the middle of the run. Later readings set the same value and change nothing more.
    c.f.onSettingsRead = [&] { c.goodsWeight = u"12800"_s; };
    c.f.clock.advance(RouteDraftController::kRecalculationDelay);
    // The run has to start within the clock's step, before the event loop turns; otherwise the
    // wait below could succeed before any work was done.
    ASSERT_TRUE(c.f.draft.state().isCalculating);
    ASSERT_TRUE(testing::waitUntil([&] { return !c.f.draft.state().isCalculating; }));
    c.f.onSettingsRead = nullptr;
    c.expectOneMoreRun();
    // PTV's routes bring their tolls with them, so no step of `kTollDelay` is needed here.
    EXPECT_TRUE(c.f.draft.rows()[0].tollCostToNext);
    EXPECT_TRUE(c.f.draft.rows()[1].tollCostToNext);
}

TEST(EditorRouteCalculation, InputsChangedWhileTheTollsAreEstimatedAreRoutedAndPricedAgain)
{
    ChangingInputs c(RoutingProvider::tomtom);
    // The first route is complete and shown at this point, with its estimates still waiting for
    // the clock. The change therefore falls between the legs and the tolls.
    c.f.runPending();
    ASSERT_EQ(c.f.draft.state().pendingTollLegs, (QSet<int>{0, 1}));
    c.goodsWeight = u"12800"_s;
    c.f.clock.advance(EditorRouteCalculation::kTollDelay);
    c.expectOneMoreRun();
    // The new run marks its legs as waiting again. The estimates of the first run must not have
    // settled them.
    ASSERT_EQ(c.f.draft.state().pendingTollLegs, (QSet<int>{0, 1}));
    c.f.clock.advance(EditorRouteCalculation::kTollDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return c.f.draft.state().pendingTollLegs.isEmpty(); }));
    EXPECT_EQ(c.f.draft.rows()[0].tollCostToNext, 42.5);
    EXPECT_EQ(c.f.draft.rows()[1].tollCostToNext, 42.5);
}

TEST(EditorRouteCalculation, AStalledLegEndsAfterFifteenSeconds)
{
    CalculationFixture f;
    f.ptvFake.queue({RoutingFakeFailure::stalled});
    f.setStops();
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    // The request has to be on its way before the clock jumps. A jump made earlier could pass
    // before the leg's time limit was running, and nothing would then end the stalled leg.
    ASSERT_TRUE(f.server.waitForRequests(1));
    // No real time passes: the manual clock jumps over the whole limit at once.
    f.clock.advance(EditorRouteCalculation::kLegTimeout);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().routeFailed; }));
    EXPECT_EQ(f.draft.state().routeError, u"route_calculation_timed_out"_s);
}

// The account's route draft as the routing module makes it: it routes the editor's vehicle profile
// of the moment and hands the route's kilometres to the editor's price.

std::vector<ProviderOverride> appOverrides(AppModules& modules, BackendClient& backend, QUrl hereHost = {}, QUrl placesHost = {})
{
    // Registered before `appOverrides()` is called, so the list taken from the modules can hold
    // what the routing module adds. The test's own entries follow it.
    registerRoutingModule(modules);
    std::vector<ProviderOverride> list = modules.appOverrides();
    list.push_back(overrideBackendClient(backend));
    // An empty address leaves the module's own HERE settings in place, and the place search below
    // is treated the same way.
    if (!hereHost.isEmpty()) {
        // `hereHost` is captured by value because the settings may be built after this function
        // has returned.
        list.push_back(routingServiceSettingsProvider.overrideWith([hereHost](Ref&) {
            RoutingServiceSettings settings;
            settings.hereHost = hereHost;
            settings.hereKey = QString::fromLatin1(testing::HereRoutingFake::kKey);
            return settings;
        }));
    }
    if (!placesHost.isEmpty())
        list.push_back(placesSettingsProvider.overrideWithValue(PlacesSettings{placesHost, QString::fromLatin1(testing::PlacesFake::kKey)}));
    return list;
}

// Holds two nested containers, as the app does: `app` for what all accounts share and `account`
// for one account, with the company client replaced in the inner one. The order of the members
// matters, as each container uses what is declared above it.
struct ModuleFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::TomTomRoutingFake tomTomFake{server};
    testing::HereRoutingFake hereFake{server};
    testing::PlacesFake placesFake{server};
    testing::ManualClock clock;
    // The company's routing setting; `onRead` hears every read of it (with its number) before
    // the read answers.
    CompanyRoutingSettings settings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
    std::function<void(int)> onRead;
    int reads = 0;
    // Never called: the stops have their zones and the company client is the fixture's own.
    BackendClient backend{BackendConfig{.url = ptvFake.host(), .anonKey = u"anon"_s}, std::make_shared<NetworkHttpClient>(), clock};
    AppModules modules;
    ProviderContainer app{appOverrides(modules, backend, hereFake.host(), server.baseUrl()), clock};
    ProviderContainer account{app, ProviderScope::account,
        {companyRoutingClientProvider.overrideWith([this](Ref& ref) {
            // The clock's address is kept, not `ref`, because the callbacks below run long after
            // this one has returned.
            Clock* c = &ref.clock();
            return std::make_unique<CompanyRoutingClient>(
                [this]() -> QCoro::Task<CompanyRoutingSettings> {
                    // Counted first, so the first reading is announced as number 1.
                    ++reads;
                    if (onRead)
                        onRead(reads);
                    // The setting is copied after `onRead` has run, so a change made there is
                    // already part of this very answer. `changeAfterFirstRead` in the other
                    // fixture takes effect one reading later.
                    co_return settings;
                },
                std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), *c, ptvFake.host(),
                    QString::fromLatin1(testing::PtvRoutingFake::kKey)),
                [this, c](const QString&) {
                    return std::make_unique<TomTomRoutingClient>(std::make_shared<NetworkHttpClient>(), *c, tomTomFake.host(),
                        QString::fromLatin1(testing::TomTomRoutingFake::kKey));
                },
                *c);
        })}};
    // The subscription keeps the draft in use for the life of the fixture, and the reference below
    // depends on that. It is declared after `account`, so it is released before the container
    // goes.
    std::unique_ptr<ProviderSubscription> held = account.listen(routeDraftProvider);
    RouteDraftController& draft = account.read(routeDraftProvider);

    ModuleFixture() { tomTomFake.setNow(clock.now()); }
    // Sofia, Plovdiv and Burgas, each in its zone (the draft asks the backend for none).
    static QList<ActivityFormRow> threeStops()
    {
        QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)};
        for (ActivityFormRow& row : rows)
            row.timeZone = u"Europe/Sofia"_s;
        return rows;
    }
    // Runs the pending calculation until it ends, however it ends.
    void finish()
    {
        clock.advance(RouteDraftController::kRecalculationDelay);
        ASSERT_TRUE(testing::waitUntil([&] { return !draft.hasPendingRecalculation() && !draft.state().isCalculating; }));
    }
    // Lets the background toll estimates run to their end.
    void finishTolls()
    {
        // Call this after the route has ended: the delay counts from the moment the route is
        // shown.
        clock.advance(EditorRouteCalculation::kTollDelay);
        ASSERT_TRUE(testing::waitUntil([&] { return draft.state().pendingTollLegs.isEmpty(); }));
    }

    void startPricing(PricingType type, double kilometres)
    {
        // Starts from the default values and recalculates before storing, so the totals agree with
        // the kilometres from the beginning and a later difference comes from the route.
        PricingConfiguration p = PricingConfiguration::jsonDefaults();
        p.pricingType = type;
        p.totalKilometers = kilometres;
        p.pricePerKilometer = 2;
        account.set(editorPricingProvider, pricingRecalculated(p));
    }
    // Runs the pending calculation to its end.
    void settle()
    {
        clock.advance(RouteDraftController::kRecalculationDelay);
        ASSERT_TRUE(testing::waitUntil([&] {
            // The markers are part of the condition because a run that has ended without a map is
            // not the result these tests build on.
            return !draft.hasPendingRecalculation() && !draft.state().isCalculating && !draft.state().stopMarkers.isEmpty();
        }));
        ASSERT_FALSE(draft.state().routeFailed) << draft.state().routeError.value_or(QString()).toStdString();
    }
    double routeKilometres() const
    {
        double metres = 0;
        // The last row has no leg and adds 0.
        for (const ActivityFormRow& row : draft.state().rows)
            metres += row.distanceToNext.value_or(0);
        return metres / 1000;
    }
    // The PTV requests since `from` that name `profile`.
    int requestsWith(const QString& profile, int from = 0) const
    {
        const QList<QString> log = ptvFake.requestLog();
        int n = 0;
        // The match is on text, so a longer profile name that begins with `profile` would count as
        // well. `from` is the size of the log taken earlier, which skips the requests sent before
        // that point.
        for (int i = from; i < log.size(); ++i)
            n += log[i].contains(u"profile="_s + profile) ? 1 : 0;
        return n;
    }
};

TEST(EditorRouteModule, RoutesTheEditorsVehicleAndPricesItsKilometres)
{
    ModuleFixture f;
    EditorVehicleProfileNotifier(f.account).applyVehicleProfilePreset(u"EUR_VAN"_s);
    f.startPricing(PricingType::kilometerBased, 10);
    // Each stop has its own zone: the draft asks the backend for none.
    QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)};
    for (ActivityFormRow& row : rows)
        row.timeZone = u"Europe/Sofia"_s;
    f.draft.replaceRows(rows, {});
    f.settle();
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2);
    EXPECT_EQ(f.requestsWith(u"EUR_VAN"_s), 2);
    const double firstRoute = f.routeKilometres();
    // The straight lines alone give about 133 + 227 = 360 km, so the sum of both legs has to lie
    // above 300.
    EXPECT_GT(firstRoute, 300);
    const PricingConfiguration priced = f.account.read(editorPricingProvider);
    EXPECT_NEAR(priced.totalKilometers, firstRoute, 1e-6);
    // The price follows the new kilometres, as a kilometre field edited by hand would.
    EXPECT_EQ(priced, pricingRecalculated([&] {
        PricingConfiguration p = priced;
        p.totalKilometers = firstRoute;
        return p;
    }()));

    // A truck picked later is the one the next run routes; a fixed price keeps its own kilometres.
    EditorVehicleProfileNotifier(f.account).applyVehicleProfilePreset(u"EUR_TRUCK_40T"_s);
    // Puts the kilometres back to 10 under the other pricing type, so the last check can tell
    // whether the run wrote to them.
    f.startPricing(PricingType::rateBased, 10);
    const int before = f.ptvFake.requestLog().size();
    ActivityFormRow moved = f.draft.rows()[2];
    moved.location = LatLng{42.5100, 27.4700};
    moved.timeZone = u"Europe/Sofia"_s;
    f.draft.setRow(2, moved);
    f.settle();
    // The exact number is left open; what counts is that every request sent after the change names
    // the new truck.
    const int sent = f.ptvFake.requestLog().size() - before;
    EXPECT_GT(sent, 0);
    EXPECT_EQ(f.requestsWith(u"EUR_TRUCK_40T"_s, before), sent);
    EXPECT_NE(f.routeKilometres(), firstRoute);
    EXPECT_EQ(f.account.read(editorPricingProvider).totalKilometers, 10);
}

TEST(EditorRouteModule, TheHereSwitchRoutesEveryLegThroughHereToItsStop)
{
    ModuleFixture f;
    // The company's setting is still PTV. The switch goes before it, so neither the setting nor
    // its client decides these legs.
    f.account.set(useHereRoutingProvider, true);
    QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)};
    for (ActivityFormRow& row : rows)
        row.timeZone = u"Europe/Sofia"_s;
    f.draft.replaceRows(rows, {});
    f.settle();
    EXPECT_EQ(f.hereFake.requestLog().size(), 2);
    EXPECT_TRUE(f.ptvFake.requestLog().isEmpty());
    const QList<ActivityFormRow> routed = f.draft.state().rows;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(routed[i].routePointsToNext && !routed[i].routePointsToNext->isEmpty()) << i;
        // HERE cuts the fake's leg into two sections: the leg reaches its stop only through both.
        const QList<double> end = routed[i].routePointsToNext->last();
        // Row i's line has to end within 100 m of the stop in row i + 1. `value()` gives 0 for a
        // missing coordinate, which would land far away and fail the check.
        EXPECT_LT(vincentyDistanceMeters(LatLng{end.value(0), end.value(1)}, *routed[i + 1].location), 100) << i;
        EXPECT_GT(routed[i].tollCostToNext.value_or(0), 0) << i << ": HERE prices its own route";
    }

    // Back to the company's client: the key changed, so the legs are asked again, of PTV.
    f.account.set(useHereRoutingProvider, false);
    f.draft.scheduleRecalculation(0);
    f.settle();
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2);
    // Still the two requests from the first run: after switching back nothing more goes to HERE.
    EXPECT_EQ(f.hereFake.requestLog().size(), 2);
}

TEST(EditorRouteModule, AnotherPresetDropsTheCachedLegsOnTheNextRun)
{
    ModuleFixture f;
    EditorVehicleProfileNotifier(f.account).applyVehicleProfilePreset(u"EUR_VAN"_s);
    QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453), stop("Burgas", 42.5048, 27.4626)};
    for (ActivityFormRow& row : rows)
        row.timeZone = u"Europe/Sofia"_s;
    f.draft.replaceRows(rows, {});
    f.settle();
    ASSERT_EQ(f.ptvFake.requestLog().size(), 2);
    // The same inputs again: both legs come from the cache.
    f.draft.scheduleRecalculation(0);
    f.settle();
    EXPECT_EQ(f.ptvFake.requestLog().size(), 2);
    // Another preset is another truck: both legs are asked again, for it.
    EditorVehicleProfileNotifier(f.account).applyVehicleProfilePreset(u"EUR_TRUCK_40T"_s);
    // The stops are unchanged, so the rows give no reason to ask again; the vehicle alone has to
    // make the cached legs unusable.
    f.draft.scheduleRecalculation(0);
    f.settle();
    EXPECT_EQ(f.ptvFake.requestLog().size(), 4);
    // The first two requests belong to the van, so counting starts at index 2 and both later ones
    // must name the truck.
    EXPECT_EQ(f.requestsWith(u"EUR_TRUCK_40T"_s, 2), 2);
}

TEST(EditorRouteModule, AnEngineSwitchDropsThePendingRunAndTheCachedLegs)
{
    ModuleFixture f;
    QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453)};
    for (ActivityFormRow& row : rows)
        row.timeZone = u"Europe/Sofia"_s;
    f.draft.replaceRows(rows, {});
    f.settle();
    ASSERT_EQ(f.draft.resultCache().size(), 1);
    // The key is read through the hook that the module installed, so this checks what the draft
    // really uses and not a key built by the test.
    const QString ptvKey = f.draft.hooks().truckAccessKey(f.draft.rows());
    EXPECT_TRUE(ptvKey.contains(u"_ptv_"_s));
    f.draft.scheduleRecalculation(0);
    ASSERT_TRUE(f.draft.hasPendingRecalculation());
    f.account.set(workOrderRoutingEngineProvider, WorkOrderRoutingEngine::tomTom);
    // Checked at once, with no step of the clock and no wait: the switch itself drops the pending
    // run and empties the cache before `set` returns.
    EXPECT_FALSE(f.draft.hasPendingRecalculation());
    EXPECT_EQ(f.draft.resultCache().size(), 0);
    EXPECT_TRUE(f.draft.hooks().truckAccessKey(f.draft.rows()).contains(u"_tomTom_"_s));
    f.account.set(useHereRoutingProvider, true);
    // The engine is still TomTom here, so the HERE switch takes precedence over it in the key.
    EXPECT_TRUE(f.draft.hooks().truckAccessKey(f.draft.rows()).contains(u"_HERE_"_s));

    // A clear asked for by the editor comes after the current event.
    f.account.set(useHereRoutingProvider, false);
    f.account.set(workOrderRoutingEngineProvider, WorkOrderRoutingEngine::ptv);
    f.draft.scheduleRecalculation(0);
    f.settle();
    ASSERT_EQ(f.draft.resultCache().size(), 1);
    scheduleRouteCacheClear(f.account);
    // The entry is still there right after the call. It goes only when the wait below lets the
    // event loop turn, so code that asks for a clear can finish with the cache as it was.
    EXPECT_EQ(f.draft.resultCache().size(), 1);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.resultCache().size() == 0; }));
}

// What a row shows of its leg, the line aside.
struct LegFields {
    std::optional<double> distance;
    std::optional<qint64> time;
    QList<Json> access;
    std::optional<QString> provider;
    std::optional<double> toll;
    std::optional<QMap<QString, double>> tollsByCountry;
    std::optional<QString> tollSource;
    std::optional<qint64> trafficDelay;
    // Compares field by field, so a value added to the struct is compared in every test that uses
    // it.
    friend bool operator==(const LegFields&, const LegFields&) = default;
};

LegFields legFields(const ActivityFormRow& row)
{
    // The values are matched by position. `time` and `trafficDelay` share a type, and so do
    // `distance` and `toll`, so a mix-up in the order would still compile.
    return LegFields{row.distanceToNext, row.timeToNext, row.routeAccessToNext, row.routingProviderToNext, row.tollCostToNext,
        row.tollsByCountry, row.tollSourceToNext, row.trafficDelayToNext};
}

TEST(EditorRouteModule, ASettingSavedAgainDuringALegRecalculatesInsteadOfFailing)
{
    ModuleFixture f;
    // Saved again with the same provider once PTV has been asked: the answer belongs to the old save.
    bool saved = false;
    f.onRead = [&](int) {
        // Waits until PTV has been asked, so the stamp that the leg began with is "1" and the
        // reading after the answer finds "2". The flag limits this to one save; otherwise each run
        // would be overtaken in turn.
        if (!saved && !f.ptvFake.requestLog().isEmpty()) {
            f.settings.updatedAt = u"2"_s;
            saved = true;
        }
    };
    f.draft.replaceRows(ModuleFixture::threeStops(), {});
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    // A failure ends the wait too, so the next check can report the error text at once and not
    // after a timeout.
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.hasPendingRecalculation() || f.draft.state().routeFailed; }));
    EXPECT_FALSE(f.draft.state().routeFailed) << f.draft.state().routeError.value_or(QString()).toStdString();
    f.settle();
    EXPECT_EQ(f.draft.state().legPolylines.size(), 2);
}

TEST(EditorRouteModule, ExcludedCountriesUnderTomTomArePtvsRouteWithItsTolls)
{
    ModuleFixture f;
    f.settings.provider = RoutingProvider::tomtom;
    // The profile names countries with three letters and PTV's request with two: AUT has to arrive
    // as AT in each request.
    EditorVehicleProfileNotifier(f.account).setExcludedCountries({u"AUT"_s});
    f.draft.replaceRows(ModuleFixture::threeStops(), {});
    f.settle();
    // The setting says TomTom, yet the exclusion sends the legs to PTV, and the rows below name
    // PTV as the provider.
    EXPECT_TRUE(f.tomTomFake.requestLog().isEmpty());
    const QList<QString> asked = f.ptvFake.requestLog();
    ASSERT_FALSE(asked.isEmpty());
    for (const QString& request : asked)
        EXPECT_TRUE(request.contains(u"options[prohibitedCountries]=AT"_s)) << request.toStdString();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(f.draft.state().rows[i].routingProviderToNext, u"ptv"_s) << i;
    f.finishTolls();
    for (int i = 0; i < 2; ++i)
        EXPECT_GT(f.draft.state().rows[i].tollCostToNext.value_or(0), 0) << i;
}

TEST(EditorRouteModule, EachLegDepartsAtItsStopsAppointment)
{
    ModuleFixture f;
    QList<ActivityFormRow> rows = ModuleFixture::threeStops();
    // Seven days from the manual clock's time, which keeps this departure clearly apart from the
    // one that leaves now.
    const Instant nextWeek = f.clock.now().toUtc().addSecs(7 * 24 * 3600);
    rows[0].dateTime = nextWeek;
    rows[0].timeType = ActivityTimeType::fixed;
    f.draft.replaceRows(rows, {});
    f.settle();
    const QList<QString> asked = f.ptvFake.requestLog();
    ASSERT_EQ(asked.size(), 2);
    // The appointment's instant in its stop's zone; the leg without one departs now.
    const auto departure = [](const Instant& at) { return u"options[startTime]="_s + at.toDateTime().toUTC().toString(Qt::ISODateWithMs); };
    const QString atAppointment = departure(appointmentInstant(rows[0], f.clock.now()));
    const auto count = [](const QList<QString>& log, const QString& part) {
        return std::count_if(log.begin(), log.end(), [&](const QString& r) { return r.contains(part); });
    };
    // One request for each departure: the first leg at the appointment, the second at the clock's
    // present time.
    EXPECT_EQ(count(asked, atAppointment), 1) << asked.join(u"\n"_s).toStdString();
    EXPECT_EQ(count(asked, departure(f.clock.now())), 1) << asked.join(u"\n"_s).toStdString();

    // Another day for the appointment is another leg: asked again, for that day.
    ActivityFormRow moved = f.draft.rows()[0];
    moved.dateTime = nextWeek.addSecs(24 * 3600);
    f.draft.setRow(0, moved);
    f.draft.scheduleRecalculation(0);
    f.settle();
    // The first two requests are left out, so the appointment of the first run cannot satisfy the
    // check.
    const QList<QString> again = f.ptvFake.requestLog().mid(2);
    EXPECT_EQ(count(again, departure(appointmentInstant(moved, f.clock.now()))), 1) << again.join(u"\n"_s).toStdString();
}

TEST(EditorRouteModule, AnEarlierLegFromTheCacheKeepsEverythingItWasCalculatedWith)
{
    // Both providers are tried because their tolls arrive differently: PTV's with the route,
    // TomTom's through a later estimate that must also survive in the cache.
    for (const RoutingProvider provider : {RoutingProvider::ptv, RoutingProvider::tomtom}) {
        SCOPED_TRACE(enumName(provider).toStdString());
        // A new fixture for each provider, so neither the cache nor the request logs carry over
        // from the round before.
        ModuleFixture f;
        f.settings.provider = provider;
        // Plovdiv is approached from nearby: the leg to it carries an approach point.
        f.ptvFake.addUnreachableZone({42.1354, 24.7453}, 500);
        // Both fakes get the zone, as the round under TomTom also involves PTV for its tolls.
        f.tomTomFake.addUnreachableZone({42.1354, 24.7453}, 500);
        f.draft.replaceRows(ModuleFixture::threeStops(), {});
        f.settle();
        f.finishTolls();
        const LegFields first = legFields(f.draft.state().rows[0]);
        ASSERT_EQ(first.access.size(), 1);
        ASSERT_TRUE(first.toll);
        const int ptvAsked = f.ptvFake.requestLog().size(), tomTomAsked = f.tomTomFake.requestLog().size();

        // Moving Burgas changes the leg from Plovdiv and leaves the one from Sofia as it was, so
        // row 0 has to come back from the cache.
        ActivityFormRow moved = f.draft.rows()[2];
        moved.location = LatLng{42.5100, 27.4700};
        f.draft.setRow(2, moved);
        f.settle();
        // Waits for the moved leg's toll as well, so a late toll written to the wrong row would
        // show in the comparison.
        f.finishTolls();
        EXPECT_EQ(legFields(f.draft.state().rows[0]), first);
        EXPECT_EQ(f.draft.state().rows[0].routeViolationsToNext, QList<Json>{});
        // Only the moved leg was asked again (and, under TomTom, matched for its tolls).
        if (provider == RoutingProvider::ptv)
            EXPECT_LE(f.ptvFake.requestLog().size() - ptvAsked, 2);
        else
            EXPECT_EQ(f.tomTomFake.requestLog().size() - tomTomAsked, 1);
    }
}

TEST(EditorRouteModule, TwoLegsAreCalculatedAtOnce)
{
    ModuleFixture f;
    f.ptvFake.queue({RoutingFakeFailure::stalled});
    f.draft.replaceRows(ModuleFixture::threeStops(), {});
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    // The second leg is asked while the first still waits for its answer.
    EXPECT_TRUE(f.server.waitForRequests(2));
    f.clock.advance(EditorRouteCalculation::kLegTimeout);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().routeFailed; }));
    // One leg without an answer fails the whole run, even though the other leg was free to finish.
    EXPECT_EQ(f.draft.state().routeError, u"route_calculation_timed_out"_s);
}

TEST(EditorRouteModule, AStopInAnExcludedCountryKeepsTheRouteShownBefore)
{
    ModuleFixture f;
    QList<ActivityFormRow> rows = ModuleFixture::threeStops();
    // The position is still Plovdiv's; it is the country code in the row that decides whether a
    // stop lies in an excluded country.
    rows[1].countryCode = u"AT"_s;
    f.draft.replaceRows(rows, {});
    f.settle();
    // A copy of the state, because the failed run changes the draft's own state and the two are
    // compared below.
    const RouteDraftState shown = f.draft.state();
    ASSERT_EQ(shown.legPolylines.size(), 2);
    // Given in small letters on purpose: "aut" still has to match the row's two-letter "AT".
    EditorVehicleProfileNotifier(f.account).setExcludedCountries({u"aut"_s});
    f.draft.scheduleRecalculation(0);
    f.finish();
    const RouteDraftState& failed = f.draft.state();
    EXPECT_TRUE(failed.routeFailed);
    // Counted from 1 as in the other stop errors: row 1 is stop 2.
    EXPECT_EQ(failed.routeError, u"country_avoidance_required_stop:2"_s);
    EXPECT_EQ(failed.legPolylines, shown.legPolylines);
    EXPECT_EQ(legFields(failed.rows[0]), legFields(shown.rows[0]));
    // The old route stays but the progress is cleared, so the editor does not look busy beside the
    // error.
    EXPECT_FALSE(failed.progress);
}

TEST(EditorRouteModule, AModeTheProviderCannotRouteKeepsTheRouteShownBefore)
{
    ModuleFixture f;
    f.settings.provider = RoutingProvider::tomtom;
    f.draft.replaceRows(ModuleFixture::threeStops(), {});
    f.settle();
    const RouteDraftState shown = f.draft.state();
    ASSERT_EQ(shown.legPolylines.size(), 2);
    EditorVehicleProfileNotifier(f.account).setRoutingMode(RoutingMode::costEfficient);
    f.draft.scheduleRecalculation(0);
    f.finish();
    const RouteDraftState& failed = f.draft.state();
    EXPECT_TRUE(failed.routeFailed);
    // This error is a finished sentence for the user, unlike the codes with a stop number that the
    // other failures give.
    EXPECT_EQ(failed.routeError, u"Cheapest total cost routing is available with PTV. Select another routing mode."_s);
    EXPECT_EQ(failed.legPolylines, shown.legPolylines);
    // The second leg's fields are compared too, so keeping the line but losing its figures would
    // be noticed.
    EXPECT_EQ(legFields(failed.rows[1]), legFields(shown.rows[1]));
}

TEST(EditorRouteModule, ATypedAddressIsPlacedByThePlaceSearch)
{
    ModuleFixture f;
    QList<ActivityFormRow> rows = ModuleFixture::threeStops();
    f.draft.replaceRows(rows, {});
    f.settle();
    // Typed without picking a suggestion: no position until the run finds one.
    f.draft.editStopAddressText(1, u"Plovdiv, Bulgaria"_s);
    // Editing the text drops the old position at once; otherwise a route could be drawn to the old
    // place under the new address.
    ASSERT_FALSE(f.draft.rows()[1].location);
    // After the typing pause the run looks the address up.
    f.clock.advance(RouteDraftController::kAddressResolutionDelay);
    // The old map does not satisfy this wait by itself, and the error text is printed if the run
    // ends without one.
    ASSERT_TRUE(testing::waitUntil([&] { return !f.draft.state().isCalculating && !f.draft.state().stopMarkers.isEmpty(); }))
        << f.draft.state().routeError.value_or(QString()).toStdString();
    const ActivityFormRow placed = f.draft.state().rows[1];
    ASSERT_TRUE(placed.location);
    EXPECT_LT(vincentyDistanceMeters(*placed.location, LatLng{42.1354, 24.7453}), 100);
    EXPECT_EQ(placed.addressResolutionState, ActivityAddressResolutionState::resolved);
    // The search found the town and not a street address. The row keeps that mark, and the
    // publishing test below depends on it.
    EXPECT_TRUE(placed.isCityLevelLocation);
    EXPECT_EQ(placed.countryCode, u"BG"_s);
    EXPECT_EQ(f.draft.state().legPolylines.size(), 2);

    // An address the search does not know leaves the stop for review, as before.
    f.draft.editStopAddressText(1, u"Nowhere street !zero"_s);
    f.clock.advance(RouteDraftController::kAddressResolutionDelay);
    // Waits on the row's own state, as a stop that was not found gives no new route to wait for.
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().rows[1].addressResolutionState != ActivityAddressResolutionState::resolving; }));
    EXPECT_EQ(f.draft.state().rows[1].addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    EXPECT_EQ(f.draft.state().rows[1].addressResolutionIssue, u"place-details-unresolved"_s);
}

TEST(EditorRouteModule, ATypedFirstStopLeavesTheUnfilledSecondStopWithoutAReview)
{
    // A new order's two stops: the first typed without picking a suggestion, the second still
    // empty (its default activity and the date copied from the first aside).
    ModuleFixture f;
    f.draft.replaceRows(defaultActivityRows(), {});
    f.draft.editStopAddressText(0, u"Plovdiv, Bulgaria"_s);
    f.clock.advance(RouteDraftController::kAddressResolutionDelay);
    ASSERT_TRUE(testing::waitUntil([&] {
        // Markers are not awaited here: with a single placed stop there is no leg to route.
        return !f.draft.state().isCalculating && f.draft.state().rows[0].location.has_value();
    }));
    const RouteDraftState state = f.draft.state();
    EXPECT_EQ(state.rows[0].addressResolutionState, ActivityAddressResolutionState::resolved);
    EXPECT_NE(state.rows[1].addressResolutionState, ActivityAddressResolutionState::reviewRequired);
    // The text after `<<` is evaluated only if the check fails, which is when the optional holds a
    // value to print.
    EXPECT_FALSE(state.rows[1].addressResolutionIssue) << state.rows[1].addressResolutionIssue->toStdString();
}

TEST(EditorRouteModule, TheStatusPanelShowsTheRunsStagesAndLegs)
{
    ModuleFixture f;
    // Blocks Burgas itself but not its surroundings, so the run goes through the approach stage
    // and still succeeds.
    f.ptvFake.addUnreachableZone({42.5048, 27.4626}, 500);
    QList<RouteStatusTexts> seen;
    QList<TruckRouteProgressStage> stages;
    f.draft.addListener([&] {
        const RouteDraftState& state = f.draft.state();
        // Notes a stage only when it changes, so the list gives the order of the stages however
        // often the draft notifies.
        if (state.progress && (stages.isEmpty() || stages.last() != state.progress->stage))
            stages.append(state.progress->stage);
        const RouteStatusInput input = editorRouteStatusInput(state, nullptr, false);
        // Keeps the texts of a working panel alone, so what is shown before or after the run
        // cannot satisfy the checks.
        if (input.busy())
            seen.append(routeStatusTexts(input, 0, Language::english));
    });
    f.draft.replaceRows(ModuleFixture::threeStops(), {});
    f.settle();
    EXPECT_EQ(stages.value(0), TruckRouteProgressStage::preparingLocations);
    EXPECT_TRUE(stages.contains(TruckRouteProgressStage::calculatingTruckRoutes));
    EXPECT_TRUE(stages.contains(TruckRouteProgressStage::findingTruckApproach));
    EXPECT_EQ(stages.last(), TruckRouteProgressStage::preparingMap);
    EXPECT_FALSE(f.draft.state().progress);
    const auto shows = [&](const QString& title, const QString& detail) {
        // The title has to match exactly while the detail may be a part of the text, so a check
        // can leave out a number that varies.
        return std::any_of(seen.begin(), seen.end(), [&](const RouteStatusTexts& t) { return t.title == title && t.details.contains(detail); });
    };
    EXPECT_TRUE(shows(u"Checking stop locations"_s, u"0 of 2 sections checked"_s));
    // The count in front is left open, because the two legs run at the same time and either may
    // finish first.
    EXPECT_TRUE(shows(u"Calculating truck routes"_s, u"of 2 sections checked"_s));
    EXPECT_TRUE(shows(u"Finding a truck approach"_s, u"Checking nearby truck roads"_s));
    EXPECT_TRUE(shows(u"Preparing the map"_s, u"2 of 2 sections checked"_s));
}

TEST(EditorRouteModule, ANewUsersWorkOrderSavesReopensRoutedAndPublishesOnlyWithEveryStopResolved)
{
    ModuleFixture f;
    f.settings.provider = RoutingProvider::tomtom;
    // Under the TomTom setting an excluded country sends the legs to PTV, so this order passes
    // through both rules before it is saved.
    EditorVehicleProfileNotifier(f.account).setExcludedCountries({u"AUT"_s});
    QList<ActivityFormRow> rows = ModuleFixture::threeStops();
    const Instant nextWeek = f.clock.now().toUtc().addSecs(7 * 24 * 3600);
    for (ActivityFormRow& row : rows) {
        row.dateTime = nextWeek;
        row.timeType = ActivityTimeType::fixed;
    }
    f.draft.replaceRows(rows, {});
    f.settle();
    // The middle stop typed, no suggestion picked.
    f.draft.editStopAddressText(1, u"Plovdiv, Bulgaria"_s);
    f.clock.advance(RouteDraftController::kAddressResolutionDelay);
    // The typed text is checked first (the saved places, then the place search); the found place
    // routes again after the usual pause.
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().rows[1].addressResolutionState != ActivityAddressResolutionState::resolving; }));
    ASSERT_TRUE(testing::waitUntil([&] {
        // The clock is moved at each try, because the pause for the new route begins only once the
        // place has been found, at a moment the test cannot know. A single step could come too
        // early.
        f.clock.advance(RouteDraftController::kRecalculationDelay);
        return !f.draft.state().isCalculating && !f.draft.state().stopMarkers.isEmpty();
    }));
    ASSERT_FALSE(f.draft.state().routeFailed) << f.draft.state().routeError.value_or(QString()).toStdString();
    f.finishTolls();
    EXPECT_TRUE(f.tomTomFake.requestLog().isEmpty()) << "Austria is avoided by PTV's route";

    // Saved and opened again: the stored route is shown as it was, nothing is calculated.
    QList<TripActivity> saved;
    for (const ActivityFormRow& row : f.draft.state().rows)
        saved.append(activityFormRowToTripActivity(row));
    int ids = 0;
    // Gives the reopened rows the ids "1", "2" and so on, as the saved stops are turned back into
    // form rows.
    const RestoredRoute reopened = restoreFromSavedStops(saved, std::nullopt, [&] { return QString::number(++ids); });
    ASSERT_TRUE(reopened.routeUsable);
    EXPECT_EQ(reopened.legs.size(), 2);
    const int asked = f.ptvFake.requestLog().size();
    QList<QList<LatLng>> legs;
    // The stored line holds pairs of latitude and longitude, which become `LatLng` values for the
    // draft's map.
    for (const QList<QList<double>>& leg : reopened.legs) {
        QList<LatLng> line;
        for (const QList<double>& p : leg)
            line.append({p[0], p[1]});
        legs.append(line);
    }
    f.draft.restoreFromSavedStops(reopened.rows, true, reopened.markers, legs);
    // Gives a run that was wrongly scheduled the time to start, so the two checks below mean
    // something.
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    EXPECT_FALSE(f.draft.hasPendingRecalculation());
    EXPECT_EQ(f.ptvFake.requestLog().size(), asked);
    EXPECT_EQ(f.draft.state().legPolylines.size(), 2);

    // The typed stop is only known to its town: publishing waits until its truck access is resolved.
    const auto unresolved = [](const QList<TripActivity>& stops) {
        return std::count_if(stops.begin(), stops.end(), [](const TripActivity& s) { return hasUnresolvedTruckAccess(s); });
    };
    EXPECT_TRUE(saved[1].isCityLevelLocation);
    EXPECT_TRUE(hasUnresolvedTruckAccess(saved[1]));
    // At least one, since the town-level stop is certain to count and the test leaves the others
    // open.
    EXPECT_GE(unresolved(saved), 1);
    // A picked place with its own position replaces the typed town, so the stop is no longer known
    // to its town alone.
    f.draft.applyStopLocation(1, u"Plovdiv depot"_s, u"BG"_s, std::nullopt, LatLng{42.1500, 24.7500});
    f.settle();
    QList<TripActivity> resolved;
    for (const ActivityFormRow& row : f.draft.state().rows)
        resolved.append(activityFormRowToTripActivity(row));
    // The rows are converted again after the new route, because `saved` still holds the stops as
    // they were before.
    EXPECT_EQ(unresolved(resolved), 0);
}

TEST(TruckAccessKey, EveryRouteInputChangesItButThePositions)
{
    const TruckVehicleProfile base = TruckVehicleProfile::standard();
    QList<ActivityFormRow> rows{stop("Sofia", 42.6977, 23.3219), stop("Plovdiv", 42.1354, 24.7453)};
    rows[0].dateTime = Instant::parseIso(u"2026-12-21T08:00:00Z"_s);
    rows[0].timeType = ActivityTimeType::fixed;
    rows[0].timeZone = u"Europe/Sofia"_s;
    const QString key = truckAccessCacheKey(base, std::nullopt, 0, u"ptv"_s, rows);
    EXPECT_TRUE(key.startsWith(u"truck_access_all_providers_v3_{"_s)) << key.toStdString();
    EXPECT_TRUE(key.contains(u"_EmissionClass.euro6_RoutingMode.fastest_false__no_trailer_0_ptv_"_s)) << key.toStdString();
    // The key ends with the stops, separated by commas, each as instant, time type, zone and city
    // level. The first gives "2026-12-21T08:00:00.000000Z:fixed:Europe/Sofia:false"; the second
    // has no appointment and gives ":null::false", its zone left empty.
    EXPECT_TRUE(key.endsWith(u"_2026-12-21T08:00:00.000000Z:fixed:Europe/Sofia:false,:null::false"_s)) << key.toStdString();

    Truck trailer;
    trailer.id = u"t-1"_s;
    trailer.heightCm = 400;
    // Starts from fresh copies each time and applies a single edit, so a difference from `key` can
    // come from that edit alone.
    const auto changed = [&](auto edit) {
        TruckVehicleProfile p = base;
        std::optional<Truck> t;
        double goods = 0;
        QString engine = u"ptv"_s;
        QList<ActivityFormRow> r = rows;
        edit(p, t, goods, engine, r);
        return truckAccessCacheKey(p, t, goods, engine, r);
    };
    const struct {
        const char* name;
        QString key;
        bool differs;
    } cases[] = {
        {"preset name alone", changed([](auto& p, auto&, auto&, auto&, auto&) { p.profile = u"EUR_TRUCK_11_99T"_s; }), true},
        {"weight", changed([](auto& p, auto&, auto&, auto&, auto&) { p.weight = 18; }), true},
        {"excluded country", changed([](auto& p, auto&, auto&, auto&, auto&) { p.excludeCountries = {u"SRB"_s}; }), true},
        {"tunnel code", changed([](auto& p, auto&, auto&, auto&, auto&) { p.tunnelRestrictionCode = TunnelRestrictionCode::c; }), true},
        {"a trailer", changed([&](auto&, auto& t, auto&, auto&, auto&) { t = trailer; }), true},
        {"goods", changed([](auto&, auto&, auto& g, auto&, auto&) { g = 12000.4; }), true},
        {"goods under half a kilogram", changed([](auto&, auto&, auto& g, auto&, auto&) { g = 0.4; }), false},
        {"engine", changed([](auto&, auto&, auto&, auto& e, auto&) { e = u"hybrid"_s; }), true},
        {"appointment", changed([](auto&, auto&, auto&, auto&, auto& r) { r[0].dateTime = r[0].dateTime->addSecs(60); }), true},
        {"city level", changed([](auto&, auto&, auto&, auto&, auto& r) { r[1].isCityLevelLocation = true; }), true},
        {"a position", changed([](auto&, auto&, auto&, auto&, auto& r) { r[1].location = LatLng{42.2, 24.8}; }), false},
        {"a zone without appointment", changed([](auto&, auto&, auto&, auto&, auto& r) { r[1].timeZone = u"Europe/Athens"_s; }), false},
    };
    // Each case says whether its edit must change the key. Goods of 0.4 kg must not, as they count
    // like 0, and a zone must not while its stop has no appointment. A moved stop gives the same
    // key too, so this key alone cannot tell two positions apart.
    for (const auto& c : cases)
        EXPECT_EQ(c.key != key, c.differs) << c.name;
}

} // namespace
} // namespace quorvane
