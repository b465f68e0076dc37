/*
 * Shows a vehicle mesh that can be turned, zoomed, panned and tapped, drawn through OpenGL where
 * that is usable and with QPainter otherwise. Either canvas passes its input and its drawing to
 * the view, which holds the mesh, the camera and the projected faces. Camera changes go through
 * setCamera, which projects the faces for the canvas size, asks for a repaint and updates the
 * controls; drawing and hit testing then read the same faces. These faces point into the mesh, so
 * they have to be rebuilt whenever the mesh, the camera or the canvas size changes.
 */
#include "fleet/ui/inspector/VehicleModelView.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/runtime/EngineModule.h"
#include "fleet/inspector/InspectorTexts.h"
#include "fleet/ui/inspector/engine/VehicleGlEngine.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtMath>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

// Radians for each pixel of drag: 100 pixels sideways turn the model by 0.9, about 52 degrees.
constexpr double kYawPerPixel = 0.009;
constexpr double kPitchPerPixel = 0.007;
// In pixels from the press position; a press that strays no farther still counts as a tap.
constexpr double kTapThreshold = 3;

// The English name is the key for the translated text and also the end of the button's object
// name, so changing it changes both.
struct ViewPreset {
    const char16_t* english;
    double yaw;
    double pitch;
};
// The buttons are created in this order and retranslate finds their names by index. The pitches
// reach the camera as written, because orientedCamera does not clamp.
constexpr ViewPreset kViewPresets[] = {{u"Front", M_PI / 2, 0.12}, {u"Left", 0, 0.18}, {u"Rear", -M_PI / 2, 0.12},
    {u"Right", M_PI, 0.18}, {u"Top", 0, 1.4}, {u"Underside", 0, -1.4}};

double clampInspectorPitch(double pitch)
{
    return std::clamp(pitch, -kInspectorPitchLimit, kInspectorPitchLimit);
}

QLabel* viewIconLabel(char16_t glyph, QWidget* parent)
{
    auto* label = plainTextLabel(QString(QChar(glyph)), parent);
    label->setFont(materialIconFont(20));
    return label;
}

} // namespace

// Takes the camera as it was at the press and the whole offset since then, so rounding does not
// add up over many move events. Yaw may grow past a full turn, while pitch is clamped. From yaw 0
// and pitch 0, a drag of (100, 50) gives yaw 0.9 and pitch 0.35.
InspectorCamera orbitedCamera(const InspectorCamera& start, QPointF delta)
{
    InspectorCamera camera = start;
    camera.yaw = start.yaw + delta.x() * kYawPerPixel;
    camera.pitch = clampInspectorPitch(start.pitch + delta.y() * kPitchPerPixel);
    return camera;
}

// The factor multiplies, so a step of 1.2 followed by one of 1/1.2 returns to the same zoom unless
// a limit was met in between.
InspectorCamera zoomedCamera(const InspectorCamera& camera, double factor)
{
    InspectorCamera zoomed = camera;
    zoomed.zoom = std::clamp(camera.zoom * factor, kInspectorMinZoom, kInspectorMaxZoom);
    return zoomed;
}

// Drops the pan, so a preset, the slider or an arrow key brings the model back to its unshifted
// place. Pitch is not clamped here; a caller that computes one has to do it first.
InspectorCamera orientedCamera(const InspectorCamera& camera, double yaw, double pitch)
{
    InspectorCamera oriented = camera;
    oriented.yaw = yaw;
    oriented.pitch = pitch;
    oriented.pan = QPointF();
    return oriented;
}

