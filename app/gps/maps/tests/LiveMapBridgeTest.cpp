// The live map bridge against a map that records its calls: an unchanged configuration calls
// nothing; selection, forced zoom and deselection with their request numbers and the 180 ms
// follow-up; the replay after the map is created; routes and trails sent once per content;
// geofences and their focus; the map's events checked against what is shown; Street View; and the
// payload preparer's newest-input-wins rule.

#include "core/util/MapPayloadPreparer.h"
#include "gps/maps/LiveMapBridge.h"
#include "gps/maps/tests/RecordingLiveMap.h"
#include "testing/ManualClock.h"
#include "testing/UrlRecorder.h"
#include "testing/WaitUntil.h"

#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;

// Provider, account and id together form the key seen in the expected calls, such as
// advanceGps|acc|1. The account is a parameter so that a test can list two vehicles with the same
// id.
GpsVehicle liveVehicle(const QString& id, const QString& account = u"acc"_s)
{
    GpsVehicle v;
    v.id = id;
    v.name = u"Truck "_s + id;
    v.provider = GpsProvider::advanceGps;
    v.accountId = account;
    v.position = LatLng{42.7, 23.3};
    return v;
}

// Each test starts with a bridge whose map is already created and whose recorder is empty. Nothing
// timed happens until a test advances the clock.
class LiveMapBridgeTest : public ::testing::Test {
protected:
    LiveMapBridgeTest()
    {
        // Creating the map makes the bridge send its whole state. Those calls are awaited and
        // thrown away, or they would show up in the first expectation of each test.
        bridge.onMapInitialized();
        settle();
        map.take();
    }

    // The vehicle list is prepared across turns of the event loop, so its call is recorded only
    // after this wait. A preparation that does not end fails the test here.
    void settle()
    {
        EXPECT_TRUE(waitUntil([&] { return !bridge.isPreparing(); }));
    }
    // Returns the calls of this one configuration and empties the recorder. The 180 ms follow-up
    // is not among them, because the clock stands still.
    QStringList apply(const LiveMapConfiguration& c)
    {
        bridge.syncFromConfiguration(c);
        settle();
        return map.take();
    }

    // The bridge is built from the map and the clock, so it must be declared after them; it is
    // then also destroyed before them.
    ManualClock clock;
    RecordingLiveMap map;
    LiveMapBridge bridge{map, clock};
};

