#include "UiTestSupport.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/shell/AppTheme.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/WebMercator.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quorvane;
using namespace quorvane::testing;
using webMercator::GeoPoint;

namespace {

struct TileServer {
    FakeHttpServer server;
    TileFake tiles{server};
    ManualClock clock;

    MapTileSettings settings() const
    {
        MapTileSettings s;
        s.host = tiles.host();
        return s;
    }
    std::unique_ptr<MapTileSource> source(int capacity = 512)
    {
        return std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings(), capacity);
    }
};

// A map in a shown window over its own tile server.
struct ShownMap {
    TileServer f;
    std::unique_ptr<MapTileSource> source = f.source();
    std::unique_ptr<QWidget> window = makeWindow(QSize(400, 300));
    TileMapWidget* map = new TileMapWidget(*source, window.get());

    ShownMap(GeoPoint center, double zoom)
    {
        map->resize(400, 300);
        map->setCamera(center, zoom);
        window->show();
    }
};

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, QPointF from, QPointF to)
{
    sendMouse(widget, QEvent::MouseButtonPress, from, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseMove, to, Qt::LeftButton);
    sendMouse(widget, QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void expectNear(GeoPoint actual, GeoPoint expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.lat, expected.lat, tolerance);
    EXPECT_NEAR(actual.lng, expected.lng, tolerance);
}

MapMarker marker(const QString& id, double lat, double lng, const QString& label = {})
{
    MapMarker m;
    m.id = id;
    m.position = {lat, lng};
    m.label = label;
    m.tooltip = label;
    return m;
}

} // namespace

TEST(WebMercator, ProjectsAndReadsBackPositions)
{
    struct Case {
        GeoPoint point;
        double zoom;
        QPointF pixel;
    };
    const Case cases[] = {
        {{0, 0}, 0, {128, 128}},
        {{0, -180}, 1, {0, 256}},
        {{webMercator::kMaxLatitude, 180}, 0, {256, 0}},
        {{-webMercator::kMaxLatitude, 0}, 2, {512, 1024}},
        // Sofia at zoom 10 lies in tile 578/377, as tile servers number it.
        {{42.6977, 23.3219}, 10, {148054.48931555555, 96624.87774465198}},
    };
    for (const Case& c : cases) {
        const QPointF pixel = webMercator::project(c.point, c.zoom);
        EXPECT_NEAR(pixel.x(), c.pixel.x(), 1e-6) << c.point.lat << ',' << c.point.lng;
        EXPECT_NEAR(pixel.y(), c.pixel.y(), 1e-6) << c.point.lat << ',' << c.point.lng;
        expectNear(webMercator::unproject(pixel, c.zoom), c.point, 1e-9);
    }
    // Beyond the projection's limit a latitude is held at it.
    EXPECT_NEAR(webMercator::project({89.9, 0}, 0).y(), 0, 1e-6);
}

TEST(WebMercator, ZoomToFitTakesTheTighterSideAndItsLimits)
{
    // A box of 2 x 1 pixels at zoom 0 in 512 x 512 less 0 padding: 2^8 from the width.
    EXPECT_DOUBLE_EQ(webMercator::zoomToFit(QRectF(0, 0, 2, 1), QSizeF(512, 512), 0, 0, 20), 8);
    EXPECT_DOUBLE_EQ(webMercator::zoomToFit(QRectF(0, 0, 2, 1), QSizeF(512, 512), 0, 0, 5), 5);
    EXPECT_DOUBLE_EQ(webMercator::zoomToFit(QRectF(0, 0, 200, 200), QSizeF(100, 100), 0, 2, 20), 2);
    // One point: the highest zoom allowed; a viewport eaten by its padding: the lowest.
    EXPECT_DOUBLE_EQ(webMercator::zoomToFit(QRectF(5, 5, 0, 0), QSizeF(300, 200), 36, 2, 13), 13);
    EXPECT_DOUBLE_EQ(webMercator::zoomToFit(QRectF(0, 0, 2, 1), QSizeF(60, 60), 36, 2, 13), 2);
}

