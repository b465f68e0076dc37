#pragma once

// The pure query behind both fleet screens: free-text search, the filters of FleetFilters, then
// one of the sort orders. Nothing here touches the backend or a screen.

#include "domain/fleet/ServiceDue.h"
#include "fleet/logic/FleetFilters.h"
#include "fleet/logic/FleetOperations.h"

#include <QHash>
#include <QList>
#include <QSet>

namespace quorvane {

struct FleetListContext {
    QHash<QString, FleetAvailability> availability;
    // Trucks without a maintenance row are absent; `all` means "no usable status".
    QHash<QString, FleetFullServiceFilter> maintenanceStatus;
    // Trucks with a persisted GPS link (an automatic plate match does not count).
    QSet<QString> gpsLinked;
    // The trucks in maintenanceStatus whose status is not ok.
    QSet<QString> attention;

    // Fills `attention` from `maintenanceStatus`.
    void deriveAttention();
};

// The context of what is loaded: availability from the snapshot, the maintenance status from the
// rows (either missing while it loads or after it failed) and the attention set. GPS links stay
// empty until the fleet's GPS vehicle rows exist.
FleetListContext buildFleetListContext(const FleetOperationsSnapshot* snapshot, const QList<ServiceDueSummary>* maintenanceRows);

bool itemNeedsMaintenanceData(const ServiceDueItem& item);
QHash<QString, FleetFullServiceFilter> deriveFleetMaintenanceStatus(const QList<ServiceDueSummary>& rows);

bool fleetVehicleMatchesSearch(const Truck& vehicle, const QString& trimmedSearch);
QList<Truck> searchFleetVehicles(const QList<Truck>& vehicles, const QString& search);
bool fleetVehicleMatchesFilters(const Truck& vehicle, const FleetFilters& filters, const FleetListContext& context);
int fleetMaintenanceUrgency(std::optional<FleetFullServiceFilter> status);
int compareFleetVehicles(const Truck& a, const Truck& b, FleetMobileSort sort, const FleetListContext& context);
QList<Truck> filterAndSortFleetVehicles(const FleetFilters& filters, const QList<Truck>& vehicles,
    const FleetListContext& context);

} // namespace quorvane
