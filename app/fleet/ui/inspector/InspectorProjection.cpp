/*
 * Turns the vehicle mesh into flat polygons, paints them and finds the one under a pointer.
 * projectMesh rotates and projects each vertex and sorts the faces by depth; paintVehicleMesh
 * walks that list forwards and hitTestFaces walks it backwards, so a tap meets first what was
 * painted last. The functions keep no state between calls: the grid lines up with the faces only
 * when painting gets the camera, canvas and trailer flag the faces were projected with.
 */
#include "fleet/ui/inspector/InspectorProjection.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace quorvane {

namespace {

constexpr double kOrbitCentreY = 1.9;
// Rotated points must stay below this z, since the perspective divides by the difference. At z 0
// the factor is 1, at z 8 it is 16 / 8 = 2.
constexpr double kViewerDistance = 16;
// Almost of unit length (about 1.002), so its dot product with a unit normal stays within about -1
// to 1.
const Vec3 kLight{-0.4, 0.85, 0.35};

int shadeChannel(int channel, double f)
{
    return std::clamp(int(std::lround(channel * f)), 0, 255);
}

} // namespace

Vec3 rotateToView(const InspectorCamera& camera, const Vec3& p)
{
    // Yaw turns about the vertical axis first and pitch then tilts the result. In the other order
    // the model's upright axis would lean sideways as it turns.
    const double cy = std::cos(camera.yaw);
    const double sy = std::sin(camera.yaw);
    const double x1 = p.x * cy + p.z * sy;
    const double z1 = p.z * cy - p.x * sy;
    const double y0 = p.y - kOrbitCentreY;
    const double cp = std::cos(camera.pitch);
    const double sp = std::sin(camera.pitch);
    return {x1, y0 * cp - z1 * sp, y0 * sp + z1 * cp};
}

double projectionScale(const InspectorCamera& camera, QSizeF canvas, bool isTrailer)
{
    // The tighter side decides, so the model fits both ways. A truck on a 900 by 434 canvas gets
    // min(100, 70) = 70 pixels a unit at zoom 1.
    const double base = std::min(canvas.width() / (isTrailer ? 11.5 : 9.0), canvas.height() / 6.2);
    return base * camera.zoom;
}

namespace {

QPointF projectRotated(const Vec3& r, const InspectorCamera& camera, QSizeF canvas, double scale)
{
    const double k = kViewerDistance / (kViewerDistance - r.z);
    // Screen y grows downwards, hence the minus. The pan is added after scaling, so it is in
    // pixels and does not grow with the zoom.
    return {0.5 * canvas.width() + r.x * scale * k + camera.pan.x(),
        0.51 * canvas.height() - r.y * scale * k + camera.pan.y()};
}

} // namespace

QPointF projectPoint(const InspectorCamera& camera, const Vec3& point, QSizeF canvas, bool isTrailer)
{
    return projectRotated(rotateToView(camera, point), camera, canvas, projectionScale(camera, canvas, isTrailer));
}

QList<ProjectedFace> projectMesh(const VehicleMesh& mesh, const InspectorCamera& camera, QSizeF canvas)
{
    const double scale = projectionScale(camera, canvas, mesh.isTrailer);
    QList<ProjectedFace> faces;
    faces.reserve(mesh.faces.size());
    for (const MeshFace& face : mesh.faces) {
        ProjectedFace projected;
        projected.face = &face;
        projected.path.reserve(face.vertices.size() + 1);
        double depth = 0;
        for (const Vec3& vertex : face.vertices) {
            const Vec3 r = rotateToView(camera, vertex);
            depth += r.z;
            projected.path.append(projectRotated(r, camera, canvas, scale));
        }
        // Repeating the first point closes the outline: a face of four vertices gives five points.
        if (!projected.path.isEmpty())
            projected.path.append(projected.path.first());
        projected.depth = depth / double(face.vertices.size());
        faces.append(std::move(projected));
    }
    // Ascending depth puts the farthest face first. Painting and hit testing both rely on this
    // order.
    std::sort(faces.begin(), faces.end(), [](const ProjectedFace& a, const ProjectedFace& b) { return a.depth < b.depth; });
    return faces;
}