TEST(MapTileSource, FetchesATileOnceWithTheApplicationsNameAndCachesIt)
{
    TileServer f;
    auto source = f.source();
    QSignalSpy ready(source.get(), &MapTileSource::tileReady);
    const MapTileKey key{3, 4, 2};
    EXPECT_EQ(source->tileUrl(key), f.server.url(QStringLiteral("/tiles/3/4/2.png")));
    source->request(key);
    source->request(key); // already running: not asked again
    ASSERT_TRUE(eventually([&] { return ready.size() == 1; }));
    EXPECT_EQ(ready.at(0).at(0).value<MapTileKey>(), key);
    const QList<HttpRequest> sent = f.server.requests();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].path, QStringLiteral("/tiles/3/4/2.png"));
    EXPECT_EQ(sent[0].header("User-Agent"), "com.quorvane.app");
    ASSERT_NE(source->cached(key), nullptr);
    EXPECT_EQ(source->cached(key)->size(), QSize(256, 256));
    source->request(key); // cached: no request
    // A request would be posted: after one turn of the loop none may have been sent.
    QTest::qWait(0);
    EXPECT_EQ(f.server.requests().size(), 1);
    EXPECT_EQ(source->runningCount(), 0);
}

TEST(MapTileSource, AsksNothingOutsideTheWorldOrItsZoomLimits)
{
    TileServer f;
    auto source = f.source();
    for (const MapTileKey key : {MapTileKey{2, 4, 0}, MapTileKey{2, 0, -1}, MapTileKey{-1, 0, 0}, MapTileKey{20, 0, 0}})
        source->request(key);
    EXPECT_EQ(source->runningCount() + source->waitingCount(), 0);
    EXPECT_TRUE(source->tileUrl(MapTileKey{2, 4, 0}).isEmpty());
}

TEST(MapTileSource, AFailedTileWaitsBeforeItIsAskedAgain)
{
    struct Case {
        const char* name;
        TileFake::Scenario scenario;
    };
    for (const Case& c : {Case{"500", TileFake::Scenario::http500}, Case{"closed", TileFake::Scenario::closed},
                          Case{"not a PNG", TileFake::Scenario::notPng}}) {
        SCOPED_TRACE(c.name);
        TileServer f;
        f.tiles.setScenario(c.scenario);
        auto source = f.source();
        QSignalSpy failed(source.get(), &MapTileSource::tileFailed);
        const MapTileKey key{1, 1, 1};
        source->request(key);
        ASSERT_TRUE(eventually([&] { return failed.size() == 1; }));
        EXPECT_EQ(source->cached(key), nullptr);
        f.tiles.setScenario(TileFake::Scenario::normal);
        source->request(key);
        EXPECT_EQ(source->runningCount(), 0) << "asked again at once";
        f.clock.advance(MapTileSource::kRetryAfter);
        QSignalSpy ready(source.get(), &MapTileSource::tileReady);
        source->request(key);
        ASSERT_TRUE(eventually([&] { return ready.size() == 1; }));
        EXPECT_NE(source->cached(key), nullptr);
    }
}

TEST(MapTileSource, AStalledTileEndsAtItsDeadlineAndFreesItsSlot)
{
    TileServer f;
    f.tiles.setScenario(TileFake::Scenario::stalled);
    f.tiles.setStallDelay(std::chrono::seconds(60));
    auto source = f.source();
    QSignalSpy failed(source.get(), &MapTileSource::tileFailed);
    source->request(MapTileKey{0, 0, 0});
    ASSERT_TRUE(f.server.waitForRequests(1));
    EXPECT_EQ(source->runningCount(), 1);
    f.clock.advance(MapTileSource::kRequestDeadline);
    ASSERT_TRUE(eventually([&] { return failed.size() == 1; }));
    EXPECT_EQ(source->runningCount(), 0);
}

TEST(MapTileSource, ASourceThatGoesEndsItsTilesInFlight)
{
    TileServer f;
    f.tiles.setScenario(TileFake::Scenario::stalled);
    f.tiles.setStallDelay(std::chrono::seconds(60));
    auto source = f.source();
    source->request(MapTileKey{0, 0, 0});
    source->request(MapTileKey{1, 0, 0});
    ASSERT_TRUE(f.server.waitForRequests(2));
    EXPECT_EQ(f.clock.pendingTimers(), 2) << "each tile runs against its deadline";
    source.reset();
    EXPECT_EQ(f.clock.pendingTimers(), 0) << "the requests ended with their source, not at their deadline";
    f.clock.advance(MapTileSource::kRequestDeadline);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.server.requests().size(), 2);
}

