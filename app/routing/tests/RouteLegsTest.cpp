// The editor's per-leg route choices over a route draft that the editor's calculation fills from
// the PTV fake, on the manual clock: which edits drop the choices, when a stored line still is the
// chosen alternative, what a choice writes into the draft and when its tolls are asked for, when
// alternatives are loaded by themselves, and the shaping-point limits.

#include "core/backend/NetworkHttpClient.h"
#include "core/util/GeoMath.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/CompanyRoutingClient.h"
#include "routing/api/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"
#include "routing/planning/EditorRouteCalculation.h"
#include "routing/planning/RouteAlternativesService.h"
#include "routing/planning/RouteLegs.h"
#include "routing/planning/RouteTimes.h"
#include "routing/tests/RouteTestRows.h"
#include "routing/tests/ScriptedLegServices.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/PtvRoutingFake.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::runTask;

ActivityFormRow legStop(const char* address, double lat, double lng)
{
    ActivityFormRow row = testing::resolvedStop(address, ActivityType::loading, lat, lng);
    row.timeZone = u"Europe/Sofia"_s;
    return row;
}

// Writes the points as GeoJSON, longitude before latitude. 17 significant digits bring each double
// back exactly, so tests may compare the decoded line with the input by equality.
RouteResult lineRoute(const QList<LatLng>& points, qint64 distance = 1000)
{
    QString coordinates;
    for (const LatLng& p : points)
        coordinates += (coordinates.isEmpty() ? u""_s : u","_s) + u"[%1,%2]"_s.arg(p.longitude, 0, 'g', 17).arg(p.latitude, 0, 'g', 17);
    RouteResult route;
    route.details.distance = distance;
    route.details.travelTime = 60;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[%1]}"_s.arg(coordinates)}};
    route.provider = u"ptv"_s;
    return route;
}

RouteLegOptions legOf(int index, QList<RouteResult> alternatives)
{
    RouteLegOptions leg;
    leg.legIndex = index;
    leg.alternatives = std::move(alternatives);
    return leg;
}

// Rows keep each point as latitude, longitude, the reverse of the GeoJSON in the routes. A row
// without a line gives an empty list.
QList<LatLng> storedLine(const ActivityFormRow& row)
{
    QList<LatLng> line;
    for (const QList<double>& p : row.routePointsToNext.value_or(QList<QList<double>>{}))
        line.append({p[0], p[1]});
    return line;
}

// One editor in miniature: the calculation fills the draft through the PTV fake, and the legs
// controller works on the same draft. The order of the members matters. They are built top down
// and destroyed bottom up, so whatever holds a reference to the server, the clock or the draft has
// to stand below it.
struct LegsFixture {
    testing::FakeHttpServer server;
    testing::PtvRoutingFake ptvFake{server};
    testing::ManualClock clock;
    // The settings name PTV for the company, so legs are calculated by the client pointed at the
    // fake. The TomTom factory hands out a client with a null HTTP client, so a run must not be
    // sent to that provider.
    CompanyRoutingClient routing{
        []() -> QCoro::Task<CompanyRoutingSettings> {
            co_return CompanyRoutingSettings{.companyId = u"c1"_s, .provider = RoutingProvider::ptv, .updatedAt = u"1"_s};
        },
        std::make_shared<PtvRoutingClient>(std::make_shared<NetworkHttpClient>(), clock, ptvFake.host(), QString::fromLatin1(testing::PtvRoutingFake::kKey)),
        [this](const QString&) { return std::make_unique<TomTomRoutingClient>(nullptr, clock, QString(), QString()); }, clock};
    // Tests change the profile and the engine directly. The callbacks below read them at each
    // call, so the controller sees a change only when it asks again.
    TruckVehicleProfile profile = TruckVehicleProfile::standard();
    WorkOrderRoutingEngine engine = WorkOrderRoutingEngine::ptv;
    RouteDraftController draft{clock};
    // The run over the fixture's company client, for the fixture's profile.
    struct RunServices : EditorRouteServices {
        LegsFixture& f;
        explicit RunServices(LegsFixture& fixture) : f(fixture) {}
        QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile p, LatLng a, LatLng b, Instant at) override
        {
            return f.routing.calculateLeg(p, a, b, at);
        }
        // The run's own toll step hands the route back as it is. Estimates that count go through
        // the script further down, so tollEstimates holds only those the legs controller asked
        // for.
        QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant, TruckVehicleProfile) override { co_return route; }
        TruckApproachProvider approachProvider() override { return {}; }
        TruckVehicleProfile vehicleProfile() override { return f.profile; }
        void setPricingTotalKilometers(double) override {}
        QCoro::Task<std::optional<FoundStopPlace>> placeOfId(QString) override { co_return std::nullopt; }
        QCoro::Task<std::optional<FoundStopPlace>> placeOfAddress(QString) override { co_return std::nullopt; }
    };
    EditorRouteCalculation calculation{draft, clock, std::make_shared<RunServices>(*this)};
    // Counters and lists filled by the script. An automatic load only raises loads and searches
    // nothing, which lets tests check the timing alone.
    int loads = 0;
    int tollEstimates = 0;
    QList<QList<int>> shapingChoices;
    QList<double> kilometres;
    // Two sides need this object: legs takes ownership through its unique_ptr, and the plain
    // pointer stays behind so that tests can replace the script. It must be declared before legs,
    // which takes it over, and is not to be deleted here.
    testing::ScriptedLegServices* services = new testing::ScriptedLegServices(
        testing::LegScript{
            .vehicleProfile = [this] { return profile; },
            .engine = [this] { return engine; },
            .estimateTolls = [this](RouteResult route, Instant at, TruckVehicleProfile p) {
                ++tollEstimates;
                return routing.estimateTolls(std::move(route), at, std::move(p));
            },
            .loadAlternatives = [this](std::optional<int>, bool) { ++loads; },
            .applyShapingChoice = [this](int leg, int section, int variant) { shapingChoices.append({leg, section, variant}); },
            .setPricingTotalKilometers = [this](double km) { kilometres.append(km); },
        });
    RouteLegsController legs{draft, clock, std::unique_ptr<RouteLegsServices>(services)};

    LegsFixture() { calculation.install(); }

    // Fills the draft with three stops, which make two legs, and waits for a complete run. The
    // clock is moved by the delay first, since it does not advance by itself and the run would not
    // start.
    void routeStops()
    {
        draft.replaceRows({legStop("Sofia", 42.6977, 23.3219), legStop("Plovdiv", 42.1354, 24.7453), legStop("Burgas", 42.5048, 27.4626)}, {});
        clock.advance(RouteDraftController::kRecalculationDelay);
        // All four conditions are needed. Not calculating could also be true before the run
        // begins, and the markers show that a result has reached the draft.
        ASSERT_TRUE(testing::waitUntil([&] {
            return calculation.runsStarted() > 0 && !draft.hasPendingRecalculation() && !draft.state().isCalculating
                && !draft.state().stopMarkers.isEmpty();
        }));
        ASSERT_FALSE(draft.state().routeFailed);
    }
    // What a load of alternatives delivers: per leg the calculated route, then one through a point
    // off the way, without its tolls.
    void loadLegs()
    {
        QList<RouteLegOptions> loaded;
        const QList<ActivityFormRow> rows = draft.rows();
        for (int i = 0; i + 1 < rows.size(); ++i) {
            const LatLng a = *rows[i].location, b = *rows[i + 1].location;
            RouteResult direct = runTask(routing.calculateLeg(profile, a, b));
            RouteResult detour = runTask(routing.calculateRouteForWaypoints(profile, {a, {(a.latitude + b.latitude) / 2 + 0.3, (a.longitude + b.longitude) / 2}, b}));
            // Without tolls the route counts as unpriced, so that choosing it starts an estimate.
            detour.tollTotal.reset();
            detour.tollsByCountry.reset();
            loaded.append(legOf(i, {direct, detour}));
        }
        // Applying stores the legs as given; the sync then compares them with the rows' stored
        // lines and works out which alternative is chosen.
        legs.applyLoadedLegs(loaded);
        legs.syncWithDraft();
    }
};