// Follows the request number, the last argument of the zoom, clear and fit calls. Selecting takes
// 1 and its follow-up reuses it, the zoom request takes 2, deselecting 3, selecting again 4 and
// the last deselection 5.
TEST_F(LiveMapBridgeTest, SelectionFollowUpAndDeselection)
{
    LiveMapConfiguration c;
    c.vehicles = {liveVehicle(u"1"_s), liveVehicle(u"2"_s)};
    EXPECT_EQ(apply(c), QStringList{u"updateVehicleMarkers(2,false,false)"_s});
    EXPECT_TRUE(apply(c).isEmpty()) << "an unchanged configuration calls nothing";

    c.selectedVehicle = c.vehicles[0];
    // Calls the bridge directly instead of apply(), which would wait for the vehicle list and hide
    // which call came first.
    bridge.syncFromConfiguration(c);
    // The zoom goes first: the list is prepared for the next turn of the loop.
    EXPECT_EQ(map.calls, QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,true,1)"_s});
    settle();
    EXPECT_EQ(map.take(), (QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,true,1)"_s, u"updateVehicleMarkers(2,false,false)"_s}));
    // The follow-up repeats the zoom with the same number 1, and only its second flag turns false.
    clock.advance(180ms);
    EXPECT_EQ(map.take(), QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,false,1)"_s});

    // New positions under the same selection: only the moved vehicle, as a position update.
    c.vehicles[1].position = LatLng{42.8, 23.4};
    EXPECT_EQ(apply(c), (QStringList{u"clearSelectedVehicleTrail()"_s, u"updateVehicleSnapshots(2,true)"_s}))
        << "no trail for the selected vehicle yet";

    // The user drags: the focus offset is sent, the unforced zoom is not; a zoom request still zooms.
    bridge.onInteraction(u"dragstart"_s, false);
    // The offset changes while the user holds the camera, so one call is expected where the next
    // change of offset, after the zoom request, gives two.
    c.focusOffset = QPointF(320, 0);
    EXPECT_EQ(apply(c), QStringList{u"setSelectedVehicleFocusOffset(320.0,0.0)"_s});
    // A changed request value is what asks for the zoom; the selection stays the same. It takes a
    // new number, 2, which the unforced zoom below then reuses.
    c.zoomRequest = 1;
    EXPECT_EQ(apply(c), QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,true,2)"_s});
    c.focusOffset = QPointF(300, 0);
    EXPECT_EQ(apply(c), (QStringList{u"setSelectedVehicleFocusOffset(300.0,0.0)"_s,
                            u"zoomToVehicle(advanceGps|acc|1,Truck 1,false,false,2)"_s}))
        << "the zoom request gave the camera back";

    // Clearing and fitting belong to one deselection and share its number, 3.
    c.selectedVehicle.reset();
    EXPECT_EQ(apply(c), (QStringList{u"clearSelectedVehicle(3)"_s, u"fitToVehicles(3)"_s}));
    // A list changed together with a deselection is sent at once, as a whole.
    c.selectedVehicle = c.vehicles[0];
    // The result is dropped on purpose: this step only selects again, which uses up number 4.
    apply(c);
    c.selectedVehicle.reset();
    c.vehicles.removeLast();
    EXPECT_EQ(apply(c), (QStringList{u"clearSelectedVehicle(5)"_s, u"fitToVehicles(5)"_s, u"updateVehicleMarkers(1,false,false)"_s}));
}

// Three selections, numbered 1 to 3: the first gets its follow-up, the second loses it to the
// user's wheel, and the third gets it again.
TEST_F(LiveMapBridgeTest, FollowUpSkippedAfterTheUserMovedOrAnotherSelection)
{
    LiveMapConfiguration c;
    c.vehicles = {liveVehicle(u"1"_s), liveVehicle(u"2"_s)};
    c.selectedVehicle = c.vehicles[0];
    apply(c);
    // A programmatic zoom and the ends of gestures are not the user's moves.
    bridge.onInteraction(u"zoomstart"_s, true);
    // These events come with false, as a user's would, yet must not cancel the follow-up: they
    // only end a movement.
    for (const QString& e : {u"dragend"_s, u"mouseup"_s, u"zoomend"_s, u"moveend"_s})
        bridge.onInteraction(e, false);
    // 200 ms is past the 180 ms delay, so a follow-up that is still wanted has been sent by now.
    clock.advance(200ms);
    EXPECT_EQ(map.take(), QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,false,1)"_s});

    c.selectedVehicle = c.vehicles[1];
    apply(c);
    // The start of a wheel zoom by the user, unlike the ends above, takes the camera away from the
    // pending follow-up of selection 2.
    bridge.onInteraction(u"wheel"_s, false);
    clock.advance(200ms);
    EXPECT_TRUE(map.take().isEmpty()) << "the user moved the map";
    // A new selection takes the camera back: the earlier wheel move does not hold up the follow-up
    // of number 3.
    c.selectedVehicle = c.vehicles[0];
    apply(c);
    clock.advance(200ms);
    EXPECT_EQ(map.take(), QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,false,3)"_s}) << "only the newest follow-up";
}

// Each kind of content is compared with what was last sent. The steps build on one another, so the
// expected calls depend on the order.
TEST_F(LiveMapBridgeTest, RoutesTrailsAndGeofencesOncePerContent)
{
    LiveMapConfiguration c;
    c.plannedRoutePoints = QList<LatLng>{{42, 23}, {42.5, 23.5}};
    c.plannedRouteWaypoints = QList<MapRouteWaypoint>(2);
    EXPECT_EQ(apply(c), QStringList{u"updatePlannedRoute(2,2,false)"_s});
    // A newly built list with equal points: the comparison has to look at the content, not at
    // whether it is the same list.
    c.plannedRoutePoints = QList<LatLng>{{42, 23}, {42.5, 23.5}};
    EXPECT_TRUE(apply(c).isEmpty()) << "the same route again";
    // The animation flag counts as part of the route, so the same points are sent again when it
    // changes.
    c.animatePlannedRoute = true;
    EXPECT_EQ(apply(c), QStringList{u"updatePlannedRoute(2,2,true)"_s});
    // Without points the route is cleared, although two waypoints are still set. Emptying those
    // too changes nothing on the map, hence no second clear.
    c.plannedRoutePoints = QList<LatLng>{};
    EXPECT_EQ(apply(c), QStringList{u"clearPlannedRoute()"_s});
    c.plannedRouteWaypoints = QList<MapRouteWaypoint>{};
    EXPECT_TRUE(apply(c).isEmpty()) << "cleared once";
    c.quickPlanRoutePoints = QList<LatLng>{{42, 23}, {43, 24}};
    EXPECT_EQ(apply(c), QStringList{u"updateQuickPlanRoute(2,0)"_s});

    // The trail of the selected vehicle, once per content; a clear once.
    c.vehicles = {liveVehicle(u"1"_s)};
    c.selectedVehicle = c.vehicles[0];
    apply(c);
    QList<GpsHistoryPoint> trail(3000);
    for (int i = 0; i < trail.size(); ++i) {
        // The times run from 3,000 s to 1 s before the clock's now, in order and none in the
        // future.
        trail[i].happens = clock.now().addSecs(i - 3000);
        trail[i].position = LatLng{42 + i * 1e-5, 23};
        trail[i].speed = 30;
    }
    c.trailPoints = trail;
    c.showTrail = true;
    // 3,000 points go in and the recorded call says 1500: the trail is reduced before it reaches
    // the map.
    EXPECT_EQ(apply(c), QStringList{u"updateSelectedVehicleTrail(1500,0)"_s});
    c.trailPoints = QList<GpsHistoryPoint>(trail);
    // The new zoom request makes the configuration differ, so the bridge has work to do and the
    // trail is held back by its own comparison alone.
    c.zoomRequest = 5;
    EXPECT_EQ(apply(c), QStringList{u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,true,2)"_s}) << "the same trail is not sent again";
    // Hiding the trail clears it while its points are still set; removing the points afterwards
    // must not clear it again.
    c.showTrail = false;
    EXPECT_EQ(apply(c), QStringList{u"clearSelectedVehicleTrail()"_s});
    c.trailPoints = QList<GpsHistoryPoint>{};
    EXPECT_TRUE(apply(c).isEmpty()) << "cleared once";

    // Geofences: an empty list never focuses; a focus follows the list in one step.
    Geofence g;
    g.id = u"g1"_s;
    g.type = GeofenceType::circle;
    g.radius = 300;
    g.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}};
    // The focus is asked for while the list is still empty. The list is sent, and no focus call
    // may follow.
    c.focusedGeofenceId = u"g1"_s;
    EXPECT_EQ(apply(c), QStringList{u"updateGeofences(0)"_s});
    c.geofences = {g};
    EXPECT_EQ(apply(c), QStringList{u"updateGeofences(1)"_s}) << "the id did not change: no focus";
    // A raised request focuses again without a change of id. The list goes out once more before
    // the focus, so the geofence is there when the map turns to it.
    c.geofenceFocusRequest = 1;
    EXPECT_EQ(apply(c), (QStringList{u"updateGeofences(1)"_s, u"focusGeofence(g1)"_s}));
    // The test sets no colour on the geofence, so this is the default the bridge fills in.
    EXPECT_EQ(map.lastGeofences.first().color, u"#2563EB"_s);
}