TEST(MapTileSource, RunsAFewAtOnceNewestFirstAndKeepsTheCacheBounded)
{
    TileServer f;
    auto source = f.source(4);
    QList<MapTileKey> order;
    QObject::connect(source.get(), &MapTileSource::tileReady, [&](MapTileKey key) { order.append(key); });
    for (int x = 0; x < 8; ++x)
        source->request(MapTileKey{3, x, 0});
    EXPECT_EQ(source->runningCount(), MapTileSource::kMaxRunning);
    EXPECT_EQ(source->waitingCount(), 8 - MapTileSource::kMaxRunning);
    ASSERT_TRUE(eventually([&] { return order.size() == 8; }));
    // The two that waited went newest first.
    EXPECT_LT(order.indexOf(MapTileKey{3, 7, 0}), order.indexOf(MapTileKey{3, 6, 0}));
    EXPECT_EQ(source->cachedCount(), 4);
    EXPECT_NE(source->cached(order.last()), nullptr);
}

// The base layer switch and overlays over the fake's satellite and overlay routes: the imagery
// replaces the streets pixel for pixel, an overlay's mark lies over the base while its
// transparent parts show the base, removing it brings the base back, and the attribution follows.
TEST(TileMapWidget, BaseLayerSwitchAndOverlayLayers)
{
    ShownMap shown({42.7, 23.3}, 6);
    auto& f = shown.f;
    TileMapWidget* map = shown.map;
    MapTileSettings imagery = f.settings();
    imagery.host = QUrl(f.tiles.host().toString() + QStringLiteral("/satellite"));
    imagery.attribution = QStringLiteral("© Imagery");
    MapTileSource satellite(std::make_shared<NetworkHttpClient>(), f.clock, imagery);
    MapTileSettings tolls = f.settings();
    tolls.host = QUrl(f.tiles.host().toString() + QStringLiteral("/overlays/toll"));
    tolls.attribution.clear();
    MapTileSource toll(std::make_shared<NetworkHttpClient>(), f.clock, tolls);

    const QPointF middle = webMercator::project(map->center(), 6);
    const int tx = int(middle.x()) / 256;
    const int ty = int(middle.y()) / 256;
    const QPoint corner = map->toScreen(webMercator::unproject(QPointF(tx * 256, ty * 256), 6)).toPoint();
    const auto drawnAt = [&](QPoint inTile) { return map->grab().toImage().pixelColor(corner + inTile); };
    // (5, 5) lies in no street and no overlay mark; (120, 140) on the toll layer's line.
    const QPoint plain(5, 5);
    const QPoint onMark(140, 120);
    ASSERT_TRUE(map->rect().contains(corner + plain) && map->rect().contains(corner + onMark));
    ASSERT_TRUE(eventually([&] { return shown.source->cached(MapTileKey{6, tx, ty}) != nullptr; }));
    const QImage streetTile = QImage::fromData(TileFake::tilePng(6, tx, ty));
    EXPECT_EQ(drawnAt(plain), streetTile.pixelColor(plain));
    EXPECT_EQ(map->attribution(), f.settings().attribution);

    map->setBaseTileSource(satellite);
    EXPECT_EQ(map->baseTileSource(), &satellite);
    ASSERT_TRUE(eventually([&] { return satellite.cached(MapTileKey{6, tx, ty}) != nullptr; }));
    const QImage imageryTile = QImage::fromData(TileFake::satelliteTilePng(6, tx, ty));
    EXPECT_EQ(drawnAt(plain), imageryTile.pixelColor(plain));
    EXPECT_EQ(map->attribution(), QStringLiteral("© Imagery"));

    map->setOverlayTileSources({&toll});
    ASSERT_TRUE(eventually([&] { return toll.cached(MapTileKey{6, tx, ty}) != nullptr; }));
    const QImage mark = QImage::fromData(TileFake::overlayTilePng(QStringLiteral("toll"), 6, tx, ty));
    ASSERT_EQ(mark.pixelColor(onMark).alpha(), 255);
    ASSERT_EQ(mark.pixelColor(plain).alpha(), 0);
    EXPECT_EQ(drawnAt(onMark), mark.pixelColor(onMark)) << "the overlay lies over the imagery";
    EXPECT_EQ(drawnAt(plain), imageryTile.pixelColor(plain)) << "and shows it where it is transparent";
    EXPECT_TRUE(f.tiles.overlaysServed().contains(QStringLiteral("toll")));

    map->setOverlayTileSources({});
    map->setBaseTileSource(*shown.source);
    EXPECT_TRUE(map->overlayTileSources().isEmpty());
    EXPECT_EQ(drawnAt(onMark), streetTile.pixelColor(onMark));
    // A source that goes while still shown as an overlay is simply no longer drawn.
    {
        MapTileSource gone(std::make_shared<NetworkHttpClient>(), f.clock, tolls);
        map->setOverlayTileSources({&gone});
    }
    EXPECT_TRUE(map->overlayTileSources().isEmpty());
    EXPECT_EQ(drawnAt(plain), streetTile.pixelColor(plain));
}

