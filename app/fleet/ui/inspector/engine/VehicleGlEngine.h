#pragma once

// What the vehicle inspector asks of OpenGL, an engine module loaded with the first inspector on a
// display that can draw with it (core/runtime/EngineModule.h). The inspector keeps what the view
// shows and builds each frame as plain vertices; the module draws them. Qt's OpenGL libraries do
// not show through this header.

#include <QColor>
#include <QSizeF>
#include <QtGlobal>

#include <functional>
#include <vector>

class QEvent;
class QWidget;

namespace quorvane {

// A corner of a line or triangle in OpenGL's clip coordinates, with its colour.
struct VehicleGlVertex {
    float x, y, z;
    float r, g, b, a;
};

// One frame: the ground, the grid lines blended over it, the opaque faces ordered by depth, the
// ghosted faces blended after them without writing depth, then the edges as lines.
struct VehicleGlFrame {
    QColor ground;
    std::vector<VehicleGlVertex> grid;
    std::vector<VehicleGlVertex> opaque;
    std::vector<VehicleGlVertex> ghosts;
    std::vector<VehicleGlVertex> edges;
};

// What the canvas asks of the inspector that made it, which outlives it.
class VehicleGlScene {
public:
    // The frame to draw at the canvas's size.
    virtual VehicleGlFrame frame(QSizeF size) const = 0;
    // Each event of the canvas before its own handling; true when taken.
    virtual bool input(QEvent* event) = 0;
    // After each resize.
    virtual void resized() = 0;
    // The canvas's height at a width (it has no other preference).
    virtual int heightForWidth(int width) const = 0;
    // The set-up of the context failed: nothing is drawn, the inspector paints instead.
    virtual void failed() = 0;

protected:
    ~VehicleGlScene() = default;
};

struct VehicleGlCalls {
    // Whether a context can be made here and made current.
    bool (*usable)();
    // A canvas with a depth buffer and 4 samples, as a child of `parent`; it goes with its parent.
    QWidget* (*createCanvas)(QWidget* parent, VehicleGlScene* scene);
};

} // namespace quorvane

extern "C" Q_DECL_EXPORT const quorvane::VehicleGlCalls* quorvane_vehicle_gl();
