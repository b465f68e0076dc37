#pragma once

// The inspector's drawing without a 3-D engine: an orbit camera turns every face of the vehicle
// model, a simple perspective projects it, the faces are sorted back to front and filled flat
// (painter's algorithm) with a fixed light, an amber highlight and a faded outer shell. The same
// projected faces answer taps: the nearest face under the pointer names the parts hit.

#include "fleet/inspector/VehicleMesh.h"

#include <QColor>
#include <QPointF>
#include <QPolygonF>
#include <QSizeF>

#include <optional>

class QPainter;

namespace quorvane {

struct InspectorCamera {
    double yaw = 0.67;
    double pitch = 0.27;
    double zoom = 1.0;
    QPointF pan;

    bool operator==(const InspectorCamera&) const = default;
};

struct ProjectedFace {
    const MeshFace* face = nullptr;
    QPolygonF path;
    // The mean view-space z of the vertices; larger is nearer.
    double depth = 0;
};

// Orbits about (0, 1.9, 0); positive z is towards the viewer.
Vec3 rotateToView(const InspectorCamera& camera, const Vec3& point);
// The scale: the smaller of w / 9 (truck) or w / 11.5 (trailer) and h / 6.2, times the zoom.
double projectionScale(const InspectorCamera& camera, QSizeF canvas, bool isTrailer);
QPointF projectPoint(const InspectorCamera& camera, const Vec3& point, QSizeF canvas, bool isTrailer);
// Every face of the mesh projected, farthest first. Faces point into `mesh`, which must outlive them.
QList<ProjectedFace> projectMesh(const VehicleMesh& mesh, const InspectorCamera& camera, QSizeF canvas);

Vec3 faceNormal(const MeshFace& face);
// The fill of a face: its colour (amber when highlighted) shaded by the fixed light, nearly
// transparent for a ghosted shell panel.
QColor faceFillColour(const MeshFace& face, bool highlighted, bool ghost);
bool isFaceHighlighted(const MeshFace& face, const QSet<QString>& highlighted);
// The edge of a face: light amber when highlighted, the theme's faint outline when ghosted, else
// a dark line.
QColor faceEdgeColour(bool highlighted, bool ghost, const QColor& outline);
// The canvas ground: the theme's primary at 3.5 % over its lowest surface.
QColor inspectorCanvasColour(const QColor& surface, const QColor& primary);

struct MeshPaintOptions {
    bool isTrailer = false;
    bool cutaway = false;
    QSet<QString> highlighted;
    QColor outline;
    QColor outlineVariant;
};
// The ground grid, then every face back to front with its edge.
void paintVehicleMesh(QPainter& painter, const QList<ProjectedFace>& faces, const InspectorCamera& camera, QSizeF canvas,
    const MeshPaintOptions& options);

// The targets of the nearest face containing `point`; shell faces are passed through while the
// cutaway is on. None on empty canvas.
std::optional<QSet<QString>> hitTestFaces(const QList<ProjectedFace>& faces, QPointF point, bool cutaway);

} // namespace quorvane
