// The editor's route map read from the route draft and the legs (when the stops cannot be drawn,
// which lines are drawn, the traffic level, how Retry is bound and when the map switches the
// alternatives on), and the dispatcher's shaping edits of the legs controller.

#include "core/shell/AppStrings.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/planning/EditorRouteMap.h"
#include "routing/tests/RouteTestRows.h"
#include "routing/tests/ScriptedLegServices.h"
#include "testing/ManualClock.h"
#include "testing/RunTask.h"

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::Literals::StringLiterals;
using testing::routeRow;

// The row is taken by value and returned changed, so the caller's row stays as it was. The line
// belongs to the stretch from this row to the next one, and its points are latitude first, then
// longitude.
ActivityFormRow withLine(ActivityFormRow row, QList<QList<double>> line)
{
    row.routePointsToNext = std::move(line);
    return row;
}

// Baseline draft for the map tests: two located stops, where the first carries a line of three
// points and the last carries none, since no stop follows it. A new draft is built on each call,
// so a test can alter its own without touching the others. legPolylines is left unset, which
// matters to the tests that take the row's line away.
RouteDraftState twoStops()
{
    RouteDraftState draft;
    draft.rows = {withLine(routeRow("a", 42.70, 23.32, 8), {{42.70, 23.32}, {42.40, 24.00}, {42.15, 24.75}}), routeRow("b", 42.15, 24.75, 12)};
    return draft;
}

TEST(EditorRouteMap, ThePlaceholderStandsInWhileTheStopsCannotBeDrawn)
{
    // One change to a fresh twoStops() draft, and whether the compact and rail maps should then
    // show the placeholder. The first case changes nothing and guards against a placeholder that
    // is shown all the time.
    struct Case {
        const char* name;
        std::function<void(RouteDraftState&)> change;
        bool placeholder;
    };
    const QList<Case> cases{
        {"two located stops", [](RouteDraftState&) {}, false},
        {"one located stop", [](RouteDraftState& d) { d.rows[1].location.reset(); }, true},
        {"second stop awaits its address", [](RouteDraftState& d) {
             // The row keeps its coordinates here. The unresolved address alone has to bring up
             // the placeholder, because the old position may not be where the new address is.
             d.rows[1].address = u"Plovdiv"_s;
             d.rows[1].addressResolutionState = ActivityAddressResolutionState::unresolved;
         }, true},
        {"an open stop-plan issue", [](RouteDraftState& d) { d.stopPlanIssues = {{u"ambiguous-stop"_s, u"Which Plovdiv?"_s, true}}; }, true},
        {"imported without an unloading stop", [](RouteDraftState& d) {
             // Both stops stay located in this case, so the placeholder comes from the imported
             // plan itself and not from a missing position.
             d.importedFromDocument = true;
             d.rows[0].activity = ActivityType::loading;
         }, true},
    };
    for (const Case& c : cases) {
        RouteDraftState draft = twoStops();
        c.change(draft);
        // An empty legs state is passed in, so the answer depends on the draft and the place
        // alone.
        EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact).placeholder, c.placeholder) << c.name;
        EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::rail).placeholder, c.placeholder) << c.name;
        EXPECT_FALSE(editorRouteMapModel(draft, {}, EditorRouteMapPlace::fullWindow).placeholder)
            << c.name << ": the full-window map keeps following the draft";
    }
}

TEST(EditorRouteMap, RowLinesOfOnePointFallBackToTheDraftsLegLines)
{
    RouteDraftState draft = twoStops();
    // One line for two stops: the last row has no stretch after it. The three points are those of
    // the first row, so the row's own line is used while it can be drawn.
    EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact).inputs.routes.size(), 1);
    EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact).inputs.routes[0].size(), 3);
    // A single point makes no line, so the row's geometry has to be passed over for the draft's
    // leg lines. Those have two points against the row's earlier three, so the two sources cannot
    // be confused.
    draft.rows[0].routePointsToNext = QList<QList<double>>{{42.70, 23.32}};
    draft.legPolylines = {{{42.70, 23.32}, {42.15, 24.75}}};
    const EditorRouteMapModel model = editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact);
    EXPECT_EQ(model.inputs.routes, draft.legPolylines);
    // The size is asserted before the index below is used. The markers have to survive the change
    // of line source.
    ASSERT_EQ(model.inputs.markers.size(), 2);
    EXPECT_EQ(model.inputs.markers[1].position, (LatLng{42.15, 24.75}));
}

