#include "fleet/ui/inspector/VehicleModelView.h"

#include "core/shell/AppStrings.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "fleet/inspector/InspectorTexts.h"

#include <QGestureEvent>
#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QPointer>
#include <QSurfaceFormat>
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

constexpr double kYawPerPixel = 0.009;
constexpr double kPitchPerPixel = 0.007;
constexpr double kTapThreshold = 3;

struct ViewPreset {
    const char16_t* english;
    double yaw;
    double pitch;
};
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

InspectorCamera orbitedCamera(const InspectorCamera& start, QPointF delta)
{
    InspectorCamera camera = start;
    camera.yaw = start.yaw + delta.x() * kYawPerPixel;
    camera.pitch = clampInspectorPitch(start.pitch + delta.y() * kPitchPerPixel);
    return camera;
}

InspectorCamera zoomedCamera(const InspectorCamera& camera, double factor)
{
    InspectorCamera zoomed = camera;
    zoomed.zoom = std::clamp(camera.zoom * factor, kInspectorMinZoom, kInspectorMaxZoom);
    return zoomed;
}

InspectorCamera orientedCamera(const InspectorCamera& camera, double yaw, double pitch)
{
    InspectorCamera oriented = camera;
    oriented.yaw = yaw;
    oriented.pitch = pitch;
    oriented.pan = QPointF();
    return oriented;
}

int orbitBearingDegrees(double yaw)
{
    double degrees = std::fmod(yaw * 180 / M_PI, 360.0);
    if (degrees < 0)
        degrees += 360;
    const int rounded = int(std::lround(degrees));
    return rounded % 360;
}

double wheelZoomFactor(double verticalDelta)
{
    return std::exp(-0.0015 * verticalDelta);
}

// Whether the inspector draws through OpenGL: not on the offscreen and minimal platforms, not when
// QUORVANE_INSPECTOR_RENDERER is "software", and only where a context can be made and made current.
static bool inspectorUsesOpenGl()
{
    static const bool usable = [] {
        if (qEnvironmentVariable("QUORVANE_INSPECTOR_RENDERER").compare(u"software", Qt::CaseInsensitive) == 0)
            return false;
        const QString platform = QGuiApplication::platformName();
        if (platform == u"offscreen" || platform == u"minimal")
            return false;
        QOpenGLContext context;
        if (!context.create())
            return false;
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        return surface.isValid() && context.makeCurrent(&surface);
    }();
    return usable;
}

// The canvas's input, shared by both renderers: everything goes to the view.
template <typename Base>
class VehicleCanvasEvents : public Base {
public:
    explicit VehicleCanvasEvents(VehicleModelView* view) : Base(view), m_view(view)
    {
        this->setObjectName(u"vehicle-3d-canvas"_s);
        this->setFocusPolicy(Qt::StrongFocus);
        this->grabGesture(Qt::PinchGesture);
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        this->setSizePolicy(policy);
    }