// A newly created map knows nothing, so what was sent before must not count as already shown.
TEST_F(LiveMapBridgeTest, ReplayAfterTheMapIsCreated)
{
    LiveMapConfiguration c;
    c.vehicles = {liveVehicle(u"1"_s)};
    c.selectedVehicle = c.vehicles[0];
    c.plannedRoutePoints = QList<LatLng>{{42, 23}, {42.5, 23.5}};
    // The recorder writes one decimal, so 12.25 is expected as 12.3 and -3 as -3.0.
    c.focusOffset = QPointF(12.25, -3);
    apply(c);
    // Layers come through their own call and not through the configuration, so the bridge has to
    // remember them itself for the replay.
    bridge.pushOverlayVisibility({u"toll"_s});
    EXPECT_EQ(map.take(), QStringList{u"updateOverlayVisibility(toll)"_s});
    bridge.pushOverlayVisibility({u"toll"_s});
    EXPECT_TRUE(map.take().isEmpty()) << "the same layers";

    bridge.onMapInitialized();
    // Needed because the vehicle list is again prepared on the loop; it is the last of the
    // replayed calls. The zoom carries number 1, as on the first selection.
    settle();
    EXPECT_EQ(map.take(), (QStringList{u"updateOverlayVisibility(toll)"_s, u"toggleSatelliteView(false)"_s,
                              u"setSelectedVehicleFocusOffset(12.3,-3.0)"_s, u"updateGeofences(0)"_s,
                              u"zoomToVehicle(advanceGps|acc|1,Truck 1,true,true,1)"_s, u"updatePlannedRoute(2,0,false)"_s,
                              u"clearQuickPlanRoute()"_s, u"clearSelectedVehicleTrail()"_s, u"updateVehicleMarkers(1,false,false)"_s}))
        << "everything again, the routes although their keys did not change";
}