// Needs at least three vertices. The sign of the result follows their winding, and the normal is
// in model space, so the shading stays the same while the camera orbits.
Vec3 faceNormal(const MeshFace& face)
{
    const Vec3& a = face.vertices[0];
    const Vec3& b = face.vertices[1];
    const Vec3& c = face.vertices[2];
    return (b - a).cross(c - a).normalized();
}

bool isFaceHighlighted(const MeshFace& face, const QSet<QString>& highlighted)
{
    return face.targets && face.targets->intersects(highlighted);
}

QColor faceFillColour(const MeshFace& face, bool highlighted, bool ghost)
{
    // The absolute value lights a face the same whichever way its vertices wind.
    const double c = std::abs(faceNormal(face).dot(kLight));
    // A face edge-on to the light keeps 52 % of its colour. With c = 0.5 the factor is 0.76, so a
    // channel of 200 becomes 152.
    const double f = 0.52 + 0.48 * c;
    const QColor base = highlighted ? QColor(0xED, 0xAF, 0x58) : QColor::fromRgb(face.rgb);
    QColor fill(shadeChannel(base.red(), f), shadeChannel(base.green(), f), shadeChannel(base.blue(), f));
    fill.setAlphaF(ghost ? 0.065f : 1.0f);
    return fill;
}

QColor faceEdgeColour(bool highlighted, bool ghost, const QColor& outline)
{
    QColor edge = highlighted ? QColor(0xFF, 0xD9, 0x99) : ghost ? outline : QColor(0x13, 0x23, 0x2E);
    edge.setAlphaF(highlighted ? 0.85f : ghost ? 0.12f : 0.36f);
    return edge;
}

QColor inspectorCanvasColour(const QColor& surface, const QColor& primary)
{
    // The two weights add up to 1, so each channel lies between those of the two colours.
    constexpr double a = 0.035;
    return QColor::fromRgbF(float(surface.redF() * (1 - a) + primary.redF() * a),
        float(surface.greenF() * (1 - a) + primary.greenF() * a), float(surface.blueF() * (1 - a) + primary.blueF() * a));
}

void paintVehicleMesh(QPainter& painter, const QList<ProjectedFace>& faces, const InspectorCamera& camera, QSizeF canvas,
    const MeshPaintOptions& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    QColor grid = options.outlineVariant;
    grid.setAlphaF(0.24f);
    painter.setPen(QPen(grid, 0.6));
    const auto project = [&](const Vec3& p) { return projectPoint(camera, p, canvas, options.isTrailer); };
    // The grid lies just under height 0 and is drawn first, so the vehicle covers it.
    for (int i = -8; i <= 8; ++i) {
        painter.drawLine(project({double(i), -0.04, -5}), project({double(i), -0.04, 5}));
        painter.drawLine(project({-8, -0.04, double(i)}), project({8, -0.04, double(i)}));
    }
    for (const ProjectedFace& projected : faces) {
        const MeshFace& face = *projected.face;
        const bool highlighted = isFaceHighlighted(face, options.highlighted);
        // A highlighted shell panel stays solid in the cutaway, otherwise the selected part would
        // fade with the rest.
        const bool ghost = options.cutaway && face.shell && !highlighted;
        painter.setBrush(faceFillColour(face, highlighted, ghost));
        painter.setPen(QPen(faceEdgeColour(highlighted, ghost, options.outline), 0.45));
        painter.drawPolygon(projected.path);
    }
    painter.restore();
}

std::optional<QSet<QString>> hitTestFaces(const QList<ProjectedFace>& faces, QPointF point, bool cutaway)
{
    // From the end of the list, which is the nearest face.
    for (auto it = faces.crbegin(); it != faces.crend(); ++it) {
        if (cutaway && it->face->shell)
            continue;
        // A face without targets still stops the search and gives an empty set, which differs from
        // the nullopt of empty canvas: parts behind it are not reported.
        if (it->path.containsPoint(point, Qt::OddEvenFill))
            return it->face->targets ? *it->face->targets : QSet<QString>();
    }
    return std::nullopt;
}

} // namespace quorvane
