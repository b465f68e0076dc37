/*
 * Builds a tractor or trailer as a flat list of coloured polygons, each tagged with the part names
 * it belongs to, and supplies the catalogue entries that point at those names. Both vehicle kinds
 * start from the same frame, axles, wheels, air lines and rear lights, placed by a few dimensions
 * that depend on the kind, and then get their own bodywork and machinery. Boxes and cylinders are
 * broken down into polygons, which are appended to the mesh in one place. The only tie between
 * catalogue and mesh is the spelling of the target strings: a name changed on one side alone still
 * compiles but no longer matches any face. The catalogue is made on first use and then kept,
 * whereas a mesh is made afresh for each build.
 */
#include "fleet/inspector/VehicleMesh.h"

#include <QPointF>
#include <QtMath>

#include <algorithm>

#include <cmath>

namespace quorvane {

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kDarkSteel = 0x33424E;
constexpr quint32 kMidGrey = 0x718594;
constexpr quint32 kLightSteel = 0xB5C5CB;
constexpr quint32 kCabBlueGrey = 0x7593A5;
constexpr quint32 kGlass = 0x263F50;
constexpr quint32 kBrass = 0xB6935B;
constexpr quint32 kSignalRed = 0xB85E4F;
constexpr quint32 kLensWhite = 0xE4EDF0;
constexpr quint32 kEngineGrey = 0x829596;
constexpr quint32 kCream = 0xECE8DA;
constexpr quint32 kTankWhite = 0xD3D9D5;
constexpr quint32 kCapBlue = 0x3979AB;
constexpr quint32 kTyreBlack = 0x202930;
constexpr quint32 kTreadGrey = 0x35414A;

// x = start, start + step, ... while x < end; counted by index so that rounding adds no position.
QList<double> stepsBelow(double start, double step, double end)
{
    QList<double> xs;
    for (int i = 0;; ++i) {
        const double x = start + step * i;
        // The tolerance drops a position that rounding leaves a hair below the end. From -2.8 in
        // steps of 0.6 to 5, index 13 lands on 5 give or take rounding and is left out, so there
        // are 13 positions, the last at 4.4. The step must be positive, or a start below the end
        // would loop without end.
        if (x >= end - 1e-9)
            break;
        xs.append(x);
    }
    return xs;
}

// Adds what only the tractor has to the frame and wheels that build() has already laid. Cab
// panels, glass and grille are passed as shell; the engine, driveline and tanks are not, so they
// stay solid when the shell fades. Positions are plain numbers chosen to fit build()'s tractor
// dimensions and do not follow if those change.
void addTractor(VehicleMesh& mesh)
{
    const ModelTargets cab = modelTargets({u"cab"_s});
    const ModelTargets wipers = modelTargets({u"wipers"_s});
    const ModelTargets headlights = modelTargets({u"headlights"_s});
    // The cab's side profile in x and y: from the bottom of the front, up over the roof at 3.88
    // and down the back. Side panels and skin are both made from it, so a change here keeps them
    // joined; the glass, grille and mirrors have their own coordinates.
    const QList<QPointF> outline{{-3.12, 1.22}, {-3.12, 2.5}, {-2.85, 3.65}, {-2.56, 3.88}, {-0.75, 3.88},
        {-0.52, 3.6}, {-0.52, 1.22}};
    // Both side panels list the profile in the same order, so their normals point the same way
    // along z. Unlike for boxes and cylinders, vertex order does not tell the outer side here.
    for (double z : {-1.08, 1.08}) {
        QList<Vec3> side;
        for (const QPointF& p : outline)
            side.append({p.x(), p.y(), z});
        mesh.addPolygon(side, kCabBlueGrey, cab, true);
    }
    for (qsizetype i = 0; i < outline.size(); ++i) {
        const QPointF a = outline[i];
        // The remainder joins the last point back to the first: index 6 pairs with index 0 and
        // gives the floor at y = 1.22, so seven panels close the cab.
        const QPointF b = outline[(i + 1) % outline.size()];
        mesh.addPolygon({{a.x(), a.y(), -1.08}, {b.x(), b.y(), -1.08}, {b.x(), b.y(), 1.08}, {a.x(), a.y(), 1.08}},
            kCabBlueGrey, cab, true);
    }
    // The windscreen stands about 0.015 in front of the sloping cab panel so that the two do not
    // share a plane. It carries the wipers target because the catalogue has wipers and windscreen
    // as one entry.
    mesh.addPolygon({{-3.125, 2.55, -0.96}, {-2.9, 3.5, -0.96}, {-2.9, 3.5, 0.96}, {-3.125, 2.55, 0.96}}, kGlass, wipers,
        true);
    // At 1.09 the side windows lie 0.01 outside the cab sides at 1.08. Factors on z, such as 1.22
    // for the mirrors, push a part outwards on both sides alike, to 1.33 and -1.33.
    for (double z : {-1.09, 1.09}) {
        mesh.addPolygon({{-2.8, 2.55, z}, {-2.58, 3.47, z}, {-1.35, 3.47, z}, {-1.35, 2.55, z}}, kGlass, cab, true);
        mesh.addBox({-1.8, 2.1, z}, {0.32, 0.06, 0.03}, kLightSteel, cab, true);
        mesh.addBox({-2.95, 2.9, 1.22 * z}, {0.2, 0.43, 0.15}, kDarkSteel, cab);
        mesh.addCylinder({-2.85, 2.95, z}, {-2.95, 3.05, 1.22 * z}, kLightSteel, cab, 0.025);
        for (int k = 0; k < 3; ++k)
            mesh.addBox({-1.15, 0.7 + 0.19 * k, z}, {0.75, 0.08, 0.3}, kLightSteel, cab);
    }
    mesh.addBox({-3.15, 1.67, 0}, {0.08, 0.63, 1.6}, kDarkSteel, cab, true);
    for (int k = 0; k < 7; ++k)
        mesh.addBox({-3.2, 1.4 + 0.085 * k, 0}, {0.025, 0.025, 1.55}, kLightSteel, cab, true);
    for (double z : {-0.86, 0.86}) {
        mesh.addBox({-3.22, 1.17, z}, {0.09, 0.21, 0.38}, kLensWhite, headlights);
        mesh.addBox({-3.23, 1.31, z}, {0.09, 0.065, 0.38}, kBrass, headlights);
        mesh.addCylinder({-3.14, 2.57, z}, {-3.04, 2.91, 0.6 * z}, kDarkSteel, wipers, 0.018);
    }
    mesh.addBox({-3.2, 0.96, 0}, {0.18, 0.18, 2.25}, kLightSteel, cab);

    const ModelTargets engine = modelTargets({u"engine"_s});
    mesh.addBox({-1.92, 1.58, 0}, {1.25, 0.65, 0.7}, kEngineGrey, engine);
    // Six blocks 0.18 long at a pitch of 0.21, from x = -2.45 to -1.4, leave gaps of 0.03 so that
    // they read as separate pieces on top of the engine box.
    for (int k = 0; k < 6; ++k) {
        const double x = -2.45 + 0.21 * k;
        mesh.addBox({x, 1.99, 0}, {0.18, 0.16, 0.62}, kLightSteel, engine);
        mesh.addCylinder({x, 1.77, 0.36}, {x, 1.77, 0.55}, kBrass, engine, 0.08);
    }
    const ModelTargets oil = modelTargets({u"oil"_s});
    // Overlaps the bottom of the engine box but has its own target, so the oil entry can pick it
    // out without the engine.
    mesh.addBox({-1.92, 1.19, 0}, {1.05, 0.2, 0.59}, kBrass, oil);
    mesh.addCylinder({-2.2, 1.27, 0.46}, {-2.2, 1.6, 0.46}, kCream, oil, 0.11);
    mesh.addCylinder({-1.2, 1.45, -0.43}, {-1.2, 1.92, -0.43}, kDarkSteel, modelTargets({u"filters"_s}), 0.17);
    const ModelTargets turbo = modelTargets({u"turbo"_s});
    mesh.addCylinder({-1.4, 1.7, 0.5}, {-1.05, 1.7, 0.5}, kLightSteel, turbo, 0.17);
    mesh.addCylinder({-1.1, 1.7, 0.5}, {-1.1, 2.14, 0}, kMidGrey, turbo, 0.07);
    const ModelTargets radiator = modelTargets({u"radiator"_s});
    mesh.addBox({-2.85, 1.7, 0}, {0.14, 0.9, 1.04}, kDarkSteel, radiator);
    for (int k = 0; k < 13; ++k)
        mesh.addBox({-2.94, 1.3 + 0.06 * k, 0}, {0.02, 0.014, 0.98}, kLightSteel, radiator);
    mesh.addCylinder({-2.75, 2.04, -0.4}, {-1.3, 2.07, -0.4}, kSignalRed, radiator, 0.055);
    mesh.addCylinder({-2.35, 1.5, -0.48}, {-2.1, 1.5, -0.48}, kLightSteel, modelTargets({u"alternator"_s}), 0.13);
    mesh.addBox({-0.8, 1.24, 0}, {0.75, 0.45, 0.52}, kMidGrey, modelTargets({u"gearbox"_s}));
    // Runs from inside the gearbox's rear end, past the middle axle, to the rear axle at x = 2.85.
    mesh.addCylinder({-0.45, 1.06, 0}, {2.85, 0.66, 0}, kLightSteel, modelTargets({u"shaft"_s}), 0.07);
    const ModelTargets differential = modelTargets({u"differential"_s});
    // These are the middle and rear axle positions that build() holds for the tractor. It adds a
    // crosswise housing with the same target at each, so the two places must be moved together.
    for (double x : {1.65, 2.85})
        mesh.addCylinder({x - 0.17, 0.72, 0}, {x + 0.17, 0.72, 0}, kMidGrey, differential, 0.23);
    const ModelTargets steering = modelTargets({u"steering"_s});
    mesh.addCylinder({-1.96, 0.75, -0.8}, {-1.96, 0.75, 0.8}, kBrass, steering, 0.045);
    mesh.addCylinder({-2.22, 0.78, -0.8}, {-1.4, 1.55, -0.3}, kMidGrey, steering, 0.045);
    const ModelTargets coupling = modelTargets({u"coupling"_s});
    mesh.addBox({1.8, 1.28, 0}, {1.15, 0.12, 1.02}, kLightSteel, coupling);
    mesh.addCylinder({1.8, 1.35, -0.04}, {1.8, 1.39, -0.04}, kDarkSteel, coupling, 0.43, 24);
    mesh.addBox({0.05, 1.27, 0}, {0.6, 0.06, 1.18}, kLightSteel, modelTargets({u"chassis"_s}));
    const ModelTargets fuel = modelTargets({u"fuel"_s});
    mesh.addCylinder({-0.25, 0.9, 0.88}, {0.95, 0.9, 0.88}, kLightSteel, fuel, 0.31, 20);
    // The bands' radius of 0.32 against the tank's 0.31 makes them stand out from its surface
    // instead of being hidden in it.
    for (double x : {-0.12, 0.77})
        mesh.addCylinder({x - 0.025, 0.9, 0.88}, {x + 0.025, 0.9, 0.88}, kDarkSteel, fuel, 0.32, 20);
    const ModelTargets battery = modelTargets({u"battery"_s});
    mesh.addBox({0.1, 0.9, -0.88}, {0.55, 0.46, 0.45}, kDarkSteel, battery);
    for (double x : {-0.05, 0.2})
        mesh.addBox({x, 1.14, -0.88}, {0.07, 0.06, 0.07}, kSignalRed, battery);
    const ModelTargets adblue = modelTargets({u"adblue"_s});
    mesh.addBox({0.76, 0.9, -0.88}, {0.48, 0.49, 0.46}, kTankWhite, adblue);
    mesh.addCylinder({0.76, 1.16, -0.88}, {0.76, 1.2, -0.88}, kCapBlue, adblue, 0.07);
    const ModelTargets exhaust = modelTargets({u"exhaust"_s});
    mesh.addCylinder({-0.2, 1.05, -0.65}, {0.8, 1.05, -0.65}, kMidGrey, exhaust, 0.18);
    mesh.addCylinder({0.8, 1.05, -0.65}, {0.98, 1.35, -0.8}, kMidGrey, exhaust, 0.07);
}

// Adds the box body, landing legs and coupling parts to the frame and wheels laid by build(). The
// walls, roof, floor, doors and ribs are shell, while the door rods are not, because addCylinder()
// has no way to mark a face as shell.
void addTrailer(VehicleMesh& mesh)
{
    const ModelTargets body = modelTargets({u"body"_s});
    mesh.addBox({1.03, 1.42, 0}, {8.2, 0.23, 2.42}, kLightSteel, body, true);
    for (double z : {-1.2, 1.2})
        mesh.addBox({1.03, 2.75, z}, {8.2, 2.55, 0.06}, kCabBlueGrey, body, true);
    mesh.addBox({1.03, 4.04, 0}, {8.2, 0.08, 2.42}, kLightSteel, body, true);
    mesh.addBox({-3.06, 2.75, 0}, {0.08, 2.55, 2.42}, kLightSteel, body, true);
    // Two doors 1.17 wide centred at 0.61 either side leave a gap of 0.05 in the middle, which
    // shows as the seam.
    for (double z : {-0.61, 0.61}) {
        mesh.addBox({5.16, 2.75, z}, {0.08, 2.55, 1.17}, kLightSteel, body, true);
        mesh.addCylinder({5.22, 1.6, z}, {5.22, 3.87, z}, kDarkSteel, body, 0.025);
    }
    const ModelTargets lights = modelTargets({u"rear_lights"_s});
    // Ribs at 13 positions on each side, just proud of the side walls, each with a small brass
    // marker below. The markers share the target of the rear lights because the catalogue entry
    // covers reflectors too.
    for (double x : stepsBelow(-2.8, 0.6, 5)) {
        for (double z : {-1.24, 1.24}) {
            mesh.addBox({x, 2.75, z}, {0.035, 2.48, 0.025}, kLightSteel, body, true);
            mesh.addBox({x, 1.45, z}, {0.15, 0.06, 0.025}, kBrass, lights);
        }
    }
    const ModelTargets landing = modelTargets({u"landing"_s});
    const ModelTargets chassis = modelTargets({u"chassis"_s});
    for (double z : {-0.8, 0.8}) {
        mesh.addBox({-1.85, 0.77, z}, {0.17, 0.96, 0.17}, kMidGrey, landing);
        mesh.addBox({-1.85, 0.28, z}, {0.43, 0.07, 0.38}, kDarkSteel, landing);
        mesh.addBox({0.15, 0.73, 1.45 * z}, {2.1, 0.1, 0.06}, kLightSteel, chassis);
    }
    // Uses the same target name as the tractor's coupling plate, so one catalogue entry serves
    // both vehicle kinds.
    mesh.addCylinder({-2.55, 0.98, 0}, {-2.55, 1.25, 0}, kMidGrey, modelTargets({u"coupling"_s}), 0.09);
    mesh.addCylinder({-2.3, 1.2, -0.3}, {-2.7, 1.65, -0.3}, kSignalRed, modelTargets({u"air"_s}), 0.035);
}

// The three flags come in the order trailer, truck, service; all are bool, so swapped ones still
// compile. The names are read as UTF-8 bytes, so the Bulgarian literals need a build whose narrow
// strings are UTF-8.
VehicleComponentCatalogEntry entry(const char16_t* id, const char* en, const char* bg, const char16_t* group,
    std::initializer_list<QString> targets, bool trailer, bool truck, bool service)
{
    VehicleComponentCatalogEntry e;
    e.id = QString::fromUtf16(id);
    e.nameEn = QString::fromUtf8(en);
    e.nameBg = QString::fromUtf8(bg);
    e.group = QString::fromUtf16(group);
    e.modelTargets = QSet<QString>(targets);
    e.forTrailer = trailer;
    e.forTruck = truck;
    e.isService = service;
    return e;
}

// The order of the rows matters: visibleCatalogEntries() keeps it, with the single tyre positions
// first, then the parts by group, then the services.
QList<VehicleComponentCatalogEntry> makeCatalog()
{
    QList<VehicleComponentCatalogEntry> all;
    struct Named {
        const char16_t* id;
        const char* en;
        const char* bg;
    };
    const Named axles[] = {{u"front", "Front axle", "Предна ос"}, {u"middle", "Middle axle", "Средна ос"},
        {u"rear", "Rear axle", "Задна ос"}};
    const Named sides[] = {{u"left", "left", "ляво"}, {u"right", "right", "дясно"}};
    for (const Named& axle : axles) {
        for (const Named& side : sides) {
            // Has to come out exactly as addWheel() joins the ids that build() gives it. Axle
            // "front" and side "left" give "front_left", hence the entry "tyre_front_left" and the
            // target "wheel_front_left".
            const QString position = QString::fromUtf16(axle.id) + u'_' + QString::fromUtf16(side.id);
            // The flags keep their defaults, so each tyre position is offered for trucks and
            // trailers alike and is no service.
            VehicleComponentCatalogEntry e;
            e.id = u"tyre_"_s + position;
            e.nameEn = QString::fromUtf8(axle.en) + u" · "_s + QString::fromUtf8(side.en);
            e.nameBg = QString::fromUtf8(axle.bg) + u" · "_s + QString::fromUtf8(side.bg);
            e.group = u"wheels"_s;
            e.modelTargets = {u"wheel_"_s + position};
            all.append(e);
        }
    }
    const bool T = true;
    const bool F = false;
    // Several entries may share a target, as brakes and ABS do, and an entry may name parts that
    // one vehicle kind lacks: a full service on a trailer lists the engine, which matches no
    // trailer face. The tachograph row has no targets and so matches nothing in the mesh.
    all += {
        entry(u"tyres", "All tyres & rims", "Всички гуми и джанти", u"wheels", {u"wheels"_s}, T, T, F),
        entry(u"brakes", "Brake discs & pads", "Спирачни дискове и накладки", u"brakes", {u"brakes"_s}, T, T, F),
        entry(u"air", "Air tanks & lines", "Въздушни резервоари и тръбопроводи", u"brakes", {u"air"_s}, T, T, F),
        entry(u"abs", "ABS / EBS sensors", "ABS / EBS датчици", u"brakes", {u"brakes"_s}, T, T, F),
        entry(u"engine", "Engine", "Двигател", u"engine", {u"engine"_s}, F, T, F),
        entry(u"radiator", "Radiator & coolant", "Радиатор и охладителна течност", u"engine", {u"radiator"_s}, F, T, F),
        entry(u"oil", "Engine oil & filter", "Моторно масло и филтър", u"engine", {u"oil"_s}, F, T, F),
        entry(u"filters", "Air & fuel filters", "Въздушен и горивен филтър", u"engine", {u"filters"_s}, F, T, F),
        entry(u"turbo", "Turbo & intake", "Турбо и всмукателна система", u"engine", {u"turbo"_s}, F, T, F),
        entry(u"gearbox", "Gearbox & clutch", "Скоростна кутия и съединител", u"driveline", {u"gearbox"_s}, F, T, F),
        entry(u"shaft", "Propeller shaft", "Карданен вал", u"driveline", {u"shaft"_s}, F, T, F),
        entry(u"differential", "Differential", "Диференциал", u"driveline", {u"differential"_s}, F, T, F),
        entry(u"suspension", "Air suspension & dampers", "Въздушно окачване и амортисьори", u"suspension",
            {u"suspension"_s}, T, T, F),
        entry(u"axles", "Axles & bearings", "Оси и лагери", u"suspension", {u"axles"_s}, T, T, F),
        entry(u"steering", "Steering linkage", "Кормилна уредба", u"suspension", {u"steering"_s}, F, T, F),
        entry(u"battery", "Battery", "Акумулатор", u"electrical", {u"battery"_s}, F, T, F),
        entry(u"alternator", "Alternator & starter", "Алтернатор и стартер", u"electrical", {u"alternator"_s}, F, T, F),
        entry(u"headlights", "Headlights & indicators", "Фарове и мигачи", u"electrical", {u"headlights"_s}, F, T, F),
        entry(u"rear_lights", "Rear lights & reflectors", "Задни светлини и рефлектори", u"electrical",
            {u"rear_lights"_s}, T, T, F),
        entry(u"cab", "Cab, doors & mirrors", "Кабина, врати и огледала", u"body", {u"cab"_s}, F, T, F),
        entry(u"wipers", "Wipers & windscreen", "Чистачки и предно стъкло", u"body", {u"wipers"_s}, F, T, F),
        entry(u"chassis", "Chassis & frame", "Шаси и рама", u"body", {u"chassis"_s}, T, T, F),
        entry(u"coupling", "Fifth wheel / coupling", "Седло / прикачен механизъм", u"body", {u"coupling"_s}, T, T, F),
        entry(u"landing", "Landing legs", "Опорни крака", u"body", {u"landing"_s}, T, F, F),
        entry(u"body", "Trailer body & doors", "Каросерия и врати на ремарке", u"body", {u"body"_s}, T, F, F),
        entry(u"fuel", "Fuel tank & lines", "Горивен резервоар и тръбопроводи", u"fluids", {u"fuel"_s}, F, T, F),
        entry(u"adblue", "AdBlue tank", "AdBlue резервоар", u"fluids", {u"adblue"_s}, F, T, F),
        entry(u"exhaust", "Exhaust & DPF", "Изпускателна система и DPF", u"fluids", {u"exhaust"_s}, F, T, F),
        entry(u"full_service", "Full service", "Пълно обслужване", u"services",
            {u"engine"_s, u"oil"_s, u"filters"_s, u"brakes"_s, u"wheels"_s, u"suspension"_s, u"coupling"_s}, T, T, T),
        entry(u"oil_change", "Oil & filter change", "Смяна на масло и филтри", u"services", {u"oil"_s, u"filters"_s}, F,
            T, T),
        entry(u"brake_service", "Brake inspection", "Проверка на спирачки", u"services", {u"brakes"_s, u"air"_s}, T, T, T),
        entry(u"tyre_service", "Tyre replacement / rotation", "Смяна / ротация на гуми", u"services", {u"wheels"_s}, T,
            T, T),
        entry(u"inspection", "Roadworthiness inspection", "Технически преглед", u"services",
            {u"chassis"_s, u"wheels"_s, u"brakes"_s, u"rear_lights"_s}, T, T, T),
        entry(u"tacho", "Tachograph calibration", "Калибриране на тахограф", u"services", {}, F, T, T),
    };
    return all;
}

} // namespace

