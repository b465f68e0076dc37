/*
 * Holds the out-of-line parts of the fleet records: the fuel price check, the text form of a fleet
 * list row, and the single instantiation of each record's templates.
 */
#include "domain/catalogue/FleetRecords.h"

#include <cmath>

namespace quorvane {

// The finite check is what stops positive infinity; NaN, zero and negative prices already fail the
// comparison.
bool isUsableFuelPrice(double pricePerLiter)
{
    return std::isfinite(pricePerLiter) && pricePerLiter > 0;
}

// Written by hand because the label "operator" differs from the field name operatorName; a field
// added to the record must be added here too.
QString TruckViewModel::ownTextForm() const
{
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

// Pairs with the extern list in FleetRecords.h; keep both lists the same.
QUORVANE_RECORD_INSTANTIATE(quorvane::Truck)
QUORVANE_RECORD_INSTANTIATE(quorvane::TruckDocument)
QUORVANE_RECORD_INSTANTIATE(quorvane::MaintenanceWarning)
QUORVANE_RECORD_INSTANTIATE(quorvane::TruckViewModel)
QUORVANE_RECORD_INSTANTIATE(quorvane::PartReplaced)
QUORVANE_RECORD_INSTANTIATE(quorvane::MaintenanceRecord)
QUORVANE_RECORD_INSTANTIATE(quorvane::MaintenanceSchedule)
QUORVANE_RECORD_INSTANTIATE(quorvane::TruckCost)
QUORVANE_RECORD_INSTANTIATE(quorvane::FuelPrice)
QUORVANE_RECORD_INSTANTIATE(quorvane::ExpiringDocument)
QUORVANE_RECORD_INSTANTIATE(quorvane::DashboardFilters)