TEST(EditorRouteMap, TrafficLevelFromTheRowsDelaysAgainstTheirTravelTime)
{
    // 2.5 %, exactly 5 % and exactly 15 % of an hour; no delay is level 0.
    const QList<std::pair<qint64, int>> cases{{0, 0}, {90, 1}, {180, 2}, {539, 2}, {540, 3}};
    for (const auto& [delay, level] : cases) {
        RouteDraftState draft = twoStops();
        // The travel times add up to 3600 s while the delay sits on the first row, so the level
        // must be measured against the sum. The case of 539 s shows it: 539 / 3600 is just under
        // 15 % and gives level 2, while 539 / 3000 would be about 18 % and give level 3.
        draft.rows[0].timeToNext = 3000;
        draft.rows[1].timeToNext = 600;
        draft.rows[0].trafficDelayToNext = delay;
        EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact).inputs.trafficLevel, level) << delay;
    }
    // A delay without any travel time, or travel time without a delay, shows no traffic.
    RouteDraftState noTravel = twoStops();
    // 900 s would be 25 % of an hour and the top level, but with no travel time there is nothing
    // to divide by, and the level has to stay 0.
    noTravel.rows[0].trafficDelayToNext = 900;
    EXPECT_EQ(editorRouteMapModel(noTravel, {}, EditorRouteMapPlace::compact).inputs.trafficLevel, 0);
    RouteDraftState noDelay = twoStops();
    noDelay.rows[0].timeToNext = 3600;
    EXPECT_EQ(editorRouteMapModel(noDelay, {}, EditorRouteMapPlace::compact).inputs.trafficLevel, 0);
}

TEST(EditorRouteMap, RetryRecalculatesOnlyAfterAFailedCalculation)
{
    RouteDraftState draft = twoStops();
    RouteLegsState legs;
    // An error of the legs alone: its code reaches the map, but Retry must not start a new
    // calculation, because the draft's own route has not failed.
    legs.errorCode = u"PTV_TIMEOUT"_s;
    EditorRouteMapModel model = editorRouteMapModel(draft, legs, EditorRouteMapPlace::compact);
    EXPECT_FALSE(model.retryRecalculates);
    EXPECT_EQ(model.inputs.editing->errorCode, u"PTV_TIMEOUT"_s);
    // routeFailed is what turns Retry into a recalculation. The legs keep their error here, so
    // both codes are present and the model has to choose between them.
    draft.routeFailed = true;
    draft.routeError = u"route_calculation_timed_out"_s;
    model = editorRouteMapModel(draft, legs, EditorRouteMapPlace::compact);
    EXPECT_TRUE(model.retryRecalculates);
    EXPECT_EQ(model.inputs.editing->errorCode, u"route_calculation_timed_out"_s) << "the draft's failure wins";
}

TEST(EditorRouteMap, TheRailSwitchesAlternativesOnOnlyOverAFinishedDrawableRoute)
{
    // The compact and rail expectations are kept apart because they differ: the compact map
    // switches alternatives on in all four cases, the rail in the first one alone. The full window
    // is checked as never doing so.
    struct Case {
        const char* name;
        std::function<void(RouteDraftState&)> change;
        bool compact;
        bool rail;
    };
    const QList<Case> cases{
        {"calculated route", [](RouteDraftState&) {}, true, true},
        {"calculating", [](RouteDraftState& d) { d.isCalculating = true; }, true, false},
        {"failed", [](RouteDraftState& d) { d.routeFailed = true; }, true, false},
        {"no line at all", [](RouteDraftState& d) { d.rows[0].routePointsToNext.reset(); }, true, false},
    };
    for (const Case& c : cases) {
        // twoStops() sets no legPolylines, so the case that resets the row's points really leaves
        // no line to fall back to.
        RouteDraftState draft = twoStops();
        c.change(draft);
        EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::compact).enablesAlternatives, c.compact) << c.name;
        EXPECT_EQ(editorRouteMapModel(draft, {}, EditorRouteMapPlace::rail).enablesAlternatives, c.rail) << c.name;
        EXPECT_FALSE(editorRouteMapModel(draft, {}, EditorRouteMapPlace::fullWindow).enablesAlternatives) << c.name;
    }
}

