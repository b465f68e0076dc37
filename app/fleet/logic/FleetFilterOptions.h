#pragma once

// What the fleet filter panel offers: the exact values found among the company's vehicles, and
// the labels of the filter choices, which the compact screen's chips share.

#include "core/runtime/TextPair.h"
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"

#include <QList>
#include <QStringList>

namespace quorvane {

// Text lists trimmed, without empty values or duplicates, in ascending text order; years newest
// first. A trailer offers its own plate as a trailer, a truck its trailer's plate.
struct FleetFilterOptions {
    QStringList plates;
    QStringList makes;
    QStringList models;
    QStringList years;
    QStringList operators;
    QStringList trailers;
};

FleetFilterOptions fleetFilterOptions(const QList<Truck>& vehicles);

QString fleetVehicleFilterLabel(FleetVehicleFilter value, Language language);
QString fleetAvailabilityFilterLabel(FleetAvailabilityFilter value, Language language);
QString fleetFullServiceFilterLabel(FleetFullServiceFilter value, Language language);
QString fleetGpsLinkFilterLabel(FleetGpsLinkFilter value, Language language);
QString fleetAssignmentFilterLabel(FleetAssignmentFilter value, Language language);

} // namespace quorvane