    // 0.62 of the width, within 260 and 540.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return std::clamp(int(std::lround(width * 0.62)), 260, 540); }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }
    QSize minimumSizeHint() const override { return {200, 260}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        m_view->reproject();
    }
    void mousePressEvent(QMouseEvent* event) override { m_view->pressed(event); }
    void mouseMoveEvent(QMouseEvent* event) override { m_view->moved(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { m_view->released(event); }
    void wheelEvent(QWheelEvent* event) override
    {
        // Claimed, so that the page around does not scroll as well.
        event->accept();
        const double delta = -event->angleDelta().y();
        if (delta != 0)
            m_view->setCamera(zoomedCamera(m_view->m_camera, wheelZoomFactor(delta)));
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (!m_view->key(event))
            Base::keyPressEvent(event);
    }
    bool event(QEvent* event) override
    {
        if ((event->type() == QEvent::Gesture || event->type() == QEvent::NativeGesture) && m_view->gesture(event))
            return true;
        return Base::event(event);
    }

    VehicleModelView* m_view;
};

// The painter's algorithm over a rounded, faintly tinted ground.
class VehicleCanvas : public VehicleCanvasEvents<QWidget> {
public:
    using VehicleCanvasEvents::VehicleCanvasEvents;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_view->paintSoftware(painter, QSizeF(size()));
    }
};

struct GlVertex {
    float x, y, z;
    float r, g, b, a;
};

// The same projected faces through OpenGL: a depth buffer orders the opaque faces, the ghosted
// shell panels are blended after them back to front, and the edges and the ground grid are lines.
class VehicleGlCanvas : public VehicleCanvasEvents<QOpenGLWidget> {
public:
    explicit VehicleGlCanvas(VehicleModelView* view) : VehicleCanvasEvents(view)
    {
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        format.setSamples(4);
        setFormat(format);
    }
    ~VehicleGlCanvas() override
    {
        if (!context())
            return;
        makeCurrent();
        m_buffer.destroy();
        m_program.reset();
        doneCurrent();
    }

protected:
    void initializeGL() override
    {
        if (!context() || !context()->isValid()) {
            fallBack();
            return;
        }
        m_program = std::make_unique<QOpenGLShaderProgram>();
        const bool built =
            m_program->addShaderFromSourceCode(QOpenGLShader::Vertex,
                "attribute vec3 position;\nattribute vec4 colour;\nvarying vec4 shade;\n"
                "void main() { shade = colour; gl_Position = vec4(position, 1.0); }\n")
            && m_program->addShaderFromSourceCode(QOpenGLShader::Fragment,
                "#ifdef GL_ES\nprecision mediump float;\n#endif\nvarying vec4 shade;\n"
                "void main() { gl_FragColor = shade; }\n")
            && m_program->link();
        m_position = built ? m_program->attributeLocation("position") : -1;
        m_colour = built ? m_program->attributeLocation("colour") : -1;
        if (!built || m_position < 0 || m_colour < 0 || !m_buffer.create()) {
            qWarning().noquote() << "Vehicle inspector: OpenGL set-up failed; painting instead";
            fallBack();
        }
    }

