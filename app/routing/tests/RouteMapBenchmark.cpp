// One frame of the editor's route map with a heavy route: 6 legs with 4 alternatives of 2,000
// points each. The options are built from the legs, handed to the view (which replaces the map's
// lines) and the map is painted, beside a bare QPainter drawing the same points.

#include "core/backend/NetworkHttpClient.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/MapOverlays.h"
#include "routing/ui/RouteMapView.h"
#include "testing/BenchmarkMain.h"
#include "testing/FakeHttpServer.h"
#include "testing/ManualClock.h"
#include "testing/MemoryPreferenceStore.h"
#include "testing/WaitUntil.h"
#include "testing/fakes/TileFake.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quorvane;

namespace {

constexpr int kLegs = 6;
constexpr int kAlternatives = 4;
constexpr int kPoints = 2000;
const QSize kViewSize(1200, 800);

// The sine bend is zero at both ends, so the alternatives of a leg share their end points and part
// between them: alternative 0 has no bend, alternative 3 bulges by 0.36° of latitude at t = 0.5.
// The small ripple in longitude keeps the lines from being straight.
QList<LatLng> alternativePoints(int leg, int alternative)
{
    QList<LatLng> points;
    points.reserve(kPoints);
    const double startLat = 42.0 + leg * 0.4;
    const double startLng = 22.5 + leg * 0.9;
    for (int i = 0; i < kPoints; ++i) {
        // Dividing by kPoints - 1 puts the last point at t = 1; with a single point this would be
        // 0 / 0, so kPoints must stay at 2 or more.
        const double t = double(i) / (kPoints - 1);
        const double bend = std::sin(t * 3.14159) * 0.12 * alternative;
        points.append(LatLng{startLat + 0.35 * t + bend, startLng + 0.85 * t + 0.01 * std::sin(i * 0.05)});
    }
    return points;
}

QString lineString(const QList<LatLng>& points)
{
    QString json = QStringLiteral("{\"type\":\"LineString\",\"coordinates\":[");
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i)
            json += u',';
        // GeoJSON wants longitude before latitude, the reverse of LatLng's order.
        json += u'[' + QString::number(points[i].longitude, 'f', 6) + u',' + QString::number(points[i].latitude, 'f', 6) + u']';
    }
    return json + QStringLiteral("]}");
}

// Each route carries its geometry only as GeoJSON text, so whatever needs points has to parse them
// back. Over the four alternatives distances run from 120 to 147 km and times from 5,400 to 7,200
// s.
RouteLegsState heavyLegs()
{
    RouteLegsState state;
    state.enabled = true;
    for (int leg = 0; leg < kLegs; ++leg) {
        RouteLegOptions options;
        options.legIndex = leg;
        options.complete = true;
        for (int a = 0; a < kAlternatives; ++a) {
            RouteResult route;
            route.routeId = QStringLiteral("leg%1-alt%2").arg(leg).arg(a);
            route.provider = QStringLiteral("ptv");
            route.details.distance = 120'000 + a * 9'000;
            route.details.travelTime = 5400 + a * 600;
            route.details.segments = {RouteSegment{lineString(alternativePoints(leg, a))}};
            options.alternatives.append(route);
        }
        state.legs.append(options);
    }
    return state;
}

// Members are built from top to bottom and destroyed in reverse. The tiles need the server and the
// overlays the preferences; the view gets plain pointers to the source and the overlays, so it is
// declared after them and goes before them.
struct Scene {
    testing::FakeHttpServer server;
    testing::TileFake tiles{server};
    testing::ManualClock clock;
    std::unique_ptr<MapTileSource> source;
    testing::MemoryPreferenceStore preferences;
    MapOverlayNotifier overlays{preferences.factory()};
    std::unique_ptr<RouteMapView> view;
    RouteLegsState legs = heavyLegs();
    QImage frame{kViewSize, QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        MapTileSettings settings;
        settings.host = tiles.host();
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), clock, settings, 512);
        view = std::make_unique<RouteMapView>(RouteMapView::Dependencies{source.get(), &overlays, nullptr, {}});
        view->resize(kViewSize);
        view->show();
        // An untimed first frame, then a wait until six tiles have been served or five seconds
        // have passed, so that loading tiles weighs less on the measured frames.
        render(0);
        testing::waitUntil([&] { return tiles.tilesServed() >= 6; }, 5000);
        QCoreApplication::processEvents();
    }

    // The inputs of one frame; the selected alternative of the first leg changes so that every
    // frame redraws the lines.
    void render(int selected)
    {
        // Frames 1, 2, 3, 4 select alternatives 1, 2, 3, 0. The choice stays in legs after the
        // call.
        legs.legs[0].selectedIndex = selected % kAlternatives;
        RouteMapInputs inputs;
        for (const RouteLegOptions& leg : legs.legs) {
            inputs.routes.append(routePoints(*leg.selectedRoute()));
            // front() needs a route with at least one point; heavyLegs gives each one kPoints.
            inputs.markers.append(RouteMapMarker{inputs.routes.last().front()});
        }
        inputs.editing = routeEditingStateOf(legs, std::nullopt);
        view->setInputs(std::move(inputs));
        view->map()->render(&frame);
    }
};

