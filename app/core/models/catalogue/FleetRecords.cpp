/*
 * Instantiates the fleet records' equality, hash and text form once for the program, and gives
 * TruckViewModel a text form written out by hand instead of taken from its field list.
 */
#include "core/models/catalogue/FleetRecords.h"

namespace quorvane {

QString TruckViewModel::ownTextForm() const
{
    // A field added to TruckViewModel stays out of this text until it gets its own add here. The
    // label "operator" differs from the member operatorName because operator is a C++ keyword.
    return records::TextFormBuilder(recordName)
        .add("truck", truck)
        .add("operator", operatorName)
        .add("mileage", mileage)
        .add("hasGpsMatch", hasGpsMatch)
        .add("hasGpsLink", hasGpsLink)
        .add("gpsSampleAt", gpsSampleAt)
        .add("hasMileage", hasMileage)
        .add("hasMaintenanceData", hasMaintenanceData)
        .add("nextFullServiceDueKm", nextFullServiceDueKm)
        .add("nextFullServiceDueDate", nextFullServiceDueDate)
        .add("warnings", warnings)
        .finish();
}

} // namespace quorvane

QUORVANE_CATALOGUE_INSTANTIATE(quorvane::Truck)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TruckDocument)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::MaintenanceWarning)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TruckViewModel)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::PartReplaced)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::MaintenanceRecord)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::MaintenanceSchedule)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::TruckCost)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::FuelPrice)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::ExpiringDocument)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::DateTimeRange)
QUORVANE_CATALOGUE_INSTANTIATE(quorvane::DashboardFilters)
