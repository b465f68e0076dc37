// The vehicle inspector: the projection and painting of the generated model, the 3-D view's
// camera controls driven by synthetic mouse, wheel and key events, and the truck page's "3D model"
// tab over the company's real backend (catalogue entries, defect reports and their status, the
// systems that follow a selection, and "Record service" opening the record editor).

#include "fleet/tests/FleetScreensFixture.h"
#include "core/auth/AuthProviders.h"
#include "fleet/inspector/InspectorCatalog.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/inspector/InspectorProjection.h"
#include "fleet/ui/inspector/VehicleInspector.h"
#include "fleet/ui/inspector/VehicleModelView.h"
#include "fleet/ui/inspector/VehicleSystemsPanel.h"
#include "fleet/ui/maintenance/MaintenanceEditors.h"
#include "testing/ExpectedWarnings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QSlider>
#include <QtMath>

#include <cmath>
#include <memory>

namespace quorvane {
namespace fleettest {
namespace {

using namespace Qt::StringLiterals;

TEST(InspectorProjectionTest, TheOrbitCentreScaleAndZoomOfTheProjection)
{
    const QSizeF canvas(900, 560);
    const InspectorCamera cameras[] = {{}, {2.1, -0.9, 2.5, QPointF(30, -12)}, {-4, 1.4, 0.5, QPointF()}};
    for (const InspectorCamera& camera : cameras) {
        const QPointF centre = projectPoint(camera, {0, 1.9, 0}, canvas, false);
        EXPECT_NEAR(centre.x(), 450 + camera.pan.x(), 1e-9);
        EXPECT_NEAR(centre.y(), 0.51 * 560 + camera.pan.y(), 1e-9);
    }
    // A wide, low canvas scales from its height; a narrow, tall one from its width.
    struct Scale {
        QSizeF size;
        bool trailer;
        double scale;
    };
    const Scale scales[] = {{{900, 310}, false, 50}, {{900, 800}, false, 100}, {{1150, 800}, true, 100}};
    for (const Scale& s : scales)
        EXPECT_NEAR(projectionScale({}, s.size, s.trailer), s.scale, 1e-9);
    // Zoom 2 doubles every distance from (0.5 w, 0.51 h).
    InspectorCamera zoomed;
    zoomed.zoom = 2;
    const QPointF at1 = projectPoint({}, {3, 0.5, 1}, canvas, false) - QPointF(450, 285.6);
    const QPointF at2 = projectPoint(zoomed, {3, 0.5, 1}, canvas, false) - QPointF(450, 285.6);
    EXPECT_NEAR(at2.x(), 2 * at1.x(), 1e-9);
    EXPECT_NEAR(at2.y(), 2 * at1.y(), 1e-9);

    // The faces come farthest first.
    const VehicleMesh truck = VehicleMesh::build(false);
    const QList<ProjectedFace> faces = projectMesh(truck, {}, canvas);
    ASSERT_EQ(faces.size(), truck.faces.size());
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(), [](const auto& a, const auto& b) { return a.depth < b.depth; }));
}

TEST(InspectorProjectionTest, ShadingHighlightAndTheHitTestWithCutaway)
{
    // A face lit straight along the light keeps its colour; one edge-on to it keeps 52 %.
    const Vec3 light{-0.4, 0.85, 0.35};
    const Vec3 u = light.cross({1, 0, 0}).normalized();
    const Vec3 v = light.cross(u).normalized();
    MeshFace facing{{{0, 0, 0}, u, v}, 0x808080, modelTargets({u"cab"_s}), false};
    EXPECT_EQ(faceFillColour(facing, false, false).name(), u"#808080"_s);
    MeshFace edgeOn{{{0, 0, 0}, light, u}, 0x646464, modelTargets({u"cab"_s}), false};
    EXPECT_EQ(faceFillColour(edgeOn, false, false).red(), 52);
    EXPECT_EQ(faceFillColour(edgeOn, true, false).name(), QColor(int(std::lround(0xED * 0.52)), int(std::lround(0xAF * 0.52)),
                                                              int(std::lround(0x58 * 0.52))).name());
    EXPECT_NEAR(faceFillColour(edgeOn, false, true).alphaF(), 0.065, 0.002);

    // A shell square in front of a part: the shell answers, unless the cutaway lets the tap through.
    VehicleMesh mesh;
    mesh.addPolygon({{-1, 1, -1}, {1, 1, -1}, {1, 3, -1}, {-1, 3, -1}}, 0x7593A5, modelTargets({u"engine"_s}));
    mesh.addPolygon({{-1, 1, 1}, {1, 1, 1}, {1, 3, 1}, {-1, 3, 1}}, 0x7593A5, modelTargets({u"cab"_s}), true);
    InspectorCamera front;
    front.yaw = 0;
    front.pitch = 0;
    const QList<ProjectedFace> faces = projectMesh(mesh, front, {900, 560});
    const QPointF centre = projectPoint(front, {0, 2, 1}, {900, 560}, false);
    EXPECT_EQ(hitTestFaces(faces, centre, false), QSet<QString>{u"cab"_s});
    EXPECT_EQ(hitTestFaces(faces, centre, true), QSet<QString>{u"engine"_s});
    EXPECT_EQ(hitTestFaces(faces, {5, 5}, false), std::nullopt) << "empty canvas";
}

TEST(InspectorProjectionTest, CameraRulesOfTheView)
{
    InspectorCamera camera;
    camera.zoom = 3.5;
    EXPECT_EQ(zoomedCamera(camera, 1.2).zoom, 3.5);
    camera.zoom = 0.5;
    EXPECT_EQ(zoomedCamera(camera, 1 / 1.2).zoom, 0.5);
    EXPECT_EQ(orbitBearingDegrees(-0.15), 351);
    EXPECT_EQ(orbitBearingDegrees(2 * M_PI), 0);
    EXPECT_EQ(orbitBearingDegrees(M_PI / 2), 90);
    EXPECT_NEAR(wheelZoomFactor(120), std::exp(-0.18), 1e-12) << "scrolling down zooms out";
    EXPECT_LT(wheelZoomFactor(120), 1);
    const InspectorCamera dragged = orbitedCamera({}, {100, 1000});
    EXPECT_NEAR(dragged.yaw, 0.67 + 0.9, 1e-12);
    EXPECT_EQ(dragged.pitch, 1.45);
    InspectorCamera panned;
    panned.pan = {40, 20};
    panned.zoom = 2;
    const InspectorCamera oriented = orientedCamera(panned, M_PI, 0.18);
    EXPECT_EQ(oriented.pan, QPointF());
    EXPECT_EQ(oriented.zoom, 2);
}

TEST(InspectorProjectionTest, ReportSeverityAndStatusLabels)
{
    struct Case {
        QString code;
        QString severity;
        QString status;
    };
    const Case cases[] = {{u"major"_s, u"Major"_s, u"Open"_s}, {u"unsafe"_s, u"Unsafe to drive"_s, u"Open"_s},
        {u"in_progress"_s, u"Minor"_s, u"In progress"_s}, {u"resolved"_s, u"Minor"_s, u"Resolved"_s},
        {QString(), u"Minor"_s, u"Open"_s}, {u"Major"_s, u"Minor"_s, u"Open"_s}};
    for (const Case& c : cases) {
        EXPECT_EQ(defectSeverityLabel(Language::english, c.code), c.severity) << c.code.toStdString();
        EXPECT_EQ(defectStatusLabel(Language::english, c.code), c.status) << c.code.toStdString();
    }
    EXPECT_EQ(defectStatusLabel(Language::bulgarian, u"resolved"_s), u"Отстранен"_s);
    EXPECT_EQ(defectSeverityLabel(Language::bulgarian, u"unsafe"_s), u"Опасно за движение"_s);
}

QMouseEvent mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    return QMouseEvent(type, at, at, button, buttons, Qt::NoModifier);
}

