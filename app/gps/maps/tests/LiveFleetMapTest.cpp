// The live fleet map over the tile fake, offscreen, timers on the manual clock: 500 vehicles, the
// selected one zoomed to and followed until the user drags, a forced zoom that comes back, a zoom
// whose vehicle the trail moved on the way, a fix that took it out of sight, deselection that fits
// the fleet; markers gliding or jumping; popups as plain text; a trail of 3,000 points drawn as
// 1,500 with its stops and the parked badge; geofences drawn, focused and hit; the right click that
// asks for a new geofence; the planned and quick-plan routes; layers and satellite; the Street View
// pin that opens its address.

#include "core/backend/NetworkHttpClient.h"
#include "core/tests/ui/UiTestSupport.h"
#include "core/ui/MapTileSource.h"
#include "core/util/GeoMath.h"
#include "gps/maps/ui/LiveFleetMap.h"
#include "gps/maps/ui/TodayTrailNote.h"
#include "core/ui/MapLayerTiles.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/UrlRecorder.h"
#include "testing/fakes/TileFake.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace quorvane::testing {
namespace {

using namespace Qt::Literals::StringLiterals;
using namespace std::chrono_literals;
using webMercator::GeoPoint;

GpsVehicle fleetVehicle(int i)
{
    GpsVehicle v;
    v.id = QString::number(i);
    v.name = u"Truck "_s + QString::number(i);
    v.plate = u"CA "_s + QString::number(1000 + i);
    v.provider = i % 2 ? GpsProvider::rangeGps : GpsProvider::advanceGps;
    v.accountId = u"acc"_s;
    // A grid over Bulgaria.
    v.position = LatLng{41.5 + (i / 25) * 0.1, 22.5 + (i % 25) * 0.2};
    v.speed = i % 3 == 0 ? 62.0 : 0.0;
    v.direction = (i * 37) % 360;
    v.ignition = i % 3 == 1;
    v.lastReportAt = Instant::fromUtcMicros(1735689600LL * 1000000);
    return v;
}

const QList<qreal> kDashSteps[] = {{0, 4, 3}, {0.5, 4, 2.5}, {1, 4, 2}, {1.5, 4, 1.5}, {2, 4, 1}, {2.5, 4, 0.5}, {3, 4, 0},
    {0, 0.5, 3, 3.5}, {0, 1, 3, 3}, {0, 1.5, 3, 2.5}, {0, 2, 3, 2}, {0, 2.5, 3, 1.5}, {0, 3, 3, 1}, {0, 3.5, 3, 0.5}};

class LiveFleetMapTest : public ::testing::Test {
protected:
    LiveFleetMapTest()
    {
        MapTileSettings settings;
        settings.host = tiles.host();
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
        MapLayerTileSettings layerSettings;
        layerSettings.satelliteHost = QUrl(tiles.host().toString() + u"/satellite"_s);
        layerSettings.overlayHost = QUrl(tiles.host().toString() + u"/overlays"_s);
        layers = std::make_unique<MapLayerTiles>(layerSettings, source->settings(), clock);
        for (int i = 0; i < 500; ++i)
            fleet.append(fleetVehicle(i));
    }

    LiveFleetMap* show(QWidget& window)
    {
        auto* map = new LiveFleetMap({source.get(), &overlays, layers.get(), &opener, &clock}, &window);
        map->setGeometry(window.rect());
        window.show();
        return map;
    }
    void apply(LiveFleetMap* map, const LiveMapConfiguration& c)
    {
        map->setConfiguration(c);
        settle(map);
    }
    void settle(LiveFleetMap* map)
    {
        EXPECT_TRUE(eventually([&] { return !map->bridge().isPreparing(); }));
        // Glides and camera moves run on the manual clock.
        for (int i = 0; i < 200 && map->isAnimating(); ++i)
            clock.advance(16ms);
    }
    static std::optional<LatLng> markerPosition(LiveFleetMap* map, const QString& vehicleKey)
    {
        for (const MapMarker& m : map->map().markers())
            if (m.id == u"vehicle:"_s + vehicleKey)
                return LatLng{m.position.lat, m.position.lng};
        return std::nullopt;
    }
    static int markerCount(LiveFleetMap* map, const QString& prefix)
    {
        return int(std::count_if(map->map().markers().cbegin(), map->map().markers().cend(),
            [&](const MapMarker& m) { return m.id.startsWith(prefix); }));
    }
    static QString popupText(LiveFleetMap* map)
    {
        return child<QFrame>(map, "live-map-popup")->isVisible() ? child<QLabel>(map, "live-map-popup-text")->text() : QString();
    }
    static QPointF screenOf(LiveFleetMap* map, LatLng at) { return map->map().toScreen(GeoPoint{at.latitude, at.longitude}); }
    static double metersFromCentre(LiveFleetMap* map, LatLng at)
    {
        const GeoPoint c = map->map().center();
        return haversineMeters(LatLng{c.lat, c.lng}, at, 6371000);
    }