Vec3 Vec3::normalized() const
{
    // The lower bound keeps the division finite: a zero vector comes back as zero, not as NaN. A
    // cylinder whose two ends coincide therefore shrinks to a point instead of spreading NaN
    // through its vertices.
    const double length = std::max(std::sqrt(x * x + y * y + z * z), 0.00001);
    return {x / length, y / length, z / length};
}

// Each call makes a new set, so callers make one per part and pass it on. Faces of the same part
// may still hold different pointers, as the chassis faces from build() and addTrailer() do, so
// targets have to be compared by content.
ModelTargets modelTargets(std::initializer_list<QString> targets)
{
    return std::make_shared<const QSet<QString>>(targets);
}

void VehicleMesh::addPolygon(QList<Vec3> vertices, quint32 rgb, const ModelTargets& targets, bool shell)
{
    // The vertices are taken by value and moved in, while the targets add only another reference
    // to the shared set. Nothing checks the polygon, so callers must give at least three points
    // lying in one plane.
    faces.append(MeshFace{std::move(vertices), rgb, targets, shell});
}

void VehicleMesh::addBox(Vec3 c, Vec3 s, quint32 rgb, const ModelTargets& targets, bool shell)
{
    const double hx = s.x / 2;
    const double hy = s.y / 2;
    const double hz = s.z / 2;
    // Corners 0 to 3 go round the low z side starting from the lowest x and y; 4 to 7 repeat them
    // at high z. The cycles below rely on this numbering.
    const Vec3 corner[8] = {{c.x - hx, c.y - hy, c.z - hz}, {c.x + hx, c.y - hy, c.z - hz}, {c.x + hx, c.y + hy, c.z - hz},
        {c.x - hx, c.y + hy, c.z - hz}, {c.x - hx, c.y - hy, c.z + hz}, {c.x + hx, c.y - hy, c.z + hz},
        {c.x + hx, c.y + hy, c.z + hz}, {c.x - hx, c.y + hy, c.z + hz}};
    // Each cycle runs anticlockwise seen from outside, so its normal points outwards. For {4, 5,
    // 6, 7} the first edge goes along x and the next along y, which gives a normal along positive
    // z. This holds for positive sizes; one negative size would turn the faces inwards.
    static constexpr int cycles[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {3, 7, 6, 2}, {0, 1, 5, 4}};
    for (const auto& cycle : cycles)
        addPolygon({corner[cycle[0]], corner[cycle[1]], corner[cycle[2]], corner[cycle[3]]}, rgb, targets, shell);
}

