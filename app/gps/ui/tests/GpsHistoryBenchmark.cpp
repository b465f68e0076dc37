// The GPS history of 32 days sampled every 30 seconds (92,160 points): cut into driving ranges and
// grouped by day, split into journeys, its direction arrows set on the map, its stops found, the details column built with a card per
// driving range, and the history map repainted at zoom 12, each beside a
// bare loop over the same points (a bare QPainter polyline for the repaint); the details column
// of 1,000 driving ranges laid out. Budgets: 50 ms for the ranges, the journeys and the stops,
// 16 ms for a repaint, 100 ms for the column of 1,000 ranges. A zoom change beside a repaint of the
// moved view (within 1.2x), and the peak memory of the map over every zoom beside a bare polyline
// (within 2x; each in a process of its own). Run by hand:
//   build/app/gps/ui/tests/gps_history_benchmark --benchmark_filter='-PeakMemory'
//   build/app/gps/ui/tests/gps_history_benchmark --benchmark_filter=BM_HistoryMapPeakMemory
//   build/app/gps/ui/tests/gps_history_benchmark --benchmark_filter=BM_BarePolylinePeakMemory

#include "core/backend/NetworkHttpClient.h"
#include "testing/TestSupport.h"
#include "core/tests/ui/OffscreenBenchmarkMain.h"
#include "core/ui/MapTileSource.h"
#include "core/ui/TileMapWidget.h"
#include "core/ui/WebMercator.h"
#include "gps/history/screen/GpsDrivingRanges.h"
#include "gps/history/screen/GpsHistoryStops.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/history/GpsHistoryViews.h"
#include "testing/BenchTiming.h"
#include "testing/FakeHttpServer.h"
#include "testing/fakes/TileFake.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace quorvane;

