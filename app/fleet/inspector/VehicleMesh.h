#pragma once

// The inspector's generic tractor unit and semi-trailer, built from boxes, cylinders, revolved
// tyres and flat polygons, and the built-in parts and services catalogue whose model targets name
// the faces each entry highlights. Coordinates are about a metre: x along the vehicle (the cab at
// the front, near x = -3.2), y up from the ground, z across (the left side at positive z).

#include "fleet/inspector/VehicleInspection.h"

#include <QList>
#include <QSet>
#include <QString>

#include <memory>

namespace quorvane {

struct Vec3 {
    double x = 0;
    double y = 0;
    double z = 0;

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(double f) const { return {x * f, y * f, z * f}; }
    double dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Divided by its length, a length below 0.00001 counting as 0.00001.
    Vec3 normalized() const;
};

using ModelTargets = std::shared_ptr<const QSet<QString>>;

struct MeshFace {
    QList<Vec3> vertices;
    // Opaque 0xRRGGBB.
    quint32 rgb = 0;
    // Shared by every face of one part.
    ModelTargets targets;
    // An outer panel: the cutaway fades it and taps pass through it.
    bool shell = false;
};

class VehicleMesh {
public:
    bool isTrailer = false;
    QList<MeshFace> faces;

    static VehicleMesh build(bool isTrailer);

    void addBox(Vec3 centre, Vec3 size, quint32 rgb, const ModelTargets& targets, bool shell = false);
    void addCylinder(Vec3 from, Vec3 to, quint32 rgb, const ModelTargets& targets, double radius, int segments = 16);
    void addPolygon(QList<Vec3> vertices, quint32 rgb, const ModelTargets& targets, bool shell = false);
    // One wheel station: tyre, rim, hub, studs and nuts, brake disc and calliper, suspension.
    void addWheel(const QString& axleId, const QString& sideId, double x, double z);
};

ModelTargets modelTargets(std::initializer_list<QString> targets);

// The 40 built-in entries: six tyre positions, 28 parts and six services; built once, shared.
const QList<VehicleComponentCatalogEntry>& builtInComponentCatalog();

// The built-in entries and then the company's, each kept when it is offered for the vehicle kind.
QList<VehicleComponentCatalogEntry> visibleCatalogEntries(bool isTrailer, const QList<VehicleComponentCatalogEntry>& company);

// Whether a target lies inside the outer panels, so that selecting it ghosts them: everything but
// the cab, body, wipers, lights and wheels.
bool isInnerModelTarget(const QString& target);
bool entryNeedsCutaway(const VehicleComponentCatalogEntry& entry);

} // namespace quorvane