void BM_RouteMapFrame(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    int frame = 0;
    for (auto _ : state) {
        // Counting starts at 1 because the constructor has drawn selection 0 already.
        s.render(++frame);
        // constBits reads the pixels without detaching the image, so no copy can slip into the
        // measured time.
        benchmark::DoNotOptimize(s.frame.constBits());
    }
    // Read after the loop, outside the measured time: the lines the last frame left on the map.
    state.counters["lines"] = double(s.view->map()->polylines().size());
}
BENCHMARK(BM_RouteMapFrame)->Unit(benchmark::kMillisecond);

// The worst frame: every line drawn afresh, as after a zoom step (the zoom alternates by a tenth).
void BM_RouteMapFrameAllLinesNew(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    const webMercator::GeoPoint centre = s.view->map()->center();
    const double zoom = s.view->map()->zoom();
    int frame = 0;
    for (auto _ : state) {
        // Both zooms come from the stored one, zoom + 0.1 on odd frames and zoom on even ones, so
        // they do not drift however many iterations run.
        s.view->map()->setCamera(centre, zoom + (++frame % 2) * 0.1);
        s.render(frame);
        benchmark::DoNotOptimize(s.frame.constBits());
    }
    // The scene is only borrowed from benchmarkScene, so the camera is put back for whoever uses
    // it next.
    s.view->map()->setCamera(centre, zoom);
}
BENCHMARK(BM_RouteMapFrameAllLinesNew)->Unit(benchmark::kMillisecond);

// The parts of a frame: the options from the legs; the view taking new inputs; the paint alone.
void BM_RouteMapOptions(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    for (auto _ : state)
        benchmark::DoNotOptimize(routeEditingStateOf(s.legs, std::nullopt));
}
BENCHMARK(BM_RouteMapOptions)->Unit(benchmark::kMillisecond);

void BM_RouteMapPaintOnly(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    // No inputs, selection or camera change between iterations.
    for (auto _ : state) {
        s.view->map()->render(&s.frame);
        benchmark::DoNotOptimize(s.frame.constBits());
    }
}
BENCHMARK(BM_RouteMapPaintOnly)->Unit(benchmark::kMillisecond);

// The paint without the lines: the tiles, the markers and the controls.
void BM_RouteMapPaintWithoutLines(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    // A copy by value, so that the lines outlive the clearing below and can be put back after the
    // loop.
    const QList<MapPolyline> lines = s.view->map()->polylines();
    s.view->map()->setPolylines({});
    for (auto _ : state) {
        s.view->map()->render(&s.frame);
        benchmark::DoNotOptimize(s.frame.constBits());
    }
    s.view->map()->setPolylines(lines);
}
BENCHMARK(BM_RouteMapPaintWithoutLines)->Unit(benchmark::kMillisecond);

void BM_BareQPainterPolylines(benchmark::State& state)
{
    Scene& s = testing::benchmarkScene<Scene>();
    // The same lines in screen coordinates, as the map shows them now.
    QList<QPolygonF> polygons;
    // Projecting before the loop leaves drawing as the timed part. The result fits the present
    // camera only.
    for (const MapPolyline& line : s.view->map()->polylines()) {
        QPolygonF polygon;
        for (const webMercator::GeoPoint& point : line.points)
            polygon.append(s.view->map()->toScreen(point));
        polygons.append(polygon);
    }
    // Same size and pixel format as Scene::frame, so that the times can be compared.
    QImage image(kViewSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const QPolygonF& polygon : std::as_const(polygons)) {
            painter.setPen(QPen(QColor(0x3E, 0x11, 0xF0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(polygon);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_BareQPainterPolylines)->Unit(benchmark::kMillisecond);

} // namespace