// The calculation and the load ask for the same legs, so each row's stored line is found again
// among the loaded routes: the direct one at index 0.
TEST(RouteLegs, TheCalculatedLineIsTheChosenAlternative)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    for (const RouteLegOptions& leg : f.legs.state().legs) {
        EXPECT_TRUE(leg.complete);
        EXPECT_EQ(leg.selectedIndex, 0);
        EXPECT_FALSE(isLegIncomplete(leg));
    }

    // The stored line moved by more than a micro-degree in one point is none of the alternatives.
    const auto nudge = [&](double by) {
        // Shifts the latitude of one point on leg 0. The shifts add up over the calls: 0.5
        // micro-degrees still match, 2.5 in all do not, and taking 2.5 away again restores the
        // match.
        QList<ActivityFormRow> rows = f.draft.rows();
        (*rows[0].routePointsToNext)[1][0] += by;
        f.draft.setRowsKeepingRoute(rows);
    };
    nudge(0.0000005);
    EXPECT_TRUE(f.legs.state().legs[0].complete);
    nudge(0.000002);
    EXPECT_TRUE(isLegIncomplete(f.legs.state().legs[0]));
    EXPECT_TRUE(f.legs.state().legs[1].complete);
    nudge(-0.0000025);
    EXPECT_TRUE(f.legs.state().legs[0].complete);

    // A reload that no longer offers the chosen route keeps it, appended and still chosen.
    const RouteLegOptions reloaded = legOf(0, {f.legs.state().legs[0].alternatives[1]});
    // The reload offers just the detour, while the row still holds the direct line. That route is
    // therefore taken over from the state before and put at index 1 behind the detour.
    const RouteLegOptions kept = f.legs.rebuildLegFromRow(reloaded, f.draft.rows()[0]);
    ASSERT_EQ(kept.alternatives.size(), 2);
    EXPECT_EQ(kept.selectedIndex, 1);
    EXPECT_EQ(kept.savedAlternativeIndex, 0);
    EXPECT_TRUE(kept.complete);
    // The row keeps the chosen route thinned.
    EXPECT_EQ(routePoints(kept.alternatives[1]), routePoints(f.legs.state().legs[0].alternatives[0]));
    EXPECT_EQ(simplifyPolyline(routePoints(kept.alternatives[1])), storedLine(f.draft.rows()[0]));
}

// The calculation saves every leg thinned; the loaded alternatives carry the provider's whole line,
// and the thinned row must still name the route it came from.
TEST(RouteLegs, AThinnedRowStillNamesItsAlternative)
{
    LegsFixture f;
    f.routeStops();
    const QList<ActivityFormRow> rows = f.draft.rows();
    const RouteResult direct = runTask(f.routing.calculateLeg(f.profile, *rows[0].location, *rows[1].location));
    const QList<LatLng> whole = routePoints(direct);
    ASSERT_GT(whole.size(), 2);
    EXPECT_EQ(storedLine(rows[0]), simplifyPolyline(whole));

    f.loadLegs();
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    EXPECT_TRUE(f.legs.state().legs[0].complete);
    EXPECT_EQ(f.legs.state().legs[0].selectedIndex, 0);

    // The whole line, as a chosen alternative writes it, matches too.
    QList<ActivityFormRow> wholeRows = f.draft.rows();
    QList<QList<double>> points;
    for (const LatLng& p : whole)
        points.append({p.latitude, p.longitude});
    wholeRows[0].routePointsToNext = points;
    f.draft.setRowsKeepingRoute(wholeRows);
    EXPECT_TRUE(f.legs.state().legs[0].complete);
    EXPECT_EQ(f.legs.state().legs[0].selectedIndex, 0);
}

// Each edit runs on a fresh fixture in which the detour of leg 1 was chosen. Its toll estimate is
// still waiting on the clock, so a drop has to clear three things together: the legs, the mark of
// the user's choice and the waiting estimate.
TEST(RouteLegs, ChangedRoutingInputsDropTheChoices)
{
    struct Case {
        const char* name;
        std::function<void(LegsFixture&)> edit;
        bool dropped;
    };
    const QList<Case> cases{
        {"a comment", [](LegsFixture& f) {
             ActivityFormRow row = f.draft.rows()[1];
             row.comment = u"ring twice"_s;
             f.draft.setRow(1, row);
         }, false},
        {"a stop's position", [](LegsFixture& f) {
             ActivityFormRow row = f.draft.rows()[1];
             row.location = LatLng{42.20, 24.80};
             f.draft.setRow(1, row);
         }, true},
        {"a stop's date", [](LegsFixture& f) {
             // The rows are set through the call that keeps the route, yet the new date alone
             // drops the choices.
             QList<ActivityFormRow> rows = f.draft.rows();
             rows[0].dateTime = Instant::fromUtcMicros(1'800'000'000'000'000);
             f.draft.setRowsKeepingRoute(rows);
         }, true},
        {"the vehicle", [](LegsFixture& f) {
             // The profile must be changed first: vehicleProfileChanged carries no value, and the
             // controller gets the profile through the script.
             f.profile.weight = 18;
             f.legs.vehicleProfileChanged();
         }, true},
        {"only the preset's name", [](LegsFixture& f) {
             // Only the name differs here, the weight and the rest stay, and it still counts as
             // another vehicle.
             f.profile.profile = u"EUR_VAN"_s;
             f.legs.vehicleProfileChanged();
         }, true},
        {"the engine", [](LegsFixture& f) {
             // engineChanged is given the engine from before, so the new one has to be in place
             // when it is called.
             f.engine = WorkOrderRoutingEngine::tomTom;
             f.legs.engineChanged(WorkOrderRoutingEngine::ptv);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegsFixture f;
        f.routeStops();
        f.loadLegs();
        f.legs.selectAlternative(1, 1);
        ASSERT_TRUE(f.legs.state().hasUserChoice);
        c.edit(f);
        EXPECT_EQ(f.legs.state().legs.isEmpty(), c.dropped);
        EXPECT_EQ(f.legs.state().hasUserChoice, !c.dropped);
        EXPECT_EQ(f.legs.state().tollLegsRunning.isEmpty(), c.dropped);
    }
}

TEST(RouteLegs, AnEngineSwitchUnderARestoredPlanKeepsItsLegs)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    // A restored plan shields its legs: the switch to the hybrid engine neither drops them nor
    // queues a load, although alternatives are enabled.
    f.legs.markPlanRestored(u"wo-1"_s);
    f.legs.enableAlternatives();
    f.engine = WorkOrderRoutingEngine::hybrid;
    f.legs.engineChanged(WorkOrderRoutingEngine::ptv);
    EXPECT_EQ(f.legs.state().legs.size(), 2);
    EXPECT_FALSE(f.legs.hasPendingAutoLoad());
    // Once the driver's route is outdated, a switch is a change like any other.
    f.legs.selectAlternative(0, 1);
    // Choosing an alternative ended the shield, so this second switch empties the legs and queues
    // a load for the new engine.
    f.engine = WorkOrderRoutingEngine::ptv;
    f.legs.engineChanged(WorkOrderRoutingEngine::hybrid);
    EXPECT_TRUE(f.legs.state().legs.isEmpty());
    EXPECT_TRUE(f.legs.hasPendingAutoLoad());
}

TEST(RouteLegs, AChoiceIsWrittenIntoItsRowAndPricedOnce)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    const RouteResult detour = f.legs.state().legs[0].alternatives[1];
    const int revision = f.draft.revision();
    f.legs.selectAlternative(0, 1);

    const ActivityFormRow& row = f.draft.rows()[0];
    // The row takes the chosen line whole, not thinned as the calculation writes it. Its toll is
    // empty, since the detour came without one.
    EXPECT_EQ(storedLine(row), routePoints(detour));
    EXPECT_EQ(row.distanceToNext, double(detour.details.distance));
    EXPECT_FALSE(row.tollCostToNext);
    EXPECT_EQ(f.draft.state().legPolylines.value(0), routePoints(detour));
    // The choice counts as a change of the draft, which raises the revision, but the route is
    // already complete: no recalculation is queued and the progress stands at its end.
    EXPECT_GT(f.draft.revision(), revision);
    EXPECT_FALSE(f.draft.hasPendingRecalculation());
    EXPECT_EQ(f.draft.state().progressFraction, 1.0);
    ASSERT_EQ(f.kilometres.size(), 1);
    // The total covers both legs, the changed one and the other, converted from metres to
    // kilometres, and is reported once.
    EXPECT_NEAR(f.kilometres[0], (row.distanceToNext.value() + f.draft.rows()[1].distanceToNext.value()) / 1000, 1e-6);
    const RouteLegOptions& leg = f.legs.state().legs[0];
    EXPECT_EQ(leg.selectedIndex, 1);
    EXPECT_TRUE(leg.complete);
    EXPECT_TRUE(f.legs.state().hasUserChoice);
    EXPECT_EQ(f.legs.state().tollLegsRunning, (QSet<int>{0}));

    // Chosen again within the second: the first estimate never runs.
    f.clock.advance(std::chrono::milliseconds(600));
    // Choosing restarts the one-second wait. At 1200 ms the first estimate, due at 1000, has not
    // run; the second falls due at 600 + 1000 = 1600 ms, which the next 400 ms reach.
    f.legs.selectAlternative(0, 1);
    f.clock.advance(std::chrono::milliseconds(600));
    EXPECT_EQ(f.tollEstimates, 0);
    f.clock.advance(std::chrono::milliseconds(400));
    // The clock only starts the estimate; its answer arrives later, hence the wait.
    ASSERT_TRUE(testing::waitUntil([&] { return f.legs.state().tollLegsRunning.isEmpty(); }));
    EXPECT_EQ(f.tollEstimates, 1);
    const RouteResult& priced = *f.legs.state().legs[0].selectedRoute();
    ASSERT_TRUE(priced.tollTotal);
    // The price goes to both places, the route in the state and the row, and the leg stays
    // matched.
    EXPECT_EQ(f.draft.rows()[0].tollCostToNext, priced.tollTotal);
    EXPECT_TRUE(f.legs.state().legs[0].complete);

    // A priced route, or one of another provider, is never sent.
    f.legs.selectAlternative(0, 0);
    EXPECT_TRUE(f.legs.state().tollLegsRunning.isEmpty());
    EXPECT_FALSE(f.legs.hasPendingTollEstimate(0));
}

TEST(RouteLegs, AChoiceWithItsOwnApproachesKeepsTheLegs)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    // A route that ends 300 m short of the second stop: choosing it writes an approach point.
    const LatLng from = *f.draft.rows()[0].location, to = *f.draft.rows()[1].location;
    // 300 m due north of the stop, far enough that the row gets an approach point for its end.
    const LatLng shortOfIt = vincentyDestination(to, 0, 300);
    // Works on a copy, adds the short route as index 2 behind the direct line and the detour, and
    // hands all legs back.
    QList<RouteLegOptions> legs = f.legs.state().legs;
    legs[0].alternatives.append(lineRoute({from, shortOfIt}, 150000));
    f.legs.applyLoadedLegs(legs);
    f.legs.syncWithDraft();
    f.legs.selectAlternative(0, 2);
    // Writing the approach changes the row. The controller has to take its picture of the inputs
    // after the choice; otherwise the harmless comment below would look like a changed route and
    // drop the legs.
    ASSERT_EQ(f.draft.rows()[0].routeAccessToNext.size(), 1);
    EXPECT_EQ(records::fromJson<WaypointApproach>(f.draft.rows()[0].routeAccessToNext[0]).kind, TruckRouteAccessKind::suggestedApproach);
    // Any later change of the draft finds the inputs as the choice left them.
    ActivityFormRow noted = f.draft.rows()[2];
    noted.comment = u"gate 4"_s;
    f.draft.setRow(2, noted);
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    EXPECT_EQ(f.legs.state().legs[0].selectedIndex, 2);
    EXPECT_TRUE(f.legs.state().legs[0].complete);
    EXPECT_TRUE(f.legs.state().hasUserChoice);
}

