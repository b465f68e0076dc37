// The editor's route map panel over a route draft and its legs controller, on the tile fake:
// traffic levels, the map's shaping gestures reaching the controller, the legs marked shown once,
// the map following the legs, and the map over the whole window; pictures in both themes and
// languages.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/SystemOpener.h"
#include "routing/planning/RouteLegs.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/fakes/TileFake.h"

#include <QDialog>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;
using testing::child;

TEST(RouteTrafficLevel, ShareOfDelayInTravelTime)
{
    // The delay and time of a leg sit on the row it leaves from, so the second row is blank and
    // just closes the leg.
    const auto rows = [](std::optional<qint64> delay, std::optional<qint64> travel) {
        ActivityFormRow row;
        row.trafficDelayToNext = delay;
        row.timeToNext = travel;
        return QList<ActivityFormRow>{row, ActivityFormRow{}};
    };
    // The level follows the delay divided by the travel time. 179 of 3600 seconds is just under 5
    // % and gives level 1, 180 is exactly 5 % and gives 2, and 540 is 15 % and gives 3. If either
    // figure is missing the level is 0, even with a delay of 900.
    const struct {
        std::optional<qint64> delay, travel;
        int level;
    } cases[] = {{0, 3600, 0}, {120, 3600, 1}, {360, 3600, 2}, {540, 3600, 3}, {900, std::nullopt, 0}, {std::nullopt, 3600, 0}, {179, 3600, 1},
        {180, 3600, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(routeTrafficLevel(rows(c.delay, c.travel)), c.level) << c.delay.value_or(-1) << "/" << c.travel.value_or(-1);
}

// Builds a route along the points given, written as GeoJSON with longitude first. Distance and
// time are fixed and do not follow from the points.
RouteResult lineOf(const QList<LatLng>& points)
{
    QString coordinates;
    for (const LatLng& p : points)
        coordinates += (coordinates.isEmpty() ? u""_s : u","_s) + u"[%1,%2]"_s.arg(p.longitude, 0, 'g', 17).arg(p.latitude, 0, 'g', 17);
    RouteResult route;
    route.details.distance = 1000;
    route.details.travelTime = 60;
    route.details.segments = {RouteSegment{.geometry = u"{\"type\":\"LineString\",\"coordinates\":[%1]}"_s.arg(coordinates)}};
    route.provider = u"ptv"_s;
    return route;
}

// Holds what the panel needs and starts with one complete leg of two alternatives already loaded.
// Members are built in the order they are declared and destroyed in reverse, so each must stand
// below those it refers to: the tiles below the server, the legs below the draft and the clock.
class WorkOrderRouteMapPanelTest : public ::testing::Test {
protected:
    WorkOrderRouteMapPanelTest()
    {
        MapTileSettings settings;
        settings.host = tiles.host();
        // Made in the constructor body because the settings need the host of the running tile fake
        // first.
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
        RouteLegOptions leg;
        leg.alternatives = {lineOf(line), lineOf({{42.6977, 23.3219}, {42.9, 24.2}, {42.1354, 24.7453}})};
        leg.complete = true;
        legs.applyLoadedLegs({leg});
    }
    // Hands out plain pointers to fixture members, so a panel must be gone before the fixture is.
    // The test keeps its window in a local variable, which sees to that.
    RouteMapView::Dependencies deps() { return {source.get(), &overlays, &opener, [] { return false; }}; }

    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    testing::MemoryPreferenceStore preferences;
    MapOverlayNotifier overlays{preferences.factory()};
    DesktopSystemOpener opener;
    QList<LatLng> line{{42.6977, 23.3219}, {42.4, 24.0}, {42.1354, 24.7453}};
    RouteDraftController draft{clock};
    int scheduledLoads = 0;
    // The hook counts requests instead of loading, so the legs change only through what the test
    // does.
    RouteLegsController legs{draft, clock, RouteLegsHooks{.loadAlternatives = [this](std::optional<int>, bool) { ++scheduledLoads; }}};
};

TEST_F(WorkOrderRouteMapPanelTest, GesturesEditTheLegsAndTheMapFollows)
{
    testing::ensureFonts();
    auto window = testing::makeWindow(QSize(900, 600));
    auto* panel = new WorkOrderRouteMapPanel(draft, legs, deps(), true, window.get());
    panel->setGeometry(window->rect());
    // Building the panel is not enough to mark the legs; that happens after the window is shown,
    // and not at once, hence the wait below.
    EXPECT_FALSE(legs.state().enabled);
    window->show();
    ASSERT_TRUE(testing::eventually([&] { return legs.state().enabled; })) << "shown on screen: the legs are marked shown";
    // Has to hold before the next line reads through it.
    ASSERT_TRUE(panel->view()->inputs().editing);
    EXPECT_EQ(panel->view()->inputs().editing->legs.size(), 1);

    // A long press half-way along the leg places a shaping point there, with its radius.
    panel->view()->handleShapeRequested(QJsonObject{{u"legIndex"_s, 0}, {u"lat"_s, 42.4}, {u"lng"_s, 24.0}, {u"routeFraction"_s, 0.5},
        {u"inputMode"_s, u"mouse"_s}, {u"radiusMeters"_s, 120}});
    // The gesture goes to the controller first and comes back to the map from there. The two waits
    // check these steps one after the other.
    ASSERT_TRUE(testing::eventually([&] { return legs.state().legs[0].shapePoints.size() == 1; }));
    EXPECT_EQ(legs.state().legs[0].shapePoints[0].radiusMeters, 120);
    ASSERT_TRUE(testing::eventually([&] { return panel->view()->inputs().editing->legs[0].shapePoints.size() == 1; }))
        << "the map follows the legs";

    // Dragged to a new place; a drag off the globe is refused.
    panel->view()->handleShapePointMoved(
        QJsonObject{{u"legIndex"_s, 0}, {u"pointIndex"_s, 0}, {u"lat"_s, 42.5}, {u"lng"_s, 24.1}, {u"radiusMeters"_s, 300}});
    ASSERT_TRUE(testing::eventually([&] { return legs.state().legs[0].shapePoints[0].lat == 42.5; }));
    EXPECT_EQ(legs.state().legs[0].shapePoints[0].radiusMeters, 300);
    panel->view()->handleShapePointMoved(
        QJsonObject{{u"legIndex"_s, 0}, {u"pointIndex"_s, 0}, {u"lat"_s, 95.0}, {u"lng"_s, 24.1}, {u"radiusMeters"_s, 300}});
    // A refused drag gives no signal to wait for, so a short fixed wait leaves time for a wrong
    // change to show up.
    QTest::qWait(20);
    EXPECT_EQ(legs.state().legs[0].shapePoints[0].lat, 42.5);

    // Showing the map again does not mark the legs a second time.
    legs.deactivateAlternatives();
    // The legs were switched off just before, so if showing the panel marked them again, enabled
    // would turn true.
    panel->hide();
    panel->show();
    QTest::qWait(20);
    EXPECT_FALSE(legs.state().enabled) << "once per controller";

    auto* button = child<QToolButton>(panel, "routeMapFullWindow");
    EXPECT_EQ(button->toolTip(), u"View fullscreen"_s);
    testing::click(button);
    QDialog* full = nullptr;
    // The dialog is looked up under the window until it appears, and the last lookup leaves it in
    // full for the checks that follow.
    ASSERT_TRUE(testing::eventually([&] { return (full = window->findChild<QDialog*>(u"routeMapFullWindowDialog"_s)) != nullptr; }));
    EXPECT_EQ(child<QLabel>(full, "routeMapFullWindowTitle")->text(), u"Route Map"_s);
    EXPECT_FALSE(full->findChild<QToolButton*>(u"routeMapFullWindow"_s)) << "no second full-window button";
    auto* inner = full->findChild<WorkOrderRouteMapPanel*>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->view()->inputs().editing->legs[0].shapePoints.size(), 1) << "the same live legs";
    testing::click(child<QToolButton>(full, "routeMapFullWindowClose"));
    // Closing also removes the dialog from the window's children, so full and inner must not be
    // used from here on.
    ASSERT_TRUE(testing::eventually([&] { return !window->findChild<QDialog*>(u"routeMapFullWindowDialog"_s); }));
    // Stops with their stored line, for the picture.
    QList<ActivityFormRow> rows(2);
    rows[0].location = line.front();
    rows[0].address = u"Sofia"_s;
    rows[0].addressResolutionState = ActivityAddressResolutionState::resolved;
    // The member is optional, so it needs an empty list before points can be appended. Unlike the
    // GeoJSON lines, these points have latitude first.
    rows[0].routePointsToNext = QList<QList<double>>{};
    for (const LatLng& p : line)
        rows[0].routePointsToNext->append({p.latitude, p.longitude});
    rows[1].location = line.back();
    rows[1].address = u"Plovdiv"_s;
    rows[1].addressResolutionState = ActivityAddressResolutionState::resolved;
    draft.replaceRows(rows, {});
    // Needed again because the legs were deactivated earlier in this test.
    legs.enableAlternatives();
    QTest::qWait(20);
    panel->view()->map()->fitToPolylines();
    // Waits until at least four tiles have been served, so that the pictures show a map and not an
    // empty background.
    ASSERT_TRUE(testing::eventually([&] { return tiles.tilesServed() >= 4; }));
    QTest::qWait(50);
    testing::saveThemedPictures(window.get(), u"work-order-route-map-panel"_s);
}

} // namespace
} // namespace quorvane
