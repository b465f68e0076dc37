/*
 * Builds one row per truck and, where a link exists, copies the matched GPS vehicle and its labels
 * into it. The linked variant starts from the unlinked rows, so both give the same order and
 * plates. The id index and the two text helpers work on pointers to such rows and take null for a
 * truck that has none.
 */
#include "fleet/logic/FleetVehicleRows.h"

#include "fleet/logic/FleetAvailabilityViews.h"
#include "fleet/logic/FleetVehicleCardTexts.h"
#include "fleet/logic/TruckViewModels.h"

namespace quorvane {

std::optional<double> FleetVehicleRow::currentOdometerKm() const
{
    // The qualified name is needed because the member function hides the namespace function of the
    // same name.
    return quorvane::currentOdometerKm(truck, gpsVehicle ? gpsVehicle->odometerKm : std::nullopt);
}

QList<FleetVehicleRow> unlinkedFleetVehicleRows(const QList<Truck>& vehicles)
{
    QList<FleetVehicleRow> rows;
    rows.reserve(vehicles.size());
    for (const Truck& vehicle : vehicles) {
        FleetVehicleRow row;
        row.truck = vehicle;
        row.plate = vehicle.plateNumber;
        rows.append(std::move(row));
    }
    return rows;
}

QList<FleetVehicleRow> linkedFleetVehicleRows(const QList<Truck>& vehicles, const QHash<QString, FleetTruckGpsLink>& links)
{
    QList<FleetVehicleRow> rows = unlinkedFleetVehicleRows(vehicles);
    for (FleetVehicleRow& row : rows) {
        const auto link = links.constFind(row.truck.id);
        if (link == links.constEnd())
            continue;
        row.gpsVehicle = link->gpsVehicle;
        row.linkSource = link->linkSource;
        row.providerLabel = link->providerLabel;
        row.accountLabel = link->accountLabel;
    }
    return rows;
}

// The pointers refer to the elements of `rows`, so the caller must keep that list alive and
// unchanged while using the index. If an id occurs twice, the later row replaces the earlier one.
QHash<QString, const FleetVehicleRow*> fleetVehicleRowsById(const QList<FleetVehicleRow>& rows)
{
    QHash<QString, const FleetVehicleRow*> byId;
    byId.reserve(rows.size());
    for (const FleetVehicleRow& row : rows)
        byId.insert(row.truck.id, &row);
    return byId;
}

QString gpsLinkStateOfRow(const FleetVehicleRow* row, Language language, const Instant& now)
{
    // A matched vehicle whose source is not persisted gives linked false and hasVehicle true.
    const bool linked = row && row->linkSource == FleetGpsLinkSource::persisted;
    const bool hasVehicle = row && row->gpsVehicle;
    return gpsLinkStateLabel(language, now, linked, hasVehicle, hasVehicle ? row->gpsVehicle->lastReportAt : std::nullopt);
}

QString formatGpsSampleTime(const FleetVehicleRow* row)
{
    return fleetTimeText(row && row->gpsVehicle ? row->gpsVehicle->lastReportAt : std::nullopt);
}

} // namespace quorvane