TEST(EditorRouteStatus, TheInputFromTheDraftAndTheLegs)
{
    // Nothing to tell: no line, nothing pending, no legs and fewer than two placed stops.
    RouteDraftState lone;
    // The legs are passed as a null pointer here and in the next call, which the function has to
    // accept as no legs known yet.
    lone.rows = {routeRow("a", 42.7, 23.3, 8)};
    EXPECT_FALSE(editorRouteStatusInput(lone, nullptr, false).visible());

    RouteDraftState draft = twoStops();
    // The state during a calculation: a line from before is still there, so calculating and
    // routeShown are true together. The last argument comes back as the compact flag.
    draft.isCalculating = true;
    draft.legPolylines = {{{42.7, 23.3}, {42.1, 24.7}}};
    RouteStatusInput input = editorRouteStatusInput(draft, nullptr, true);
    EXPECT_TRUE(input.calculating);
    EXPECT_TRUE(input.routeShown);
    EXPECT_TRUE(input.compact);
    EXPECT_TRUE(input.visible());

    // After it: the legs' load and the union of the draft's and the legs' toll legs.
    draft.isCalculating = false;
    // The two sets overlap in leg 1. Their union {0, 1, 2} gives the 3 expected below, while
    // adding the sizes would count leg 1 twice and give 4.
    draft.pendingTollLegs = {0, 1};
    RouteLegsState legs;
    legs.loading = true;
    legs.tollLegsRunning = {1, 2};
    legs.expectedLegCount = 5;
    // Five legs with two exceptions: leg 3 has alternatives but is busy, and leg 4 is idle but has
    // none. Legs 0, 1 and 2 remain as checked, which gives 3 of 5.
    for (int i = 0; i < 5; ++i) {
        RouteLegOptions leg;
        leg.legIndex = i;
        if (i < 4)
            leg.alternatives = {RouteResult{}};
        leg.busy = i == 3;
        legs.legs.append(leg);
    }
    input = editorRouteStatusInput(draft, &legs, false);
    EXPECT_FALSE(input.calculating);
    EXPECT_TRUE(input.loadingAlternatives);
    EXPECT_EQ(input.tollEstimatesRunning, 3);
    EXPECT_EQ(input.checkedLegs, 3) << "not busy and with alternatives";
    EXPECT_EQ(input.totalLegs, 5);
    // The three parts have a fixed order: checked sections, then loading alternatives, then toll
    // estimates. The numbers are those of the input above.
    EXPECT_EQ(routeStatusTexts(input, 0, Language::english).details,
        u"3 of 5 sections checked · Loading alternative routes · Updating 3 toll estimates"_s);
}