    FakeHttpServer server;
    TileFake tiles{server};
    ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    std::unique_ptr<MapLayerTiles> layers;
    MemoryPreferenceStore preferences;
    MapOverlayNotifier overlays{preferences.factory()};
    UrlRecorder opener;
    QList<GpsVehicle> fleet;
};

TEST_F(LiveFleetMapTest, SelectionFollowDragForcedZoomAndFit)
{
    auto window = makeWindow(QSize(1000, 700));
    LiveFleetMap* map = show(*window);
    LiveMapConfiguration c;
    c.vehicles = fleet;
    apply(map, c);
    EXPECT_EQ(markerCount(map, u"vehicle:"_s), 500) << "never clustered";
    EXPECT_LT(map->map().zoom(), 10) << "the fleet fitted";

    // Selecting a vehicle zooms to it at 15 or closer, and a new fix moves the camera along.
    c.selectedVehicle = fleet[120];
    apply(map, c);
    clock.advance(180ms);
    settle(map);
    EXPECT_GE(map->map().zoom(), 15);
    EXPECT_LT(metersFromCentre(map, fleet[120].position), 2);
    EXPECT_EQ(map->map().selectedMarkerId(), u"vehicle:"_s + fleet[120].key());

    c.vehicles[120].position = LatLng{fleet[120].position.latitude + 0.0005, fleet[120].position.longitude};
    c.vehicles[120].lastReportAt = fleet[120].lastReportAt->addSecs(5);
    apply(map, c);
    EXPECT_LT(metersFromCentre(map, c.vehicles[120].position), 2) << "followed";

    // The user drags: the next fix moves the marker, not the camera.
    const QPoint middle = map->map().rect().center();
    QTest::mousePress(&map->map(), Qt::LeftButton, {}, middle);
    QTest::mouseMove(&map->map(), middle + QPoint(60, 40));
    QTest::mouseMove(&map->map(), middle + QPoint(120, 80));
    QTest::mouseRelease(&map->map(), Qt::LeftButton, {}, middle + QPoint(120, 80));
    const GeoPoint dragged = map->map().center();
    c.vehicles = QList<GpsVehicle>(c.vehicles);
    c.vehicles[120].position = LatLng{fleet[120].position.latitude + 0.001, fleet[120].position.longitude};
    c.vehicles[120].lastReportAt = fleet[120].lastReportAt->addSecs(10);
    apply(map, c);
    EXPECT_EQ(map->map().center(), dragged);
    EXPECT_NEAR(markerPosition(map, fleet[120].key())->latitude, c.vehicles[120].position.latitude, 1e-9);

    // A forced zoom brings the camera back; deselecting fits the fleet.
    c.zoomRequest = 1;
    apply(map, c);
    EXPECT_LT(metersFromCentre(map, c.vehicles[120].position), 2);
    c.selectedVehicle.reset();
    apply(map, c);
    EXPECT_LT(map->map().zoom(), 10);
    EXPECT_TRUE(map->map().selectedMarkerId().isEmpty());
}

// The zoom to the selected vehicle, asked after the user moved the map, is overtaken by the day's
// trail: its newest point, newer than the live fix and 20 km away, moves the marker while the
// camera is still on its way to the old place. Once there, the camera follows the marker to its
// new place, drawn at the focus offset; not when the user took the map again meanwhile, nor when a
// geofence's fit took the camera elsewhere.
TEST_F(LiveFleetMapTest, AZoomOvertakenByTheDaysTrailEndsOnTheVehicle)
{
    enum class Meanwhile { nothing, userDrags, geofenceFit };
    for (const Meanwhile meanwhile : {Meanwhile::nothing, Meanwhile::userDrags, Meanwhile::geofenceFit}) {
        SCOPED_TRACE(int(meanwhile));
        auto window = makeWindow(QSize(1000, 700));
        LiveFleetMap* map = show(*window);
        const auto drag = [&] {
            const QPoint middle = map->map().rect().center();
            QTest::mousePress(&map->map(), Qt::LeftButton, {}, middle);
            QTest::mouseMove(&map->map(), middle + QPoint(60, 40));
            QTest::mouseMove(&map->map(), middle + QPoint(200, 150));
            QTest::mouseRelease(&map->map(), Qt::LeftButton, {}, middle + QPoint(200, 150));
        };
        LiveMapConfiguration c;
        c.vehicles = fleet.mid(0, 3);
        c.focusOffset = QPointF(-290, 0);
        c.selectedVehicle = c.vehicles[1];
        apply(map, c);
        clock.advance(180ms);
        settle(map);
        drag();

        c.zoomRequest = 1;
        map->setConfiguration(c);
        ASSERT_TRUE(map->isAnimating());
        clock.advance(160ms);
        const LatLng newest = vincentyDestination(c.vehicles[1].position, 60, 20000);
        QList<GpsHistoryPoint> trail;
        for (int i = 0; i < 5; ++i) {
            GpsHistoryPoint p;
            p.happens = c.vehicles[1].lastReportAt->addSecs(60 * (i + 1));
            p.speed = 60;
            p.position = vincentyDestination(newest, 240, (4 - i) * 500);
            trail.append(p);
        }
        c.trailPoints = trail;
        c.showTrail = true;
        map->setConfiguration(c);
        ASSERT_TRUE(eventually([&] { return !map->bridge().isPreparing(); }));
        ASSERT_LT(haversineMeters(*markerPosition(map, c.vehicles[1].key()), newest, 6371000), 0.01) << "the trail moved it";
        ASSERT_TRUE(map->isAnimating()) << "the camera is still on its way";
        const LatLng depot = vincentyDestination(c.vehicles[1].position, 180, 40000);
        if (meanwhile == Meanwhile::userDrags) {
            drag();
        } else if (meanwhile == Meanwhile::geofenceFit) {
            Geofence g;
            g.id = u"depot"_s;
            g.type = GeofenceType::circle;
            g.radius = 400;
            g.coordinates = {{{u"lat"_s, depot.latitude}, {u"lng"_s, depot.longitude}}};
            c.geofences = {g};
            c.focusedGeofenceId = g.id;
            map->setConfiguration(c);
        }
        const GeoPoint left = map->map().center();
        settle(map);
        clock.advance(1s);
        settle(map);
        switch (meanwhile) {
        case Meanwhile::nothing: {
            const QPointF drawn = screenOf(map, newest);
            const QPointF wanted = QPointF(map->map().rect().center()) + c.focusOffset;
            EXPECT_LT(QLineF(drawn, wanted).length(), 2) << drawn.x() << ", " << drawn.y();
            EXPECT_GE(map->map().zoom(), LiveFleetMap::kSelectedVehicleMinZoom);
            break;
        }
        case Meanwhile::userDrags:
            EXPECT_EQ(map->map().center(), left);
            break;
        case Meanwhile::geofenceFit:
            EXPECT_LT(metersFromCentre(map, depot), 50);
            break;
        }
    }
}

// A fix of the selected vehicle beyond the glide's reach puts its marker out of sight: the camera,
// which follows fixes over 650 ms, is brought to it within 180 ms instead. Once per selection, and
// for the whole map at most once in 2.5 s; a marker still in sight spends nothing. Each step picks
// a vehicle (a new one is selected and zoomed to), waits that long after the step before, moves it
// east, and looks 200 ms later whether the camera is on it.
TEST_F(LiveFleetMapTest, AFollowedFixOutOfSightBringsTheCameraBackOncePerSelectionAndCooldown)
{
    struct Step {
        int vehicle;
        double meters;
        std::chrono::milliseconds after;
        bool brought;
    };
    struct Case {
        const char* name;
        QList<Step> steps;
    };
    const Case cases[] = {
        {"out of sight", {{1, 8000, 1s, true}}},
        {"the same selection again", {{1, 8000, 1s, true}, {1, 8000, 3s, false}}},
        {"another selection within the cooldown, then past it",
            {{1, 8000, 1s, true}, {2, 8000, 1200ms, false}, {2, 8000, 1500ms, true}}},
        {"another selection past the cooldown", {{1, 8000, 1s, true}, {2, 8000, 2600ms, true}}},
        {"in sight", {{1, 300, 1s, false}, {1, 8000, 1s, true}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto window = makeWindow(QSize(1000, 700));
        LiveFleetMap* map = show(*window);
        LiveMapConfiguration c;
        c.vehicles = fleet.mid(0, 3);
        apply(map, c);
        int selected = -1;
        for (const Step& step : test.steps) {
            if (step.vehicle != selected) {
                selected = step.vehicle;
                c.selectedVehicle = c.vehicles[selected];
                map->setConfiguration(c);
                ASSERT_TRUE(eventually([&] { return !map->bridge().isPreparing(); }));
            }
            clock.advance(step.after - 200ms);
            ASSERT_FALSE(map->isAnimating());
            ASSERT_LT(metersFromCentre(map, c.vehicles[selected].position), 2) << "zoomed to and followed";
            GpsVehicle& moved = c.vehicles[selected];
            moved.position = vincentyDestination(moved.position, 90, step.meters);
            moved.lastReportAt = moved.lastReportAt->addSecs(5);
            c.selectedVehicle = moved;
            map->setConfiguration(c);
            ASSERT_TRUE(eventually([&] { return !map->bridge().isPreparing(); }));
            clock.advance(200ms);
            EXPECT_EQ(metersFromCentre(map, moved.position) < 2, step.brought) << metersFromCentre(map, moved.position);
        }
    }
}

TEST_F(LiveFleetMapTest, GlideJumpStaleFixesAndPlainTextPopups)
{
    auto window = makeWindow(QSize(1000, 700));
    LiveFleetMap* map = show(*window);
    LiveMapConfiguration c;
    c.vehicles = fleet.mid(0, 3);
    c.vehicles[0].model = u"<b>Actros</b>"_s;
    c.vehicles[0].name = u"<i>Truck 0</i>"_s;
    // With a vehicle selected, new fixes are position updates: the others glide.
    c.selectedVehicle = c.vehicles[1];
    apply(map, c);
    const QString key = c.vehicles[0].key();

    // 50 m glides over 650 ms with the 2p² ease; 6 km jumps.
    const LatLng start = c.vehicles[0].position;
    c.vehicles[0].position = vincentyDestination(start, 0, 50);
    c.vehicles[0].lastReportAt = c.vehicles[0].lastReportAt->addSecs(5);
    map->setConfiguration(c);
    ASSERT_TRUE(eventually([&] { return map->isAnimating(); }));
    clock.advance(325ms);
    const double half = haversineMeters(start, *markerPosition(map, key), 6371000);
    EXPECT_NEAR(half, 25, 3) << "halfway at half time";
    clock.advance(400ms);
    EXPECT_LT(haversineMeters(*markerPosition(map, key), c.vehicles[0].position, 6371000), 0.01);
    c.vehicles[0].position = vincentyDestination(c.vehicles[0].position, 90, 6000);
    c.vehicles[0].lastReportAt = c.vehicles[0].lastReportAt->addSecs(5);
    map->setConfiguration(c);
    ASSERT_TRUE(eventually([&] { return !map->bridge().isPreparing(); }));
    EXPECT_LT(haversineMeters(*markerPosition(map, key), c.vehicles[0].position, 6371000), 0.01) << "jumped";

    // An older fix leaves the marker where it is.
    const LatLng kept = c.vehicles[0].position;
    c.vehicles[0].position = start;
    c.vehicles[0].lastReportAt = c.vehicles[0].lastReportAt->addSecs(-60);
    apply(map, c);
    EXPECT_LT(haversineMeters(*markerPosition(map, key), kept, 6371000), 0.01);

    // A click on the marker selects it through the screen and opens its popup, as plain text.
    QSignalSpy selected(&map->bridge(), &LiveMapBridge::vehicleSelected);
    map->map().setCamera(GeoPoint{kept.latitude, kept.longitude}, 12);
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, screenOf(map, kept).toPoint());
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].value<GpsVehicle>().key(), key);
    auto* text = child<QLabel>(map, "live-map-popup-text");
    EXPECT_EQ(text->textFormat(), Qt::PlainText);
    EXPECT_TRUE(popupText(map).startsWith(u"<i>Truck 0</i>\nMoving (62.0 km/h)\nProvider: AdvanceGPS\nSpeed: 62.0 km/h\nPosition: "_s))
        << popupText(map).toStdString();
    EXPECT_TRUE(popupText(map).endsWith(u"\nModel: <b>Actros</b>\nReg: CA 1000"_s));
    c.selectedVehicle = c.vehicles[0];
    apply(map, c);
    EXPECT_TRUE(eventually([&] { return tiles.tilesServed() >= 4; }));
    saveThemedPictures(window.get(), u"live-fleet-map-popup"_s);