TEST(RouteLegs, ChoicesOutsideTheLegsChangeNothing)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    const QList<ActivityFormRow> rows = f.draft.rows();
    // There are two legs with two routes each, so 2, -1 and 999 name no alternative, and 2 and -1
    // no leg. 999 is the last value still read as an alternative.
    for (const auto& [leg, value] : QList<std::pair<int, int>>{{0, 2}, {0, -1}, {0, 999}, {2, 0}, {-1, 0}}) {
        SCOPED_TRACE(leg * 10000 + value);
        f.legs.selectAlternative(leg, value);
        EXPECT_EQ(f.draft.rows(), rows);
        EXPECT_FALSE(f.legs.state().hasUserChoice);
    }
    // From 1000 on a value is a section variant: 1017 is section 1, variant 1.
    f.legs.selectAlternative(0, 1017);
    // The controller splits the value and passes leg, section and variant on. The script only
    // records them, so the rows stay as they were.
    EXPECT_EQ(f.shapingChoices, (QList<QList<int>>{{0, 1, 1}}));
    EXPECT_EQ(f.draft.rows(), rows);
    // A leg waiting for its reshaped routes takes no choice.
    f.legs.setLegAlternatives(0, {RouteManipulationPoint{.lat = 42.5, .lng = 24.0, .radiusMeters = 1000}});
    // Leg 0 has just been given a shaping point and is busy, so its two routes are out of date for
    // a choice.
    f.legs.selectAlternative(0, 1);
    EXPECT_EQ(f.draft.rows(), rows);
    EXPECT_FALSE(f.legs.isLegReady(2));
    EXPECT_TRUE(f.legs.isLegReady(1));
}

TEST(RouteLegs, ShapingMarksTheLegBusyUntilItsRoutesArrive)
{
    LegsFixture f;
    f.routeStops();
    f.loadLegs();
    EXPECT_FALSE(hasBusyRouteLeg(f.legs.state()));
    const RouteManipulationPoint point{.lat = 42.5, .lng = 24.0, .radiusMeters = 1000};
    // Sets the points and the choices together. The key 3:9 has the start:end form of a section
    // key.
    f.legs.setLegAlternatives(1, {point}, QMap<QString, int>{{u"3:9"_s, 1}});
    const RouteLegOptions& shaped = f.legs.state().legs[1];
    EXPECT_TRUE(hasBusyRouteLeg(f.legs.state()));
    // The two routes from before the shaping are set aside, so a later choice can return to one of
    // them without a new search.
    EXPECT_EQ(shaped.preShapingRoutes.size(), 2);
    EXPECT_EQ(shaped.sectionChoices.value(u"3:9"_s), 1);
    EXPECT_TRUE(f.legs.state().hasUserChoice);
    EXPECT_FALSE(RouteLegsState::isLegResolved(shaped));
    // Shaping taken away: no routes from before it, no section choices.
    f.legs.setLegAlternatives(1, {});
    EXPECT_TRUE(f.legs.state().legs[1].preShapingRoutes.isEmpty());
    EXPECT_TRUE(f.legs.state().legs[1].sectionChoices.isEmpty());
    // Removing the points still needs a new search, so the leg stays busy.
    EXPECT_TRUE(f.legs.state().legs[1].busy);
}

