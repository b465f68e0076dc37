// The live fleet map's costs: 500 vehicle items prepared (all changed, one changed); a day's trail
// of 3,000 points built into its payload; and 500 vehicle markers with 10,000 history points drawn
// and panned (20 pan steps) on the tile map, beside a bare QPainter drawing the same circles and
// beside the same markers copied from sprites (the anchor: a frame within twice the sprite blit's).
// Run the frames alternated, in one run:
//   build/app/gps/maps/tests/live_map_benchmark --benchmark_filter='20Steps' --benchmark_repetitions=5

#include "core/backend/NetworkHttpClient.h"
#include "core/ui/MapTileSource.h"
#include "gps/maps/ui/LiveFleetMap.h"
#include "testing/BenchmarkMain.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quorvane;

namespace {

// In fleet() 500 vehicles make 20 full rows of 25; another count changes how far north the grid
// reaches, and so how well the history points cover it.
constexpr int kVehicles = 500;
constexpr int kHistoryPoints = 10000;
const QSize kViewSize(1200, 800);

// Builds the same vehicles on each call, so runs can be compared. Vehicle 137 lands in row 5,
// column 12: latitude 41.5 + 0.5 = 42.0, longitude 22.5 + 2.4 = 24.9.
QList<GpsVehicle> fleet()
{
    QList<GpsVehicle> vehicles;
    for (int i = 0; i < kVehicles; ++i) {
        GpsVehicle v;
        v.id = QString::number(i);
        v.name = QStringLiteral("Truck %1").arg(i);
        v.plate = QStringLiteral("CA %1").arg(1000 + i);
        v.provider = GpsProvider::rangeGps;
        v.accountId = QStringLiteral("acc");
        v.position = LatLng{41.5 + (i / 25) * 0.1, 22.5 + (i % 25) * 0.2};
        // The index modulo 3 mixes three states: 0 drives at 62, 1 stands with the ignition on, 2
        // stands with it off. Vehicle 137 has remainder 2, so it is off.
        v.speed = i % 3 == 0 ? 62.0 : 0.0;
        v.direction = (i * 37) % 360;
        v.ignition = i % 3 == 1;
        // One fixed instant for the whole fleet keeps the time of the run out of the data. The LL
        // suffix matters: the product does not fit in a 32-bit int.
        v.lastReportAt = Instant::fromUtcMicros(1735689600LL * 1000000);
        vehicles.append(v);
    }
    return vehicles;
}

// The request carries no earlier key or items, so there is nothing to compare the vehicles with
// and the whole list counts as changed.
void BM_VehicleItemsAllChanged(benchmark::State& state)
{
    VehiclePayloadRequest request;
    request.vehicles = fleet();
    for (auto _ : state)
        benchmark::DoNotOptimize(prepareVehiclePayload(request));
}
BENCHMARK(BM_VehicleItemsAllChanged)->Unit(benchmark::kMicrosecond);

// The first payload is prepared outside the timed loop and becomes the previous state. The loop
// never stores its own result back, so each iteration meets the same single difference.
void BM_VehicleItemsOneChanged(benchmark::State& state)
{
    VehiclePayloadRequest request;
    request.vehicles = fleet();
    const VehiclePayload first = prepareVehiclePayload(request);
    request.previousKey = first.key;
    request.previousItems = first.items;
    // Vehicle 250 starts row 10, so its latitude goes from 42.5 to 42.501. This must come after
    // the first payload is prepared, or the two states would be equal.
    request.vehicles[250].position.latitude += 0.001;
    for (auto _ : state) {
        const VehiclePayload payload = prepareVehiclePayload(request);
        // Guards the meaning of the number: if more or fewer than one vehicle is sent, the run
        // reports an error instead of the time of some other workload.
        if (payload.sent.size() != 1)
            state.SkipWithError("expected one changed vehicle");
        benchmark::DoNotOptimize(payload);
    }
}
BENCHMARK(BM_VehicleItemsOneChanged)->Unit(benchmark::kMicrosecond);

void BM_TrailPayload3000(benchmark::State& state)
{
    QList<GpsHistoryPoint> trail;
    const Instant start = Instant::fromUtcMicros(1735689600LL * 1000000);
    for (int i = 0; i < 3000; ++i) {
        GpsHistoryPoint p;
        // 3,000 points 20 s apart cover 60,000 s, or 16 h 40 min; the last point is at 59,980 s.
        p.happens = start.addSecs(i * 20);
        p.position = LatLng{42 + i * 1e-4, 23 + std::sin(i * 0.01) * 0.01};
        // Alternates 200 points driving with 200 standing: points 0 to 199 have speed 55, 200 to
        // 399 have 0. That gives 15 stretches of 4,000 s each, so the trail has both moves and
        // stops.
        p.speed = (i / 200) % 2 ? 0 : 55;
        trail.append(p);
    }
    // The end time handed in is 60,000 s after the start, one 20 s step past the last point, and
    // is fixed like the trail itself.
    for (auto _ : state)
        benchmark::DoNotOptimize(buildTrailPayload(trail, start.addSecs(3000 * 20)));
}
BENCHMARK(BM_TrailPayload3000)->Unit(benchmark::kMillisecond);

// Member order matters: the tile fake uses the server, and the map holds plain pointers to the
// source and the clock. Destruction runs in reverse, so the map goes first and the server last.
struct Scene {
    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    std::unique_ptr<LiveFleetMap> map;
    QImage frame{kViewSize, QImage::Format_ARGB32_Premultiplied};
    QList<MapMarker> history;

