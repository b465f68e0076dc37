// The vehicle inspector's OpenGL path on a real display server (Xvfb with Mesa's software
// rasteriser): the selected part is drawn amber, a tap picks what the painted path picks, and the
// frame time of an orbit step is reported.

#include "fleet/inspector/VehicleMesh.h"
#include "fleet/ui/inspector/InspectorProjection.h"
#include "fleet/ui/inspector/VehicleModelView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cstdio>

namespace quorvane {
namespace {

using namespace Qt::StringLiterals;

TEST(VehicleInspectorGlTest, TheSelectedPartIsAmberAndATapPicksAsThePaintedPath)
{
    QWidget window;
    window.resize(900, 800);
    auto* layout = new QVBoxLayout(&window);
    auto* view = new VehicleModelView(false);
    layout->addWidget(view);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* gl = qobject_cast<QOpenGLWidget*>(view->canvas());
    ASSERT_TRUE(gl) << "no OpenGL context on this display: the inspector painted instead";
    ASSERT_TRUE(QTest::qWaitFor([&] { return gl->isValid() && gl->height() >= 260; }, 5000));

    const VehicleComponentCatalogEntry tyre = builtInComponentCatalog()[0];
    ASSERT_EQ(tyre.id, u"tyre_front_left"_s);
    view->setSelectedEntry(tyre);

    // The nearest face of the wheel, where the painted path's hit test finds it.
    const VehicleMesh mesh = VehicleMesh::build(false);
    const QList<ProjectedFace> faces = projectMesh(mesh, view->camera(), QSizeF(gl->size()));
    std::optional<QPointF> at;
    for (auto it = faces.crbegin(); it != faces.crend() && !at; ++it) {
        const QPointF centre = it->path.boundingRect().center();
        const auto hit = hitTestFaces(faces, centre, view->cutaway());
        if (it->face->targets->contains(u"wheel_front_left"_s) && hit && hit->contains(u"wheel_front_left"_s)
            && it->path.containsPoint(centre, Qt::OddEvenFill))
            at = centre;
    }
    ASSERT_TRUE(at);
    const QImage frame = gl->grabFramebuffer();
    frame.save(QDir(qEnvironmentVariable("QUORVANE_BINARY_DIR", QDir::currentPath())).filePath(u"screenshots/inspector-opengl-light-en.png"_s));
    const QColor pixel = frame.pixelColor((*at * frame.devicePixelRatio()).toPoint());
    EXPECT_GT(pixel.red(), pixel.blue() + 40) << pixel.name().toStdString();
    EXPECT_GT(pixel.green(), pixel.blue()) << pixel.name().toStdString();

    QList<QSet<QString>> tapped;
    QObject::connect(view, &VehicleModelView::targetsTapped, view, [&](const QSet<QString>& t) { tapped.append(t); });
    QTest::mouseClick(gl, Qt::LeftButton, {}, at->toPoint());
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_EQ(tapped[0], *hitTestFaces(faces, at->toPoint(), view->cutaway()));

    // Frame time of an orbit step: a new camera, the projection and one drawn frame.
    QSignalSpy swapped(gl, &QOpenGLWidget::frameSwapped);
    constexpr int kFrames = 30;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFrames; ++i) {
        InspectorCamera camera = view->camera();
        camera.yaw += 0.05;
        view->setCamera(camera);
        ASSERT_TRUE(swapped.wait(5000));
    }
    const double perFrame = double(timer.nsecsElapsed()) / 1e6 / kFrames;
    std::printf("OpenGL orbit step at %dx%d: %.2f ms a frame over %d frames\n", gl->width(), gl->height(), perFrame, kFrames);
    ::testing::Test::RecordProperty("openGlFrameMs", QString::number(perFrame, 'f', 2).toStdString());
}

} // namespace
} // namespace quorvane