// Sweeps a circle of n points from p0 to p1 and adds n side quads and two caps, so the default of
// 16 segments makes 18 faces. Fewer than three segments enclose no volume.
void VehicleMesh::addCylinder(Vec3 p0, Vec3 p1, quint32 rgb, const ModelTargets& targets, double r, int n)
{
    const Vec3 d = (p1 - p0).normalized();
    // The helper axis must not be parallel to the cylinder, or the cross product below would be
    // zero and the radius would collapse. An upright cylinder, d = (0, 1, 0), takes the x axis
    // instead and gets u = (0, 0, -1) and v = (-1, 0, 0), both square to it.
    const Vec3 h = std::abs(d.y) >= 0.9 ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
    const Vec3 u = d.cross(h).normalized();
    const Vec3 v = d.cross(u).normalized();
    QList<Vec3> bottom;
    QList<Vec3> top;
    for (int j = 0; j < n; ++j) {
        const double t = 2 * M_PI * j / n;
        const Vec3 o = (u * std::cos(t) + v * std::sin(t)) * r;
        bottom.append(p0 + o);
        top.append(p1 + o);
    }
    for (int j = 0; j < n; ++j) {
        // Wraps the last segment back to the first point so that the side closes.
        const int next = (j + 1) % n;
        addPolygon({bottom[j], bottom[next], top[next], top[j]}, rgb, targets);
    }
    // The circle turns anticlockwise about the direction from p0 to p1, which suits the far cap.
    // The near cap has to be reversed for its normal to point outwards as well.
    addPolygon(QList<Vec3>(bottom.rbegin(), bottom.rend()), rgb, targets);
    addPolygon(top, rgb, targets);
}

