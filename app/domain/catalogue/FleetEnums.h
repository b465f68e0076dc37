/*
 * Declares the closed sets of values used for vehicles, their documents, maintenance and the fleet
 * screens, along with the fixed tables that hang on them. Where a stored text or a label differs
 * from the member name, it is given beside the member. The two tables in enum_detail hold one row
 * per enumerator and are read through enumIndex by the small functions below them, so an
 * enumerator added to MaintenanceType or TruckDocumentType needs its row as well. Everything is
 * constant data, with no state to set up.
 */
#pragma once

// Fleet, vehicle documents and maintenance.

#include "core/enums/EnumSupport.h"

#include <array>
#include <concepts>

namespace quorvane {

// The `vehicle_type` of a truck row.
QUORVANE_ENUM(VehicleTypeEnum, trailer, truck);

// The label is the type's own text; document lists name custom differently
// (truckDocumentListLabel).
QUORVANE_ENUM_TABLE(TruckDocumentType,
    (insurance, label("Insurance", "Застраховка")),
    (technicalInspection, stored("technical_inspection"), label("Technical Inspection", "Талон")),
    (custom, label("Custom", "Други")));

// TruckCost rows with a kind outside this list fail to read, so a new kind has to be added here
// before rows carry it.
QUORVANE_ENUM(TruckCostType, depreciation, insurance, tax, lease, registration, other);
// Holds the same four names as DocumentFilter but in another order, and without all: valid is
// first here and fourth there. Map between the two by name, not by position.
QUORVANE_ENUM(DocumentExpirationStatus, valid, expiringSoon, expired, noExpiration);
QUORVANE_ENUM(TruckDocumentPreviewKind, pdf, image, unsupported);

// Each has an English label and default service intervals (maintenanceTypeDefaults).
QUORVANE_ENUM_TABLE(MaintenanceType,
    (service),
    (oilChange, stored("oil_change")),
    (tireRotation, stored("tire_rotation")),
    (brakeInspection, stored("brake_inspection")),
    (airFilter, stored("air_filter")),
    (fuelFilter, stored("fuel_filter")),
    (transmissionService, stored("transmission_service")),
    (coolantFlush, stored("coolant_flush")),
    (fullService, stored("full_service")),
    (custom));

// In rising urgency; sorting relies on this order.
QUORVANE_ENUM(MaintenanceAlertLevel, normal, upcoming, due, overdue);

QUORVANE_ENUM_TABLE(VehicleMaintenanceHistorySource,
    (maintenanceRecord, stored("maintenance_record")),
    (expenseInvoice, stored("expense_invoice")));

QUORVANE_ENUM_TABLE(VehicleServiceSystem,
    (all, label("All", "Всички")),
    (engine, label("Engine & cooling", "Двигател и охлаждане")),
    (driveline, label("Driveline", "Трансмисия")),
    (brakes, label("Brakes", "Спирачки")),
    (tyres, label("Tyres & wheels", "Гуми и колела")));

QUORVANE_ENUM_TABLE(FleetAvailability,
    (available),
    (inWorkshop, stored("in_workshop")),
    (outOfService, stored("out_of_service")),
    (unknown));

QUORVANE_ENUM(FleetAttentionKind, overdue, due, documents, gps);

QUORVANE_ENUM_TABLE(FleetCostGroup,
    (recorded, label("Recorded costs", "Отчетени разходи")),
    (fixed, label("Allocated fixed costs", "Разпределени постоянни разходи")),
    (estimate, label("Saved trip estimates", "Запазени прогнозни разходи")));

QUORVANE_ENUM(FleetDashboardPreset, last30Days, custom);
QUORVANE_ENUM(FleetOperation, availability, defect, inspection, plan, approve, start, complete,
              cancel, resolve);
QUORVANE_ENUM(FleetSection, overview, vehicles, topology);
QUORVANE_ENUM(FleetVehicleLayout, grid, table);
QUORVANE_ENUM(FleetVehicleFilter, all, trucks, trailers);
// Here ok stands where MaintenanceAlertLevel has normal, and the order is reversed, so neither
// names nor positions carry over directly.
QUORVANE_ENUM(FleetFullServiceFilter, all, overdue, due, upcoming, ok);
QUORVANE_ENUM(FleetGpsLinkFilter, all, linked, unlinked);
// Adds all and unavailable to the four FleetAvailability values, which shifts positions:
// inWorkshop is second there and third here.
QUORVANE_ENUM(FleetAvailabilityFilter, all, available, inWorkshop, outOfService, unavailable,
              unknown);
QUORVANE_ENUM(FleetAssignmentFilter, all, assigned, unassigned);
QUORVANE_ENUM(FleetMobileSort, urgencyThenPlate, plateAscending, plateDescending, newest, oldest,
              yearNewest, yearOldest);
QUORVANE_ENUM(TruckDetailsTab, overview, history, model, documents);
QUORVANE_ENUM(MobileTruckDetailsTab, overview, history, model, documents);
// A FuelPrice row whose fuel type is missing or unknown reads as diesel.
QUORVANE_ENUM(FuelPriceType, diesel, petrol, lpg, electric);

// The status of a vehicle's maintenance warning.
QUORVANE_ENUM(MaintenanceStatus, alert, normal);

// The status filter of a truck's document list.
QUORVANE_ENUM(DocumentFilter, all, expired, expiringSoon, valid, noExpiration);

namespace enum_detail {
// Differs from the enum's own labels only in the Bulgarian text of custom: the singular "Друг"
// here, the plural "Други" there.
inline constexpr auto truckDocumentListLabels = enumRows<TruckDocumentType, TextPair>({
    {TruckDocumentType::insurance, {"Insurance", "Застраховка"}},
    {TruckDocumentType::technicalInspection, {"Technical Inspection", "Талон"}},
    {TruckDocumentType::custom, {"Custom", "Друг"}},
});
} // namespace enum_detail

// The English label of a maintenance kind and the intervals a new schedule starts with.
struct MaintenanceTypeDefaults {
    // A view that owns no text; the rows below point it at string literals, which live as long as
    // the program.
    std::string_view englishLabel;
    int intervalKm;
    int intervalDays;
};

namespace enum_detail {
// Maintenance rows with an unknown kind read as custom, so they get the last row: "Custom", 10000
// km and 90 days, the shortest intervals in the table.
inline constexpr auto maintenanceTypeDefaults = enumRows<MaintenanceType, MaintenanceTypeDefaults>({
    {MaintenanceType::service, {"Service", 25000, 180}},
    {MaintenanceType::oilChange, {"Oil Change", 15000, 180}},
    {MaintenanceType::tireRotation, {"Tire Rotation", 15000, 180}},
    {MaintenanceType::brakeInspection, {"Brake Inspection", 20000, 180}},
    {MaintenanceType::airFilter, {"Air Filter", 30000, 365}},
    {MaintenanceType::fuelFilter, {"Fuel Filter", 30000, 365}},
    {MaintenanceType::transmissionService, {"Transmission Service", 60000, 730}},
    {MaintenanceType::coolantFlush, {"Coolant Flush", 60000, 730}},
    {MaintenanceType::fullService, {"Full Service", 25000, 180}},
    {MaintenanceType::custom, {"Custom", 10000, 90}},
});
} // namespace enum_detail

// The reference points into a constant table and stays valid for the whole run. For oilChange it
// gives "Oil Change", 15000 km and 180 days. The type must be a declared enumerator, since it
// becomes the index.
constexpr const MaintenanceTypeDefaults& maintenanceTypeDefaults(MaintenanceType type)
{
    return enum_detail::maintenanceTypeDefaults[enumIndex(type)];
}

inline QString maintenanceTypeEnglishLabel(MaintenanceType type)
{
    return enum_detail::text(maintenanceTypeDefaults(type).englishLabel);
}

// The label in document lists: the type's own text, except custom ("Custom" / "Друг").
constexpr TextPair truckDocumentListLabel(TruckDocumentType type)
{
    return enum_detail::truckDocumentListLabels[enumIndex(type)];
}

// Whether a vehicle record's kind is a trailer.
template <typename Vehicle>
    requires requires(const Vehicle& v) { { v.kind() } -> std::convertible_to<VehicleTypeEnum>; }
// A template over anything with a suitable kind(), so this header needs no record type;
// FleetRecords.h includes this one and could not be included back.
bool isTrailer(const Vehicle& vehicle)
{
    return vehicle.kind() == VehicleTypeEnum::trailer;
}

} // namespace quorvane