TEST(TileMapWidget, DrawsTilesFromTheServerWithoutBlockingAndFillsGapsFromCoarserTiles)
{
    ShownMap shown({42.7, 23.3}, 6);
    auto& f = shown.f;
    auto& source = shown.source;
    TileMapWidget* map = shown.map;
    // The first paint returns at once with no tile: the land colour shows.
    ASSERT_TRUE(eventually([&] { return source->runningCount() + source->waitingCount() > 0 || source->cachedCount() > 0; }));
    ASSERT_TRUE(eventually([&] { return source->runningCount() == 0 && source->waitingCount() == 0; }));
    // Every tile of the view at zoom 6 came from the fake, with the x column wrapped into the world.
    for (const HttpRequest& request : f.server.requests())
        EXPECT_TRUE(request.path.startsWith(QStringLiteral("/tiles/6/"))) << request.path.toStdString();
    EXPECT_GE(f.server.requests().size(), 4);
    // The tile under the middle is drawn pixel for pixel where it belongs.
    const QPointF middle = webMercator::project(map->center(), 6);
    const int tx = int(middle.x()) / 256;
    const int ty = int(middle.y()) / 256;
    const QImage tile = QImage::fromData(TileFake::tilePng(6, tx, ty));
    const QImage drawn = map->grab().toImage();
    const QPoint corner = map->toScreen(webMercator::unproject(QPointF(tx * 256, ty * 256), 6)).toPoint();
    for (const QPoint at : {QPoint(2, 100), QPoint(100, 2), QPoint(66, 130), QPoint(30, 30), QPoint(200, 170)}) {
        if (map->rect().contains(corner + at)) {
            EXPECT_EQ(drawn.pixelColor(corner + at), tile.pixelColor(at)) << at.x() << ',' << at.y();
        }
    }
    // At zoom 7 nothing is cached yet: the zoom-6 tiles stand in, scaled, so no land-only gaps.
    f.server.clearRequests();
    f.tiles.setScenario(TileFake::Scenario::stalled);
    map->setCamera({42.7, 23.3}, 7);
    const QImage fallback = map->grab().toImage();
    // Without them the view would be bare land colour; with them it has the fake's streets.
    int streets = 0;
    for (int y = 0; y < fallback.height(); y += 4) {
        for (int x = 0; x < fallback.width(); x += 4)
            streets += fallback.pixelColor(x, y) != QColor(0xf2, 0xef, 0xe9) ? 1 : 0;
    }
    EXPECT_GT(streets, (fallback.height() / 4) * (fallback.width() / 4) / 20) << "the coarser tiles did not stand in";
    EXPECT_TRUE(f.server.waitForRequests(1)) << "the zoom-7 tiles were asked for";
}