// Gives 0 to 359. fmod keeps the sign, so a yaw of -π/2 becomes -90 and then 270. The last
// remainder is needed because 359.6 rounds up to 360, which has to read as 0.
int orbitBearingDegrees(double yaw)
{
    double degrees = std::fmod(yaw * 180 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360;
    const int rounded = int(std::lround(degrees));
    return rounded % 360;
}

// A negative delta zooms in, the reverse of Qt's wheel sign, so the caller negates it. One notch
// of 120 away from the user arrives as -120 and gives exp(0.18), about 1.2. The exponential makes
// opposite notches cancel out.
double wheelZoomFactor(double verticalDelta)
{
    return std::exp(-0.0015 * verticalDelta);
}

// The OpenGL module when the inspector draws through it: not on the offscreen and minimal
// platforms, not when QUORVANE_INSPECTOR_RENDERER is "software", and only where the module loads and
// a context can be made and made current. Null when the inspector paints.
static const VehicleGlCalls* inspectorOpenGl()
{
    // Worked out on the first call and kept, a null result included, so a later change of the
    // environment variable has no effect. The platform name is read here, so the application
    // object must exist by then.
    static const VehicleGlCalls* const usable = []() -> const VehicleGlCalls* {
        if (qEnvironmentVariable("QUORVANE_INSPECTOR_RENDERER").compare(u"software", Qt::CaseInsensitive) == 0)
            return nullptr;
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal")
            return nullptr;
        const VehicleGlCalls* calls = nullptr;
        try {
            calls = QUORVANE_ENGINE_ENTRY("quorvane_vehicle_gl_ui", quorvane_vehicle_gl)();
        } catch (const EngineUnavailableError& error) {
            qWarning().noquote() << "Vehicle inspector: painting instead of OpenGL:" << error.message();
            return nullptr;
        }
        return calls->usable() ? calls : nullptr;
    }();
    return usable;
}

// 0.62 of the width, within 260 and 540.
static int canvasHeightForWidth(int width)
{
    // A width of 600 gives 372; widths up to 419 stay at 260, and from 871 on the height stays at
    // 540.
    return std::clamp(int(std::lround(width * 0.62)), 260, 540);
}

// What the OpenGL canvas draws and where its input goes: the view's.
class VehicleGlSceneOfView final : public VehicleGlScene {
public:
    explicit VehicleGlSceneOfView(VehicleModelView* view) : m_view(view) {}

    VehicleGlFrame frame(QSizeF size) const override { return m_view->glFrame(size); }
    bool input(QEvent* event) override { return m_view->canvasInput(event); }
    void resized() override { m_view->reproject(); }
    int heightForWidth(int width) const override { return canvasHeightForWidth(width); }
    // Painted instead, once the set-up is over.
    void failed() override
    {
        // Deferred to the event loop because installCanvas retires the canvas whose set-up is
        // reporting the failure. With the view as context, the call is dropped if the view is
        // destroyed first.
        QTimer::singleShot(0, m_view, [view = m_view] { view->installCanvas(false); });
    }

private:
    VehicleModelView* m_view;
};

// The painter's algorithm over a rounded, faintly tinted ground; its input goes to the view.
class VehicleCanvas : public QWidget {
public:
    explicit VehicleCanvas(VehicleModelView* view) : QWidget(view), m_view(view) {}

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return canvasHeightForWidth(width); }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }
    QSize minimumSizeHint() const override { return {200, 260}; }

protected:
    // The view sees each event first; what it does not claim takes the normal widget path, such as
    // painting, resizing and focus changes.
    bool event(QEvent* event) override { return m_view->canvasInput(event) || QWidget::event(event); }
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The faces are stored in canvas pixels, so a new size makes them out of date.
        m_view->reproject();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_view->paintSoftware(painter, QSizeF(size()));
    }

private:
    VehicleModelView* m_view;
};