// The point of the nearest face that carries `target` and is what a tap there hits, from the
// view's camera and canvas.
std::optional<QPointF> tapPointOf(const VehicleModelView& view, const QString& target)
{
    static const VehicleMesh truck = VehicleMesh::build(false);
    static const VehicleMesh trailer = VehicleMesh::build(true);
    const QList<ProjectedFace> faces =
        projectMesh(view.isTrailer() ? trailer : truck, view.camera(), QSizeF(view.canvas()->size()));
    for (auto it = faces.crbegin(); it != faces.crend(); ++it) {
        if (!it->face->targets->contains(target))
            continue;
        const QPointF centre = it->path.boundingRect().center();
        const auto hit = hitTestFaces(faces, centre, view.cutaway());
        if (hit && hit->contains(target) && it->path.containsPoint(centre, Qt::OddEvenFill))
            return centre;
    }
    return std::nullopt;
}

template<typename W>
W* firstShown(QWidget* page, const char* name)
{
    // Widgets added to a shown layout are shown by a queued call.
    QCoreApplication::processEvents();
    for (W* w : page->findChildren<W*>(QString::fromLatin1(name))) {
        if (w->isVisibleTo(page))
            return w;
    }
    ADD_FAILURE() << "nothing shown named " << name;
    static W none;
    return &none;
}

bool chipChecked(QWidget* page, const char* system)
{
    auto* chip = page->findChild<QPushButton*>(u"systemChip-"_s + QString::fromLatin1(system));
    return chip && chip->isChecked();
}

