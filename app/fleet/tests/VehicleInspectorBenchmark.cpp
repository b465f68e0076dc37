// Orbiting the generated 4,052-face truck at 900×560 on the software path: projection and sort,
// painting, and both per orbit step, beside one bare QPainter pass that fills the same polygons
// unsorted and unshaded.
//   build/app/fleet/tests/fleet_inspector_benchmark

#include "fleet/ui/inspector/InspectorProjection.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <memory>

namespace quorvane {
namespace {

const QSizeF kCanvas(900, 560);

void ensureApplication()
{
    static std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fleet_inspector_benchmark";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

const VehicleMesh& truck()
{
    static const VehicleMesh mesh = VehicleMesh::build(false);
    return mesh;
}

MeshPaintOptions options()
{
    MeshPaintOptions o;
    o.highlighted = {QStringLiteral("engine")};
    o.outline = QColor(0x72, 0x79, 0x7f);
    o.outlineVariant = QColor(0xc2, 0xc7, 0xcf);
    return o;
}

void projectAndSort(benchmark::State& state)
{
    InspectorCamera camera;
    for (auto _ : state) {
        camera.yaw += 0.05;
        benchmark::DoNotOptimize(projectMesh(truck(), camera, kCanvas));
    }
    state.counters["faces"] = double(truck().faces.size());
}
BENCHMARK(projectAndSort)->Unit(benchmark::kMillisecond);

void paintOnly(benchmark::State& state)
{
    ensureApplication();
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    const QList<ProjectedFace> faces = projectMesh(truck(), {}, kCanvas);
    const MeshPaintOptions o = options();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        paintVehicleMesh(painter, faces, {}, kCanvas, o);
    }
}
BENCHMARK(paintOnly)->Unit(benchmark::kMillisecond);

// One orbit step as the view takes it: a new camera, projection and sort, then the paint.
void orbitStep(benchmark::State& state)
{
    ensureApplication();
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    const MeshPaintOptions o = options();
    InspectorCamera camera;
    for (auto _ : state) {
        camera.yaw += 0.05;
        const QList<ProjectedFace> faces = projectMesh(truck(), camera, kCanvas);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintVehicleMesh(painter, faces, camera, kCanvas, o);
    }
}
BENCHMARK(orbitStep)->Unit(benchmark::kMillisecond);

// The least a frame can cost with QPainter: the same polygons, filled in mesh order with one
// colour, no edges, no light, no sort, anti-aliased like the view.
void barePolygonFill(benchmark::State& state)
{
    ensureApplication();
    QImage image(kCanvas.toSize(), QImage::Format_ARGB32_Premultiplied);
    QList<QPolygonF> polygons;
    for (const ProjectedFace& face : projectMesh(truck(), {}, kCanvas))
        polygons.append(face.path);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x71, 0x85, 0x94));
        for (const QPolygonF& polygon : polygons)
            painter.drawPolygon(polygon);
    }
}
BENCHMARK(barePolygonFill)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace quorvane

BENCHMARK_MAIN();