TEST(TileMapWidget, DrawsRouteLegsInTheirColoursUnderTheMarkers)
{
    ShownMap shown({42.7, 25.3}, 7);
    TileMapWidget* map = shown.map;
    const GeoPoint sofia{42.69, 23.32};
    const GeoPoint plovdiv{42.14, 24.75};
    const GeoPoint varna{43.21, 27.91};
    // Within the map and off both legs (Varna lies beyond its right edge).
    const GeoPoint alone{42.9, 25.3};
    map->setPolylines({{u"leg-0"_qs, {sofia, plovdiv}, QColor(Qt::red), 6}, {u"leg-1"_qs, {plovdiv, varna}, QColor(Qt::blue), 6},
        {u"single"_qs, {alone}, QColor(Qt::green), 6}});
    EXPECT_EQ(map->polylines().size(), 3);
    const QImage drawn = map->grab().toImage();
    const QPointF a = map->toScreen(sofia);
    const QPointF b = map->toScreen(plovdiv);
    const QPointF c = map->toScreen(varna);
    const QPoint single = map->toScreen(alone).toPoint();
    ASSERT_TRUE(drawn.rect().contains(single));
    EXPECT_EQ(drawn.pixelColor(((a + b) / 2).toPoint()), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(((b + c) / 2).toPoint()), QColor(Qt::blue));
    // A marker on a leg covers it; a one-point line draws nothing.
    map->setMarkers({MapMarker{u"m"_qs, plovdiv, QString(), QString()}});
    const QImage covered = map->grab().toImage();
    EXPECT_NE(covered.pixelColor(map->toScreen(plovdiv).toPoint() + QPoint(0, -12)), QColor(Qt::red));
    EXPECT_NE(drawn.pixelColor(single), QColor(Qt::green));
    map->setPolylines({});
    EXPECT_NE(map->grab().toImage().pixelColor(((a + b) / 2).toPoint()), QColor(Qt::red));
}

// A line that runs back along itself is drawn whole: a stretch beyond the ends of its straight
// run (out along a road and partly back, or starting halfway and going back first) is not thinned
// away with the vertices that lie on the run.
TEST(TileMapWidget, DrawsTheStretchOfALineThatTurnsBackAlongItself)
{
    struct Case {
        const char* name;
        QList<GeoPoint> points;
        // Halfway along the stretch that leaves the run between the line's first and last point.
        GeoPoint beyond;
    };
    const QList<Case> cases{
        {"out and partly back, north", {{42.4, 25.3}, {43.0, 25.3}, {42.7, 25.3}}, {42.85, 25.3}},
        {"halfway, back, then out", {{42.7, 25.3}, {42.4, 25.3}, {43.0, 25.3}}, {42.55, 25.3}},
        {"out and partly back, north-east", {{42.5, 24.8}, {43.0, 25.8}, {42.75, 25.3}}, {42.875, 25.55}},
    };
    for (const Case& c : cases) {
        ShownMap shown({42.7, 25.3}, 7);
        TileMapWidget* map = shown.map;
        map->setPolylines({{u"road"_qs, c.points, QColor(Qt::red), 6}});
        const QImage drawn = map->grab().toImage();
        const QPoint at = map->toScreen(c.beyond).toPoint();
        ASSERT_TRUE(drawn.rect().contains(at)) << c.name;
        EXPECT_EQ(drawn.pixelColor(at), QColor(Qt::red)) << c.name;
    }
}

// Dots come from a drawn sprite per colour and size: each in its own colour with its white rim,
// a new colour at the same place drawn in that colour; the dot layer alike.
TEST(TileMapWidget, DrawsDotsInTheirColoursWithTheirRims)
{
    ShownMap shown({42.7, 25.3}, 7);
    TileMapWidget* map = shown.map;
    const auto dot = [](const char* id, GeoPoint at, QColor color) {
        MapMarker m{QString::fromLatin1(id), at, QString(), QString()};
        m.glyph = 0;
        m.size = 9;
        m.color = color;
        return m;
    };
    const GeoPoint west{42.69, 23.32};
    const GeoPoint east{43.21, 26.91};
    map->setMarkers({dot("a", west, Qt::red), dot("b", east, Qt::blue)});
    QImage drawn = map->grab().toImage();
    const QPoint a = map->toScreen(west).toPoint();
    const QPoint b = map->toScreen(east).toPoint();
    EXPECT_EQ(drawn.pixelColor(a), QColor(Qt::red));
    EXPECT_EQ(drawn.pixelColor(b), QColor(Qt::blue));
    // The rim, 4 pixels out: white over the tile's land colour.
    const QColor rim = drawn.pixelColor(a + QPoint(4, 0));
    EXPECT_GT(rim.lightness(), 200) << rim.name().toStdString();
    map->setMarkers({dot("a", west, Qt::green), dot("b", east, Qt::blue)});
    drawn = map->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(a), QColor(Qt::green));
    EXPECT_EQ(drawn.pixelColor(b), QColor(Qt::blue));

    map->setMarkers({});
    map->setDotLayer({MapDot{west, QColor(Qt::magenta)}}, 5);
    EXPECT_EQ(map->grab().toImage().pixelColor(a), QColor(Qt::magenta));
    map->setDotLayer({MapDot{west, QColor(Qt::magenta)}}, 9);
    EXPECT_NE(map->grab().toImage().pixelColor(a), QColor(Qt::magenta)) << "below the layer's zoom";
}

