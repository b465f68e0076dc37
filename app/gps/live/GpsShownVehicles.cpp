/*
 * Works out which vehicles the GPS area shows, from the live state, the stored links and the truck
 * filter. Records of one plate are first reduced to one, then filtered by the chosen trucks, and a
 * notified truck's vehicle is added back if it was lost. The selection is looked up last, in the
 * finished list. The functions keep no state of their own.
 */
#include "gps/live/GpsShownVehicles.h"

#include "core/util/PlateNumbers.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/live/GpsLiveController.h"

namespace quorvane {

namespace {

// Plate first, then the name, for records that carry their number just there. A vehicle with
// neither gets a group of its own key, and the prefixes keep such keys apart from plates.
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

// A key containing '|' must equal the full vehicle key; without it the text is compared with the
// bare id, which vehicles of different accounts could share.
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
    // The tests run in order of weight: selected, linked, with a plate, with a report time, then
    // the later report. Each decides when the two differ; otherwise the next is asked.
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
    // Here both have a report time or both lack one, so the second dereference has a value. Equal
    // times give false, and the earlier record stays.
    return candidate.lastReportAt && *candidate.lastReportAt > *current.lastReportAt;
}

} // namespace

QList<GpsVehicle> filterVehiclesByDashboardTrucks(const QList<GpsVehicle>& vehicles, const QList<Truck>& trucks,
    const QSet<QString>& selectedTruckIds)
{
    // No chosen truck means no filter. Chosen ids that match no truck, in contrast, leave no
    // plates and so an empty list.
    if (selectedTruckIds.isEmpty())
        return vehicles;
    // Upper case without spaces: "ab 12 cd" and "AB12CD" match, while other signs such as hyphens
    // still count.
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
    // Maps each group to its place in chosen. A better record takes over that place, so the order
    // follows first appearance: with A and C of one plate and C preferred, A, B, C becomes C, B.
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

// The map runs from vehicle key to truck id, so this searches the values. If several vehicles are
// linked to one truck, the hash's order decides which is returned.
std::optional<QString> gpsLinkedVehicleKeyOfTruck(const QHash<QString, QString>& linkedTruckIds, const QString& truckId)
{
    for (auto it = linkedTruckIds.cbegin(); it != linkedTruckIds.cend(); ++it)
        if (it.value() == truckId)
            return it.key();
    return std::nullopt;
}

GpsShownVehicles gpsShownVehicles(const GpsLiveState& live, const QHash<QString, QString>& linkedTruckIds,
    const QList<Truck>& fleet, const QSet<QString>& filterTruckIds, const std::optional<QString>& notifiedTruckId)
{
    // Of two records of one plate, the one a stored link ties to a truck is shown.
    QSet<QString> linkedKeys;
    for (auto it = linkedTruckIds.cbegin(); it != linkedTruckIds.cend(); ++it)
        linkedKeys.insert(it.key());
    GpsShownVehicles shown;
    // Reduced before filtering, so that selected and linked records compete with all others of
    // their plate, and the filter judges the winner alone.
    shown.vehicles = filterVehiclesByDashboardTrucks(dedupeVehiclesByPlate(live.vehicles, linkedKeys, live.selectedVehicleKey), fleet,
        filterTruckIds);
    // The notified truck's linked vehicle is shown even when the filters hide it, so that the
    // notification selects it.
    if (notifiedTruckId)
        if (const std::optional<QString> linked = gpsLinkedVehicleKeyOfTruck(linkedTruckIds, *notifiedTruckId))
            if (!findGpsVehicleByKey(shown.vehicles, linked))
                if (const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(live.vehicles, linked))
                    shown.vehicles.append(*vehicle);
    // Looked up after the addition above, so that a notified vehicle can be the selected one.
    shown.selected = findGpsVehicleByKey(shown.vehicles, live.selectedVehicleKey);
    return shown;
}

} // namespace quorvane