QString selectionTitle(QWidget* page)
{
    auto* title = page->findChild<QLabel*>(u"inspectorSelectionTitle"_s);
    return title ? title->text() : QString();
}

int shownCount(QWidget* page, const char* name)
{
    QCoreApplication::processEvents();
    int shown = 0;
    for (QWidget* w : page->findChildren<QWidget*>(QString::fromLatin1(name)))
        shown += w->isHidden() ? 0 : 1;
    return shown;
}

class VehicleInspectorScreensTest : public FleetScreensTest {
protected:
    Truck seedTruck(const QString& plate, const QString& type = u"truck"_s)
    {
        return runTask(trucks().createTruck(vehicle(plate, type)));
    }
    void fileReport(const Truck& truck, const QString& component, const QString& severity, const QString& status,
        const QString& at)
    {
        seed.exec(u"insert into public.vehicle_defect_reports (company_id, truck_id, reported_by, component_name, "
                  "description, severity, status, created_at) values ($1, $2, $3, $4, 'Seen at the depot <b>today</b>', "
                  "$5, $6, $7::timestamptz)"_s,
            nlohmann::json::array({companyId.toStdString(), truck.id.toStdString(), userId.toStdString(),
                component.toStdString(), severity.toStdString(), status.toStdString(), at.toStdString()}));
    }
    void seedRecord(const Truck& truck, const QString& type, const QString& at, const QString& parts = u"[]"_s)
    {
        seed.exec(u"insert into public.maintenance_records (truck_id, company_id, maintenance_type, service_date, "
                  "odometer_at_service, currency, parts_replaced) values ($1, $2, $3, $4::timestamptz, 120500, 'EUR', "
                  "$5::jsonb)"_s,
            nlohmann::json::array({truck.id.toStdString(), companyId.toStdString(), type.toStdString(), at.toStdString(),
                parts.toStdString()}));
    }
    // The labels the reports show. A rebuild of the cards hides the ones it replaces, whose own
    // labels stay unhidden, and deletes them when the event loop turns: they are gone before the
    // labels are read, so that neither this list nor a count of the cards' widgets after it sees them.
    QStringList reportLabels(QWidget* page)
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QStringList labels;
        for (QLabel* label : page->findChildren<QLabel*>(u"inspectorReportLabels"_s)) {
            if (label->isVisibleTo(page))
                labels.append(label->text());
        }
        return labels;
    }
};

