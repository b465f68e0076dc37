/*
 * Sorts live vehicles into folder sections and a remainder, reads folder colours, and settles the
 * order and height of the compact list. The section builder applies the search first, then finds
 * each folder's members through two lookup tables and notes the keys it placed; vehicles that
 * passed the search and were not placed form the remainder. The only state that outlasts a call is
 * the CompactVehicleOrder passed in by the caller, which gains places but never changes one
 * already given.
 */
#include "gps/dashboard/GpsDashboardVehicles.h"

#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/folders/GpsVehicleOrdering.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvane {

namespace {

// The query must already be lower-cased; a missing text matches nothing.
bool containsFolded(const std::optional<QString>& text, const QString& query)
{
    return text && text->toLower().contains(query);
}

} // namespace

bool gpsVehicleMatchesFolderKey(const GpsVehicle& vehicle, const QString& key)
{
    if (key.isEmpty())
        return false;
    return key.contains(u'|') ? gpsVehicleKey(vehicle) == key : vehicle.id == key;
}

bool gpsVehicleInFolder(const GpsVehicle& vehicle, const GpsFolderWithVehicles& group)
{
    return std::ranges::any_of(group.vehicleKeys, [&](const QString& key) { return gpsVehicleMatchesFolderKey(vehicle, key); });
}

QList<GpsVehicle> filterGpsVehiclesBySearch(const QList<GpsVehicle>& vehicles, const QString& query)
{
    if (query.isEmpty())
        return vehicles;
    const QString folded = query.toLower();
    QList<GpsVehicle> out;
    for (const GpsVehicle& vehicle : vehicles) {
        if (vehicle.name.toLower().contains(folded) || vehicle.plate.toLower().contains(folded)
            || containsFolded(vehicle.model, folded) || containsFolded(vehicle.accountLabel, folded))
            out.append(vehicle);
    }
    return out;
}

GpsFolderPanelSections buildGpsFolderSections(const QList<GpsVehicle>& vehicles,
    const QList<GpsFolderWithVehicles>& groups, const QString& query, const GpsVehicleOrdering& ordering)
{
    const QList<GpsVehicle> visible = filterGpsVehiclesBySearch(vehicles, query);
    QSet<QString> visibleIds;
    QSet<QString> visibleKeys;
    for (const GpsVehicle& vehicle : visible) {
        visibleIds.insert(vehicle.id);
        visibleKeys.insert(gpsVehicleKey(vehicle));
    }
    // The vehicles by key and by provider id, so that each folder looks up only its own members.
    QList<QString> keys;
    keys.reserve(vehicles.size());
    // The tables hold positions in `vehicles`, in a list per entry because several vehicles may
    // share an id.
    QHash<QString, QList<qsizetype>> byKey;
    QHash<QString, QList<qsizetype>> byId;
    byKey.reserve(vehicles.size());
    byId.reserve(vehicles.size());
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        keys.append(gpsVehicleKey(vehicles[i]));
        byKey[keys[i]].append(i);
        byId[vehicles[i].id].append(i);
    }
    const auto inPanelOrder = [&ordering](QList<GpsVehicle>& list) { ordering.sortInPanelOrder(list); };
    GpsFolderPanelSections sections;
    QSet<QString> assigned;
    for (const GpsFolderWithVehicles& group : groups) {
        // A member key with "|" names one vehicle, a bare one every vehicle of that provider id;
        // the members in the vehicles' order.
        QList<qsizetype> members;
        for (const QString& key : group.vehicleKeys) {
            if (key.contains(u'|'))
                members.append(byKey.value(key));
            else if (!key.isEmpty())
                members.append(byId.value(key));
        }
        // A vehicle named by both its key and its bare id is found twice. Positions 4, 1, 4 become
        // 1, 4, 4 and then 1, 4: std::unique drops only neighbours, so the sort must come first.
        std::ranges::sort(members);
        members.erase(std::unique(members.begin(), members.end()), members.end());
        GpsFolderSection section{group, {}};
        bool hasVisible = false;
        for (const qsizetype i : std::as_const(members)) {
            const GpsVehicle& vehicle = vehicles[i];
            assigned.insert(keys[i]);
            if (visibleIds.contains(vehicle.id))
                section.vehicles.append(vehicle);
            hasVisible = hasVisible || visibleKeys.contains(keys[i]);
        }
        inPanelOrder(section.vehicles);
        // Without a search a folder keeps its section even when it has no vehicles.
        if (query.isEmpty() || hasVisible)
            sections.folders.append(std::move(section));
    }
    for (const GpsVehicle& vehicle : visible)
        if (!assigned.contains(gpsVehicleKey(vehicle)))
            sections.unassigned.append(vehicle);
    inPanelOrder(sections.unassigned);
    // Stays false without a query, even when there are no vehicles or folders.
    sections.nothingFound = !query.isEmpty() && sections.folders.isEmpty() && sections.unassigned.isEmpty();
    return sections;
}