// Only the view's part of a line is drawn, into one layer of the view's size: a line whose ends lie
// far outside the view shows where it crosses it, and after a pan and a zoom it shows where it
// crosses the moved view.
TEST(TileMapWidget, ALineFarLargerThanTheViewIsDrawnWhereItCrossesTheViewAfterPansAndZooms)
{
    ShownMap shown({42.7, 25.3}, 12);
    TileMapWidget* map = shown.map;
    // From Lisbon to Tbilisi along the latitude of the middle of the view.
    map->setPolylines({{u"long"_qs, {GeoPoint{42.7, -9.1}, GeoPoint{42.7, 25.3}, GeoPoint{42.7, 44.8}}, QColor(Qt::red), 6}});
    const QPoint middle(map->width() / 2, map->height() / 2);
    EXPECT_EQ(map->grab().toImage().pixelColor(middle), QColor(Qt::red));
    EXPECT_NE(map->grab().toImage().pixelColor(middle + QPoint(0, 40)), QColor(Qt::red));
    // 40 pixels further north: the line now runs 40 pixels below the middle.
    const QPointF north = webMercator::project(map->center(), 12) - QPointF(0, 40);
    map->setCamera(webMercator::unproject(north, 12), 12);
    const QImage panned = map->grab().toImage();
    EXPECT_EQ(panned.pixelColor(middle + QPoint(0, 40)), QColor(Qt::red));
    EXPECT_NE(panned.pixelColor(middle), QColor(Qt::red));
    map->setCamera({42.7, 25.3}, 15);
    EXPECT_EQ(map->grab().toImage().pixelColor(middle), QColor(Qt::red));
    map->setCamera({42.7, 25.3}, 3);
    EXPECT_EQ(map->grab().toImage().pixelColor(middle), QColor(Qt::red));
}