    void paintGL() override
    {
        if (!m_program || !m_program->isLinked())
            return;
        QOpenGLFunctions* gl = context()->functions();
        const ColorScheme& scheme = themeOf(this).scheme;
        const QColor ground = inspectorCanvasColour(scheme.surface, scheme.primary);
        gl->glClearColor(ground.redF(), ground.greenF(), ground.blueF(), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        const QSizeF canvas(size());
        const InspectorCamera& camera = m_view->m_camera;
        const bool trailer = m_view->m_mesh.isTrailer;
        const auto toGl = [&](QPointF p, double viewZ) {
            return std::array<float, 3>{float(2 * p.x() / canvas.width() - 1), float(1 - 2 * p.y() / canvas.height()),
                float(std::clamp(-viewZ / 12.0, -1.0, 1.0))};
        };
        const auto push = [](std::vector<GlVertex>& out, const std::array<float, 3>& at, const QColor& c) {
            out.push_back({at[0], at[1], at[2], c.redF(), c.greenF(), c.blueF(), c.alphaF()});
        };

        std::vector<GlVertex> grid;
        QColor gridColour = scheme.outlineVariant;
        gridColour.setAlphaF(0.24f);
        for (int i = -8; i <= 8; ++i) {
            const Vec3 ends[4] = {{double(i), -0.04, -5}, {double(i), -0.04, 5}, {-8, -0.04, double(i)}, {8, -0.04, double(i)}};
            for (const Vec3& end : ends)
                push(grid, toGl(projectPoint(camera, end, canvas, trailer), 0), gridColour);
        }
        std::vector<GlVertex> opaque;
        std::vector<GlVertex> ghosts;
        std::vector<GlVertex> edges;
        for (const ProjectedFace& projected : m_view->m_faces) {
            const MeshFace& face = *projected.face;
            const bool highlighted = isFaceHighlighted(face, m_view->m_highlighted);
            const bool ghost = m_view->m_cutaway && face.shell && !highlighted;
            const QColor fill = faceFillColour(face, highlighted, ghost);
            const QColor edge = faceEdgeColour(highlighted, ghost, scheme.outline);
            std::vector<std::array<float, 3>> points;
            points.reserve(face.vertices.size());
            for (qsizetype i = 0; i < face.vertices.size(); ++i)
                points.push_back(toGl(projected.path[i], rotateToView(camera, face.vertices[i]).z));
            std::vector<GlVertex>& fills = ghost ? ghosts : opaque;
            for (std::size_t i = 1; i + 1 < points.size(); ++i) {
                push(fills, points[0], fill);
                push(fills, points[i], fill);
                push(fills, points[i + 1], fill);
            }
            for (std::size_t i = 0; i < points.size(); ++i) {
                push(edges, points[i], edge);
                push(edges, points[(i + 1) % points.size()], edge);
            }
        }

        m_program->bind();
        m_buffer.bind();
        const auto draw = [&](const std::vector<GlVertex>& vertices, GLenum mode) {
            if (vertices.empty())
                return;
            m_buffer.allocate(vertices.data(), int(vertices.size() * sizeof(GlVertex)));
            m_program->enableAttributeArray(m_position);
            m_program->enableAttributeArray(m_colour);
            m_program->setAttributeBuffer(m_position, GL_FLOAT, offsetof(GlVertex, x), 3, sizeof(GlVertex));
            m_program->setAttributeBuffer(m_colour, GL_FLOAT, offsetof(GlVertex, r), 4, sizeof(GlVertex));
            gl->glDrawArrays(mode, 0, GLsizei(vertices.size()));
        };
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl->glDisable(GL_DEPTH_TEST);
        draw(grid, GL_LINES);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glDepthMask(GL_TRUE);
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
        gl->glPolygonOffset(1.0f, 1.0f);
        draw(opaque, GL_TRIANGLES);
        gl->glDepthMask(GL_FALSE);
        draw(ghosts, GL_TRIANGLES);
        gl->glDisable(GL_POLYGON_OFFSET_FILL);
        draw(edges, GL_LINES);
        gl->glDepthMask(GL_TRUE);
        m_buffer.release();
        m_program->release();
    }

private:
    void fallBack()
    {
        QTimer::singleShot(0, m_view, [view = QPointer<VehicleModelView>(m_view)] {
            if (view)
                view->installCanvas(false);
        });
    }

    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QOpenGLBuffer m_buffer{QOpenGLBuffer::VertexBuffer};
    int m_position = -1;
    int m_colour = -1;
};

VehicleModelView::VehicleModelView(bool isTrailer, QWidget* parent) : QWidget(parent), m_mesh(VehicleMesh::build(isTrailer))
{
    setObjectName(u"vehicleModelView"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* tools = new QWidget(this);
    auto* toolRow = new FlowLayout(tools, 4);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_icon = viewIconLabel(0xe9fe, tools);
    m_title = plainTextLabel(tools);
    m_title->setObjectName(u"vehicleInspectorTitle"_s);
    const QColor iconColour = themeOf(this).scheme.onSurfaceVariant;
    m_zoomOut = iconToolButton(u"vehicleZoomOut"_s, materialIcon::remove, iconColour, QString(), tools);
    m_zoomLabel = plainTextLabel(tools);
    m_zoomLabel->setObjectName(u"vehicleZoom"_s);
    m_zoomIn = iconToolButton(u"vehicleZoomIn"_s, materialIcon::add, iconColour, QString(), tools);
    m_reset = iconToolButton(u"vehicleResetView"_s, 0xf053, iconColour, QString(), tools);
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
    connect(m_cutawayChip, &QPushButton::clicked, this, [this](bool on) { setCutaway(on); });
    connect(m_panChip, &QPushButton::clicked, this, [this](bool on) { setPanMode(on); });

    m_canvasSlot = new QVBoxLayout;
    m_canvasSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_canvasSlot);
    installCanvas(inspectorUsesOpenGl());

    auto* orbitRow = new QHBoxLayout;
    orbitRow->setSpacing(8);
    m_orbitIcon = viewIconLabel(0xe84d, this);
    m_orbit = new QSlider(Qt::Horizontal, this);
    m_orbit->setObjectName(u"vehicleOrbit"_s);
    m_orbit->setRange(0, 3599);
    m_bearing = plainTextLabel(this);
    m_bearing->setObjectName(u"vehicle-orbit-bearing"_s);
    m_bearing->setFixedWidth(42);
    orbitRow->addWidget(m_orbitIcon);
    orbitRow->addWidget(m_orbit, 1);
    orbitRow->addWidget(m_bearing);
    column->addLayout(orbitRow);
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

VehicleModelView::~VehicleModelView() = default;

QWidget* VehicleModelView::canvas() const
{
    return m_canvas;
}

void VehicleModelView::installCanvas(bool openGl)
{
    if (m_canvas) {
        m_canvasSlot->removeWidget(m_canvas);
        m_canvas->hide();
        m_canvas->deleteLater();
    }
    if (openGl)
        m_canvas = new VehicleGlCanvas(this);
    else
        m_canvas = new VehicleCanvas(this);
    m_canvas->setAccessibleName(inspectorText(AppStrings::of(this).language(),
        u"3D vehicle. Drag to rotate, pinch or scroll to zoom. Use the parts list to select components."_s));
    m_canvasSlot->addWidget(m_canvas);
    if (width() > 0)
        m_canvas->setMinimumHeight(std::clamp(int(std::lround(width() * 0.62)), 260, 540));
    reproject();
}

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

void VehicleModelView::setTrailer(bool isTrailer)
{
    if (isTrailer == m_mesh.isTrailer)
        return;
    m_mesh = VehicleMesh::build(isTrailer);
    m_faces.clear();
    setCamera(InspectorCamera{});
}

void VehicleModelView::setSelectedEntry(const std::optional<VehicleComponentCatalogEntry>& entry)
{
    const std::optional<QString> id = entry ? std::optional(entry->id) : std::nullopt;
    if (id != m_selectedId && entry)
        m_cutaway = entryNeedsCutaway(*entry);
    m_selectedId = id;
    m_highlighted = entry ? entry->modelTargets : QSet<QString>();
    updateControls();
    m_canvas->update();
}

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
    if (!m_orbit->isSliderDown()) {
        const QSignalBlocker blocker(m_orbit);
        double degrees = std::fmod(m_camera.yaw * 180 / M_PI, 360.0);
        if (degrees < 0)
            degrees += 360;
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
    if (std::hypot(delta.x(), delta.y()) > kTapThreshold)
        m_moved = true;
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
    if (const std::optional<QSet<QString>> hit = hitTestFaces(m_faces, event->position(), m_cutaway))
        emit targetsTapped(*hit);
}

bool VehicleModelView::gesture(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* native = static_cast<QNativeGestureEvent*>(event);
        if (native->gestureType() != Qt::ZoomNativeGesture || m_mouseDrag)
            return false;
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
    if (m_mouseDrag)
        return true;
    if (pinch->state() == Qt::GestureStarted) {
        m_gestureCamera = m_camera;
        m_gestureFocal = focal;
        return true;
    }
    const QPointF delta = focal - m_gestureFocal;
    InspectorCamera camera = m_gestureCamera;
    if (!m_panMode)
        camera.zoom = std::clamp(m_gestureCamera.zoom * pinch->totalScaleFactor(), kInspectorMinZoom, kInspectorMaxZoom);
    camera.pan = m_gestureCamera.pan + delta;
    setCamera(camera);
    return true;
}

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