// Builds 484 faces per call, so six wheels make up most of the mesh and segment counts here weigh
// more than elsewhere. The side name is not checked against z: the caller has to pair "left" with
// positive z and "right" with negative.
void VehicleMesh::addWheel(const QString& axleId, const QString& sideId, double x, double z)
{
    // Points away from the vehicle's centre line. Offsets times s put rim, hub and nuts on the
    // outside, and offsets times -s put brake and suspension on the inside: at z = 1.06 the rim
    // starts at 1.295 and the brake disc spans 0.69 to 0.75, and at z = -1.06 both are mirrored.
    const double s = z > 0 ? 1 : -1;
    // Two names per face: the common one lets an entry for all tyres match each wheel, the other
    // lets a tyre position match this wheel alone.
    const ModelTargets w = modelTargets({u"wheels"_s, u"wheel_"_s + axleId + u'_' + sideId});
    // The tyre's cross-section, offset across the wheel against radius. Six points give five bands
    // of 32 quads. It is symmetrical, so it needs no factor s; an uneven profile would.
    static constexpr double offsets[6] = {-0.23, -0.19, -0.12, 0.12, 0.19, 0.23};
    static constexpr double radii[6] = {0.49, 0.58, 0.615, 0.615, 0.58, 0.49};
    constexpr double cy = 0.66;
    for (int k = 0; k < 5; ++k) {
        for (int l = 0; l < 32; ++l) {
            const double a0 = 2 * M_PI * l / 32;
            const double a1 = 2 * M_PI * (l + 1) / 32;
            // Every fourth segment is lighter, which gives eight stripes round the tyre.
            addPolygon({{x + radii[k] * std::cos(a0), cy + radii[k] * std::sin(a0), z + offsets[k]},
                           {x + radii[k] * std::cos(a1), cy + radii[k] * std::sin(a1), z + offsets[k]},
                           {x + radii[k + 1] * std::cos(a1), cy + radii[k + 1] * std::sin(a1), z + offsets[k + 1]},
                           {x + radii[k + 1] * std::cos(a0), cy + radii[k + 1] * std::sin(a0), z + offsets[k + 1]}},
                l % 4 == 0 ? kTreadGrey : kTyreBlack, w);
        }
    }
    // Fills the tyre's open middle. Its caps lie 0.001 beyond the tyre's edges at 0.23, and its
    // radius equals the profile's end radius, so no gap is left.
    addCylinder({x, cy, z - 0.231}, {x, cy, z + 0.231}, kTyreBlack, w, 0.49, 32);
    addCylinder({x, cy, z + 0.235 * s}, {x, cy, z + 0.26 * s}, kLightSteel, w, 0.36, 32);
    addCylinder({x, cy, z + 0.265 * s}, {x, cy, z + 0.29 * s}, kMidGrey, w, 0.19, 20);
    // Ten positions 36 degrees apart. The ring at radius 0.255 sits on the rim, outside the hub's
    // 0.19, and the ring at 0.14 sits on the hub; six segments make both hexagonal.
    for (int i = 0; i < 10; ++i) {
        const double b = i * M_PI / 5;
        const double sx = x + 0.255 * std::cos(b);
        const double sy = cy + 0.255 * std::sin(b);
        addCylinder({sx, sy, z + 0.262 * s}, {sx, sy, z + 0.27 * s}, kDarkSteel, w, 0.045, 6);
        const double nx = x + 0.14 * std::cos(b);
        const double ny = cy + 0.14 * std::sin(b);
        addCylinder({nx, ny, z + 0.29 * s}, {nx, ny, z + 0.31 * s}, kLightSteel, w, 0.022, 6);
    }
    const ModelTargets brakes = modelTargets({u"brakes"_s});
    addCylinder({x, cy, z - 0.37 * s}, {x, cy, z - 0.31 * s}, kMidGrey, brakes, 0.37, 24);
    addBox({x + 0.28, 0.76, z - 0.31 * s}, {0.23, 0.37, 0.18}, kSignalRed, brakes);
    const ModelTargets suspension = modelTargets({u"suspension"_s});
    addBox({x, 0.85, z - 0.43 * s}, {0.75, 0.12, 0.16}, kMidGrey, suspension);
    addCylinder({x - 0.25, 0.83, z - 0.4 * s}, {x - 0.25, 1.32, z - 0.4 * s}, kBrass, suspension, 0.065);
    addCylinder({x + 0.12, 0.88, z - 0.4 * s}, {x + 0.12, 1.2, z - 0.4 * s}, kTyreBlack, suspension, 0.17);
}