// The canvas is installed before the slider and the bearing label exist, which works because
// installCanvas reprojects without touching the controls. retranslate and updateControls come
// last, as they use all the widgets made above.
VehicleModelView::VehicleModelView(bool isTrailer, QWidget* parent) : QWidget(parent), m_mesh(VehicleMesh::build(isTrailer))
{
    setObjectName(u"vehicleModelView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* tools = new QWidget(this);
    auto* toolRow = new FlowLayout(tools, 4);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_icon = viewIconLabel(materialIcon::viewInAr, tools);
    m_title = plainTextLabel(tools);
    m_title->setObjectName(u"vehicleInspectorTitle"_s);
    const QColor iconColour = themeOf(this).scheme.onSurfaceVariant;
    m_zoomOut = iconToolButton(u"vehicleZoomOut"_s, materialIcon::remove, iconColour, QString(), tools);
    m_zoomLabel = plainTextLabel(tools);
    m_zoomLabel->setObjectName(u"vehicleZoom"_s);
    m_zoomIn = iconToolButton(u"vehicleZoomIn"_s, materialIcon::add, iconColour, QString(), tools);
    m_reset = iconToolButton(u"vehicleResetView"_s, materialIcon::restartAlt, iconColour, QString(), tools);
    m_cutawayChip = new QPushButton(tools);
    m_cutawayChip->setObjectName(u"vehicleCutaway"_s);
    m_cutawayChip->setCheckable(true);
    m_panChip = new QPushButton(tools);
    m_panChip->setObjectName(u"vehiclePan"_s);
    m_panChip->setCheckable(true);
    for (QWidget* w : std::initializer_list<QWidget*>{m_icon, m_title, m_zoomOut, m_zoomLabel, m_zoomIn, m_reset,
             m_cutawayChip, m_panChip})
        toolRow->addWidget(w);
    column->addWidget(tools);
    connect(m_zoomOut, &QToolButton::clicked, this, [this] { setCamera(zoomedCamera(m_camera, 1 / 1.2)); });
    connect(m_zoomIn, &QToolButton::clicked, this, [this] { setCamera(zoomedCamera(m_camera, 1.2)); });
    connect(m_reset, &QToolButton::clicked, this, [this] { setCamera(InspectorCamera{}); });
    // Connected to clicked and not to toggled, so setChecked in updateControls does not call back
    // into the setters.
    connect(m_cutawayChip, &QPushButton::clicked, this, [this](bool on) { setCutaway(on); });
    connect(m_panChip, &QPushButton::clicked, this, [this](bool on) { setPanMode(on); });

    // A layout of its own holds the canvas, so that a replacement lands in the same place between
    // the tools and the slider.
    m_canvasSlot = new QVBoxLayout;
    m_canvasSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_canvasSlot);
    installCanvas(inspectorOpenGl() != nullptr);

    auto* orbitRow = new QHBoxLayout;
    orbitRow->setSpacing(8);
    m_orbitIcon = viewIconLabel(materialIcon::threeDRotation, this);
    m_orbit = new QSlider(Qt::Horizontal, this);
    m_orbit->setObjectName(u"vehicleOrbit"_s);
    // Tenths of a degree; 3600 is left out because it is the same direction as 0.
    m_orbit->setRange(0, 3599);
    m_bearing = plainTextLabel(this);
    m_bearing->setObjectName(u"vehicle-orbit-bearing"_s);
    m_bearing->setFixedWidth(42);
    orbitRow->addWidget(m_orbitIcon);
    orbitRow->addWidget(m_orbit, 1);
    orbitRow->addWidget(m_bearing);
    column->addLayout(orbitRow);
    // Arrives for the user's changes, as updateControls blocks the signal for its own. The pitch
    // is kept and the pan is dropped.
    connect(m_orbit, &QSlider::valueChanged, this, [this](int tenths) {
        const double degrees = tenths / 10.0;
        setCamera(orientedCamera(m_camera, degrees * M_PI / 180, m_camera.pitch));
    });

    auto* presets = new QWidget(this);
    auto* presetRow = new FlowLayout(presets, 4);
    presetRow->setContentsMargins(0, 0, 0, 0);
    for (const ViewPreset& preset : kViewPresets) {
        auto* button = variantButton(u"vehiclePreset"_s + QString::fromUtf16(preset.english), QString(), "text", presets);
        presetRow->addWidget(button);
        m_presets.append(button);
        connect(button, &QPushButton::clicked, this,
            [this, preset] { setCamera(orientedCamera(m_camera, preset.yaw, preset.pitch)); });
    }
    column->addWidget(presets);
    m_help = plainTextLabel(this);
    m_help->setObjectName(u"vehicleInspectorHelp"_s);
    m_help->setWordWrap(true);
    m_help->setTextFormat(Qt::PlainText);
    column->addWidget(m_help);

    retranslate();
    updateControls();
}