TEST(RouteLegs, AlternativesLoadByThemselvesOnlyForReadyStops)
{
    struct Case {
        const char* name;
        std::function<void(QList<ActivityFormRow>&)> rows;
        bool loads;
    };
    const QList<Case> cases{
        {"ready stops", [](QList<ActivityFormRow>&) {}, true},
        {"one stop", [](QList<ActivityFormRow>& rows) { rows = {rows[0]}; }, false},
        {"a stop without a type", [](QList<ActivityFormRow>& rows) { rows[1].activity.reset(); }, false},
        {"an address to resolve", [](QList<ActivityFormRow>& rows) {
             rows[1].addressResolutionState = ActivityAddressResolutionState::unresolved;
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LegsFixture f;
        QList<ActivityFormRow> rows{legStop("Sofia", 42.6977, 23.3219), legStop("Plovdiv", 42.1354, 24.7453)};
        c.rows(rows);
        // Restoring leaves no calculation pending, unlike replaceRows further down, so only the
        // state of the stops decides whether a load is queued.
        f.draft.restoreFromSavedStops(rows, false, {}, {});
        f.legs.enableAlternatives();
        EXPECT_EQ(f.legs.hasPendingAutoLoad(), c.loads);
        f.clock.advance(RouteLegsController::kAutoLoadDelay);
        EXPECT_EQ(f.loads, c.loads ? 1 : 0);
    }
    // Not while the draft's own calculation is pending.
    LegsFixture f;
    f.legs.enableAlternatives();
    f.draft.replaceRows({legStop("Sofia", 42.6977, 23.3219), legStop("Plovdiv", 42.1354, 24.7453)}, {});
    // replaceRows queued a calculation, and that holds the load back even after its own delay has
    // passed.
    f.clock.advance(RouteLegsController::kAutoLoadDelay);
    EXPECT_EQ(f.loads, 0);
}

// Validation comes before any write. Whatever is thrown, the rows must equal the copy taken at the
// start.
TEST(RouteLegs, ARouteThatDoesNotFitTheStopsLeavesTheDraftAsItWas)
{
    LegsFixture f;
    f.routeStops();
    const QList<ActivityFormRow> rows = f.draft.rows();
    const LatLng sofia = *rows[0].location, plovdiv = *rows[1].location;
    struct Case {
        const char* name;
        int leg;
        RouteResult route;
        QList<RouteManipulationPoint> shape;
        QString error;
    };
    RouteResult noLine = lineRoute({sofia, plovdiv});
    noLine.details.segments.clear();
    RouteResult badPoint = lineRoute({sofia, {95, 24}});
    // Three stops have legs 0 and 1, so -1 and 2 are argument errors, marked here by an empty
    // error text. The other rows expect a state error with that exact message; the third one
    // offers a section from Plovdiv to Plovdiv for the leg from Sofia to Plovdiv.
    const QList<Case> cases{
        {"a leg before the first", -1, lineRoute({sofia, plovdiv}), {}, {}},
        {"a leg past the last", 2, lineRoute({sofia, plovdiv}), {}, {}},
        {"no-driving between other stops", 0, makeNoDrivingSection(plovdiv, plovdiv, false, false), {},
            u"No-driving section does not match the selected stops."_s},
        {"no line", 0, noLine, {}, u"Routing provider returned invalid route geometry."_s},
        {"a point off the globe", 1, badPoint, {}, u"Routing provider returned invalid route geometry."_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            applyLegRoute(f.draft, c.leg, c.shape, c.route);
            ADD_FAILURE() << "accepted";
        } catch (const StateError& e) {
            EXPECT_EQ(e.message(), c.error);
        } catch (const ArgumentError& e) {
            EXPECT_TRUE(c.error.isEmpty());
            EXPECT_TRUE(e.message().contains(u"legIndex"_s));
        }
        EXPECT_EQ(f.draft.rows(), rows);
    }
    // A leg between one position twice takes its no-driving section.
    QList<ActivityFormRow> same = rows;
    // With both ends at one position there is nothing to drive, so a no-driving section fits and
    // the distance is 0. The city-level flag on the second stop yields the one access entry.
    same[1].location = sofia;
    same[1].isCityLevelLocation = true;
    f.draft.restoreFromSavedStops(same, false, {}, {});
    applyLegRoute(f.draft, 0, {}, makeNoDrivingSection(sofia, sofia, false, true));
    EXPECT_EQ(f.draft.rows()[0].distanceToNext, 0.0);
    EXPECT_EQ(f.draft.rows()[0].routeAccessToNext.size(), 1); // the city-level end
}

TEST(RouteLegsShaping, PointsAreKeptWithinThePtvLimit)
{
    // The limit of 25 points includes the start and the end of the leg, so 23 are left for
    // shaping; 24 make 26 in all, the number the exception reports.
    EXPECT_THROW(alternativePointBudget(24, 0), RoutePointLimitException);
    try {
        fitShapePointsToLimit(QList<RouteManipulationPoint>(24, RouteManipulationPoint{.lat = 1, .lng = 1, .radiusMeters = 1000}));
        ADD_FAILURE();
    } catch (const RoutePointLimitException& e) {
        EXPECT_EQ(e.requestedPoints(), 26);
    }
    // 20 placed points leave 23 - 20 = 3 places. In the third call 22 leave one, too few for two
    // sections.
    EXPECT_EQ(alternativePointBudget(20, 2), 3);
    EXPECT_EQ(alternativePointBudget(5, 1), 14);
    EXPECT_THROW(alternativePointBudget(22, 2), RoutePointLimitException);
    // One point goes to each section per round, starting with the first: 3 over two large sections
    // end as 2 and 1. A full section drops out and its share goes to the other, and points beyond
    // both capacities stay unused, as 5 over 1 and 1 shows.
    EXPECT_EQ(distributeRoundRobin({10, 10}, 3), (QList<int>{2, 1}));
    EXPECT_EQ(distributeRoundRobin({1, 5}, 4), (QList<int>{1, 3}));
    EXPECT_EQ(distributeRoundRobin({1, 1}, 5), (QList<int>{1, 1}));

    // 20 loose points and two sections of 10: the first section keeps 2, the second 1, evenly picked.
    QList<RouteManipulationPoint> points;
    for (int i = 0; i < 20; ++i)
        points.append({.lat = double(i), .lng = 0, .radiusMeters = 1000});
    // The latitudes from 100 to 119 are labels rather than places. They let the kept points be
    // recognised by value below.
    for (int g = 0; g < 2; ++g) {
        for (int i = 0; i < 10; ++i)
            points.append({.lat = 100.0 + g * 10 + i, .lng = 0, .radiusMeters = 1000, .sectionId = QString::number(g)});
    }
    const QList<RouteManipulationPoint> fitted = fitShapePointsToLimit(points);
    // All 20 loose points stay, and the sections share the 3 places left.
    ASSERT_EQ(fitted.size(), 23);
    EXPECT_EQ(fitted[20].lat, 102); // floor(0.5 * 10 / 2)
    EXPECT_EQ(fitted[21].lat, 107); // floor(1.5 * 10 / 2)
    EXPECT_EQ(fitted[22].lat, 115); // floor(0.5 * 10 / 1)
}

TEST(RouteLegsShaping, FractionsAndCandidatesAlongALine)
{
    const QList<LatLng> line{{0, 0}, {0, 1}, {0, 3}};
    struct Case {
        LatLng point;
        double fraction;
    };
    // The line is 3° long. Longitude 1 is a third of the way and longitude 2 two thirds, even when
    // the point lies off the line; points before the start or past the end are held at 0 and 1.
    for (const Case& c : QList<Case>{{{0.1, 1}, 1.0 / 3}, {{0, -2}, 0}, {{0, 9}, 1}, {{1, 2}, 2.0 / 3}}) {
        SCOPED_TRACE(c.point.longitude);
        EXPECT_NEAR(polylineFractionAt(c.point, line), c.fraction, 1e-12);
    }
    // A line without length has no fraction to measure, and the answer is 1 instead of a division
    // by zero.
    EXPECT_EQ(polylineFractionAt({5, 5}, {{0, 0}}), 1);
    EXPECT_EQ(polylineFractionAt({5, 5}, {{0, 0}, {0, 0}}), 1);

    // About 111 km of line: 112 points every kilometre give ceil(112 / 20) = 6 evenly spread handles.
    const QList<LatLng> candidates = routeShapingCandidates({{42, 23}, {43, 23}});
    ASSERT_EQ(candidates.size(), 6);
    EXPECT_LT(candidates.first().latitude, candidates.last().latitude);
    // 0.001° of latitude is about 111 m, too short for a handle.
    EXPECT_TRUE(routeShapingCandidates({{42, 23}, {42.001, 23}}).isEmpty());
}

TEST(RouteLegsShaping, UsableRoutes)
{
    RouteResult negative = lineRoute({{42, 23}, {42.1, 23}}, -5);
    struct Case {
        const char* name;
        RouteResult route;
        bool usable;
    };
    // A no-driving section is usable between two equal positions, while a driven route needs at
    // least two points, positions on the globe and a distance that is not negative.
    const QList<Case> cases{
        {"a line", lineRoute({{42, 23}, {42.1, 23}}), true},
        {"no-driving", makeNoDrivingSection({42, 23}, {42, 23}, false, false), true},
        {"one point", lineRoute({{42, 23}}), false},
        {"off the globe", lineRoute({{42, 23}, {42.1, 190}}), false},
        {"a negative distance", negative, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isUsableRouteResult(c.route), c.usable);
    }
}

TEST(EditorRouteCache, CachedLegsAreCheckedBeforeTheyAreReused)
{
    // The shape a leg has in the cache. Points and ends are latitude first, so 91 and 181 below
    // are each out of range in their own place.
    const Json good = Json::parse(R"({"from":[42,23],"to":[42.1,23.1],"distance":1200.5,"time":90,"points":[[42,23],[42.1,23.1]]})");
    struct Case {
        const char* name;
        const char* key;
        Json value;
        bool valid;
    };
    const QList<Case> cases{
        {"as stored", "distance", good["distance"], true},
        {"a NaN distance", "distance", Json(std::nan("")), false},
        {"a negative time", "time", Json(-1), false},
        {"no line", "points", Json::array(), false},
        {"a point off the globe", "points", Json::parse("[[42,23],[91,23]]"), false},
        {"an end off the globe", "to", Json::parse("[42,181]"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json leg = good;
        leg[c.key] = c.value;
        EXPECT_EQ(isValidCachedLeg(leg), c.valid);
    }
    RouteResultCache cache;
    // Until a key is set the cache counts as different even for a default string.
    EXPECT_TRUE(cache.keyDiffers(QString()));
    cache.key = u"k"_s;
    EXPECT_FALSE(cache.keyDiffers(u"k"_s));
    EXPECT_TRUE(cache.keyDiffers(u"k2"_s));
}

TEST(EditorRouteCache, ABrokenCachedLegFailsTheRunAndARestartCalculatesAfresh)
{
    LegsFixture f;
    f.routeStops();
    ASSERT_TRUE(f.draft.resultCache().lookup(0, 1));
    Json broken = *f.draft.resultCache().lookup(0, 1);
    // A negative time is one of the values the check refuses. The changed entry goes back under
    // the same pair, so the next run will meet it.
    broken["time"] = -1;
    f.draft.resultCache().put(0, 1, broken);
    // Calculated again at the same positions: the legs come from the cache.
    f.draft.scheduleRecalculation(0);
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return f.draft.state().routeFailed; }));
    EXPECT_EQ(f.draft.state().routeError, u"Cached route geometry is invalid."_s);

    // The restart empties the whole cache, clears the error and queues the calculation from leg 0,
    // so the broken entry cannot be read a second time.
    f.draft.restartCalculation();
    EXPECT_EQ(f.draft.resultCache().size(), 0);
    EXPECT_FALSE(f.draft.state().routeFailed);
    EXPECT_EQ(f.draft.pendingLeg(), 0);
    f.clock.advance(RouteDraftController::kRecalculationDelay);
    ASSERT_TRUE(testing::waitUntil([&] { return !f.draft.state().isCalculating && !f.draft.state().stopMarkers.isEmpty(); }));
    EXPECT_FALSE(f.draft.state().routeFailed);
    // The fixture's run, the failed one and the restarted one.
    EXPECT_EQ(f.calculation.runsStarted(), 3);
}

// The legs controller searching every leg through the company's routes (the PTV fake).
struct LoadFixture : LegsFixture {
    std::shared_ptr<RouteAlternativesService> search = std::make_shared<RouteAlternativesService>(
        [this](TruckVehicleProfile p, QList<RouteWaypoint> w, std::optional<Instant> at, bool alternatives,
            RouteAlternativesService::RoutesProgress progress) { return routing.calculateRoutes(p, w, at, alternatives, progress); },
        clock);
    LoadFixture()
    {
        // Takes the present script and replaces a single hook, which keeps the base fixture's
        // counters and estimates. The loadAlternatives hook among them still only counts, so tests
        // start their searches with loadPtvAlternatives.
        testing::LegScript hooks = services->script;
        hooks.searchLegRoutes = [this](QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> which,
                                    QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile p, QMap<int, RouteResult> initial,
                                    std::function<void(const RouteLegOptions&)> progress) {
            return search->searchLegRoutes(rows, isCurrent, which, shaping, p, initial, progress);
        };
        services->script = std::move(hooks);
        legs.enableAlternatives();
    }
};

TEST(RouteLegsLoad, EveryLegGetsItsAlternativesAndUnchangedLegsAreKept)
{
    LoadFixture f;
    f.routeStops();
    // Taken after the stops are routed, so the calculation's own requests do not count.
    const int before = f.ptvFake.requestLog().size();
    runTask(f.legs.loadPtvAlternatives());
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    EXPECT_FALSE(f.legs.state().loading);
    EXPECT_FALSE(f.legs.state().errorCode) << f.legs.state().errorCode.value_or(QString()).toStdString();
    for (const RouteLegOptions& leg : f.legs.state().legs) {
        EXPECT_EQ(leg.alternatives.size(), 3) << "PTV's route and its two alternatives";
        EXPECT_TRUE(leg.sections) << "where the alternatives part";
    }
    const int searched = f.ptvFake.requestLog().size() - before;
    EXPECT_EQ(searched, 6) << "per leg one batch and two alternatives by id";

    // The same inputs: nothing asked; asked again only when refreshed.
    runTask(f.legs.loadPtvAlternatives());
    // Unchanged inputs are answered from the legs already there. With the refresh flag the six
    // requests are made again, which brings the total to 12.
    EXPECT_EQ(f.ptvFake.requestLog().size() - before, searched);
    runTask(f.legs.loadPtvAlternatives(std::nullopt, true));
    EXPECT_EQ(f.ptvFake.requestLog().size() - before, 2 * searched);
    EXPECT_EQ(f.legs.state().legs.size(), 2);
}

TEST(RouteLegsLoad, FailuresAndTimeOutsKeepTheLegsFromBefore)
{
    {
        LoadFixture f;
        f.routeStops();
        // Queued after the routing, so that the search meets the failure and not the calculation.
        f.ptvFake.queue({testing::RoutingFakeFailure::serverError});
        runTask(f.legs.loadPtvAlternatives());
        EXPECT_FALSE(f.legs.state().loading);
        // There were no legs before this load, so keeping them means the list stays empty, now
        // with an error text.
        EXPECT_TRUE(f.legs.state().legs.isEmpty());
        EXPECT_EQ(f.legs.state().errorCode, u"Failed to calculate driver route alternatives: Service Unavailable"_s);
    }
    {
        // A new leg that does not answer within 10 s.
        LoadFixture f;
        f.routeStops();
        f.ptvFake.setStallDelay(std::chrono::seconds(20));
        f.ptvFake.queue({testing::RoutingFakeFailure::stalled});
        // Not awaited yet: the search has to be under way before the clock moves. Running the task
        // to its end first would wait for the stalled answer.
        auto loading = f.legs.loadPtvAlternatives();
        ASSERT_TRUE(f.server.waitForRequests(f.ptvFake.requestLog().size()));
        ASSERT_TRUE(f.legs.state().loading);
        // The answer is held for 20 s, so the limit is reached first and the load ends with the
        // time-out key instead of a provider message.
        f.clock.advance(RouteLegsController::kNewLegSearchLimit);
        runTask(std::move(loading));
        EXPECT_FALSE(f.legs.state().loading);
        EXPECT_EQ(f.legs.state().errorCode, u"route_alternatives_timed_out"_s);
    }
}

TEST(RouteLegsLoad, AChosenSectionVariantIsSteeredThroughItsOwnPoints)
{
    LoadFixture f;
    // Every search's shaping of leg 0, as the controller hands it over.
    QList<QList<RouteManipulationPoint>> searched;
    // Takes the place of the fixture's hook: it notes the shaping and then runs the same search.
    // Only searches that include leg 0 are noted.
    testing::LegScript hooks = f.services->script;
    hooks.searchLegRoutes = [&f, &searched](QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> which,
                                QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile p, QMap<int, RouteResult> initial,
                                std::function<void(const RouteLegOptions&)> progress) {
        if (which.contains(0))
            searched.append(shaping.value(0));
        return f.search->searchLegRoutes(rows, isCurrent, which, shaping, p, initial, progress);
    };
    f.services->script = std::move(hooks);
    f.routeStops();
    runTask(f.legs.loadPtvAlternatives());
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    const RouteLegOptions first = f.legs.state().legs[0];
    ASSERT_TRUE(first.sections);
    ASSERT_EQ(first.sections->sections.size(), 1);
    const RouteSection section = first.sections->sections.first();
    ASSERT_EQ(section.variants.size(), 3);
    // A free point near the start keeps the choice: the variant of the farthest alternative.
    const LatLng nearStart = first.sections->basePoints[2];
    const RouteManipulationPoint free{.lat = nearStart.latitude, .lng = nearStart.longitude, .radiusMeters = 1000};
    // The choice is stored as a variant index. variantIndexOfAlternative turns alternative 2 into
    // it, since the two numberings need not agree.
    f.legs.setLegAlternatives(0, {free}, QMap<QString, int>{{section.key(), variantIndexOfAlternative(section, 2)}});
    const QList<RouteLegOptions> before = f.legs.state().legs;
    searched.clear();
    runTask(f.legs.loadPtvAlternatives(0));

    // The route through the free point misses the variant, so a second search adds up to 8 of
    // the variant's points (100 m, named by the section), ordered along the chosen path.
    ASSERT_EQ(searched.size(), 2);
    EXPECT_EQ(searched[0], QList<RouteManipulationPoint>{free});
    const QList<RouteManipulationPoint>& steering = searched[1];
    EXPECT_EQ(steering.first(), free);
    EXPECT_GT(steering.size(), 1);
    EXPECT_LE(steering.size(), 1 + 8);
    for (qsizetype i = 1; i < steering.size(); ++i) {
        EXPECT_EQ(steering[i].sectionId, section.key());
        EXPECT_EQ(steering[i].radiusMeters, 100);
        EXPECT_GT(steering[i].lng, steering[i - 1].lng) << "in order along the path";
    }
    // The fake's straight stretches between those points still cut the variant's bend: the load
    // says so and keeps the legs it had.
    EXPECT_EQ(f.legs.state().errorCode, u"route_sections_unreachable"_s);
    ASSERT_EQ(f.legs.state().legs.size(), before.size());
    // The state before already holds the free point, so that point stays on the leg even though
    // the load failed.
    EXPECT_EQ(f.legs.state().legs[0].shapePoints, before[0].shapePoints);
    EXPECT_EQ(f.legs.state().legs[0].alternatives, before[0].alternatives);
    EXPECT_FALSE(f.legs.state().loading);
}

TEST(RouteLegsLoad, SectionsOfALegSteeredBySectionPointsComeFromAnUnshapedSearch)
{
    LoadFixture f;
    // Compared routes (as the hybrid marks them) keep no sections until a section choice exists.
    QList<QList<RouteManipulationPoint>> searched;
    testing::LegScript hooks = f.services->script;
    hooks.searchLegRoutes = [&f, &searched](QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> which,
                                QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile p, QMap<int, RouteResult> initial,
                                std::function<void(const RouteLegOptions&)> progress) -> QCoro::Task<QList<RouteLegOptions>> {
        if (which.contains(0))
            searched.append(shaping.value(0));
        auto running = f.search->searchLegRoutes(rows, isCurrent, which, shaping, p, initial, progress);
        // The hook has to wait for the finished legs before it can mark their routes, which is why
        // it is a coroutine here and not a plain pass-through.
        QList<RouteLegOptions> found = co_await std::move(running);
        for (RouteLegOptions& leg : found) {
            for (RouteResult& r : leg.alternatives)
                r.verified = true;
        }
        co_return found;
    };
    f.services->script = std::move(hooks);
    f.routeStops();
    runTask(f.legs.loadPtvAlternatives());
    ASSERT_EQ(f.legs.state().legs.size(), 2);
    ASSERT_FALSE(f.legs.state().legs[0].sections) << "compared routes without a choice keep no sections";

    // A point that steers leg 0 onto a section, and a choice for that section.
    const QList<LatLng> line = routePoints(*f.legs.state().legs[0].selectedRoute());
    const LatLng middle = line[line.size() / 2];
    // The section id is what makes this a steering point; without one it would count as a freely
    // placed point.
    const RouteManipulationPoint steering{.lat = middle.latitude, .lng = middle.longitude, .radiusMeters = 100, .sectionId = u"3:9"_s};
    f.legs.setLegAlternatives(0, {steering}, QMap<QString, int>{{u"3:9"_s, 1}});
    searched.clear();
    runTask(f.legs.loadPtvAlternatives(0));
    // First the shaped search, then one without shaping. A route forced through the section's
    // point cannot show where the roads part, so the alternatives for the comparison come from the
    // second.
    ASSERT_GE(searched.size(), 2);
    EXPECT_EQ(searched[0], QList<RouteManipulationPoint>{steering});
    EXPECT_TRUE(searched[1].isEmpty()) << "the leg searched once more without its shaping";
    ASSERT_TRUE(f.legs.state().legs[0].sections);
    EXPECT_FALSE(f.legs.state().legs[0].sections->sections.isEmpty()) << "the unshaped alternatives part from the shaped route";
}

// A load fixture whose leg-0 searches are recorded, routed and loaded once.
struct ShapingFixture : LoadFixture {
    // Filled in two ways: searched by the hook on each search that includes leg 0, loaded and
    // section by load(). Those two are snapshots and stay as they were when the state moves on.
    QList<QList<RouteManipulationPoint>> searched;
    RouteLegOptions loaded;
    RouteSection section;

    ShapingFixture()
    {
        testing::LegScript hooks = services->script;
        hooks.searchLegRoutes = [this](QList<ActivityFormRow> rows, std::function<bool()> isCurrent, QSet<int> which,
                                    QMap<int, QList<RouteManipulationPoint>> shaping, TruckVehicleProfile p, QMap<int, RouteResult> initial,
                                    std::function<void(const RouteLegOptions&)> progress) {
            if (which.contains(0))
                searched.append(shaping.value(0));
            return search->searchLegRoutes(rows, isCurrent, which, shaping, p, initial, progress);
        };
        services->script = std::move(hooks);
    }
    void load()
    {
        routeStops();
        runTask(legs.loadPtvAlternatives());
        loaded = legs.state().legs[0];
        // Exactly one section is required, because section is taken from the front and tests
        // address it as number 0.
        ASSERT_TRUE(loaded.sections && loaded.sections->sections.size() == 1);
        section = loaded.sections->sections.first();
    }
    // Usable after load(), which provides the base points. The result has no section id and so
    // counts as a placed point.
    RouteManipulationPoint onBase(int index) const
    {
        const LatLng p = loaded.sections->basePoints[index];
        return RouteManipulationPoint{.lat = p.latitude, .lng = p.longitude, .radiusMeters = 1000};
    }
};

TEST(RouteLegsLoad, AChosenVariantSelectsARouteThatTakesItOrReshapesTheLeg)
{
    {
        // An alternative already takes it: selected, nothing asked.
        ShapingFixture f;
        f.load();
        const int asked = f.ptvFake.requestLog().size();
        // The arguments are the leg, the section's number in the analysis and the variant.
        // Alternative 2 already runs over that variant, so a change of the selection is all that
        // is needed.
        runTask(f.legs.applyShapingChoice(0, 0, variantIndexOfAlternative(f.section, 2)));
        EXPECT_EQ(f.legs.state().legs[0].selectedIndex, 2);
        EXPECT_EQ(f.ptvFake.requestLog().size(), asked);
    }
    {
        // Shaped through one free point: the route from before the shaping that takes the
        // variant comes back with the free point, and nothing is asked.
        ShapingFixture f;
        f.load();
        const RouteManipulationPoint free = f.onBase(2);
        f.legs.setLegAlternatives(0, {free});
        runTask(f.legs.loadPtvAlternatives(0));
        ASSERT_FALSE(f.legs.state().errorCode) << f.legs.state().errorCode->toStdString();
        // With a shaping point on it the leg comes back with one route, so the wanted variant has
        // to be found elsewhere.
        ASSERT_EQ(f.legs.state().legs[0].alternatives.size(), 1);
        const int asked = f.ptvFake.requestLog().size();
        const int farthest = variantIndexOfAlternative(f.section, 2);
        runTask(f.legs.applyShapingChoice(0, 0, farthest));
        const RouteLegOptions taken = f.legs.state().legs[0];
        EXPECT_EQ(f.ptvFake.requestLog().size(), asked);
        ASSERT_EQ(taken.alternatives.size(), 1);
        // Compared with the third route of the unshaped load: it was set aside when the shaping
        // began and is put back, together with its choice.
        EXPECT_EQ(taken.alternatives[0].details, f.loaded.alternatives[2].details);
        EXPECT_EQ(taken.shapePoints, QList<RouteManipulationPoint>{free});
        EXPECT_EQ(taken.sectionChoices.value(f.section.key()), farthest);
        EXPECT_TRUE(taken.complete);
    }
    {
        // Two free points: the variant becomes shaping points of its own and the leg is searched
        // again with them.
        ShapingFixture f;
        f.load();
        const RouteManipulationPoint first = f.onBase(2), second = f.onBase(4);
        f.legs.setLegAlternatives(0, {first, second});
        runTask(f.legs.loadPtvAlternatives(0));
        f.searched.clear();
        runTask(f.legs.applyShapingChoice(0, 0, variantIndexOfAlternative(f.section, 1)));
        ASSERT_FALSE(f.searched.isEmpty());
        const QList<RouteManipulationPoint>& reshaped = f.searched.first();
        // Both free points are kept and at least one generated point joins them. Only generated
        // ones carry a section id, and theirs has to be this section's key.
        EXPECT_GT(reshaped.size(), 2);
        EXPECT_TRUE(reshaped.contains(first) && reshaped.contains(second));
        for (const RouteManipulationPoint& p : reshaped) {
            if (p.sectionId) {
                EXPECT_EQ(*p.sectionId, f.section.key());
                EXPECT_EQ(p.radiusMeters, 100);
            }
        }
    }
}


// A straight line east along 42° N from `fromLng` to `toLng`, one point every 0.01°.
QList<LatLng> eastLine(double fromLng, double toLng)
{
    QList<LatLng> line;
    // The small allowance makes up for the error that adds up over the steps; without it the last
    // point could be lost. From 20 to 21 this gives 101 points, so an index is also the hundredths
    // of a degree.
    for (double lng = fromLng; lng <= toLng + 1e-9; lng += 0.01)
        line.append({42.0, lng});
    return line;
}

// The 1000 m radius sets these points apart from generated ones, which get 100 m.
RouteManipulationPoint pointAt(LatLng p, std::optional<QString> section = std::nullopt)
{
    return RouteManipulationPoint{.lat = p.latitude, .lng = p.longitude, .radiusMeters = 1000, .sectionId = std::move(section)};
}

TEST(RouteLegsShaping, RadiusOfAPlacedPoint)
{
    // Values are rounded and held between 50 and 5000 m: 120.6 becomes 121 and 12000 becomes 5000.
    // What is not finite is treated like no value, so infinity gives 50 and not the upper bound.
    const struct {
        std::optional<double> value;
        int radius;
    } cases[] = {
        {std::nullopt, 50}, {20.0, 50}, {50.0, 50}, {120.6, 121}, {4999.5, 5000}, {12000.0, 5000},
        {std::nan(""), 50}, {std::numeric_limits<double>::infinity(), 50}, {-300.0, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shapingPointRadius(c.value), c.radius) << c.value.value_or(-1);
}

TEST(RouteLegsShaping, RebuildKeepsPlacedPointsAndReplacesReselectedSections)
{
    const QList<LatLng> line = eastLine(20.0, 21.0);
    // Indexes 5 to 30 lie at 0.05 to 0.30 of the line, and 60 to 90 of the second section at 0.60
    // to 0.90. mid(5, 26) takes both ends, 30 - 5 + 1 points.
    RouteSection near{.start = 5, .end = 30, .variants = {line.mid(5, 26), eastLine(20.05, 20.3)}, .variantAlternatives = {0, 1}};
    RouteSection far{.start = 60, .end = 90, .variants = {line.mid(60, 31), eastLine(20.6, 20.9)}, .variantAlternatives = {0, 1}};
    RouteLegOptions leg;
    leg.sections = RouteSectionAnalysis{.basePoints = line, .sections = {near, far}};
    leg.sectionChoices = {{near.key(), 1}};
    // Along the line these points stand at 0.2, 0.4, 0.8 and 0.95. farBefore carries the far
    // section's key although it lies ahead of that section, which puts it on the near side of the
    // 0.5 used below.
    const RouteManipulationPoint oldNear = pointAt({42.0, 20.2}, near.key());
    const RouteManipulationPoint farBefore = pointAt({42.0, 20.4}, far.key());
    const RouteManipulationPoint farAfter = pointAt({42.0, 20.8}, far.key());
    const RouteManipulationPoint placed = pointAt({42.0, 20.95});
    leg.shapePoints = {oldNear, farBefore, farAfter, placed};

    // Only the choices whose section ends before the fraction count.
    EXPECT_EQ(RouteLegsController::shapingSelectionsBefore(leg, line, 0.5), (QMap<QString, int>{{near.key(), 1}}));
    // The near section ends at 0.30, so it counts at 0.5 but not at 0.2. A single point has no
    // length to measure along and gives no selection either.
    EXPECT_TRUE(RouteLegsController::shapingSelectionsBefore(leg, line, 0.2).isEmpty());
    EXPECT_TRUE(RouteLegsController::shapingSelectionsBefore(leg, {line.first()}, 0.5).isEmpty());

    // No selections: the placed point stays wherever it is, the re-selected section's point goes,
    // another section's points stay only before the fraction.
    EXPECT_EQ(RouteLegsController::buildLegShapingPoints(leg, {}, line, 0.5), (QList<RouteManipulationPoint>{farBefore, placed}));

    // The near section chosen again: its variant's points come back as 100 m points, in order along
    // the line between the kept ones.
    const QList<RouteManipulationPoint> rebuilt = RouteLegsController::buildLegShapingPoints(leg, {{near.key(), 1}}, line, 0.5);
    ASSERT_GT(rebuilt.size(), 2);
    EXPECT_EQ(rebuilt.last(), placed);
    EXPECT_TRUE(rebuilt.contains(farBefore));
    // Order is checked by the fraction along the line, since generated and placed points are mixed
    // in the result.
    double previous = -1;
    for (const RouteManipulationPoint& p : rebuilt) {
        const double at = polylineFractionAt({p.lat, p.lng}, line);
        EXPECT_GE(at, previous);
        previous = at;
        if (p.sectionId == near.key()) {
            EXPECT_EQ(p.radiusMeters, 100);
        }
    }

    // The clear copy of a shaped leg waits for its recalculation and keeps nothing of the shaping.
    const RouteLegOptions cleared = RouteLegsController::clearLegShaping(leg);
    // Busy because it had shaping to lose; the untouched leg below has nothing to recalculate and
    // stays idle.
    EXPECT_TRUE(cleared.busy);
    EXPECT_TRUE(cleared.shapePoints.isEmpty() && cleared.sectionChoices.isEmpty() && !cleared.sections);
    EXPECT_FALSE(RouteLegsController::clearLegShaping(RouteLegOptions{}).busy);
}

TEST(RouteLegsShaping, GrantedPointsAreSpreadOverTheCandidates)
{
    // A 330 km variant has 12 candidates; 15 placed points leave room for 4 of them.
    const QList<LatLng> line = eastLine(20.0, 24.0);
    // The section spans the whole line, and both variants follow it, so its candidates are those
    // of the line itself.
    RouteSection section{.start = 0, .end = int(line.size()) - 1, .variants = {line, line}, .variantAlternatives = {0, 1}};
    RouteLegOptions leg;
    leg.sections = RouteSectionAnalysis{.basePoints = line, .sections = {section}};
    for (int i = 0; i < 15; ++i)
        leg.shapePoints.append(pointAt({42.0, 20.001 + i * 0.001}));
    const QList<LatLng> candidates = routeShapingCandidates(line);
    ASSERT_EQ(candidates.size(), 12);
    const QList<RouteManipulationPoint> built = RouteLegsController::buildLegShapingPoints(leg, {{section.key(), 1}}, line, 1.0);
    QList<LatLng> generated;
    for (const RouteManipulationPoint& p : built) {
        if (p.sectionId)
            generated.append({p.lat, p.lng});
    }
    // The candidates are cut into 4 equal parts and the one at the middle of each is taken:
    // floor((i + 0.5) * 12 / 4) gives 1, 4, 7 and 10.
    EXPECT_EQ(generated, (QList<LatLng>{candidates[1], candidates[4], candidates[7], candidates[10]}));

    // 23 placed points use the whole limit: one more does not fit.
    RouteLegOptions full;
    for (int i = 0; i < RoutePointLimitException::kMaxRoutePoints - 2; ++i)
        full.shapePoints.append(pointAt({42.0, 20.0 + i * 0.01}));
    EXPECT_NO_THROW(RouteLegsController::buildLegShapingPoints(full, {}, line, 0.5));
    // The last argument reserves room for points about to be added: 23 + 1 and the two ends make
    // 26, one over the limit.
    EXPECT_THROW(RouteLegsController::buildLegShapingPoints(full, {}, line, 0.5, 1), RoutePointLimitException);
}

TEST(RouteLegsShaping, TheLineOfALegIsItsChosenRouteOrItsRow)
{
    LegsFixture f;
    f.routeStops();
    const QList<LatLng> stored = storedLine(f.draft.rows()[0]);
    ASSERT_GE(stored.size(), 2);
    RouteLegOptions leg = legOf(0, {lineRoute({{42.7, 23.3}})});
    leg.complete = true;
    // Not followed by a sync, which would work out completeness anew from the row and undo the
    // flag set by hand.
    f.legs.applyLoadedLegs({leg});
    EXPECT_EQ(f.legs.legRouteLine(0), stored) << "a single point is no line";
    leg.alternatives = {lineRoute({{42.7, 23.3}, {42.1, 24.7}})};
    f.legs.applyLoadedLegs({leg});
    EXPECT_EQ(f.legs.legRouteLine(0), (QList<LatLng>{{42.7, 23.3}, {42.1, 24.7}}));
    leg.complete = false;
    f.legs.applyLoadedLegs({leg});
    EXPECT_EQ(f.legs.legRouteLine(0), stored) << "an unsettled leg is measured along its row";
    EXPECT_TRUE(f.legs.legRouteLine(5).isEmpty());
    EXPECT_FALSE(f.legs.isShapingPointIndexValid(0, 0));
    // The poles and the 180th meridian belong to the valid range; values that are not finite do
    // not.
    const struct {
        LatLng position;
        bool valid;
    } positions[] = {{{42, 23}, true}, {{90, 180}, true}, {{-90, -180}, true}, {{95, 23}, false}, {{42, 181}, false},
        {{std::nan(""), 23}, false}, {{42, std::numeric_limits<double>::infinity()}, false}};
    for (const auto& c : positions)
        EXPECT_EQ(RouteLegsController::isValidMapPosition(c.position), c.valid) << c.position.latitude << "," << c.position.longitude;
}

// The point of `line` nearest to `fraction` of its length.
LatLng atFraction(const QList<LatLng>& line, double fraction)
{
    // Returns an existing vertex, not a point in between, so the true fraction can differ a little
    // from the one asked for. The line must not be empty.
    return *std::min_element(line.begin(), line.end(), [&](const LatLng& a, const LatLng& b) {
        return std::abs(polylineFractionAt(a, line) - fraction) < std::abs(polylineFractionAt(b, line) - fraction);
    });
}

TEST(RouteLegsShapingEdits, PointsAreAddedMovedAndRemovedAgainstTheRoutingFake)
{
    ShapingFixture f;
    f.load();
    const QList<LatLng> line = f.legs.legRouteLine(0);
    ASSERT_GE(line.size(), 10);
    const RouteManipulationPoint early = pointAt(atFraction(line, 0.2)), late = pointAt(atFraction(line, 0.7));
    f.legs.setLegAlternatives(0, {early, late});
    f.searched.clear();

    // Half-way goes between the two, a small radius is raised to 50 m, and the leg is searched
    // with the new list.
    const LatLng middle = atFraction(line, 0.5);
    runTask(f.legs.addShapingPoint(0, middle, 20.0, 0.5, u"via"_s));
    ASSERT_FALSE(f.searched.isEmpty());
    QList<RouteManipulationPoint> expected{early,
        RouteManipulationPoint{.lat = middle.latitude, .lng = middle.longitude, .radiusMeters = 50, .label = u"via"_s}, late};
    // The same list has to reach the search and stay in the state; comparing both catches a point
    // that is only in one of them.
    EXPECT_EQ(f.searched.first(), expected);
    EXPECT_EQ(f.legs.state().legs[0].shapePoints, expected);

    // A fraction past the end appends; a large radius is cut to 5 km.
    f.legs.setLegAlternatives(0, {early, late});
    f.searched.clear();
    // 1.4 lies past the end and places the point after late, at index 2.
    runTask(f.legs.addShapingPoint(0, middle, 12000.0, 1.4));
    ASSERT_FALSE(f.searched.isEmpty());
    ASSERT_EQ(f.searched.first().size(), 3);
    EXPECT_EQ(f.searched.first().last().radiusMeters, 5000);
    EXPECT_EQ(f.searched.first().first(), early);

    // Refused without a change: a position off the globe, a point or leg that does not exist.
    const QList<RouteManipulationPoint> before = f.legs.state().legs[0].shapePoints;
    f.searched.clear();
    runTask(f.legs.moveShapingPoint(0, 0, LatLng{95, 23}));
    runTask(f.legs.moveShapingPoint(0, 7, middle));
    runTask(f.legs.removeShapingPoint(0, -1));
    runTask(f.legs.addShapingPoint(9, middle, 100.0));
    runTask(f.legs.addShapingPoint(0, LatLng{42, 200}, 100.0));
    EXPECT_TRUE(f.searched.isEmpty());
    EXPECT_EQ(f.legs.state().legs[0].shapePoints, before);

    // A move keeps the other points and takes the new place and radius; no radius is 50 m.
    const LatLng moved = atFraction(line, 0.3);
    runTask(f.legs.moveShapingPoint(0, 0, moved));
    ASSERT_FALSE(f.searched.isEmpty());
    ASSERT_EQ(f.searched.first().size(), before.size());
    EXPECT_EQ(f.searched.first()[0].lat, moved.latitude);
    EXPECT_EQ(f.searched.first()[0].lng, moved.longitude);
    EXPECT_EQ(f.searched.first()[0].radiusMeters, 50);
    EXPECT_EQ(f.searched.first().mid(1), before.mid(1));

    // Removing down to no point leaves the leg without choices, searched again.
    // (The unshaped leg of before comes back from the two-minute cache.)
    f.legs.setLegAlternatives(0, {early}, QMap<QString, int>{{f.section.key(), 1}});
    QList<RouteLegsState> published;
    // Collects each published state, since the final one alone would not show the busy step in
    // between. The listener refers to published and is removed before the checks.
    const int listener = f.legs.addListener([&] { published.append(f.legs.state()); });
    runTask(f.legs.removeShapingPoint(0, 0));
    f.legs.removeListener(listener);
    ASSERT_FALSE(published.isEmpty());
    // The first state has the point and the choice gone and the leg waiting; the last has the
    // routes of the first load again.
    EXPECT_TRUE(published.first().legs[0].shapePoints.isEmpty());
    EXPECT_TRUE(published.first().legs[0].sectionChoices.isEmpty());
    EXPECT_TRUE(published.first().legs[0].busy);
    EXPECT_FALSE(f.legs.state().legs[0].busy);
    EXPECT_EQ(f.legs.state().legs[0].alternatives, f.loaded.alternatives);
}

TEST(RouteLegsShapingEdits, APointPastTheLimitIsRefusedWithTheLimitsMessage)
{
    ShapingFixture f;
    f.load();
    const QList<LatLng> line = f.legs.legRouteLine(0);
    QList<RouteManipulationPoint> full;
    // Spreads 23 points over the fractions 1/25 to 23/25, as many as fit beside the start and the
    // end.
    for (int i = 0; i < RoutePointLimitException::kMaxRoutePoints - 2; ++i)
        full.append(pointAt(atFraction(line, (i + 1) / 25.0)));
    f.legs.setLegAlternatives(0, full);
    f.searched.clear();
    runTask(f.legs.addShapingPoint(0, atFraction(line, 0.5), 100.0));
    EXPECT_TRUE(f.searched.isEmpty());
    EXPECT_EQ(f.legs.state().legs[0].shapePoints, full);
    // One more would make 26 points. The refusal puts the exception's own text into the state's
    // error and leaves the list alone.
    EXPECT_EQ(f.legs.state().errorCode, QString::fromUtf8(RoutePointLimitException(26).what()));
}

TEST(RouteLegsShapingEdits, ClearingShowingAndResettingTheChoices)
{
    ShapingFixture f;
    f.load();
    const QList<LatLng> line = f.legs.legRouteLine(0);
    // Nothing shaped: nothing to clear, nothing asked.
    const int asked = f.ptvFake.requestLog().size();
    runTask(f.legs.clearAllShaping());
    EXPECT_EQ(f.ptvFake.requestLog().size(), asked);

    f.legs.setLegAlternatives(0, {pointAt(atFraction(line, 0.4))});
    QList<RouteLegsState> published;
    const int listener = f.legs.addListener([&] { published.append(f.legs.state()); });
    runTask(f.legs.clearAllShaping());
    f.legs.removeListener(listener);
    ASSERT_FALSE(published.isEmpty());
    // First every leg loses its shaping, the shaped one waiting for its recalculation ...
    const RouteLegsState cleared = published.first();
    EXPECT_TRUE(cleared.hasUserChoice);
    ASSERT_EQ(cleared.legs.size(), 2);
    for (const RouteLegOptions& leg : cleared.legs)
        EXPECT_TRUE(leg.shapePoints.isEmpty() && leg.sectionChoices.isEmpty() && leg.preShapingRoutes.isEmpty() && !leg.sections);
    EXPECT_TRUE(cleared.legs[0].busy);
    // Leg 1 had no shaping, so it has nothing to wait for.
    EXPECT_FALSE(cleared.legs[1].busy);
    // ... then the load brings back the unshaped routes of before.
    EXPECT_FALSE(f.legs.state().legs[0].busy);
    EXPECT_TRUE(f.legs.state().legs[0].shapePoints.isEmpty());
    EXPECT_EQ(f.legs.state().legs[0].alternatives, f.loaded.alternatives);

    // Hidden, then shown over settled legs: only the flag changes.
    f.legs.deactivateAlternatives();
    EXPECT_FALSE(f.legs.state().enabled);
    const int settled = f.ptvFake.requestLog().size();
    runTask(f.legs.activateAlternatives());
    EXPECT_TRUE(f.legs.state().enabled);
    EXPECT_EQ(f.ptvFake.requestLog().size(), settled);
    // Shown while a leg waits for its recalculation: the legs load; shown again: nothing.
    f.legs.deactivateAlternatives();
    // Marks leg 1 busy through a point taken from its own first route, while the alternatives are
    // hidden.
    f.legs.setLegAlternatives(1, {pointAt(f.legs.state().legs[1].alternatives[0].details.segmentPoints().first().value(3))});
    f.searched.clear();
    runTask(f.legs.activateAlternatives());
    EXPECT_GT(f.ptvFake.requestLog().size(), settled);
    const int shown = f.ptvFake.requestLog().size();
    runTask(f.legs.activateAlternatives());
    EXPECT_EQ(f.ptvFake.requestLog().size(), shown);

    // A reset forgets every leg, stays shown and builds the legs again by itself.
    f.legs.resetRouteChoices();
    EXPECT_TRUE(f.legs.state().legs.isEmpty());
    EXPECT_TRUE(f.legs.state().enabled);
    EXPECT_FALSE(f.legs.state().loading);
    // The load is only queued here; it waits for the clock to move.
    EXPECT_TRUE(f.legs.hasPendingAutoLoad());
}

} // namespace
} // namespace quorvane