    // Emptied: every marker and the popup go.
    c.vehicles.clear();
    c.selectedVehicle.reset();
    apply(map, c);
    EXPECT_TRUE(map->map().markers().isEmpty());
    EXPECT_TRUE(popupText(map).isEmpty());
}

TEST_F(LiveFleetMapTest, HoverPopupsCloseAfterThePointerLeftAndNeverReplaceAClickedOne)
{
    auto window = makeWindow(QSize(1000, 700));
    LiveFleetMap* map = show(*window);
    LiveMapConfiguration c;
    c.vehicles = fleet.mid(0, 3);
    apply(map, c);
    const LatLng first = c.vehicles[0].position;
    map->map().setCamera(GeoPoint{first.latitude, first.longitude}, 10);
    const QPoint onFirst = screenOf(map, first).toPoint();
    const QPoint onSecond = screenOf(map, c.vehicles[1].position).toPoint();
    const QPoint aside = onFirst + QPoint(0, 120);
    auto* close = child<QFrame>(map, "live-map-popup")->findChild<QToolButton*>();

    // Hovering opens the popup without a close button; it closes 220 ms after the pointer left.
    QTest::mouseMove(&map->map(), aside);
    QTest::mouseMove(&map->map(), onFirst);
    EXPECT_TRUE(popupText(map).startsWith(c.vehicles[0].name + u'\n')) << popupText(map).toStdString();
    EXPECT_FALSE(close->isVisible());
    QTest::mouseMove(&map->map(), aside);
    clock.advance(200ms);
    EXPECT_FALSE(popupText(map).isEmpty());
    QTest::mouseMove(&map->map(), onFirst);
    clock.advance(300ms);
    EXPECT_FALSE(popupText(map).isEmpty()) << "back on the marker in time";
    QTest::mouseMove(&map->map(), aside);
    clock.advance(230ms);
    EXPECT_TRUE(popupText(map).isEmpty());

    // A clicked popup has a close button, and no hover replaces it.
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, onFirst);
    EXPECT_TRUE(close->isVisible());
    QTest::mouseMove(&map->map(), onSecond);
    clock.advance(1s);
    EXPECT_TRUE(popupText(map).startsWith(c.vehicles[0].name + u'\n'));
    click(close);
    EXPECT_TRUE(popupText(map).isEmpty());
    QTest::mouseMove(&map->map(), aside);
    QTest::mouseMove(&map->map(), onSecond);
    EXPECT_TRUE(popupText(map).startsWith(c.vehicles[1].name + u'\n')) << popupText(map).toStdString() << map->map().markerAt(onSecond).toStdString();
}