    Scene()
    {
        MapTileSettings settings;
        settings.host = tiles.host();
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
        map = std::make_unique<LiveFleetMap>(LiveFleetMap::Dependencies{source.get(), nullptr, nullptr, nullptr, &clock});
        map->resize(kViewSize);
        map->show();
        LiveMapConfiguration c;
        c.vehicles = fleet();
        map->setConfiguration(c);
        // The vehicle list is prepared asynchronously. Without this wait the markers read back
        // below could lack the vehicles.
        testing::waitUntil([&] { return !map->bridge().isPreparing(); }, 5000);
        // Time moves only when the clock is advanced, here by at most 100 x 16 ms = 1.6 s, so that
        // animations end before the timing begins.
        for (int i = 0; i < 100 && map->isAnimating(); ++i)
            clock.advance(std::chrono::milliseconds(16));
        // 10,000 history points as small circles over the same area.
        for (int i = 0; i < kHistoryPoints; ++i) {
            MapMarker m;
            m.id = QStringLiteral("history:%1").arg(i);
            // A 100 by 100 grid: point 250 is at latitude 41.5 + 50 x 0.02 = 42.5 and longitude
            // 22.5 + 2 x 0.048 = 22.596.
            m.position = {41.5 + (i % 100) * 0.02, 22.5 + (i / 100) * 0.048};
            m.glyph = u' ';
            m.size = 9;
            m.glyphSize = 6;
            m.color = QColor(0x4C, 0xAF, 0x50);
            history.append(m);
        }
        // The vehicles' markers are read back and set again with the history points behind them,
        // so one list holds both kinds.
        QList<MapMarker> all = map->map().markers();
        all.append(history);
        map->map().setMarkers(all);
        // A first frame is painted untimed, then the scene waits until at least six tiles are
        // served. The pending events run last, so that replies already queued are handled before a
        // benchmark starts.
        map->map().render(&frame);
        testing::waitUntil([&] { return tiles.tilesServed() >= 6; }, 5000);
        QCoreApplication::processEvents();
    }
};

// One pan of 20 steps of 15 px, each step painted; its frame_ms stands beside the sprite blit's.
void BM_NativeMapPan20Steps(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    TileMapWidget& map = s.map->map();
    // Kept so that every step is measured from the same start and the camera can be put back
    // afterwards.
    const webMercator::GeoPoint centre = map.center();
    const double zoom = map.zoom();
    for (auto _ : state) {
        for (int step = 0; step < 20; ++step) {
            // The step is added in pixels at this zoom, from the fixed centre and not from the
            // last camera, so rounding does not add up. Step 19 is 285 px across and 95 px down.
            const QPointF moved = webMercator::project(centre, zoom) + QPointF(15.0 * step, 5.0 * step);
            map.setCamera(webMercator::unproject(moved, zoom), zoom);
            map.render(&s.frame);
        }
        benchmark::DoNotOptimize(s.frame.constBits());
    }
    // The other benchmarks turn positions into screen points through the map's camera, so a camera
    // left at step 19 would shift their circles.
    map.setCamera(centre, zoom);
    state.counters["markers"] = double(map.markers().size());
    // Twenty frames per iteration, divided by the time and inverted, give the time per frame: an
    // iteration of 100 ms gives 0.005 s, or 5 ms.
    state.counters["frame_ms"] = benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_NativeMapPan20Steps)->Unit(benchmark::kMillisecond);

// Screen points are worked out once, before the loop, so only filling and drawing are timed.
// Vehicles and history points get the same circle here.
void BM_BareQPainterCircles20Steps(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    TileMapWidget& map = s.map->map();
    QList<QPointF> points;
    for (const MapMarker& m : map.markers())
        points.append(map.toScreen(m.position));
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int step = 0; step < 20; ++step) {
            image.fill(Qt::white);
            // The painter lives for one step, so its set-up and end are part of the frame's cost,
            // and it has let go of the image before the next fill.
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::white, 2));
            painter.setBrush(QColor(0x4C, 0xAF, 0x50));
            // Negative because a camera moving right and down shifts the content left and up, by
            // the same pixels as in the map's pan.
            const QPointF offset(-15.0 * step, -5.0 * step);
            for (const QPointF& p : std::as_const(points))
                painter.drawEllipse(p + offset, 5, 5);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareQPainterCircles20Steps)->Unit(benchmark::kMillisecond);