TEST(RoutingProviderPanel, TextsByEngineExclusionsAndFailure)
{
    // One row per combination of engine, configured key and excluded countries. An empty
    // explanationStart means that no explanation may be shown at all.
    struct Case {
        WorkOrderRoutingEngine engine;
        bool configured;
        bool excluded;
        const char* name;
        const char* explanationStart;
    };
    // Exclusions change the name where TomTom is involved: TomTom alone gives way to PTV, hybrid
    // keeps both names, and both gain a suffix. PTV alone reads the same with or without them. In
    // the last row the key is missing as well, and the text about exclusions is the one expected.
    const QList<Case> cases{
        {WorkOrderRoutingEngine::ptv, true, false, "PTV", ""},
        {WorkOrderRoutingEngine::ptv, true, true, "PTV", ""},
        {WorkOrderRoutingEngine::ptv, false, false, "PTV", "Set QUORVANE_TOMTOM_KEY"},
        {WorkOrderRoutingEngine::tomTom, true, false, "TomTom", "TomTom routes and maps;"},
        {WorkOrderRoutingEngine::tomTom, true, true, "PTV · country exclusions", "PTV calculates routes that avoid"},
        {WorkOrderRoutingEngine::hybrid, true, false, "PTV + TomTom", "Compare PTV and TomTom in parallel"},
        {WorkOrderRoutingEngine::hybrid, false, true, "PTV + TomTom · country exclusions", "PTV finds a route around"},
    };
    // Two scope objects hold one language each, so both sets of texts can be used side by side in
    // one test.
    QObject englishScope;
    QObject bulgarianScope;
    AppStrings::setScope(&englishScope, Language::english);
    AppStrings::setScope(&bulgarianScope, Language::bulgarian);
    const AppStrings& english = AppStrings::of(&englishScope);
    const AppStrings& bulgarian = AppStrings::of(&bulgarianScope);
    for (const Case& c : cases) {
        const RoutingProviderPanelTexts texts = routingProviderPanelTexts(c.engine, c.configured, c.excluded, RouteDraftState{}, english);
        EXPECT_EQ(texts.engineName, QString::fromUtf8(c.name)) << c.name;
        // Each text starts with the empty string, so startsWith would pass whatever the
        // explanation says. The empty case therefore needs its own check.
        if (std::string_view(c.explanationStart).empty())
            EXPECT_TRUE(texts.explanation.isEmpty()) << c.name;
        else
            EXPECT_TRUE(texts.explanation.startsWith(QString::fromUtf8(c.explanationStart))) << c.name << ": " << texts.explanation.toStdString();
        EXPECT_TRUE(texts.error.isEmpty());
        EXPECT_FALSE(texts.retry);
    }
    EXPECT_EQ(routingProviderPanelTexts(WorkOrderRoutingEngine::tomTom, true, true, {}, bulgarian).engineName,
        u"PTV · изключени държави"_s);

    RouteDraftState failed;
    failed.routeFailed = true;
    // The error code carries the number of the leg after its last colon, and that number has to
    // appear in the sentence: leg:3 becomes stop 3, in both languages.
    failed.routeError = u"tomtom_truck_access_unavailable:leg:3"_s;
    RoutingProviderPanelTexts texts = routingProviderPanelTexts(WorkOrderRoutingEngine::tomTom, true, false, failed, english);
    EXPECT_EQ(texts.error, u"No suitable truck route found near stop 3. Choose another truck entrance."_s);
    EXPECT_TRUE(texts.retry);
    EXPECT_EQ(routingProviderPanelTexts(WorkOrderRoutingEngine::ptv, true, false, failed, bulgarian).error,
        u"Не е намерен подходящ маршрут за камион близо до спирка 3. Изберете друг вход за камион."_s);
    // routeFailed stays set while the error is gone. Retry follows the flag and not the text, so
    // it must still be offered when there is nothing to print.
    failed.routeError.reset();
    texts = routingProviderPanelTexts(WorkOrderRoutingEngine::ptv, true, false, failed, english);
    EXPECT_TRUE(texts.error.isEmpty()) << "no text, no line";
    EXPECT_TRUE(texts.retry);
}

// --- the legs' shaping edits ---

RouteResult straightRoute(LatLng from, LatLng to)
{
    RouteResult route;
    route.provider = u"ptv"_s;
    // Distance and travel time are fixed and do not follow from the two ends. Tests can rely on
    // the geometry alone.
    route.details.distance = 100'000;
    route.details.travelTime = 3600;
    // GeoJSON puts longitude before latitude, the reverse of LatLng, so the arguments are passed
    // in that order. Swapping them would put the line somewhere else and upset the order of the
    // shaping points along it.
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[[%1,%2],[%3,%4]]}"_s
                                               .arg(from.longitude).arg(from.latitude).arg(to.longitude).arg(to.latitude)}};
    return route;
}