TEST(TileMapWidget, PansByDraggingAndZoomsAroundTheWheelPointer)
{
    ShownMap shown({42.0, 25.0}, 8);
    TileMapWidget* map = shown.map;
    QSignalSpy moved(map, &TileMapWidget::cameraChanged);

    const GeoPoint underPointer = map->toGeo(QPointF(100, 100));
    drag(map, QPointF(100, 100), QPointF(250, 180));
    // What was under the pointer moved with it.
    expectNear(map->toGeo(QPointF(250, 180)), underPointer, 1e-6);
    EXPECT_GE(moved.size(), 1);

    const GeoPoint anchor = map->toGeo(QPointF(300, 80));
    QWheelEvent wheel(QPointF(300, 80), map->mapToGlobal(QPointF(300, 80)), QPoint(), QPoint(0, 240), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(map, &wheel);
    EXPECT_DOUBLE_EQ(map->zoom(), 10);
    expectNear(map->toGeo(QPointF(300, 80)), anchor, 1e-6);

    // The buttons and the keyboard step one level, within the limits.
    map->setZoomLimits(2, 10.5);
    click(child<QToolButton>(map, "mapZoomIn"));
    EXPECT_DOUBLE_EQ(map->zoom(), 10.5);
    EXPECT_FALSE(child<QToolButton>(map, "mapZoomIn")->isEnabled());
    QTest::keyClick(map, Qt::Key_Minus);
    EXPECT_DOUBLE_EQ(map->zoom(), 9.5);
    const GeoPoint before = map->center();
    QTest::keyClick(map, Qt::Key_Right);
    EXPECT_GT(map->center().lng, before.lng);
}

TEST(TileMapWidget, ADragWhoseReleaseTheMapNeverSawEndsAtTheNextMoveOrWhenTheFocusGoes)
{
    ShownMap shown({42.0, 25.0}, 8);
    TileMapWidget* map = shown.map;
    QSignalSpy clicked(map, &TileMapWidget::mapClicked);
    QSignalSpy dragged(map, &TileMapWidget::markerDragged);
    map->setMarkers({MapMarker{u"m"_qs, {42.0, 25.0}, QString(), QString()}});
    QList<MapMarker> markers = map->markers();
    markers[0].draggable = true;
    map->setMarkers(markers);

    // The button came up outside: the first move without it ends the pan, later moves move nothing.
    sendMouse(map, QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton);
    sendMouse(map, QEvent::MouseMove, QPointF(160, 130), Qt::LeftButton);
    sendMouse(map, QEvent::MouseMove, QPointF(200, 150), Qt::NoButton);
    const GeoPoint left = map->center();
    sendMouse(map, QEvent::MouseMove, QPointF(300, 250), Qt::LeftButton);
    sendMouse(map, QEvent::MouseButtonRelease, QPointF(300, 250), Qt::NoButton);
    EXPECT_EQ(map->center(), left);
    EXPECT_TRUE(clicked.isEmpty());

    // A marker dragged when the focus goes is not dropped.
    map->setFocus();
    const QPointF at = map->toScreen({42.0, 25.0});
    sendMouse(map, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(map, QEvent::MouseMove, at + QPointF(30, 0), Qt::LeftButton);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(map, &out);
    sendMouse(map, QEvent::MouseButtonRelease, at + QPointF(30, 0), Qt::NoButton);
    EXPECT_TRUE(dragged.isEmpty());
    EXPECT_TRUE(clicked.isEmpty());
}

TEST(TileMapWidget, MarkerClicksSelectAndDragsDoNot)
{
    ShownMap shown({43, 25}, 6);
    TileMapWidget* map = shown.map;
    map->setMarkers({marker(QStringLiteral("a"), 42.7, 23.3, QStringLiteral("Sofia")),
                     marker(QStringLiteral("b"), 43.2, 27.9, QStringLiteral("Varna"))});
    QSignalSpy clicked(map, &TileMapWidget::markerClicked);
    QSignalSpy selected(map, &TileMapWidget::selectedMarkerChanged);

    const QPointF varna = map->toScreen({43.2, 27.9});
    EXPECT_EQ(map->markerAt(varna + QPointF(15, 0)), QStringLiteral("b"));
    EXPECT_EQ(map->markerAt(varna + QPointF(25, 0)), QString());
    sendMouse(map, QEvent::MouseButtonPress, varna, Qt::LeftButton);
    sendMouse(map, QEvent::MouseButtonRelease, varna, Qt::NoButton);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toString(), QStringLiteral("b"));
    EXPECT_EQ(map->selectedMarkerId(), QStringLiteral("b"));

    // A drag that starts on a marker pans; it does not click.
    drag(map, map->toScreen({42.7, 23.3}), map->toScreen({42.7, 23.3}) + QPointF(40, 0));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_EQ(map->selectedMarkerId(), QStringLiteral("b"));

    // A press held on a marker is its long press, and no click; held elsewhere, the map's.
    QSignalSpy markerHeld(map, &TileMapWidget::markerLongPressed);
    QSignalSpy mapHeld(map, &TileMapWidget::mapLongPressed);
    const QPointF sofia = map->toScreen({42.7, 23.3});
    sendMouse(map, QEvent::MouseButtonPress, sofia, Qt::LeftButton);
    ASSERT_TRUE(markerHeld.wait(TileMapWidget::kLongPressMs * 3));
    sendMouse(map, QEvent::MouseButtonRelease, sofia, Qt::NoButton);
    EXPECT_EQ(markerHeld.at(0).at(0).toString(), QStringLiteral("a"));
    EXPECT_EQ(clicked.size(), 1);
    EXPECT_TRUE(mapHeld.isEmpty());
    sendMouse(map, QEvent::MouseButtonPress, sofia + QPointF(0, 120), Qt::LeftButton);
    ASSERT_TRUE(mapHeld.wait(TileMapWidget::kLongPressMs * 3));
    sendMouse(map, QEvent::MouseButtonRelease, sofia + QPointF(0, 120), Qt::NoButton);
    EXPECT_EQ(markerHeld.size(), 1);

    // New markers keep the selection while its marker stays; an unknown id is ignored.
    map->setMarkers({marker(QStringLiteral("b"), 43.2, 27.9)});
    EXPECT_EQ(map->selectedMarkerId(), QStringLiteral("b"));
    map->setSelectedMarkerId(QStringLiteral("zzz"));
    EXPECT_EQ(map->selectedMarkerId(), QStringLiteral("b"));
    map->setMarkers({marker(QStringLiteral("a"), 42.7, 23.3)});
    EXPECT_TRUE(map->selectedMarkerId().isEmpty());
    EXPECT_EQ(selected.size(), 2);
}

TEST(TileMapWidget, FitsItsMarkersWithThePaddingEvenBeforeItIsShown)
{
    TileServer f;
    auto source = f.source();
    auto window = makeWindow(QSize(500, 300));
    auto* map = new TileMapWidget(*source, window.get());
    map->setGeometry(0, 0, 500, 300);
    map->setMarkers({marker(QStringLiteral("a"), 42, 23), marker(QStringLiteral("b"), 44, 27),
                     marker(QStringLiteral("c"), 43.5, 24)});
    map->fitToMarkers(36, 16);
    window->show(); // the fit waited for the final size
    ASSERT_TRUE(eventually([&] { return map->isVisible(); }));
    const QRectF inner = QRectF(map->rect()).adjusted(35.9, 35.9, -35.9, -35.9);
    for (const MapMarker& m : map->markers())
        EXPECT_TRUE(inner.contains(map->toScreen(m.position))) << m.id.toStdString();
    // The tighter side touches its padding.
    double spare = 1e9;
    for (const MapMarker& m : map->markers()) {
        const QPointF p = map->toScreen(m.position);
        spare = std::min({spare, p.x() - 36, 464 - p.x(), p.y() - 36, 264 - p.y()});
    }
    EXPECT_NEAR(spare, 0, 0.5);
    EXPECT_NEAR(map->center().lng, 25, 1e-6);

    // One marker: centred at the highest zoom allowed.
    map->setMarkers({marker(QStringLiteral("a"), 42.5, 23.5)});
    map->fitToMarkers(36, 12);
    expectNear(map->center(), {42.5, 23.5}, 1e-9);
    EXPECT_DOUBLE_EQ(map->zoom(), 12);
}

TEST(Screenshots, TileMapWithMarkersInBothThemes)
{
    ensureFonts();
    TileServer f;
    auto source = f.source();
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto window = std::make_unique<QWidget>();
            applyTheme(dark ? buildDarkTheme() : buildLightTheme(), window.get());
            AppStrings::setScope(window.get(), language);
            window->resize(520, 360);
            auto* map = new TileMapWidget(*source, window.get());
            map->setGeometry(window->rect());
            MapMarker person = marker(QStringLiteral("d"), 42.15, 24.75, QStringLiteral("Plovdiv"));
            person.style = MapMarker::Style::glyph;
            person.glyph = materialIcon::myLocation;
            person.size = 48;
            person.glyphSize = 38;
            map->setMarkers({marker(QStringLiteral("a"), 42.70, 23.32, QStringLiteral("Sofia depot")),
                             marker(QStringLiteral("b"), 43.21, 27.91, QStringLiteral("Port Varna")),
                             marker(QStringLiteral("c"), 42.50, 27.47, QStringLiteral("Burgas")), person});
            map->setSelectedMarkerId(QStringLiteral("b"));
            window->show();
            map->fitToMarkers(48, 12);
            ASSERT_TRUE(eventually([&] {
                QCoreApplication::processEvents();
                return source->runningCount() == 0 && source->waitingCount() == 0 && source->cachedCount() > 0;
            }));
            const QString file = QStringLiteral("tile-map-%1-%2.png")
                                     .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"),
                                          language == Language::english ? QStringLiteral("en") : QStringLiteral("bg"));
            EXPECT_TRUE(map->grab().save(QDir(screenshotDir()).filePath(file)));
        }
    }
}
