#pragma once

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"

#include <QSet>
#include <QString>

#include <array>

namespace quorvane {

// The filter and sort state of the fleet lists, stored in this key order (records::toJson): sets
// as arrays sorted ascending, enumerations by member name. Read back (records::fromJson), a member
// missing, null, of another kind or an unknown name is its default, set elements of another kind
// are dropped, and a set that is not an array fails the whole read (std::invalid_argument).
struct FleetFilters {
    QUORVANE_RECORD(FleetFilters,
        (FleetVehicleFilter) vehicleType,
        (QSet<QString>) plates,
        (QSet<QString>) makes,
        (QSet<QString>) models,
        (QSet<qint64>) years,
        (QSet<QString>) operators,
        (QSet<QString>) trailers,
        (bool) maintenanceOnly,
        (FleetFullServiceFilter) fullServiceStatus,
        (FleetGpsLinkFilter) gpsLink,
        (FleetAssignmentFilter) assignment,
        (FleetMobileSort) sort,
        (FleetAvailabilityFilter) availability)

    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    struct SetForm;
    template <typename Self = FleetFilters>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(vehicleType, records::EnumNameForm), QUORVANE_JSON_LENIENT(vehicleType),
            QUORVANE_JSON_FORM(plates, SetForm), QUORVANE_JSON_FORM(makes, SetForm), QUORVANE_JSON_FORM(models, SetForm),
            QUORVANE_JSON_FORM(years, SetForm), QUORVANE_JSON_FORM(operators, SetForm),
            QUORVANE_JSON_FORM(trailers, SetForm), QUORVANE_JSON_LENIENT(maintenanceOnly),
            QUORVANE_JSON_FORM(fullServiceStatus, records::EnumNameForm), QUORVANE_JSON_LENIENT(fullServiceStatus),
            QUORVANE_JSON_FORM(gpsLink, records::EnumNameForm), QUORVANE_JSON_LENIENT(gpsLink),
            QUORVANE_JSON_FORM(assignment, records::EnumNameForm), QUORVANE_JSON_LENIENT(assignment),
            QUORVANE_JSON_FORM(sort, records::EnumNameForm), QUORVANE_JSON_LENIENT(sort),
            QUORVANE_JSON_FORM(availability, records::EnumNameForm), QUORVANE_JSON_LENIENT(availability)};
    }
    [[noreturn]] static void jsonNotAnObject(const Json& json);
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);

    // One point per restriction in force (0 to 11); the sort order never counts.
    int activeFilterCount() const;
};

// The labels of the sort orders in the filter sheet.
QString fleetSortLabel(FleetMobileSort sort, bool bulgarian);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::FleetFilters)