TEST_F(LiveFleetMapTest, TrailStopsAndParkedBadge)
{
    auto window = makeWindow(QSize(1000, 700));
    LiveFleetMap* map = show(*window);
    LiveMapConfiguration c;
    GpsVehicle parked = fleetVehicle(4);
    parked.speed = 0;
    parked.ignition = false;
    const Instant now = clock.now();
    parked.lastReportAt = now.addSecs(-3 * 3600);
    c.vehicles = {parked, fleetVehicle(5)};
    c.selectedVehicle = parked;
    // 3,000 samples, 3 s apart, along a road; a standstill of 40 minutes in the middle; the last
    // 20 minutes standing where the vehicle is now.
    QList<GpsHistoryPoint> trail;
    LatLng at = vincentyDestination(parked.position, 200, 12000);
    const Instant from = now.addSecs(-3000 * 3 - 40 * 60 - 21 * 60);
    Instant t = from;
    for (int i = 0; i < 3000; ++i) {
        GpsHistoryPoint p;
        p.happens = t;
        p.speed = 60;
        p.position = at;
        p.address = u"Road <E79>"_s;
        trail.append(p);
        if (i == 1500) {
            for (int m = 1; m <= 40; ++m) {
                p.happens = t.addSecs(m * 60);
                p.speed = 0;
                trail.append(p);
            }
            t = t.addSecs(40 * 60);
        }
        t = t.addSecs(3);
        at = vincentyDestination(at, 20, 4);
    }
    for (int m = 0; m <= 20; ++m) {
        GpsHistoryPoint p;
        p.happens = now.addSecs((m - 20) * 60);
        p.speed = 0;
        p.position = parked.position;
        trail.append(p);
    }
    c.trailPoints = trail;
    c.showTrail = true;
    apply(map, c);
    clock.advance(1s);
    settle(map);
    const auto lines = map->map().polylines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].id, u"selected-vehicle-trail"_s);
    EXPECT_EQ(lines[0].points.size(), 1500);
    EXPECT_EQ(map->parkedBadge(), u"20m"_s) << "the ongoing stop rides on the parked vehicle";
    const auto selectedMarker = std::find_if(map->map().markers().cbegin(), map->map().markers().cend(),
        [&](const MapMarker& m) { return m.id == u"vehicle:"_s + parked.key(); });
    ASSERT_NE(selectedMarker, map->map().markers().cend());
    EXPECT_EQ(selectedMarker->badge, u"20m"_s);
    EXPECT_EQ(markerCount(map, u"stop:"_s), 1) << "of two stops, the ongoing one has no marker of its own";
    // The day's trail carries its note over the map, in the user's language.
    auto* note = child<TodayTrailNote>(map, "gps-today-trail-note");
    auto* noteText = child<QLabel>(note, "gps-today-trail-note-text");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(noteText->text(), u"Today trail • All times in BG time"_s);
    AppStrings::setScope(window.get(), Language::bulgarian);
    EXPECT_EQ(noteText->text(), u"Следа за деня • Всички часове са в БГ време"_s);
    AppStrings::setScope(window.get(), Language::english);

    // The trail points show from zoom 11, and a click on one opens its popup.
    map->map().setCamera(GeoPoint{trail[10].position.latitude, trail[10].position.longitude}, 16);
    QCoreApplication::processEvents();
    EXPECT_EQ(markerCount(map, u"trail:"_s), 1500);
    // The pointer on a point shows its card, which goes 120 ms after the pointer left; a click
    // pins it with a close button.
    auto* close = child<QFrame>(map, "live-map-popup")->findChild<QToolButton*>();
    const QPoint onPoint = screenOf(map, trail[10].position).toPoint();
    ASSERT_TRUE(map->map().markerAt(onPoint).startsWith(u"trail:"_s));
    QTest::mouseMove(&map->map(), onPoint + QPoint(0, 150));
    QTest::mouseMove(&map->map(), onPoint);
    EXPECT_TRUE(popupText(map).startsWith(u"Point "_s)) << popupText(map).toStdString();
    EXPECT_FALSE(close->isVisible());
    QTest::mouseMove(&map->map(), onPoint + QPoint(0, 150));
    clock.advance(100ms);
    EXPECT_FALSE(popupText(map).isEmpty());
    clock.advance(30ms);
    EXPECT_TRUE(popupText(map).isEmpty());
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, onPoint);
    EXPECT_TRUE(popupText(map).startsWith(u"Point "_s));
    EXPECT_TRUE(close->isVisible());
    click(close);
    map->map().setCamera(map->map().center(), 10);
    EXPECT_EQ(markerCount(map, u"trail:"_s), 0);
    map->map().setCamera(GeoPoint{parked.position.latitude, parked.position.longitude}, 13);
    QCoreApplication::processEvents();

    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, screenOf(map, parked.position).toPoint());
    EXPECT_TRUE(popupText(map).contains(u"Parked for: 20m\nSince (BG time): "_s)) << popupText(map).toStdString();
    EXPECT_TRUE(eventually([&] { return tiles.tilesServed() >= 4; }));
    saveThemedPictures(window.get(), u"live-fleet-map-trail"_s);

    c.showTrail = false;
    apply(map, c);
    EXPECT_TRUE(map->map().polylines().isEmpty());
    EXPECT_TRUE(map->parkedBadge().isEmpty());
    EXPECT_FALSE(note->isVisible());
}

