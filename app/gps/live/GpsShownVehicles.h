#pragma once

// Which live vehicles the GPS dashboard shows: one vehicle per plate, those of the trucks the
// dashboard filters select, and a notified truck's linked vehicle even when the filters hide it;
// the selected vehicle is one of them or none.

#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace quorvane {

struct GpsLiveState;

// One vehicle per plate (the registration's first plate, else the name's, else the vehicle
// itself), in the order of each plate's first vehicle. Within a plate the selected vehicle wins,
// then a vehicle linked to a truck (`linkedKeys`), then one with a registration, then the one seen
// last.
QList<GpsVehicle> dedupeVehiclesByPlate(const QList<GpsVehicle>& vehicles, const QSet<QString>& linkedKeys,
    const std::optional<QString>& selectedKey);

// The vehicles whose registration (upper case, no blanks) is the plate of a truck the dashboard
// filters select; all of them when the filters select no truck.
QList<GpsVehicle> filterVehiclesByDashboardTrucks(const QList<GpsVehicle>& vehicles, const QList<Truck>& trucks,
    const QSet<QString>& selectedTruckIds);

// The live vehicle key that a stored link ties to the truck (`linkedTruckIds`: vehicle key to
// truck id, stored links only: a plate that happens to match is no link).
std::optional<QString> gpsLinkedVehicleKeyOfTruck(const QHash<QString, QString>& linkedTruckIds, const QString& truckId);

struct GpsShownVehicles {
    QList<GpsVehicle> vehicles;
    // The live state's selected vehicle when it is shown.
    std::optional<GpsVehicle> selected;
};

// What the dashboard shows of the live state, given the stored links (vehicle key to truck id), the
// fleet's trucks, the trucks the dashboard filters select and the truck a notification named.
GpsShownVehicles gpsShownVehicles(const GpsLiveState& live, const QHash<QString, QString>& linkedTruckIds,
    const QList<Truck>& fleet, const QSet<QString>& filterTruckIds, const std::optional<QString>& notifiedTruckId);

} // namespace quorvane
