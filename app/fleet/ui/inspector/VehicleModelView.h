#pragma once

// The inspector's interactive 3-D view: the generated truck or trailer to orbit, zoom and pan by
// mouse, wheel, pinch and keys, six preset views, the cutaway that ghosts the outer panels, and a
// tap that reports the parts under the pointer (choosing the matching entry is the panel's job).

#include "fleet/ui/inspector/InspectorProjection.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QPainter;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace quorvane {

inline constexpr double kInspectorMinZoom = 0.5;
inline constexpr double kInspectorMaxZoom = 3.5;
inline constexpr double kInspectorPitchLimit = 1.45;

// The camera after a drag of `delta` from `start`: yaw and pitch turn, the pitch kept within limits.
InspectorCamera orbitedCamera(const InspectorCamera& start, QPointF delta);
InspectorCamera zoomedCamera(const InspectorCamera& camera, double factor);
// The orientation set, the zoom kept and the pan back at (0, 0).
InspectorCamera orientedCamera(const InspectorCamera& camera, double yaw, double pitch);
// The yaw in whole degrees within [0, 360).
int orbitBearingDegrees(double yaw);
// The wheel's zoom factor: scrolling down (positive delta) zooms out.
double wheelZoomFactor(double verticalDelta);

class VehicleCanvas;
struct VehicleGlFrame;
class VehicleGlSceneOfView;

class VehicleModelView : public QWidget {
    Q_OBJECT
public:
    explicit VehicleModelView(bool isTrailer, QWidget* parent = nullptr);
    ~VehicleModelView() override;

    // Another kind builds its mesh again and returns to the default camera.
    void setTrailer(bool isTrailer);
    bool isTrailer() const { return m_mesh.isTrailer; }
    // Highlights the entry's parts; a newly chosen entry sets the cutaway from its targets,
    // clearing the selection leaves it.
    void setSelectedEntry(const std::optional<VehicleComponentCatalogEntry>& entry);

    const InspectorCamera& camera() const { return m_camera; }
    void setCamera(const InspectorCamera& camera);
    bool cutaway() const { return m_cutaway; }
    void setCutaway(bool on);
    void setPanMode(bool on);
    const VehicleMesh& mesh() const { return m_mesh; }
    QWidget* canvas() const;

signals:
    void targetsTapped(const QSet<QString>& targets);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class VehicleCanvas;
    friend class VehicleGlSceneOfView;
    // The OpenGL canvas where a context can be made, else (or once it failed) the painted one.
    void installCanvas(bool openGl);
    void paintSoftware(QPainter& painter, QSizeF size) const;
    // The OpenGL canvas's frame at its size: the same projected faces as the painted one.
    VehicleGlFrame glFrame(QSizeF canvas) const;
    // The canvas's input: drags, taps, the wheel, keys and pinches; true when taken.
    bool canvasInput(QEvent* event);
    void retranslate();
    void updateControls();
    void reproject();
    void pressed(QMouseEvent* event);
    void moved(QMouseEvent* event);
    void released(QMouseEvent* event);
    bool gesture(QEvent* event);
    bool key(QKeyEvent* event);

    VehicleMesh m_mesh;
    InspectorCamera m_camera;
    InspectorCamera m_pressCamera;
    InspectorCamera m_gestureCamera;
    QPointF m_pressPosition;
    QPointF m_gestureFocal;
    bool m_mouseDrag = false;
    // The drag is a finger's: the toolkit made its mouse events from a touch.
    bool m_touchDrag = false;
    bool m_moved = false;
    bool m_cutaway = false;
    bool m_panMode = false;
    std::optional<QString> m_selectedId;
    QSet<QString> m_highlighted;
    QList<ProjectedFace> m_faces;

    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_zoomOut = nullptr;
    QLabel* m_zoomLabel = nullptr;
    QToolButton* m_zoomIn = nullptr;
    QToolButton* m_reset = nullptr;
    QPushButton* m_cutawayChip = nullptr;
    QPushButton* m_panChip = nullptr;
    QWidget* m_canvas = nullptr;
    // What an OpenGL canvas draws; made with the first one, it outlives every canvas.
    std::unique_ptr<VehicleGlSceneOfView> m_glScene;
    QVBoxLayout* m_canvasSlot = nullptr;
    QLabel* m_orbitIcon = nullptr;
    QSlider* m_orbit = nullptr;
    QLabel* m_bearing = nullptr;
    QList<QPushButton*> m_presets;
    QLabel* m_help = nullptr;
};

} // namespace quorvane
