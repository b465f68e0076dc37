#include "gps/dashboard/GpsDashboardVehicles.h"

#include "core/util/PlateNumbers.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/folders/GpsVehicleOrdering.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvane {

namespace {

QString plateGroupKey(const GpsVehicle& vehicle)
{
    const QStringList fromPlate = extractPlateNumbers(vehicle.plate.trimmed());
    if (!fromPlate.isEmpty())
        return QStringLiteral("plate:") + fromPlate.first();
    const QStringList fromName = extractPlateNumbers(vehicle.name.trimmed());
    if (!fromName.isEmpty())
        return QStringLiteral("plate:") + fromName.first();
    return QStringLiteral("source:") + gpsVehicleKey(vehicle);
}

bool isSelected(const GpsVehicle& vehicle, const std::optional<QString>& selectedKey)
{
    if (!selectedKey || selectedKey->isEmpty())
        return false;
    return selectedKey->contains(u'|') ? gpsVehicleKey(vehicle) == *selectedKey : vehicle.id == *selectedKey;
}

// Whether `candidate` replaces the current choice of its plate.
bool preferred(const GpsVehicle& candidate, const GpsVehicle& current, const QSet<QString>& linked,
    const std::optional<QString>& selectedKey)
{
    const bool candidateSelected = isSelected(candidate, selectedKey);
    if (candidateSelected != isSelected(current, selectedKey))
        return candidateSelected;
    const bool candidateLinked = linked.contains(gpsVehicleKey(candidate));
    if (candidateLinked != linked.contains(gpsVehicleKey(current)))
        return candidateLinked;
    const bool candidatePlate = !candidate.plate.trimmed().isEmpty();
    if (candidatePlate != !current.plate.trimmed().isEmpty())
        return candidatePlate;
    if (candidate.lastReportAt.has_value() != current.lastReportAt.has_value())
        return candidate.lastReportAt.has_value();
    return candidate.lastReportAt && *candidate.lastReportAt > *current.lastReportAt;
}

bool containsFolded(const std::optional<QString>& text, const QString& query)
{
    return text && text->toLower().contains(query);
}

} // namespace

QList<GpsVehicle> filterVehiclesByDashboardTrucks(const QList<GpsVehicle>& vehicles, const QList<Truck>& trucks,
    const QSet<QString>& selectedTruckIds)
{
    if (selectedTruckIds.isEmpty())
        return vehicles;
    const auto folded = [](const QString& plate) {
        QString out = plate.toUpper();
        out.removeIf([](QChar c) { return c.isSpace(); });
        return out;
    };
    QSet<QString> plates;
    for (const Truck& truck : trucks)
        if (selectedTruckIds.contains(truck.id))
            plates.insert(folded(truck.plateNumber));
    QList<GpsVehicle> kept;
    for (const GpsVehicle& vehicle : vehicles)
        if (plates.contains(folded(vehicle.plate)))
            kept.append(vehicle);
    return kept;
}

QList<GpsVehicle> dedupeVehiclesByPlate(const QList<GpsVehicle>& vehicles, const QSet<QString>& linkedKeys,
    const std::optional<QString>& selectedKey)
{
    if (vehicles.size() < 2)
        return vehicles;
    QList<GpsVehicle> chosen;
    QHash<QString, qsizetype> slot;
    for (const GpsVehicle& vehicle : vehicles) {
        const QString key = plateGroupKey(vehicle);
        const auto found = slot.constFind(key);
        if (found == slot.constEnd()) {
            slot.insert(key, chosen.size());
            chosen.append(vehicle);
        } else if (preferred(vehicle, chosen[*found], linkedKeys, selectedKey)) {
            chosen[*found] = vehicle;
        }
    }
    return chosen;
}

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
        if (query.isEmpty() || hasVisible)
            sections.folders.append(std::move(section));
    }
    for (const GpsVehicle& vehicle : visible)
        if (!assigned.contains(gpsVehicleKey(vehicle)))
            sections.unassigned.append(vehicle);
    inPanelOrder(sections.unassigned);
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
    const quint64 value = (QStringLiteral("FF") + digits).toULongLong(&ok, 16);
    if (!ok || value > 0xFFFFFFFFull)
        return grey;
    return QColor::fromRgba(static_cast<QRgb>(value));
}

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
        if (!order.positions.contains(key))
            order.positions.insert(key, order.next++);
    }
    std::stable_sort(vehicles.begin(), vehicles.end(), [&order](const GpsVehicle& a, const GpsVehicle& b) {
        return order.positions.value(gpsVehicleKey(a)) < order.positions.value(gpsVehicleKey(b));
    });
    return vehicles;
}

double compactSheetSnapSize(double current, double velocity)
{
    constexpr double kSnaps[] = {0.22, 0.45, 0.7};
    if (velocity < -250) {
        for (double snap : kSnaps)
            if (snap > current + 0.01)
                return snap;
        return kCompactSheetMax;
    }
    if (velocity > 250) {
        for (auto it = std::rbegin(kSnaps); it != std::rend(kSnaps); ++it)
            if (*it < current - 0.01)
                return *it;
        return kCompactSheetMin;
    }
    double nearest = kSnaps[0];
    for (double snap : kSnaps)
        if (std::abs(snap - current) < std::abs(nearest - current))
            nearest = snap;
    return nearest;
}

} // namespace quorvane