TEST_F(VehicleInspectorScreensTest, TheViewOrbitsZoomsPansAndPicksByTap)
{
    auto* view = show(new VehicleModelView(false), false, Language::english, QSize(900, 800));
    QWidget* canvas = view->canvas();
    ASSERT_TRUE(eventually([&] { return canvas->height() >= 260; }));
    EXPECT_EQ(canvas->height(), std::clamp(int(std::lround(view->width() * 0.62)), 260, 540));

    // The zoom buttons stay at their limits.
    auto* zoomIn = child<QToolButton>(view, "vehicleZoomIn");
    for (int i = 0; i < 12; ++i)
        zoomIn->click();
    EXPECT_EQ(child<QLabel>(view, "vehicleZoom")->text(), u"350%"_s);
    child<QToolButton>(view, "vehicleResetView")->click();
    EXPECT_EQ(child<QLabel>(view, "vehicleZoom")->text(), u"100%"_s);
    EXPECT_EQ(view->camera(), InspectorCamera{});

    // A middle-button drag pans even with "Pan" off; a preset puts the pan back and keeps the zoom.
    const QPointF start(450, 250);
    auto press = mouse(QEvent::MouseButtonPress, start, Qt::MiddleButton, Qt::MiddleButton);
    QApplication::sendEvent(canvas, &press);
    auto move = mouse(QEvent::MouseMove, start + QPointF(40, 10), Qt::NoButton, Qt::MiddleButton);
    QApplication::sendEvent(canvas, &move);
    auto release = mouse(QEvent::MouseButtonRelease, start + QPointF(40, 10), Qt::MiddleButton, Qt::NoButton);
    QApplication::sendEvent(canvas, &release);
    EXPECT_EQ(view->camera().pan, QPointF(40, 10));
    EXPECT_EQ(view->camera().yaw, 0.67);
    zoomIn->click();
    child<QPushButton>(view, "vehiclePresetRight")->click();
    EXPECT_EQ(view->camera().pan, QPointF());
    EXPECT_NEAR(view->camera().zoom, 1.2, 1e-12);
    EXPECT_EQ(view->camera().yaw, M_PI);
    EXPECT_EQ(child<QLabel>(view, "vehicle-orbit-bearing")->text(), u"180°"_s);

    // The wheel zooms and is claimed; keys orbit, the pitch stopping at 1.45.
    QWheelEvent wheel(start, canvas->mapToGlobal(start), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
    EXPECT_TRUE(wheel.isAccepted());
    EXPECT_NEAR(view->camera().zoom, 1.2 * std::exp(-0.18), 1e-9);
    child<QPushButton>(view, "vehiclePresetTop")->click();
    canvas->setFocus();
    QTest::keyClick(canvas, Qt::Key_Up);
    QTest::keyClick(canvas, Qt::Key_Up);
    EXPECT_EQ(view->camera().pitch, 1.45);
    QTest::keyClick(canvas, Qt::Key_Left);
    EXPECT_EQ(child<QLabel>(view, "vehicle-orbit-bearing")->text(), u"351°"_s);
    child<QSlider>(view, "vehicleOrbit")->setValue(900);
    EXPECT_NEAR(view->camera().yaw, M_PI / 2, 1e-12);

    // A tap within 3 px of its start picks the face under it; a longer drag orbits and picks nothing.
    child<QToolButton>(view, "vehicleResetView")->click();
    QList<QSet<QString>> tapped;
    QObject::connect(view, &VehicleModelView::targetsTapped, view, [&](const QSet<QString>& t) { tapped.append(t); });
    const std::optional<QPointF> wheelAt = tapPointOf(*view, u"wheel_front_left"_s);
    ASSERT_TRUE(wheelAt);
    const auto drag = [&](QPointF from, QPointF to) {
        auto down = mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        QApplication::sendEvent(canvas, &down);
        auto moving = mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        QApplication::sendEvent(canvas, &moving);
        auto up = mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::sendEvent(canvas, &up);
    };
    drag(*wheelAt, *wheelAt + QPointF(2, 2));
    ASSERT_EQ(tapped.size(), 1);
    EXPECT_TRUE(tapped[0].contains(u"wheel_front_left"_s));
    child<QToolButton>(view, "vehicleResetView")->click();
    drag(*wheelAt, *wheelAt + QPointF(30, 0));
    EXPECT_EQ(tapped.size(), 1);
    EXPECT_NEAR(view->camera().yaw, 0.67 + 30 * 0.009, 1e-12);

    // A trackpad's zoom gesture zooms, within the limits.
    child<QToolButton>(view, "vehicleResetView")->click();
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, start,
        start, canvas->mapToGlobal(start), 0.5, QPointF(), 0);
    QApplication::sendEvent(canvas, &pinch);
    EXPECT_NEAR(view->camera().zoom, 1.5, 1e-12);

    // "Pan" on: a drag moves the view, and a pinch does not zoom.
    child<QPushButton>(view, "vehiclePan")->click();
    drag(start, start + QPointF(-20, 5));
    EXPECT_EQ(view->camera().pan, QPointF(-20, 5));
    QApplication::sendEvent(canvas, &pinch);
    EXPECT_NEAR(view->camera().zoom, 1.5, 1e-12);
}

TEST_F(VehicleInspectorScreensTest, ATwoFingerPinchZoomsAboutItsCentreAndOnlyPansInPanMode)
{
    auto* view = show(new VehicleModelView(false), false, Language::english, QSize(900, 800));
    QWidget* canvas = view->canvas();
    ASSERT_TRUE(eventually([&] { return canvas->height() >= 260; }));
    // The test's own device, deleted (and unregistered) when the test ends.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* screen = device.get();
    // Two fingers on the canvas, moved apart (or together) step by step, then lifted.
    const auto pinch = [&](QPointF left, QPointF right, QPointF step, QPointF spread, int steps) {
        QTest::touchEvent(canvas, screen).press(0, left.toPoint()).press(1, right.toPoint());
        QTest::touchEvent(canvas, screen).move(0, left.toPoint()).move(1, right.toPoint());
        for (int i = 1; i <= steps; ++i) {
            left += step - spread;
            right += step + spread;
            QTest::touchEvent(canvas, screen).move(0, left.toPoint()).move(1, right.toPoint());
        }
        QTest::touchEvent(canvas, screen).release(0, left.toPoint()).release(1, right.toPoint());
        QCoreApplication::processEvents();
    };

    // Spread about a fixed centre: the view zooms in and does not move.
    pinch({400, 250}, {500, 250}, {}, {10, 0}, 2);
    EXPECT_GT(view->camera().zoom, 1.2);
    EXPECT_LE(view->camera().zoom, 3.5);
    EXPECT_EQ(view->camera().pan, QPointF());
    EXPECT_EQ(view->camera().yaw, 0.67) << "a pinch does not orbit";
    // A wide spread stops at the largest zoom; pinching in stops at the smallest.
    pinch({400, 250}, {500, 250}, {}, {40, 0}, 5);
    EXPECT_EQ(view->camera().zoom, 3.5);
    child<QToolButton>(view, "vehicleResetView")->click();
    pinch({300, 250}, {600, 250}, {}, {-25, 0}, 5);
    EXPECT_EQ(view->camera().zoom, 0.5);

    // With "Pan" on the fingers' centre moves the view and their spread does not zoom.
    child<QToolButton>(view, "vehicleResetView")->click();
    child<QPushButton>(view, "vehiclePan")->click();
    pinch({400, 250}, {500, 250}, {10, 4}, {10, 0}, 3);
    EXPECT_EQ(view->camera().pan, QPointF(30, 12));
    EXPECT_EQ(view->camera().zoom, 1);
}