// Lays the parts common to both kinds first and the kind's own parts last. The axle positions run
// from front to rear, in step with the axle ids, and the trailer's three are grouped towards the
// back.
VehicleMesh VehicleMesh::build(bool isTrailer)
{
    VehicleMesh mesh;
    mesh.isTrailer = isTrailer;
    const double front = isTrailer ? -2.8 : -3.1;
    const double rear = isTrailer ? 5 : 3.5;
    const double axleX[3] = {isTrailer ? 1.9 : -1.95, isTrailer ? 3.05 : 1.65, isTrailer ? 4.2 : 2.85};
    const QString axleIds[3] = {u"front"_s, u"middle"_s, u"rear"_s};

    const ModelTargets chassis = modelTargets({u"chassis"_s});
    // Each rail is centred between the frame's ends and as long as their distance: for the tractor
    // centre 0.2 and length 6.6, for the trailer 1.1 and 7.8.
    for (double z : {-0.56, 0.56})
        mesh.addBox({(front + rear) / 2, 1.02, z}, {rear - front, 0.27, 0.13}, kDarkSteel, chassis);
    for (double x : stepsBelow(front + 0.3, 0.65, rear))
        mesh.addBox({x, 1.04, 0}, {0.1, 0.14, 1.1}, kMidGrey, chassis);
    const ModelTargets axles = modelTargets({u"axles"_s});
    const ModelTargets differential = modelTargets({u"differential"_s});
    for (int a = 0; a < 3; ++a) {
        const double x = axleX[a];
        mesh.addCylinder({x, 0.66, -1.05}, {x, 0.66, 1.05}, kDarkSteel, axles, 0.12);
        mesh.addWheel(axleIds[a], u"right"_s, x, -1.06);
        mesh.addWheel(axleIds[a], u"left"_s, x, 1.06);
        // Only the tractor's middle and rear axles are driven, so its front axle and all trailer
        // axles get no differential.
        if (!isTrailer && a > 0)
            mesh.addCylinder({x, 0.66, -0.23}, {x, 0.66, 0.23}, kMidGrey, differential, 0.25);
    }
    const ModelTargets air = modelTargets({u"air"_s});
    const double a0 = isTrailer ? 0.3 : -0.1;
    const double a1 = isTrailer ? 1.1 : 0.6;
    mesh.addCylinder({a0, 0.88, -0.2}, {a1, 0.88, -0.2}, kMidGrey, air, 0.19);
    mesh.addCylinder({a0, 0.88, 0.24}, {a1, 0.88, 0.24}, kMidGrey, air, 0.19);
    // The long pipe has to reach past the first and last axle, since each branch below starts on
    // it at that axle's x.
    mesh.addCylinder({front + 0.4, 1.18, -0.42}, {rear - 0.3, 1.18, -0.42}, kBrass, air, 0.025);
    for (double x : axleX)
        mesh.addCylinder({x, 1.18, -0.42}, {x, 0.78, 0.8}, kBrass, air, 0.022);
    const ModelTargets lights = modelTargets({u"rear_lights"_s});
    for (double z : {-0.86, 0.86}) {
        mesh.addBox({rear, 0.85, z}, {0.08, 0.2, 0.43}, kSignalRed, lights);
        mesh.addBox({rear, 1.0, z}, {0.09, 0.06, 0.43}, kBrass, lights);
    }
    mesh.addBox({rear + 0.07, 0.53, 0}, {0.13, 0.13, 2.3}, kLightSteel, chassis);
    if (isTrailer)
        addTrailer(mesh);
    else
        addTractor(mesh);
    return mesh;
}