QColor parseFolderColor(const std::optional<QString>& color)
{
    const QColor grey = QColor::fromRgba(0xFF9E9E9E);
    if (!color)
        return grey;
    QString digits = *color;
    digits.remove(u'#');
    bool ok = false;
    // The leading FF is the alpha: "#336699" is read as FF336699. Eight digits in the text make
    // ten here, which is over the 32-bit limit and gives grey.
    const quint64 value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok || value > 0xFFFFFFFFull)
        return grey;
    return QColor::fromRgba(static_cast<QRgb>(value));
}

// Places are not removed here, so a vehicle that leaves the list and comes back returns to its
// former place.
QList<GpsVehicle> assignCompactVehicleOrder(QList<GpsVehicle> vehicles, CompactVehicleOrder& order)
{
    QList<GpsVehicle> newcomers;
    for (const GpsVehicle& vehicle : std::as_const(vehicles))
        if (!order.positions.contains(gpsVehicleKey(vehicle)))
            newcomers.append(vehicle);
    std::stable_sort(newcomers.begin(), newcomers.end(),
        [](const GpsVehicle& a, const GpsVehicle& b) { return compareVehiclesByActivity(a, b) < 0; });
    for (const GpsVehicle& vehicle : std::as_const(newcomers)) {
        const QString key = gpsVehicleKey(vehicle);
        // Two entries with one key are both newcomers; the second finds the place taken and uses
        // up no number.
        if (!order.positions.contains(key))
            order.positions.insert(key, order.next++);
    }
    // Every key has a place by now. With A at 0 and B at 1, newcomers D and C, sorted in that
    // order by activity, get 2 and 3, and `next` becomes 4.
    std::stable_sort(vehicles.begin(), vehicles.end(), [&order](const GpsVehicle& a, const GpsVehicle& b) {
        return order.positions.value(gpsVehicleKey(a)) < order.positions.value(gpsVehicleKey(b));
    });
    return vehicles;
}

double compactSheetSnapSize(double current, double velocity)
{
    // Must stay in ascending order, since the fling loops return the first size that fits.
    constexpr double kSnaps[] = {0.22, 0.45, 0.7};
    if (velocity < -250) {
        // The 0.01 margin keeps a sheet that rests almost on a snap size from stopping there
        // again: a fling up from 0.445 skips 0.45 and goes to 0.7.
        for (double snap : kSnaps)
            if (snap > current + 0.01)
                return snap;
        return kCompactSheetMax;
    }
    if (velocity > 250) {
        for (auto it = std::rbegin(kSnaps); it != std::rend(kSnaps); ++it)
            if (*it < current - 0.01)
                return *it;
        // The minimum is no snap size, so a sheet gets here only by a fling down with no snap size
        // left below, as from 0.22.
        return kCompactSheetMin;
    }
    double nearest = kSnaps[0];
    // A later size wins only when strictly nearer: 0.3 is 0.08 from 0.22 and 0.15 from 0.45, so it
    // goes to 0.22.
    for (double snap : kSnaps)
        if (std::abs(snap - current) < std::abs(nearest - current))
            nearest = snap;
    return nearest;
}

} // namespace quorvane