TEST_F(LiveFleetMapTest, GeofencesRoutesLayersAndStreetView)
{
    auto window = makeWindow(QSize(1000, 700));
    LiveFleetMap* map = show(*window);
    LiveMapConfiguration c;
    c.vehicles = fleet.mid(0, 5);
    Geofence depot;
    depot.id = u"depot"_s;
    depot.name = u"Depot"_s;
    depot.type = GeofenceType::circle;
    depot.radius = 400;
    depot.coordinates = {{{u"lat"_s, 42.65}, {u"lng"_s, 23.35}}};
    Geofence line;
    line.id = u"line"_s;
    line.type = GeofenceType::polygon;
    line.coordinates = {{{u"lat"_s, 42.0}, {u"lng"_s, 23.0}}, {{u"lat"_s, 42.1}, {u"lng"_s, 23.0}}};
    c.handlesGeofenceSelection = true;
    c.handlesMapTap = true;
    c.createsGeofences = true;
    apply(map, c);
    c.geofences = {depot, line};
    c.focusedGeofenceId = u"depot"_s;
    apply(map, c);
    ASSERT_EQ(map->map().areas().size(), 1) << "a polygon of two points is not drawn";
    EXPECT_LT(metersFromCentre(map, LatLng{42.65, 23.35}), 50) << "focused";
    EXPECT_LE(map->map().zoom(), 15);

    QSignalSpy geofences(&map->bridge(), &LiveMapBridge::geofenceSelected);
    QSignalSpy taps(&map->bridge(), &LiveMapBridge::mapTapped);
    QSignalSpy create(&map->bridge(), &LiveMapBridge::createGeofenceRequested);
    const QPointF edge = screenOf(map, vincentyDestination(LatLng{42.65, 23.35}, 0, 400));
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, (edge + QPointF(0, 4)).toPoint());
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, screenOf(map, LatLng{42.65, 23.352}).toPoint());
    QTest::mouseClick(&map->map(), Qt::RightButton, {}, screenOf(map, LatLng{42.65, 23.352}).toPoint());
    EXPECT_EQ(geofences.size(), 1) << "4 px from the outline";
    EXPECT_EQ(taps.size(), 1) << "inside the fill is a plain tap";
    ASSERT_EQ(create.size(), 1);
    EXPECT_NEAR(create[0][0].value<LatLng>().longitude, 23.352, 1e-4);

    // The planned route animated in green; the quick-plan route fitted at 12 or farther.
    c.plannedRoutePoints = QList<LatLng>{{42.6, 23.3}, {42.2, 24.7}, {43.2, 27.9}};
    QList<MapRouteWaypoint> stops(2);
    stops[0] = MapRouteWaypoint{42.6, 23.3, u"loading"_s, u"Sofia <depot>"_s, false, false};
    stops[1] = MapRouteWaypoint{43.2, 27.9, u"unloading"_s, std::nullopt, false, true};
    c.plannedRouteWaypoints = stops;
    c.animatePlannedRoute = true;
    c.quickPlanRoutePoints = QList<LatLng>{{42.1, 24.7}, {42.5, 27.4}};
    apply(map, c);
    ASSERT_EQ(map->map().polylines().size(), 2);
    EXPECT_EQ(map->map().polylines()[0].color, QColor(0x21, 0xC4, 0x5D));
    EXPECT_LE(map->map().zoom(), 12);
    const auto waypoint = std::find_if(map->map().markers().cbegin(), map->map().markers().cend(),
        [](const MapMarker& m) { return m.id == u"waypoint:0"; });
    ASSERT_NE(waypoint, map->map().markers().cend());
    EXPECT_EQ(waypoint->label, u"1. Sofia <depot>"_s);

    // The animated route's dashes step every 180 ms; a press on the map holds them until 700 ms
    // after it, the camera's moves 260 ms, and then they go on.
    const auto dashes = [&] { return map->map().polylines()[0].dashPattern; };
    clock.advance(2s);
    const int before = int(std::find_if(std::begin(kDashSteps), std::end(kDashSteps), [&](const QList<qreal>& d) { return d == dashes(); })
        - std::begin(kDashSteps));
    ASSERT_LT(before, 14);
    clock.advance(180ms);
    EXPECT_EQ(dashes(), kDashSteps[(before + 1) % 14]);
    const QPoint onMap = map->map().rect().center() + QPoint(0, 200);
    QTest::mousePress(&map->map(), Qt::LeftButton, {}, onMap);
    QTest::mouseMove(&map->map(), onMap + QPoint(40, 0));
    clock.advance(600ms);
    EXPECT_EQ(dashes(), kDashSteps[(before + 1) % 14]) << "held";
    QTest::mouseRelease(&map->map(), Qt::LeftButton, {}, onMap + QPoint(40, 0));
    clock.advance(400ms);
    EXPECT_NE(dashes(), kDashSteps[(before + 1) % 14]) << "going on";
    c.animatePlannedRoute = false;
    apply(map, c);
    EXPECT_EQ(map->map().polylines()[0].dashPattern, (QList<qreal>{2, 2}));
    EXPECT_EQ(map->map().polylines()[0].color, QColor(0x21, 0x96, 0xF3));

    // Layers and satellite, app-wide.
    MapOverlayState state;
    state.toll = true;
    overlays.update(state);
    EXPECT_EQ(map->map().overlayTileSources().size(), 1);
    click(child<QToolButton>(map, "live-map-satellite"));
    EXPECT_TRUE(overlays.state().satelliteView);
    EXPECT_EQ(map->map().baseTileSource(), layers->satellite());
    click(child<QToolButton>(map, "live-map-satellite"));
    EXPECT_EQ(map->map().baseTileSource(), source.get());
    // Imagery refused (a key or quota problem) goes back to the map without a word.
    tiles.setScenario(TileFake::Scenario::satelliteRefused);
    map->map().setCamera(GeoPoint{48.2082, 16.3738}, 12);
    click(child<QToolButton>(map, "live-map-satellite"));
    EXPECT_TRUE(eventually([&] { return !overlays.state().satelliteView; }, 10000));
    EXPECT_EQ(map->map().baseTileSource(), source.get());
    EXPECT_FALSE(child<QToolButton>(map, "live-map-satellite")->isChecked());
    tiles.setScenario(TileFake::Scenario::normal);

    // Street View: a click places the pin, its link opens the captured point's address.
    click(child<QToolButton>(map, "live-map-street-view"));
    EXPECT_TRUE(map->bridge().streetViewMode());
    const LatLng pick{42.6977, 23.3219};
    map->map().setCamera(GeoPoint{pick.latitude, pick.longitude}, 14);
    QTest::mouseClick(&map->map(), Qt::LeftButton, {}, map->map().rect().center());
    EXPECT_EQ(taps.size(), 1) << "no tap while picking";
    EXPECT_TRUE(popupText(map).startsWith(u"Street View\n42.69"_s)) << popupText(map).toStdString();
    click(child<QPushButton>(map, "live-map-open-street-view"));
    ASSERT_EQ(opener.opened.size(), 1);
    const QString address = opener.opened[0].toString(QUrl::FullyEncoded);
    EXPECT_TRUE(address.startsWith(u"https://www.google.com/maps/@?api=1&map_action=pano&viewpoint=42.69"_s)) << address.toStdString();
    EXPECT_FALSE(map->bridge().streetViewMode());
    EXPECT_FALSE(child<QToolButton>(map, "live-map-street-view")->isChecked());
}

TEST_F(LiveFleetMapTest, TheUsersDefaultModeIsAppliedOnce)
{
    auto window = makeWindow(QSize(600, 400));
    auto* map = new LiveFleetMap({source.get(), nullptr, layers.get(), &opener, &clock}, window.get());
    EXPECT_EQ(map->map().baseTileSource(), source.get()) << "normal until the mode is known";
    map->applyDefaultMapMode(u"satellite"_s);
    EXPECT_TRUE(map->bridge().satelliteView());
    EXPECT_EQ(map->map().baseTileSource(), layers->satellite());
    map->applyDefaultMapMode(u"normal"_s);
    EXPECT_TRUE(map->bridge().satelliteView()) << "a later change is for the next map";
}

} // namespace
} // namespace quorvane::testing