// Left to the base class, the canvases would be deleted after the members they use, such as the
// scene and the faces, were already gone.
VehicleModelView::~VehicleModelView()
{
    // The canvases go first, one replaced and still waiting for its deletion too: their input and
    // frames are the view's.
    qDeleteAll(findChildren<QWidget*>(u"vehicle-3d-canvas"_s, Qt::FindDirectChildrenOnly));
}

QWidget* VehicleModelView::canvas() const
{
    return m_canvas;
}

// Puts a new canvas in the slot, at construction and again when OpenGL set-up fails. Without
// usable OpenGL calls it makes the painted canvas, even if asked for the other. The replaced one
// is hidden at once and deleted from the event loop; m_glScene is kept, because an OpenGL canvas
// was given a pointer to it.
void VehicleModelView::installCanvas(bool openGl)
{
    if (m_canvas) {
        m_canvasSlot->removeWidget(m_canvas);
        m_canvas->hide();
        m_canvas->deleteLater();
    }
    const VehicleGlCalls* gl = openGl ? inspectorOpenGl() : nullptr;
    if (gl) {
        if (!m_glScene)
            m_glScene = std::make_unique<VehicleGlSceneOfView>(this);
        m_canvas = gl->createCanvas(this, m_glScene.get());
    } else {
        m_canvas = new VehicleCanvas(this);
    }
    m_canvas->setObjectName(u"vehicle-3d-canvas"_s);
    m_canvas->setFocusPolicy(Qt::StrongFocus);
    m_canvas->grabGesture(Qt::PinchGesture);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    m_canvas->setSizePolicy(policy);
    // Set here as well as in retranslate, because a canvas swapped in later would otherwise have
    // no name until the next language change.
    m_canvas->setAccessibleName(inspectorText(AppStrings::of(this).language(),
        u"3D vehicle. Drag to rotate, pinch or scroll to zoom. Use the parts list to select components."_s));
    m_canvasSlot->addWidget(m_canvas);
    // A swap brings no resize of the view, so the height that resizeEvent would set is applied
    // here. During construction it is replaced by the first real resize.
    if (width() > 0)
        m_canvas->setMinimumHeight(std::clamp(int(std::lround(width() * 0.62)), 260, 540));
    reproject();
}

// Draws the faces as reproject left them and projects nothing itself, so size has to be the canvas
// size they were made for. The clip is set before the fill, which gives the ground its rounded
// corners.
void VehicleModelView::paintSoftware(QPainter& painter, QSizeF size) const
{
    const ColorScheme& scheme = themeOf(this).scheme;
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(), size), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(QPointF(), size), inspectorCanvasColour(scheme.surface, scheme.primary));
    MeshPaintOptions options;
    options.isTrailer = m_mesh.isTrailer;
    options.cutaway = m_cutaway;
    options.highlighted = m_highlighted;
    options.outline = scheme.outline;
    options.outlineVariant = scheme.outlineVariant;
    paintVehicleMesh(painter, m_faces, m_camera, size, options);
}