// Two vehicles share the id 123 under different accounts, so the id alone is ambiguous and the
// full key is not.
TEST_F(LiveMapBridgeTest, EventsAreCheckedAgainstWhatIsShown)
{
    LiveMapConfiguration c;
    c.vehicles = {liveVehicle(u"123"_s, u"a"_s), liveVehicle(u"123"_s, u"b"_s), liveVehicle(u"9"_s)};
    Geofence g;
    g.id = u"g1"_s;
    c.geofences = {g};
    apply(c);
    QSignalSpy selected(&bridge, &LiveMapBridge::vehicleSelected);
    bridge.onVehicleSelected(u"123"_s);
    bridge.onVehicleSelected(u"advanceGps|b|123"_s);
    bridge.onVehicleSelected(u"nothing|such|1"_s);
    ASSERT_EQ(selected.size(), 3);
    EXPECT_EQ(selected[0][0].value<GpsVehicle>().accountId, u"a"_s) << "the first by provider id";
    EXPECT_EQ(selected[1][0].value<GpsVehicle>().accountId, u"b"_s);
    EXPECT_EQ(selected[2][0].value<GpsVehicle>().id, u"123"_s) << "unknown: the first listed";

    QSignalSpy taps(&bridge, &LiveMapBridge::mapTapped);
    QSignalSpy rightClicks(&bridge, &LiveMapBridge::mapRightClicked);
    QSignalSpy create(&bridge, &LiveMapBridge::createGeofenceRequested);
    QSignalSpy geofences(&bridge, &LiveMapBridge::geofenceSelected);
    // No handler flag is set yet, so none of the three events may lead to a signal.
    bridge.onMapTap(LatLng{43, 25});
    bridge.onMapRightClick(LatLng{43, 25});
    bridge.onGeofenceSelected(u"g1"_s);
    EXPECT_EQ(taps.size() + rightClicks.size() + create.size() + geofences.size(), 0) << "nobody listens";
    // The flags tell the bridge which events somebody handles. They take effect with the next
    // configuration, so apply() has to come before the events.
    c.handlesMapTap = true;
    c.createsGeofences = true;
    c.handlesGeofenceSelection = true;
    apply(c);
    bridge.onMapTap(LatLng{43, 25});
    // NaN fails the check for finite numbers, and 91 is beyond the latitude limit of 90. Of the
    // three taps only the first counts.
    bridge.onMapTap(LatLng{qQNaN(), 25});
    bridge.onMapTap(LatLng{91, 25});
    bridge.onMapRightClick(LatLng{43, 25});
    // The id is trimmed before the lookup, so this one matches g1 and is passed on without its
    // spaces. An unknown or blank id is dropped.
    bridge.onGeofenceSelected(u"  g1 "_s);
    bridge.onGeofenceSelected(u"other"_s);
    bridge.onGeofenceSelected(u"  "_s);
    EXPECT_EQ(taps.size(), 1) << "coordinates must be finite and in range";
    EXPECT_EQ(create.size(), 1) << "without a right-click listener the create form opens";
    EXPECT_EQ(geofences.size(), 1);
    EXPECT_EQ(geofences[0][0].toString(), u"g1"_s);
    // With a listener for right clicks the event goes to it instead of the create form, so the
    // create count stays at 1.
    c.handlesMapRightClick = true;
    apply(c);
    bridge.onMapRightClick(LatLng{43, 25});
    EXPECT_EQ(rightClicks.size(), 1);
    EXPECT_EQ(create.size(), 1);
}