// A legs controller with one loaded leg, ready to be shaped. The member order matters: draft takes
// the clock, and legs takes both, so they must be declared, and thereby constructed, in this order
// and destroyed in reverse.
struct ShapingFixture {
    testing::ManualClock clock;
    RouteDraftController draft{clock};
    RouteLegsController legs{draft, clock, std::make_unique<testing::ScriptedLegServices>()};

    ShapingFixture()
    {
        // One leg due east along the 42nd parallel, with one alternative.
        RouteLegOptions leg;
        leg.legIndex = 0;
        leg.alternatives = {straightRoute({42.0, 23.0}, {42.0, 25.0})};
        leg.complete = true;
        // Hands the leg to the controller as if it had been loaded, so the shaping calls find a
        // leg 0 with a line to place points along.
        legs.applyLoadedLegs({leg});
    }
    // Refers into the state of leg 0 and copies nothing, so that leg must exist. After
    // resetRouteChoices() the list of legs is empty and this must not be called.
    const QList<RouteManipulationPoint>& points() const { return legs.state().legs[0].shapePoints; }
    // Adds to leg 0 and runs the task to its end, so the state can be read right after the call.
    // Without a fraction, the place in the order comes from the position.
    void add(LatLng at, double radius, std::optional<double> fraction = std::nullopt, std::optional<QString> label = std::nullopt)
    {
        testing::runTask(legs.addShapingPoint(0, at, radius, fraction, std::move(label)));
    }
};

// The leg runs from longitude 23 to 25, so 24.5 lies at about 0.75 of it and 23.5 at about 0.25:
// the point added second must come first. Radii are held between 50 and 5000 and rounded to whole
// metres: 20 becomes 50, 9000 becomes 5000 and 300.4 becomes 300.
TEST(RouteLegsShaping, PointsAreAddedInRouteOrderWithTheirRadiusClamped)
{
    ShapingFixture f;
    f.add({42.1, 24.5}, 20);
    f.add({41.9, 23.5}, 9000);
    // Given a fraction, it decides the place over the position.
    f.add({42.2, 23.1}, 300.4, 0.9, u"Stara Zagora"_s);
    ASSERT_EQ(f.points().size(), 3);
    EXPECT_EQ(f.points()[0].lng, 23.5);
    EXPECT_EQ(f.points()[0].radiusMeters, 5000);
    EXPECT_EQ(f.points()[1].lng, 24.5);
    EXPECT_EQ(f.points()[1].radiusMeters, 50);
    EXPECT_EQ(f.points()[2].label, u"Stara Zagora"_s);
    EXPECT_EQ(f.points()[2].radiusMeters, 300);
    // The task of the edit has already ended, so busy shows that the new routes are still
    // outstanding and not part of what the caller awaits.
    EXPECT_TRUE(f.legs.state().legs[0].busy) << "the shaped leg waits for its new routes";
    EXPECT_TRUE(f.legs.state().hasUserChoice);
}

TEST(RouteLegsShaping, EditsOfWhatDoesNotExistAreIgnored)
{
    ShapingFixture f;
    // One valid point first, so that index 1 is the first one past the end and the range checks
    // are tried at their edge.
    f.add({42.1, 24.0}, 500);
    // A copy, because points() refers to the live list and would otherwise be compared with
    // itself.
    const QList<RouteManipulationPoint> before = f.points();
    testing::runTask(f.legs.addShapingPoint(1, {42.1, 24.0}, 500.0)); // no such leg
    f.add({91.0, 24.0}, 500); // latitude out of range
    f.add({42.0, std::nan("")}, 500); // not a number
    testing::runTask(f.legs.moveShapingPoint(0, 1, {42.2, 24.0}, 500.0)); // no such point
    testing::runTask(f.legs.removeShapingPoint(0, -1)); // no such point
    EXPECT_EQ(f.points(), before);
    // The edit for leg 1 must not have created that leg either.
    EXPECT_EQ(f.legs.state().legs.size(), 1);
}