// Turns the projected faces into coloured vertices: line pairs for the grid and the edges,
// triangles for the faces. The canvas size has to match the one used in reproject, or the grid,
// projected here, would not line up with the model.
VehicleGlFrame VehicleModelView::glFrame(QSizeF canvas) const
{
    const ColorScheme& scheme = themeOf(this).scheme;
    VehicleGlFrame frame;
    frame.ground = inspectorCanvasColour(scheme.surface, scheme.primary);
    const bool trailer = m_mesh.isTrailer;
    // Maps pixels to OpenGL's range of -1 to 1 and flips y, which grows downward in pixels. On a
    // 600 by 372 canvas the corner (0, 0) becomes (-1, 1) and the centre (300, 186) becomes (0,
    // 0). Depth is the negated view z over 12, so 6 gives -0.5; clamping keeps distant points from
    // being cut off.
    const auto toGl = [&](QPointF p, double viewZ) {
        return std::array<float, 3>{float(2 * p.x() / canvas.width() - 1), float(1 - 2 * p.y() / canvas.height()),
            float(std::clamp(-viewZ / 12.0, -1.0, 1.0))};
    };
    const auto push = [](std::vector<VehicleGlVertex>& out, const std::array<float, 3>& at, const QColor& c) {
        out.push_back({at[0], at[1], at[2], c.redF(), c.greenF(), c.blueF(), c.alphaF()});
    };
    QColor gridColour = scheme.outlineVariant;
    gridColour.setAlphaF(0.24f);
    // Each step adds two lines, one along z and one along x, so the 17 steps give 68 vertices. All
    // of them get depth 0, whatever their real distance.
    for (int i = -8; i <= 8; ++i) {
        const Vec3 ends[4] = {{double(i), -0.04, -5}, {double(i), -0.04, 5}, {-8, -0.04, double(i)}, {8, -0.04, double(i)}};
        for (const Vec3& end : ends)
            push(frame.grid, toGl(projectPoint(m_camera, end, canvas, trailer), 0), gridColour);
    }
    for (const ProjectedFace& projected : m_faces) {
        const MeshFace& face = *projected.face;
        const bool highlighted = isFaceHighlighted(face, m_highlighted);
        // With the cutaway on, shell faces become ghosts and go to their own list; a highlighted
        // one stays opaque so that the selection remains visible.
        const bool ghost = m_cutaway && face.shell && !highlighted;
        const QColor fill = faceFillColour(face, highlighted, ghost);
        const QColor edge = faceEdgeColour(highlighted, ghost, scheme.outline);
        std::vector<std::array<float, 3>> points;
        points.reserve(face.vertices.size());
        // Relies on the path having its points in the order of the face's vertices. The path is
        // flat, so the vertex is rotated again to get its depth.
        for (qsizetype i = 0; i < face.vertices.size(); ++i)
            points.push_back(toGl(projected.path[i], rotateToView(m_camera, face.vertices[i]).z));
        std::vector<VehicleGlVertex>& fills = ghost ? frame.ghosts : frame.opaque;
        // A fan around the first point: corners 0 to 3 give the triangles 0-1-2 and 0-2-3. Writing
        // the test as i + 1 keeps an empty face from wrapping the unsigned size.
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            push(fills, points[0], fill);
            push(fills, points[i], fill);
            push(fills, points[i + 1], fill);
        }
        for (std::size_t i = 0; i < points.size(); ++i) {
            push(frame.edges, points[i], edge);
            // The remainder closes the outline: with four corners the last segment runs from 3 to
            // 0.
            push(frame.edges, points[(i + 1) % points.size()], edge);
        }
    }
    return frame;
}

