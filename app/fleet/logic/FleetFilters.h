#pragma once

#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"

#include <QSet>
#include <QString>

namespace quorvane {

// The filter and sort state of the fleet lists.
struct FleetFilters {
    FleetVehicleFilter vehicleType = FleetVehicleFilter::all;
    QSet<QString> plates;
    QSet<QString> makes;
    QSet<QString> models;
    QSet<qint64> years;
    QSet<QString> operators;
    QSet<QString> trailers;
    bool maintenanceOnly = false;
    FleetAvailabilityFilter availability = FleetAvailabilityFilter::all;
    FleetFullServiceFilter fullServiceStatus = FleetFullServiceFilter::all;
    FleetGpsLinkFilter gpsLink = FleetGpsLinkFilter::all;
    FleetAssignmentFilter assignment = FleetAssignmentFilter::all;
    FleetMobileSort sort = FleetMobileSort::urgencyThenPlate;

    bool operator==(const FleetFilters&) const = default;

    // Keys in the stored order; sets as arrays sorted ascending; enumerations by member name.
    Json toJson() const;
    // Unknown or missing members give the defaults; wrong-typed set elements are dropped; a set
    // that is not an array fails the whole read (std::invalid_argument).
    static FleetFilters fromJson(const Json& json);

    // One point per restriction in force (0 to 11); the sort order never counts.
    int activeFilterCount() const;
};

// The labels of the sort orders in the filter sheet.
QString fleetSortLabel(FleetMobileSort sort, bool bulgarian);

} // namespace quorvane