TEST_F(VehicleInspectorScreensTest, TheModelTabListsReportsEntriesAndRecordsOfTheSelectedSystem)
{
    const Truck truck = seedTruck(u"CB 4410 KM"_s);
    fileReport(truck, u"Left mirror"_s, u"unsafe"_s, u"open"_s, u"2026-12-01T08:00:00Z"_s);
    fileReport(truck, u"Horn"_s, u"major"_s, u"in_progress"_s, u"2026-12-02T08:00:00Z"_s);
    fileReport(truck, u"Seat belt"_s, u"odd"_s, u"open"_s, u"2026-12-03T08:00:00Z"_s);
    for (int day = 1; day <= 5; ++day)
        seedRecord(truck, u"oil_change"_s, u"2026-11-0%1T09:00:00Z"_s.arg(day),
            day == 5 ? u"[{\"name\":\"Oil filter\",\"partNumber\":\"OF-12\",\"quantity\":2},{\"name\":\"Gasket\"}]"_s
                     : u"[]"_s);
    seedRecord(truck, u"full_service"_s, u"2026-11-20T09:00:00Z"_s);
    seed.exec(u"insert into public.vehicle_component_catalog (id, company_id, name, is_service, vehicle_kind, "
              "model_targets) values (gen_random_uuid(), $1, 'Tail lift <i>A</i>', false, 'truck', '{}')"_s,
        nlohmann::json::array({companyId.toStdString()}));

    auto* page = show(new TruckDetailsScreen(context(), truck.id, u"model"_s), false, Language::english, QSize(1280, 900));
    VehicleSystemsPanel* systems = nullptr;
    ASSERT_TRUE(eventually([&] {
        systems = page->findChild<VehicleSystemsPanel*>();
        return systems && !systems->inspector()->isLoading() && shownCount(systems, "inspectorReportCard") == 3;
    }));
    VehicleInspector* inspector = systems->inspector();
    // Newest first; unknown codes read as minor and open; texts from data stay plain.
    const QStringList filed{u"Minor · Open"_s, u"Major · In progress"_s, u"Unsafe to drive · Open"_s};
    EXPECT_EQ(reportLabels(page), filed);
    EXPECT_EQ(page->findChildren<QLabel*>(u"inspectorReportUnsafe"_s).size(), 1);
    EXPECT_TRUE(child<QWidget>(page, "inspectorNoReports")->isHidden());
    EXPECT_TRUE(child<QWidget>(page, "inspectorLoadFailed")->isHidden());
    // The page hands its truck on again whenever one of its lists answers, which builds the cards
    // anew; under load several answers arrive in one turn of the event loop. The cards they replace
    // are hidden at once: the reports show once.
    systems->setTruck(truck);
    systems->setTruck(truck);
    EXPECT_EQ(shownCount(systems, "inspectorReportCard"), 3);
    EXPECT_EQ(reportLabels(page), filed);
    EXPECT_EQ(page->findChildren<QLabel*>(u"inspectorReportUnsafe"_s).size(), 1);

    // The company's entry is listed for the truck, with its stored name.
    auto* panel = inspector->findChild<PartsCatalogPanel*>();
    ASSERT_TRUE(panel);
    const QList<VehicleComponentCatalogEntry> visible = panel->visibleEntries();
    ASSERT_EQ(visible.size(), 39);
    EXPECT_EQ(visible.last().nameEn, u"Tail lift <i>A</i>"_s);
    auto* system = child<QComboBox>(panel, "inspectorSystem");
    EXPECT_EQ(system->itemText(system->count() - 1), u"Company catalog"_s);

    // Search and "System" narrow the list.
    QTest::keyClicks(child<QLineEdit>(panel, "inspectorSearch"), u" TYRE"_s);
    EXPECT_EQ(child<QListWidget>(panel, "inspectorCatalogList")->count(), 8);
    child<QLineEdit>(panel, "inspectorSearch")->clear();
    system->setCurrentIndex(system->findData(u"driveline"_s));
    emit system->activated(system->currentIndex());
    EXPECT_EQ(child<QListWidget>(panel, "inspectorCatalogList")->count(), 3);

    // Records: all shows the full service first; engine the four newest oil changes with their parts.
    EXPECT_TRUE(chipChecked(page, "all"));
    ASSERT_TRUE(eventually([&] { return shownCount(page, "recordedPartsRow") > 0; }));
    EXPECT_EQ(shownCount(page, "recordedPartsRow"), 4);
    EXPECT_EQ(firstShown<QLabel>(page, "recordedPartsType")->text(), u"Full Service"_s);

    // A list row selects; the systems follow; the model highlights the entry and ghosts the shell.
    auto* list = child<QListWidget>(panel, "inspectorCatalogList");
    emit list->itemClicked(list->item(0));
    EXPECT_EQ(selectionTitle(page), u"Gearbox & clutch"_s);
    EXPECT_TRUE(chipChecked(page, "driveline"));
    auto* view = panel->findChild<VehicleModelView*>();
    EXPECT_TRUE(view->cutaway());
    // Each system's records are the backend's newest of its kinds, read when it is chosen.
    ASSERT_TRUE(eventually([&] { return shownCount(page, "recordedPartsEmpty") > 0; }));
    EXPECT_EQ(firstShown<QLabel>(page, "recordedPartsEmpty")->text(), u"No recorded service for this system."_s);
    system->setCurrentIndex(0);
    emit system->activated(0);
    emit list->itemClicked(list->item(list->count() - 1));
    EXPECT_EQ(child<QLabel>(page, "inspectorSelectionHint")->text(),
        u"This item has no model geometry. You can still use it in a report or service record."_s);
    EXPECT_TRUE(chipChecked(page, "all"));

    // A tap on the model's front left wheel selects that tyre position and the tyres system; the
    // selected part is painted amber.
    child<QToolButton>(view, "vehicleResetView")->click();
    const std::optional<QPointF> wheelAt = tapPointOf(*view, u"wheel_front_left"_s);
    ASSERT_TRUE(wheelAt);
    QTest::mouseClick(view->canvas(), Qt::LeftButton, {}, wheelAt->toPoint());
    EXPECT_EQ(selectionTitle(page), u"Front axle · left"_s);
    EXPECT_TRUE(chipChecked(page, "tyres"));
    const QImage painted = view->canvas()->grab().toImage();
    const QColor pixel = painted.pixelColor(wheelAt->toPoint() * painted.devicePixelRatio());
    EXPECT_GT(pixel.red(), pixel.blue() + 40) << pixel.name().toStdString();
    EXPECT_GT(pixel.green(), pixel.blue()) << pixel.name().toStdString();

    // The engine chip lists the four newest oil changes; the newest with its parts.
    child<QPushButton>(page, "systemChip-engine")->click();
    ASSERT_TRUE(eventually([&] { return shownCount(page, "recordedPartsRow") == 4; }));
    QStringList partLines;
    QCoreApplication::processEvents();
    for (QLabel* part : page->findChildren<QLabel*>(u"recordedPartsPart"_s)) {
        if (part->isVisibleTo(page))
            partLines.append(part->text());
    }
    EXPECT_EQ(partLines, (QStringList{u"Oil filter · OF-12 · × 2"_s, u"Gasket"_s}));
    EXPECT_EQ(firstShown<QLabel>(page, "recordedPartsHeading")->text(), u"Recorded parts · Engine & cooling"_s);

    // A status from the menu is written, then the list reloads.
    const QString hornId = *seed.value(
        u"select id::text from public.vehicle_defect_reports where component_name = 'Horn' and truck_id = $1"_s,
        nlohmann::json::array({truck.id.toStdString()}));
    QWidget* hornCard = nullptr;
    for (QWidget* card : page->findChildren<QWidget*>(u"inspectorReportCard"_s)) {
        if (!card->isHidden() && card->property("reportId").toString() == hornId)
            hornCard = card;
    }
    ASSERT_TRUE(hornCard);
    auto* menu = child<QToolButton>(hornCard, "inspectorReportStatus")->menu();
    ASSERT_EQ(menu->actions().size(), 3);
    menu->findChild<QAction*>(u"status-resolved"_s)->trigger();
    ASSERT_TRUE(eventually([&] { return reportLabels(page).value(1) == u"Major · Resolved"_s; }));
    EXPECT_EQ(seed.value(u"select status from public.vehicle_defect_reports where id = $1"_s,
                  nlohmann::json::array({hornId.toStdString()})),
        u"resolved"_s);

    // Record service opens the record editor with the entry's kind and name.
    emit list->itemClicked(list->item(0));
    child<QPushButton>(page, "inspectorRecordService")->click();
    MaintenanceRecordEditorDialog* editor = nullptr;
    ASSERT_TRUE(eventually([&] {
        editor = window->findChild<MaintenanceRecordEditorDialog*>(u"maintenanceRecordEditor"_s);
        return editor && editor->isVisible();
    }));
    EXPECT_EQ(child<QLineEdit>(editor, "maintenanceRecordCustomName")->text(), u"Front axle · left"_s);
    QTest::mouseClick(child<QPushButton>(editor, "maintenanceDialogCancel"), Qt::LeftButton);

    picture(u"truck-inspector"_s, [&] { return new TruckDetailsScreen(context(), truck.id, u"model"_s); },
        [](QWidget* p) {
            auto* s = p->findChild<VehicleSystemsPanel*>();
            return s && !s->inspector()->isLoading() && shownCount(s, "inspectorReportCard") == 3
                && shownCount(p, "recordedPartsRow") > 0;
        },
        QSize(1280, 1800));
    // The narrow page shows the tab too, without "Record service".
    picture(u"truck-inspector-narrow"_s, [&] { return new TruckDetailsScreen(context(), truck.id, u"model"_s); },
        [](QWidget* p) {
            auto* s = p->findChild<VehicleSystemsPanel*>();
            return p->findChild<QWidget*>(u"mobileTruckDetailsPage"_s) && s && !s->inspector()->isLoading()
                && shownCount(s, "inspectorReportCard") == 3 && !s->findChild<QWidget*>(u"inspectorRecordService"_s)->isVisible();
        },
        QSize(420, 900));
}