namespace {

constexpr int kDays = 32;
constexpr int kPerDay = 2880; // every 30 s

// A fix with ignition and engine on while it moves.
GpsHistoryPoint fix(Instant at, LatLng position, double km, double speed)
{
    GpsHistoryPoint p;
    p.happens = at;
    p.position = position;
    p.ignition = speed > 0;
    p.engine = speed > 0;
    p.cbKmmeter = km;
    p.speed = speed;
    p.hasSpeed = true;
    return p;
}

// Each day: parked until 06:00, driving until 14:00 with a break at 10:00, parked again.
const QList<GpsHistoryPoint>& history()
{
    static const QList<GpsHistoryPoint> points = [] {
        QList<GpsHistoryPoint> out;
        out.reserve(kDays * kPerDay);
        const std::int64_t start = 1793311200; // 2026-10-01 00:00 Sofia
        double km = 250000;
        double lat = 42.69, lng = 23.32;
        for (int d = 0; d < kDays; ++d)
            for (int i = 0; i < kPerDay; ++i) {
                const int minute = i / 2;
                const bool driving = minute >= 360 && minute < 840 && !(minute >= 600 && minute < 645);
                const Instant at = Instant::fromUtcMicros((start + std::int64_t(d) * 86400 + i * 30) * 1000000);
                if (driving) {
                    km += 0.6;
                    lat += 0.0012 * std::sin(d + i * 0.001);
                    lng += 0.0015 * std::cos(d * 0.7 + i * 0.0013);
                }
                out.append(fix(at, LatLng{lat, lng}, km, driving ? 72 : 0));
            }
        return out;
    }();
    return points;
}

// The bare loop: every point read once, its position, odometer and ignition summed.
void bareLoop(benchmark::State& state, const QList<GpsHistoryPoint>& points)
{
    for (auto _ : state) {
        double sum = 0;
        for (const GpsHistoryPoint& p : points)
            sum += p.position.latitude + (p.cbKmmeter ? *p.cbKmmeter : 0) + (p.ignition == true ? 1 : 0);
        benchmark::DoNotOptimize(sum);
    }
}

void BM_BareLoopOverThePoints(benchmark::State& state)
{
    bareLoop(state, history());
}

void BM_DrivingRangesByDay(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    for (auto _ : state) {
        const QList<GpsDrivingDay> days = groupDrivingRangesByDay(gpsDrivingRanges(points));
        benchmark::DoNotOptimize(days.size());
    }
}

void BM_Journeys(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    for (auto _ : state) {
        const auto journeys = historyJourneys(points);
        benchmark::DoNotOptimize(journeys.size());
    }
}

// Three stops a day (the night, the morning break, the afternoon), 96 in all.
void BM_DetectHistoryStops(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    for (auto _ : state) {
        const HistoryStopScan scan = detectHistoryStops(points, {}, std::nullopt, std::nullopt);
        benchmark::DoNotOptimize(scan.stops.size());
    }
}

// The details column shown at 640 × 800 over `points`, laid out with the cards in its view.
void showRangesPanel(const QList<GpsHistoryPoint>& points)
{
    GpsHistoryRangesPanel panel({}, {});
    panel.resize(640, 800);
    panel.show();
    panel.setInputs(points, std::nullopt);
    QCoreApplication::sendPostedEvents();
    panel.layout()->activate();
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(panel.children().size());
}

// The details column of 32 days: its summary and the cards of its 64 driving ranges in view.
void BM_RangesPanelBuild(benchmark::State& state)
{
    for (auto _ : state)
        showRangesPanel(history());
}

// 1,000 driving ranges over 25 days (40 a day, ten fixes each and a stop between them).
const QList<GpsHistoryPoint>& thousandRanges()
{
    static const QList<GpsHistoryPoint> points = [] {
        QList<GpsHistoryPoint> out;
        const std::int64_t start = 1793311200 + 5 * 3600; // 2026-10-01 05:00 Sofia
        double km = 100000;
        for (int range = 0; range < 1000; ++range) {
            const std::int64_t at = start + std::int64_t(range / 40) * 86400 + (range % 40) * 900;
            for (int i = 0; i <= 10; ++i) {
                const bool driving = i < 10;
                if (driving)
                    km += 0.4;
                out.append(fix(Instant::fromUtcMicros((at + i * 30) * 1000000),
                    LatLng{42.0 + range * 0.001, 23.0 + i * 0.002}, km, driving ? 48 : 0));
            }
        }
        return out;
    }();
    return points;
}

void BM_BareLoopOverTheThousandRangesPoints(benchmark::State& state)
{
    bareLoop(state, thousandRanges());
}

// The details column over 1,000 driving ranges, shown and laid out.
void BM_RangesPanelOfAThousandRangesLaidOut(benchmark::State& state)
{
    if (gpsDrivingRanges(thousandRanges()).size() != 1000)
        state.SkipWithError("the history does not hold 1,000 ranges");
    for (auto _ : state)
        showRangesPanel(thousandRanges());
}

struct Tiles {
    testing::FakeHttpServer server;
    testing::TileFake fake{server};
    std::unique_ptr<MapTileSource> source;
    Tiles()
    {
        MapTileSettings settings;
        settings.host = fake.host();
        source = std::make_unique<MapTileSource>(std::make_shared<NetworkHttpClient>(), testing::systemClock(), settings, 256);
    }
};

constexpr QSize kSize(1280, 800);

// The direction arrows of every point, projected onto the history map as it takes them.
void BM_DirectionArrows(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    Tiles tiles;
    TileMapWidget map(*tiles.source);
    for (auto _ : state) {
        QList<MapDirectionArrow> arrows;
        arrows.reserve(points.size());
        for (const GpsHistoryPoint& p : points)
            arrows.append(MapDirectionArrow{webMercator::GeoPoint{p.position.latitude, p.position.longitude}, p.direction.value_or(0)});
        map.setDirectionArrows(std::move(arrows), [](double zoom) { return historyArrowStep(zoom, false); });
    }
}

// The history map of the 32 days shown at the view's size.
struct ShownHistoryMap {
    Tiles tiles;
    GpsHistoryMap map{*tiles.source};
    const LatLng mid = history().at(history().size() / 2).position;
    QImage image{kSize, QImage::Format_ARGB32_Premultiplied};
    ShownHistoryMap()
    {
        map.resize(kSize);
        map.show();
        map.setHistoryPoints(history());
    }
    void render(webMercator::GeoPoint centre, double zoom)
    {
        map.map()->setCamera(centre, zoom);
        QPainter painter(&image);
        map.map()->render(&painter);
    }
};

// The bare anchor's drawing: the casing and the line, one QPainter polyline each.
void drawBarePolyline(QImage& image, const QPolygonF& line)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), QColor(0xf2, 0xef, 0xe9));
    painter.setPen(QPen(QColor(0x0d, 0x47, 0xa1), 7));
    painter.drawPolyline(line);
    painter.setPen(QPen(QColor(0x42, 0xa5, 0xf5), 4));
    painter.drawPolyline(line);
}

