#pragma once

// The backend form of a work order and the records nested in it: a decrypted, normalised `trips`
// row reads into a Trip, and a Trip writes the same keys back in table order.
//
// The mapping is the records' own (their declarations in WorkOrderRecords.h name the keys that
// differ, the defaults, the rules and the field forms), read with records::fromJson and written
// with the writers below; this header adds the forms whose code lives here. The mappings of the nested records are compiled once,
// beside their entry points: the stop's and its shaping points' in TripActivityJson.cpp, those of
// the goods, the pricing and the two settings in TripGoodsAndSettingsJson.cpp; the work order's own
// in TripJson.cpp.
//
// The keys mix spellings as the stored rows do ("dateTime", "isCompleted", "loadingMeters" beside
// "company_name", "is_forwarder"). Reading is strict: a required key missing or null, or a value
// of the wrong kind, fails the whole record (RecordJsonException with the field's path), an
// unknown enumeration text fails with ArgumentError, an unreadable time with FormatError.
// Numeric texts are not numbers here; a row of an older shape is brought into the current one
// first (Trip::jsonUpgrade, in TripRows.cpp).
//
// Stop times ("dateTime", "slotEndTime") are wall-clock times of the stop: read as local times
// with the clock fields of the text, written without a zone. Other instants keep their zone:
// written with "Z" when UTC.

#include "core/encryption/EncryptedJsonForms.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <optional>

namespace quorvane {

Json tripActivityToJson(const TripActivity& stop);

Json goodsToJson(const Goods& goods);

Json pricingConfigurationToJson(const PricingConfiguration& pricing);

Json arrivalGeofenceSettingsToJson(const TripArrivalGeofenceSettings& settings);

Json predictiveEtaSettingsToJson(const TripPredictiveEtaSettings& settings);

Json routeManipulationPointToJson(const RouteManipulationPoint& point);
// Finite, latitude within [-90, 90], longitude within [-180, 180], radius above 0.
bool isValidRouteManipulationPoint(const RouteManipulationPoint& point);
// Null gives none; a list keeps its valid points (elements that are no maps are skipped);
// anything else fails.
std::optional<QList<RouteManipulationPoint>> parseRouteManipulationPoints(const Json& json);
Json writeRouteManipulationPoints(const std::optional<QList<RouteManipulationPoint>>& points);

// The wall-clock stop times: the clock fields of the text (its UTC fields when it carries a zone)
// as a local time; written as "yyyy-MM-ddTHH:mm:ss.zzz".
Instant readWallClockDateTime(const Json& json, const char* key);
Json writeWallClockDateTime(const std::optional<Instant>& value);

// An instant as the records write it: "yyyy-MM-ddTHH:mm:ss.zzz", microseconds only when not
// zero, "Z" only for UTC.
QString recordIsoDateTime(Instant value);

} // namespace quorvane

namespace quorvane::records {

template <typename Dependent>
struct JsonForm<WallClockTimeForm, Dependent> {
    static Json write(const Instant& value) { return writeWallClockDateTime(value); }
    static Json write(const std::optional<Instant>& value) { return writeWallClockDateTime(value); }
    static void read(const Json& value, Instant& out) { out = readWallClockDateTime(value, ""); }
    static void read(const Json& value, std::optional<Instant>& out) { out = readWallClockDateTime(value, ""); }
};

template <typename Dependent>
struct JsonForm<ShapingPointsForm, Dependent> {
    static Json write(const std::optional<QList<RouteManipulationPoint>>& value) { return writeRouteManipulationPoints(value); }
    static void read(const Json& value, std::optional<QList<RouteManipulationPoint>>& out)
    {
        out = parseRouteManipulationPoints(value);
    }
};

} // namespace quorvane::records

QUORVANE_RECORD_JSON_EXTERN(quorvane::Trip)
QUORVANE_RECORD_JSON_EXTERN(quorvane::RouteManipulationPoint)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TripActivity)
QUORVANE_RECORD_JSON_EXTERN(quorvane::Goods)
QUORVANE_RECORD_JSON_EXTERN(quorvane::PricingConfiguration)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TripArrivalGeofenceSettings)
QUORVANE_RECORD_JSON_EXTERN(quorvane::TripPredictiveEtaSettings)