TEST_F(VehicleInspectorScreensTest, CompanyEntriesAreAddedOnceAndATruckWithoutCompanyLoadsNothing)
{
    // The failures it drives are logged where they are handled.
    const quorvane::testing::ExpectedWarning expectedWarning(QStringLiteral("Vehicle component save failed:"));
    const Truck trailer = seedTruck(u"CB 0301 EE"_s, u"trailer"_s);
    auto* systems = show(new VehicleSystemsPanel(account(), trailer, {}), false, Language::english, QSize(1280, 1500));
    ASSERT_TRUE(eventually([&] { return !systems->inspector()->isLoading(); }));
    // A trailer offers All, Brakes and Tyres & wheels, and no engine group.
    EXPECT_TRUE(child<QPushButton>(systems, "systemChip-engine")->isHidden());
    EXPECT_FALSE(child<QPushButton>(systems, "systemChip-brakes")->isHidden());
    EXPECT_EQ(child<QLabel>(systems, "recordedPartsDescription")->text(), u"Chassis · landing gear · air suspension · axles"_s);
    EXPECT_EQ(systems->findChild<PartsCatalogPanel*>()->visibleEntries().size(), 21);
    EXPECT_FALSE(child<QWidget>(systems, "inspectorNoReports")->isHidden());
    EXPECT_TRUE(child<QPushButton>(systems, "inspectorRecordService")->isHidden()) << "no record action was given";

    // The dialog: a blank name is refused; a switched vehicle type resets the assembly; the entry
    // is saved, the dialog closes and the catalogue lists it.
    child<QPushButton>(systems, "inspectorAddEntry")->click();
    CatalogEntryDialog* dialog = nullptr;
    ASSERT_TRUE(eventually([&] {
        dialog = window->findChild<CatalogEntryDialog*>();
        return dialog && dialog->isVisible();
    }));
    child<QLineEdit>(dialog, "catalogEntryName")->setText(u"   "_s);
    child<QPushButton>(dialog, "catalogEntrySave")->click();
    EXPECT_FALSE(child<QLabel>(dialog, "catalogEntryNameError")->isHidden());
    auto* assembly = child<QComboBox>(dialog, "catalogEntryAssembly");
    assembly->setCurrentIndex(assembly->findData(u"brakes"_s));
    auto* kind = child<QComboBox>(dialog, "catalogEntryKind");
    kind->setCurrentIndex(2);
    emit kind->activated(2);
    EXPECT_EQ(assembly->currentData().toString(), QString());
    EXPECT_GE(assembly->findData(u"landing"_s), 0);
    assembly->setCurrentIndex(assembly->findData(u"landing"_s));
    child<QLineEdit>(dialog, "catalogEntryName")->setText(u"  Leg crank  "_s);
    child<QPushButton>(dialog, "catalogEntrySave")->click();
    ASSERT_TRUE(eventually([&] { return systems->inspector()->companyEntries().size() == 1; }));
    EXPECT_EQ(systems->inspector()->companyEntries()[0].nameEn, u"Leg crank"_s);
    EXPECT_EQ(systems->inspector()->companyEntries()[0].modelTargets, QSet<QString>{u"landing"_s});
    EXPECT_FALSE(systems->inspector()->companyEntries()[0].forTruck);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.vehicle_component_catalog where company_id = $1"_s,
                  nlohmann::json::array({companyId.toStdString()})),
        u"1"_s);

    // The full-screen copy starts with the selection and hands every selection back.
    auto* panel = systems->findChild<PartsCatalogPanel*>();
    auto* list = child<QListWidget>(panel, "inspectorCatalogList");
    emit list->itemClicked(list->item(1));
    EXPECT_EQ(selectionTitle(systems), u"Front axle · right"_s);
    child<QPushButton>(panel, "inspectorFullScreen")->click();
    QDialog* full = nullptr;
    ASSERT_TRUE(eventually([&] {
        full = window->findChild<QDialog*>(u"inspectorFullScreenDialog"_s);
        return full && full->isVisible();
    }));
    auto* inner = full->findChild<PartsCatalogPanel*>(u"partsCatalogPanelFullScreen"_s);
    ASSERT_TRUE(inner);
    EXPECT_EQ(selectionTitle(inner), u"Front axle · right"_s);
    EXPECT_EQ(inner->findChild<QPushButton*>(u"inspectorFullScreen"_s), nullptr);
    auto* innerList = child<QListWidget>(inner, "inspectorCatalogList");
    emit innerList->itemClicked(innerList->item(0));
    EXPECT_EQ(selectionTitle(panel), u"Front axle · left"_s);
    EXPECT_TRUE(chipChecked(systems, "tyres"));
    QTest::mouseClick(child<QToolButton>(full, "inspectorFullScreenClose"), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return !window->findChild<QDialog*>(u"inspectorFullScreenDialog"_s); }));
    EXPECT_EQ(selectionTitle(panel), u"Front axle · left"_s) << "closing keeps the last selection";

    // A refused save keeps the dialog and its values; the same content goes again under the same
    // id, changed content under a new one.
    VehicleInspectionRepository office(account().read(backendClientProvider));
    const QString otherCompany = seed.createCompany(u"Other Catalogue"_s);
    auto* refused = new CatalogEntryDialog(office, {trailer.id, otherCompany, true}, window.get());
    refused->open();
    child<QLineEdit>(refused, "catalogEntryName")->setText(u"Ramp"_s);
    const QString firstId = refused->entryId();
    child<QPushButton>(refused, "catalogEntrySave")->click();
    ASSERT_TRUE(eventually([&] { return !refused->isSaving() && child<QLabel>(refused, "catalogEntryFailed")->isVisibleTo(refused); }));
    EXPECT_TRUE(refused->isVisible());
    child<QPushButton>(refused, "catalogEntrySave")->click();
    ASSERT_TRUE(eventually([&] { return !refused->isSaving(); }));
    EXPECT_EQ(refused->entryId(), firstId);
    child<QLineEdit>(refused, "catalogEntryName")->setText(u"Ramp 2"_s);
    child<QPushButton>(refused, "catalogEntrySave")->click();
    ASSERT_TRUE(eventually([&] { return !refused->isSaving(); }));
    EXPECT_NE(refused->entryId(), firstId);
    EXPECT_EQ(seed.value(u"select count(*)::text from public.vehicle_component_catalog where company_id = $1"_s,
                  nlohmann::json::array({otherCompany.toStdString()})),
        u"0"_s);
    refused->reject();

    // A truck of no company: no reports section, no adding, and no request.
    Truck orphan = trailer;
    orphan.companyId.reset();
    requests->urls.clear();
    auto* lone = show(new VehicleSystemsPanel(account(), orphan, {}), false, Language::english, QSize(1280, 1500));
    // Time for a request of the truck of no company: none may.
    QTest::qWait(100);
    EXPECT_TRUE(child<QWidget>(lone, "inspectorReports")->isHidden());
    EXPECT_FALSE(child<QPushButton>(lone, "inspectorAddEntry")->isEnabled());
    EXPECT_FALSE(lone->inspector()->isLoading());
    for (const QUrl& url : requests->urls)
        EXPECT_FALSE(url.path().contains(u"vehicle_"_s)) << url.toString().toStdString();

    VehicleInspectionRepository repository(account().read(backendClientProvider));
    for (bool dark : {false, true}) {
        for (Language language : {Language::english, Language::bulgarian}) {
            auto* holder = show(new QWidget, dark, language, QSize(520, 520));
            auto* entry = new CatalogEntryDialog(repository, {trailer.id, companyId, true}, holder);
            entry->setWindowFlags(Qt::Widget);
            holder->setLayout(new QVBoxLayout);
            holder->layout()->addWidget(entry);
            entry->show();
            EXPECT_TRUE(untilStill(window.get()));
            const QString file = u"inspector-catalog-entry-%1-%2.png"_s.arg(dark ? u"dark"_s : u"light"_s,
                language == Language::english ? u"en"_s : u"bg"_s);
            EXPECT_TRUE(window->grab().save(QDir(screenshotDir()).filePath(file)));
        }
    }
}

} // namespace
} // namespace fleettest
} // namespace quorvane