// Returns true for an event the view has used and false to let the canvas handle it. A double
// click counts as a press, since Qt sends it in place of the second press and a release follows.
bool VehicleModelView::canvasInput(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        pressed(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        moved(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        released(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Claimed, so that the page around does not scroll as well.
        wheel->accept();
        // Sideways scrolling gives 0 here: it is claimed but does not zoom.
        const double delta = -wheel->angleDelta().y();
        if (delta != 0)
            setCamera(zoomedCamera(m_camera, wheelZoomFactor(delta)));
        return true;
    }
    case QEvent::KeyPress:
        return key(static_cast<QKeyEvent*>(event));
    case QEvent::Gesture:
    case QEvent::NativeGesture:
        return gesture(event);
    default:
        return false;
    }
}

void VehicleModelView::setTrailer(bool isTrailer)
{
    if (isTrailer == m_mesh.isTrailer)
        return;
    m_mesh = VehicleMesh::build(isTrailer);
    // The faces point into the old mesh, so they are dropped before anything can read them;
    // setCamera then projects the new mesh.
    m_faces.clear();
    setCamera(InspectorCamera{});
}

void VehicleModelView::setSelectedEntry(const std::optional<VehicleComponentCatalogEntry>& entry)
{
    const std::optional<QString> id = entry ? std::optional(entry->id) : std::nullopt;
    // The cutaway follows the entry when another one is selected. Setting the same entry again, or
    // clearing the selection, keeps what the user chose with the chip.
    if (id != m_selectedId && entry)
        m_cutaway = entryNeedsCutaway(*entry);
    m_selectedId = id;
    m_highlighted = entry ? entry->modelTargets : QSet<QString>();
    updateControls();
    // A repaint is enough, because highlight and cutaway change how faces are drawn and not where
    // they are.
    m_canvas->update();
}

// Stores the camera as given, so limits have to be applied by the caller.
void VehicleModelView::setCamera(const InspectorCamera& camera)
{
    m_camera = camera;
    reproject();
    updateControls();
}

void VehicleModelView::setCutaway(bool on)
{
    m_cutaway = on;
    updateControls();
    m_canvas->update();
}

void VehicleModelView::setPanMode(bool on)
{
    m_panMode = on;
    updateControls();
}

void VehicleModelView::reproject()
{
    m_faces = projectMesh(m_mesh, m_camera, QSizeF(m_canvas->size()));
    m_canvas->update();
}

void VehicleModelView::updateControls()
{
    m_zoomLabel->setText(QString::number(std::lround(m_camera.zoom * 100)) + u'%');
    m_cutawayChip->setChecked(m_cutaway);
    m_panChip->setChecked(m_panMode);
    const int bearing = orbitBearingDegrees(m_camera.yaw);
    m_bearing->setText(QString::number(bearing) + u"°"_s);
    // While the user holds the slider, its value is left alone so that the handle is not moved
    // under the pointer.
    if (!m_orbit->isSliderDown()) {
        // Without the blocker setValue would come back through orientedCamera, which would drop
        // the pan and round the yaw to a tenth of a degree.
        const QSignalBlocker blocker(m_orbit);
        double degrees = std::fmod(m_camera.yaw * 180 / M_PI, 360.0);
        if (degrees < 0)
            degrees += 360;
        // A bearing of 359.97 rounds to 3600, beyond the slider's range; the remainder makes it 0.
        m_orbit->setValue(int(std::lround(degrees * 10)) % 3600);
    }
    m_orbit->setAccessibleDescription(m_bearing->text());
}

void VehicleModelView::retranslate()
{
    const Language language = AppStrings::of(this).language();
    const auto text = [language](const char16_t* english) { return inspectorText(language, QString::fromUtf16(english)); };
    m_title->setText(text(u"360° vehicle inspector"));
    m_zoomOut->setToolTip(text(u"Zoom out"));
    m_zoomIn->setToolTip(text(u"Zoom in"));
    m_reset->setToolTip(text(u"Reset view"));
    m_cutawayChip->setText(text(u"Cutaway"));
    m_panChip->setText(text(u"Pan"));
    m_canvas->setAccessibleName(
        text(u"3D vehicle. Drag to rotate, pinch or scroll to zoom. Use the parts list to select components."));
    for (qsizetype i = 0; i < m_presets.size(); ++i)
        m_presets[i]->setText(text(kViewPresets[i].english));
    m_help->setText(text(u"Drag to orbit · Scroll / pinch to zoom · Pan to move. Generic vehicle; locations and axle "
                         u"layout may differ."));
}

void VehicleModelView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void VehicleModelView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The canvas keeps 0.62 of the width also where the layout above does not ask for it.
    const int height = std::clamp(int(std::lround(width() * 0.62)), 260, 540);
    if (m_canvas->minimumHeight() != height)
        m_canvas->setMinimumHeight(height);
}

// Records where the drag began and the camera at that moment; moved works from these two.
// m_touchDrag marks a press synthesized from touch, which a pinch may take over later.
void VehicleModelView::pressed(QMouseEvent* event)
{
    m_canvas->setFocus(Qt::MouseFocusReason);
    m_moved = false;
    m_mouseDrag = true;
    m_touchDrag = event->source() != Qt::MouseEventNotSynthesized;
    m_pressPosition = event->position();
    m_pressCamera = m_camera;
}