const QList<VehicleComponentCatalogEntry>& builtInComponentCatalog()
{
    // Initialised on the first call, and by the language's rules only once even with several
    // threads. The reference stays valid until the program ends.
    static const QList<VehicleComponentCatalogEntry> catalog = makeCatalog();
    return catalog;
}

QList<VehicleComponentCatalogEntry> visibleCatalogEntries(bool isTrailer, const QList<VehicleComponentCatalogEntry>& company)
{
    QList<VehicleComponentCatalogEntry> visible;
    for (const auto* list : {&builtInComponentCatalog(), &company}) {
        for (const VehicleComponentCatalogEntry& e : *list) {
            // An entry with neither flag set is shown for neither kind. Entries are copied into
            // the result, so the company list need not outlive the call.
            if (isTrailer ? e.forTrailer : e.forTruck)
                visible.append(e);
        }
    }
    return visible;
}

bool isInnerModelTarget(const QString& target)
{
    // A new target on the outside of the vehicle has to be added here, since any unknown name
    // counts as inner. "wheels" needs its own place in the set because the prefix test matches
    // "wheel_front_left" but not "wheels".
    static const QSet<QString> outer{u"cab"_s, u"body"_s, u"wipers"_s, u"headlights"_s, u"rear_lights"_s, u"wheels"_s};
    return !outer.contains(target) && !target.startsWith(u"wheel_");
}

bool entryNeedsCutaway(const VehicleComponentCatalogEntry& entry)
{
    // One inner target is enough: the roadworthiness inspection needs the cutaway for its chassis
    // although its wheels are outside. An entry without targets does not need it.
    return std::any_of(entry.modelTargets.begin(), entry.modelTargets.end(), isInnerModelTarget);
}

} // namespace quorvane