TEST(RouteLegsShaping, MoveAndRemoveKeepTheOtherPoints)
{
    ShapingFixture f;
    f.add({42.1, 23.5}, 500);
    f.add({42.1, 24.5}, 500);
    // Moving replaces the position and the radius of point 1. The radius goes through the same
    // upper limit as when adding, so 1e9 ends as 5000.
    testing::runTask(f.legs.moveShapingPoint(0, 1, {41.8, 24.6}, 1e9));
    EXPECT_EQ(f.points()[1].lat, 41.8);
    EXPECT_EQ(f.points()[1].radiusMeters, 5000);
    EXPECT_EQ(f.points()[0].lng, 23.5);
    // Removing the first point shifts the moved one from index 1 to index 0, so latitude 41.8
    // shows that the right one was kept.
    testing::runTask(f.legs.removeShapingPoint(0, 0));
    ASSERT_EQ(f.points().size(), 1);
    EXPECT_EQ(f.points()[0].lat, 41.8);
    testing::runTask(f.legs.removeShapingPoint(0, 0));
    EXPECT_TRUE(f.points().isEmpty());
    EXPECT_TRUE(f.legs.state().legs[0].preShapingRoutes.isEmpty()) << "no shaping left: nothing to go back to";
}

TEST(RouteLegsShaping, TooManyPointsLeaveTheLegWithTheLimitAsItsError)
{
    ShapingFixture f;
    // The start and end of the leg count towards the limit, so two fewer shaping points fill it
    // exactly. The longitudes rise with i, which keeps the points in the order they were added.
    for (int i = 0; i < RoutePointLimitException::kMaxRoutePoints - 2; ++i)
        f.add({42.0, 23.05 + 0.05 * i}, 50);
    ASSERT_EQ(f.points().size(), RoutePointLimitException::kMaxRoutePoints - 2);
    // Being exactly at the limit is still allowed. The next point is the first that must fail.
    ASSERT_FALSE(f.legs.state().errorCode);
    f.add({42.0, 24.99}, 50);
    EXPECT_EQ(f.points().size(), RoutePointLimitException::kMaxRoutePoints - 2);
    ASSERT_TRUE(f.legs.state().errorCode);
    // The refused point would have made one more than the limit, ends included, and the text must
    // name that total. The code stored in the state is the exception's own message.
    EXPECT_EQ(*f.legs.state().errorCode, QString::fromUtf8(RoutePointLimitException(RoutePointLimitException::kMaxRoutePoints + 1).what()));
}

TEST(RouteLegsShaping, ResetClearsEveryShapedLegAndDiscardForgetsTheLegs)
{
    ShapingFixture f;
    // A copy of the state before any edit, to compare with after a reset that has nothing to
    // clear.
    const RouteLegsState unshaped = f.legs.state();
    testing::runTask(f.legs.clearAllShaping());
    EXPECT_EQ(f.legs.state().hasUserChoice, unshaped.hasUserChoice) << "nothing shaped: nothing to reset";
    f.add({42.1, 24.0}, 500);
    testing::runTask(f.legs.clearAllShaping());
    EXPECT_TRUE(f.points().isEmpty());
    // The points are gone but the leg is still waiting for routes, as those calculated for the
    // shaped line no longer apply.
    EXPECT_TRUE(f.legs.state().legs[0].busy);

    // Switched on before the reset, so the check of enabled below shows that the reset leaves the
    // switch alone while it drops the legs.
    f.legs.enableAlternatives();
    f.legs.resetRouteChoices();
    EXPECT_TRUE(f.legs.state().legs.isEmpty());
    EXPECT_TRUE(f.legs.state().enabled) << "alternatives stay on";
    EXPECT_FALSE(f.legs.state().loading);
    EXPECT_FALSE(f.legs.state().errorCode);
}

} // namespace
} // namespace quorvane