void VehicleModelView::moved(QMouseEvent* event)
{
    if (!m_mouseDrag || event->buttons() == Qt::NoButton)
        return;
    const QPointF delta = event->position() - m_pressPosition;
    // Once set, this holds until the next press, so a drag that returns to its start is still no
    // tap. The camera follows below the threshold too.
    if (std::hypot(delta.x(), delta.y()) > kTapThreshold)
        m_moved = true;
    // The middle button alone pans even in orbit mode.
    if (!m_panMode && event->buttons() != Qt::MiddleButton) {
        setCamera(orbitedCamera(m_pressCamera, delta));
    } else {
        InspectorCamera panned = m_pressCamera;
        panned.pan = m_pressCamera.pan + delta;
        setCamera(panned);
    }
}

void VehicleModelView::released(QMouseEvent* event)
{
    m_mouseDrag = false;
    m_touchDrag = false;
    if (m_moved)
        return;
    // Hit testing is told about the cutaway, as the drawing is. A tap that hits nothing emits no
    // signal.
    if (const std::optional<QSet<QString>> hit = hitTestFaces(m_faces, event->position(), m_cutaway))
        emit targetsTapped(*hit);
}

bool VehicleModelView::gesture(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() != Qt::ZoomNativeGesture || m_mouseDrag)
            return false;
        // The native value is an increment, so 0.05 means a factor of 1.05. In pan mode the
        // gesture is claimed without zooming.
        if (!m_panMode)
            setCamera(zoomedCamera(m_camera, 1 + native->value()));
        return true;
    }
    auto* gestures = static_cast<QGestureEvent*>(event);
    auto* pinch = static_cast<QPinchGesture*>(gestures->gesture(Qt::PinchGesture));
    if (!pinch)
        return false;
    gestures->accept(pinch);
    const QPointF focal = m_canvas->mapFromGlobal(pinch->centerPoint());
    if (m_mouseDrag && m_touchDrag) {
        // The first finger's orbit was the toolkit's mouse; a second finger makes it a pinch from
        // where the touch began, and its lift is no tap.
        m_mouseDrag = false;
        m_touchDrag = false;
        m_moved = true;
        setCamera(m_pressCamera);
        m_gestureCamera = m_camera;
        m_gestureFocal = focal;
        return true;
    }
    // A drag with a real mouse goes on undisturbed; the pinch is claimed but leaves the camera
    // alone.
    if (m_mouseDrag)
        return true;
    if (pinch->state() == Qt::GestureStarted) {
        m_gestureCamera = m_camera;
        m_gestureFocal = focal;
        return true;
    }
    // Offset and scale are both counted from the start of the gesture and so are applied to the
    // camera saved then. Applying them to the current camera would compound them with each update.
    const QPointF delta = focal - m_gestureFocal;
    InspectorCamera camera = m_gestureCamera;
    if (!m_panMode)
        camera.zoom = std::clamp(m_gestureCamera.zoom * pinch->totalScaleFactor(), kInspectorMinZoom, kInspectorMaxZoom);
    camera.pan = m_gestureCamera.pan + delta;
    setCamera(camera);
    return true;
}

// Arrow keys turn by 0.15 radians, about 9 degrees, or tilt by 0.12, about 7 degrees, and drop the
// pan. Other keys return false, so Tab can still move the focus.
bool VehicleModelView::key(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left:
        setCamera(orientedCamera(m_camera, m_camera.yaw - 0.15, m_camera.pitch));
        return true;
    case Qt::Key_Right:
        setCamera(orientedCamera(m_camera, m_camera.yaw + 0.15, m_camera.pitch));
        return true;
    case Qt::Key_Up:
        setCamera(orientedCamera(m_camera, m_camera.yaw, clampInspectorPitch(m_camera.pitch + 0.12)));
        return true;
    case Qt::Key_Down:
        setCamera(orientedCamera(m_camera, m_camera.yaw, clampInspectorPitch(m_camera.pitch - 0.12)));
        return true;
    default:
        return false;
    }
}

} // namespace quorvane
