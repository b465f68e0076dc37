/*
 * Draws the inspector's frames with OpenGL and exports a small table of calls: a probe for a
 * working context and a factory for the canvas. The canvas keeps no picture of its own. Each paint
 * asks the VehicleGlScene for a fresh frame and sends its vertex lists through one shader and one
 * reused buffer. Input, resizes and height questions go to the same scene, and a failed set-up is
 * reported to it.
 */
#include "fleet/ui/inspector/engine/VehicleGlEngine.h"

#include <QDebug>
#include <QOffscreenSurface>
#include <QOpenGLBuffer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>
#include <QResizeEvent>
#include <QSurfaceFormat>

#include <cstddef>
#include <memory>

namespace quorvane {
namespace {

bool glUsable()
{
    // The context and the offscreen surface are thrown away on return; only the answer is kept.
    // The surface takes the format the context really got, so the two match for makeCurrent.
    QOpenGLContext context;
    if (!context.create())
        return false;
    QOffscreenSurface surface;
    surface.setFormat(context.format());
    surface.create();
    return surface.isValid() && context.makeCurrent(&surface);
}

// The frames through one shader that passes positions and colours on.
class VehicleGlCanvas final : public QOpenGLWidget {
public:
    VehicleGlCanvas(QWidget* parent, VehicleGlScene* scene) : QOpenGLWidget(parent), m_scene(scene)
    {
        // The format has to be set before the widget creates its context, hence in the
        // constructor.
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        format.setSamples(4);
        setFormat(format);
    }
    ~VehicleGlCanvas() override
    {
        // A canvas that was never initialised has no context and nothing to free. Otherwise the
        // buffer and program are released while their context is current, before the base class
        // destroys it.
        if (!context())
            return;
        makeCurrent();
        m_buffer.destroy();
        m_program.reset();
        doneCurrent();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_scene->heightForWidth(width); }
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }
    QSize minimumSizeHint() const override { return {200, 260}; }

protected:
    bool event(QEvent* event) override
    {
        if (m_scene->input(event))
            return true;
        return QOpenGLWidget::event(event);
    }
    void resizeEvent(QResizeEvent* event) override
    {
        QOpenGLWidget::resizeEvent(event);
        m_scene->resized();
    }

    void initializeGL() override
    {
        if (!context() || !context()->isValid()) {
            m_scene->failed();
            return;
        }
        m_program = std::make_unique<QOpenGLShaderProgram>();
        // The chain stops at the first step that fails, and the attribute lookups then stay at -1.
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
            m_scene->failed();
        }
    }

    void paintGL() override
    {
        if (!m_program || !m_program->isLinked())
            return;
        const VehicleGlFrame frame = m_scene->frame(QSizeF(size()));
        QOpenGLFunctions* gl = context()->functions();
        gl->glClearColor(frame.ground.redF(), frame.ground.greenF(), frame.ground.blueF(), 1.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        m_program->bind();
        m_buffer.bind();
        const auto draw = [&](const std::vector<VehicleGlVertex>& vertices, GLenum mode) {
            if (vertices.empty())
                return;
            // Each list replaces the buffer's contents, so a list must be drawn before the next is
            // uploaded.
            m_buffer.allocate(vertices.data(), int(vertices.size() * sizeof(VehicleGlVertex)));
            m_program->enableAttributeArray(m_position);
            m_program->enableAttributeArray(m_colour);
            // Position starts at byte 0 and colour at byte 12, after three 4-byte floats; one
            // vertex spans 28 bytes.
            m_program->setAttributeBuffer(m_position, GL_FLOAT, offsetof(VehicleGlVertex, x), 3, sizeof(VehicleGlVertex));
            m_program->setAttributeBuffer(m_colour, GL_FLOAT, offsetof(VehicleGlVertex, r), 4, sizeof(VehicleGlVertex));
            gl->glDrawArrays(mode, 0, GLsizei(vertices.size()));
        };
        gl->glEnable(GL_BLEND);
        gl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl->glDisable(GL_DEPTH_TEST);
        draw(frame.grid, GL_LINES);
        gl->glEnable(GL_DEPTH_TEST);
        gl->glDepthFunc(GL_LEQUAL);
        gl->glDepthMask(GL_TRUE);
        // Faces are pushed slightly back in depth, so the edges drawn later along the same planes
        // pass the depth test without flicker.
        gl->glEnable(GL_POLYGON_OFFSET_FILL);
        gl->glPolygonOffset(1.0f, 1.0f);
        draw(frame.opaque, GL_TRIANGLES);
        // Ghosted faces still hide behind opaque ones but leave no depth, so they cannot block
        // each other or the edges.
        gl->glDepthMask(GL_FALSE);
        draw(frame.ghosts, GL_TRIANGLES);
        gl->glDisable(GL_POLYGON_OFFSET_FILL);
        draw(frame.edges, GL_LINES);
        // glClear obeys the depth mask: left off, the next frame would keep this frame's depth.
        gl->glDepthMask(GL_TRUE);
        m_buffer.release();
        m_program->release();
    }

private:
    VehicleGlScene* m_scene;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QOpenGLBuffer m_buffer{QOpenGLBuffer::VertexBuffer};
    int m_position = -1;
    int m_colour = -1;
};

QWidget* createCanvas(QWidget* parent, VehicleGlScene* scene)
{
    return new VehicleGlCanvas(parent, scene);
}

constexpr VehicleGlCalls kCalls{&glUsable, &createCanvas};

} // namespace
} // namespace quorvane

// C linkage keeps the symbol's name plain for lookup by name. The table is a constant, so the
// pointer holds while the module stays loaded.
extern "C" const quorvane::VehicleGlCalls* quorvane_vehicle_gl()
{
    return &quorvane::kCalls;
}
