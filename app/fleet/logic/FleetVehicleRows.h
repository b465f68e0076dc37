#pragma once

// A fleet vehicle paired with the GPS vehicle its link resolves to, and what the fleet screens say
// about that link. Without the GPS area's links every vehicle stands alone (unassigned).

#include "core/runtime/TextPair.h"
#include "fleet/api/FleetGpsLinks.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"
#include "domain/catalogue/GpsProviderRecords.h"

#include <QHash>
#include <QList>

#include <optional>

namespace quorvane {

struct FleetVehicleRow {
    Truck truck;
    std::optional<GpsVehicle> gpsVehicle;
    FleetGpsLinkSource linkSource = FleetGpsLinkSource::unassigned;
    QString plate;
    QString providerLabel;
    QString accountLabel;

    // The first finite, non-negative of the GPS vehicle's odometer, `last_odometer` and `mileage`.
    std::optional<double> currentOdometerKm() const;
};

// One unassigned row per vehicle: what every fleet screen sees until GPS links exist.
QList<FleetVehicleRow> unlinkedFleetVehicleRows(const QList<Truck>& vehicles);
// One row per vehicle with its GPS link from `links` (by truck id; a vehicle left out is unassigned).
QList<FleetVehicleRow> linkedFleetVehicleRows(const QList<Truck>& vehicles, const QHash<QString, FleetTruckGpsLink>& links);
QHash<QString, const FleetVehicleRow*> fleetVehicleRowsById(const QList<FleetVehicleRow>& rows);

// The GPS state of a row at `now` (gpsLinkStateLabel): linked means a persisted link; a missing row
// is neither linked nor matched.
QString gpsLinkStateOfRow(const FleetVehicleRow* row, Language language, const Instant& now);

// The GPS vehicle's last sample in local time, "dd.MM.yyyy HH:mm"; "—" without row, vehicle or sample.
QString formatGpsSampleTime(const FleetVehicleRow* row);

} // namespace quorvane