// The anchor of a frame: every marker copied from a sprite drawn once per colour and size (a dot
// for the history points, a badge's square for the vehicles), onto a filled frame.
void BM_SpriteBlit20Steps(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    TileMapWidget& map = s.map->map();
    struct Placed {
        QPointF at;
        const QImage* sprite;
    };
    QHash<quint64, QImage> sprites;
    QList<Placed> placed;
    for (const MapMarker& m : map.markers()) {
        const QRgb color = m.color.isValid() ? m.color.rgba() : qRgb(0x3e, 0x11, 0xf0);
        // The side leaves room around the circle: a history point of size 9, taken as a dot, gets
        // an 11 px square.
        const int side = m.size <= kDotMarkerSize ? m.size + 2 : m.size + 16;
        // Colour in the upper 32 bits, side in the lower. The cast comes before the shift, since
        // shifting a 32-bit value by 32 is undefined.
        const quint64 key = (quint64(color) << 32) | quint64(side);
        auto found = sprites.find(key);
        if (found == sprites.end()) {
            QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
            sprite.fill(Qt::transparent);
            QPainter p(&sprite);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 1.2));
            p.setBrush(QColor::fromRgba(color));
            // The radius is reduced by half the 1.2 px pen, so the outline ends exactly at the
            // marker's size: for 9 that is 3.9 + 0.6 = 4.5 px from the middle.
            p.drawEllipse(QPointF(side / 2.0, side / 2.0), m.size / 2.0 - 0.6, m.size / 2.0 - 0.6);
            p.end();
            found = sprites.insert(key, sprite);
        }
        placed.append({map.toScreen(m.position) - QPointF(side / 2.0, side / 2.0), &*found});
    }
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        for (int step = 0; step < 20; ++step) {
            image.fill(Qt::white);
            QPainter painter(&image);
            const QPointF offset(-15.0 * step, -5.0 * step);
            for (const Placed& p : std::as_const(placed)) {
                const QPointF at = p.at + offset;
                // Rounded to whole pixels, so a sprite is copied as it is and not resampled
                // between pixels.
                painter.drawImage(QPoint(qRound(at.x()), qRound(at.y())), *p.sprite);
            }
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    // Computed as for the map's pan, so the two frame_ms values can be set against each other
    // directly.
    state.counters["frame_ms"] = benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SpriteBlit20Steps)->Unit(benchmark::kMillisecond);

} // namespace