TEST_F(LiveMapBridgeTest, StreetViewOpensTheWebAddress)
{
    UrlRecorder opener;
    // The recorder takes the place of whatever opens addresses, so the test can read the address
    // back.
    bridge.setOpener(&opener);
    QSignalSpy notices(&bridge, &LiveMapBridge::noticeRequested);
    bridge.toggleStreetViewMode();
    EXPECT_TRUE(bridge.streetViewMode());
    EXPECT_EQ(map.take(), QStringList{u"enableStreetViewMode()"_s});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0][0].toString(), u"Tap the map to open Street View in Google Maps."_s);
    // Opening a place ends the mode, so the next place needs a new toggle.
    bridge.openStreetViewAt(LatLng{42.6977, 23.3219});
    EXPECT_FALSE(bridge.streetViewMode());
    EXPECT_EQ(map.take(), QStringList{u"disableStreetViewMode()"_s});
    ASSERT_EQ(opener.opened.size(), 1);
    // Compared in fully encoded form, where the comma between latitude and longitude reads %2C.
    EXPECT_EQ(opener.opened[0].toString(QUrl::FullyEncoded),
        u"https://www.google.com/maps/@?api=1&map_action=pano&viewpoint=42.6977%2C23.3219"_s);

    // Without an opener the address cannot go anywhere, and the user gets a notice instead.
    bridge.setOpener(nullptr);
    bridge.openStreetViewAt(LatLng{42.6977, 23.3219});
    EXPECT_EQ(notices.last()[0].toString(), u"Could not open Street View"_s);
}

// The build of input 1 is held open while others arrive, which makes the overlap certain instead
// of a matter of timing.
TEST(MapPayloadPreparer, NewestInputWinsAndStaleResultsAreDropped)
{
    QObject owner;
    QList<int> prepared;
    QList<int> applied;
    std::function<void()> release;
    MapPayloadPreparer<int, int> preparer(
        &owner,
        [&](const int& input) -> QCoro::Task<int> {
            // Noted at the start of a build, so the list shows which inputs were built at all,
            // even if their result is dropped later.
            prepared.append(input);
            if (input == 1) {
                // The first build waits until the test lets it go.
                auto open = std::make_shared<bool>(false);
                // The flag is shared by the coroutine and the release function, so it lives as
                // long as either needs it.
                release = [open] { *open = true; };
                while (!*open) {
                    QTimer poll;
                    poll.start(2ms);
                    // Awaiting the timer returns to the event loop between checks. A blocking wait
                    // would stop the test on the same thread from ever releasing the build.
                    co_await poll;
                }
            }
            co_return input * 10;
        },
        [&](int output) { applied.append(output); },
        [](std::exception_ptr) {});
    preparer.submit(1);
    // Input 1 must have started before release() is called: until then the function is empty, and
    // calling it would throw.
    ASSERT_TRUE(waitUntil([&] { return !prepared.isEmpty(); }));
    // While 1 is being built, each submit replaces the one waiting: 2 gives way to 3, and 3 to 4.
    preparer.submit(2);
    preparer.submit(3);
    preparer.submit(4);
    release();
    ASSERT_TRUE(waitUntil([&] { return !preparer.isRunning(); }));
    EXPECT_EQ(prepared, (QList<int>{1, 4})) << "only the newest waiting input is built";
    EXPECT_EQ(applied, QList<int>{40}) << "the first result was overtaken";

    // Submitted and reset without a turn of the loop for the test in between. The result 50 must
    // not be applied, so 40 stays the only one.
    preparer.submit(5);
    preparer.reset();
    ASSERT_TRUE(waitUntil([&] { return !preparer.isRunning(); }));
    EXPECT_EQ(applied, QList<int>{40}) << "a reset drops what waits";
}

} // namespace
} // namespace quorvane::testing