// The same view painted again (the lines' layer copied).
void BM_HistoryMapRepaintAtZoom12(benchmark::State& state)
{
    ShownHistoryMap shown;
    QCoreApplication::processEvents();
    for (auto _ : state)
        shown.render({shown.mid.latitude, shown.mid.longitude}, 12);
}

void BM_BareQPainterPolyline(benchmark::State& state)
{
    const LatLng mid = history().at(history().size() / 2).position;
    const QPointF centre = webMercator::project({mid.latitude, mid.longitude}, 12);
    QPolygonF line;
    for (const GpsHistoryPoint& p : history())
        line.append(webMercator::project({p.position.latitude, p.position.longitude}, 12) - centre
            + QPointF(kSize.width() / 2.0, kSize.height() / 2.0));
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state)
        drawBarePolyline(image, line);
}

// A repaint of the lines at a zoom: the camera moves by a few pixels each time, so that the view's
// line layer is drawn again from the simplified lines in view.
void BM_HistoryMapPanRepaint(benchmark::State& state)
{
    ShownHistoryMap shown;
    const double zoom = double(state.range(0));
    const QPointF centre = webMercator::project({shown.mid.latitude, shown.mid.longitude}, zoom);
    int step = 0;
    for (auto _ : state)
        shown.render(webMercator::unproject(centre + QPointF(3.0 * (step++ % 20), 0), zoom), zoom);
}

// A zoom change: the lines simplified again at the new zoom and drawn, 12 and 13 in turn (beside
// the mean of the pans at 12 and 13).
void BM_HistoryMapZoomChange(benchmark::State& state)
{
    ShownHistoryMap shown;
    int step = 0;
    for (auto _ : state)
        shown.render({shown.mid.latitude, shown.mid.longitude}, step++ % 2 ? 13 : 12);
}

// The zooms a user goes through over the whole track: out to the fit, in to the streets.
constexpr double kZooms[] = {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// The process's peak memory with the history map shown over the 92,160 points at every zoom of
// kZooms; run alone, one process each, beside BM_BarePolylinePeakMemory:
//   gps_history_benchmark --benchmark_filter=BM_HistoryMapPeakMemory
void BM_HistoryMapPeakMemory(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    const LatLng mid = points.at(points.size() / 2).position;
    for (auto _ : state) {
        ShownHistoryMap shown;
        for (const double zoom : kZooms)
            shown.render({mid.latitude, mid.longitude}, zoom);
    }
    state.counters["peak_mb"] = quorvane::testing::peakResidentMegabytes();
}

// The anchor: the same points, one bare QPainter polyline (casing and line) drawn into an image of
// the view's size at every zoom of kZooms.
void BM_BarePolylinePeakMemory(benchmark::State& state)
{
    const QList<GpsHistoryPoint>& points = history();
    const LatLng mid = points.at(points.size() / 2).position;
    for (auto _ : state) {
        QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
        for (const double zoom : kZooms) {
            const QPointF centre = webMercator::project({mid.latitude, mid.longitude}, zoom);
            QPolygonF line;
            line.reserve(points.size());
            for (const GpsHistoryPoint& p : points)
                line.append(webMercator::project({p.position.latitude, p.position.longitude}, zoom) - centre
                    + QPointF(kSize.width() / 2.0, kSize.height() / 2.0));
            drawBarePolyline(image, line);
        }
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["peak_mb"] = quorvane::testing::peakResidentMegabytes();
}

} // namespace

BENCHMARK(BM_BareLoopOverThePoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrivingRangesByDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Journeys)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectionArrows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectHistoryStops)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangesPanelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLoopOverTheThousandRangesPoints)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RangesPanelOfAThousandRangesLaidOut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMapRepaintAtZoom12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQPainterPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMapPanRepaint)->Arg(12)->Arg(13)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMapZoomChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMapPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BarePolylinePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    return quorvane::testing::runOffscreenBenchmarks(argc, argv);
}
