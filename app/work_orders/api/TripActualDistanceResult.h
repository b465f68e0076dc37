#pragma once

#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QString>

#include <optional>

namespace quorvane {

// What the truck's GPS reported for a work order, as the caller hands it to the detail; the
// fields keep the names of their JSON keys.
struct TripActualDistanceResult {
    TripActualDistanceStatus status = TripActualDistanceStatus::missingGpsData;
    std::optional<double> actual_distance_meters;
    // When the distance was taken; set for completed work orders only.
    std::optional<Instant> captured_at;
    std::optional<QString> source;
    std::optional<QString> provider_label;
    std::optional<QString> provider_vehicle_name;
    std::optional<Instant> query_start_at;
    std::optional<Instant> query_end_at;
    // The times of the window's first and last odometer readings.
    std::optional<Instant> first_reading_at;
    std::optional<Instant> last_reading_at;
    std::optional<double> start_odometer_km;
    std::optional<double> end_odometer_km;
    // "linked_account", or "provider_account_fallback" when another account of the provider answered.
    std::optional<QString> lookup_source;
    std::optional<double> fuel_consumed_liters;
    // The distance the fuel reading covers.
    std::optional<double> fuel_distance_km;
    std::optional<double> fuel_consumption_l_per_100_km;

    friend bool operator==(const TripActualDistanceResult&, const TripActualDistanceResult&) = default;
};

} // namespace quorvane
