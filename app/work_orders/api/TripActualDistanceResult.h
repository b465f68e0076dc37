#pragma once

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"

#include <QString>

#include <array>
#include <optional>

namespace quorvane {

// What the truck's GPS reported for a work order, as the caller hands it to the detail; the
// fields keep the names of their JSON keys. A snapshot stores it (records::toJson and fromJson,
// compiled once in gps/tracks/TripGpsActualsResolver.cpp): every key written, none as null, the
// status by name, the times in UTC; a key missing, null or of another kind reads as none (the
// status as missingGpsData, and so does a status that names none), a time without a zone as
// Sofia's wall clock; a payload that is no object reads as all of them missing.
struct TripActualDistanceResult {
    QUORVANE_RECORD(TripActualDistanceResult,
        ((TripActualDistanceStatus) status, TripActualDistanceStatus::missingGpsData),
        (std::optional<double>) actual_distance_meters,
        // When the distance was taken; set for completed work orders only.
        (std::optional<Instant>) captured_at,
        (std::optional<QString>) source,
        (std::optional<QString>) provider_label,
        (std::optional<QString>) provider_vehicle_name,
        (std::optional<Instant>) query_start_at,
        (std::optional<Instant>) query_end_at,
        // The times of the window's first and last odometer readings.
        (std::optional<Instant>) first_reading_at,
        (std::optional<Instant>) last_reading_at,
        (std::optional<double>) start_odometer_km,
        (std::optional<double>) end_odometer_km,
        // "linked_account", or "provider_account_fallback" when another account of the provider answered.
        (std::optional<QString>) lookup_source,
        (std::optional<double>) fuel_consumed_liters,
        // The distance the fuel reading covers.
        (std::optional<double>) fuel_distance_km,
        (std::optional<double>) fuel_consumption_l_per_100_km)

    struct ActualsTimeForm;
    static constexpr records::JsonKeyStyle jsonKeyStyle = records::JsonKeyStyle::asDeclared;
    template <typename Self = TripActualDistanceResult>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(status, records::EnumNameForm), QUORVANE_JSON_FORM(captured_at, ActualsTimeForm),
            QUORVANE_JSON_FORM(query_start_at, ActualsTimeForm), QUORVANE_JSON_FORM(query_end_at, ActualsTimeForm),
            QUORVANE_JSON_FORM(first_reading_at, ActualsTimeForm), QUORVANE_JSON_FORM(last_reading_at, ActualsTimeForm),
            QUORVANE_JSON_LENIENT(status), QUORVANE_JSON_LENIENT(actual_distance_meters), QUORVANE_JSON_LENIENT(captured_at),
            QUORVANE_JSON_LENIENT(source), QUORVANE_JSON_LENIENT(provider_label),
            QUORVANE_JSON_LENIENT(provider_vehicle_name), QUORVANE_JSON_LENIENT(query_start_at),
            QUORVANE_JSON_LENIENT(query_end_at), QUORVANE_JSON_LENIENT(first_reading_at),
            QUORVANE_JSON_LENIENT(last_reading_at), QUORVANE_JSON_LENIENT(start_odometer_km),
            QUORVANE_JSON_LENIENT(end_odometer_km), QUORVANE_JSON_LENIENT(lookup_source),
            QUORVANE_JSON_LENIENT(fuel_consumed_liters), QUORVANE_JSON_LENIENT(fuel_distance_km),
            QUORVANE_JSON_LENIENT(fuel_consumption_l_per_100_km)};
    }
    // A payload that is no object holds nothing.
    static TripActualDistanceResult jsonNotAnObject(const nlohmann::ordered_json&) { return {}; }
};

} // namespace quorvane
