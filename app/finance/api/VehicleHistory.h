#pragma once

// A vehicle's service history as the backend merges it: its maintenance records and the expense
// invoice lines booked to it, newest first, a page at a time after a cursor.

#include "core/models/Record.h"
#include "core/models/RecordJsonOptions.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <string_view>

namespace quorvane {

// One row of the feed, its envelopes already opened (records::fromJson, compiled once in
// VehicleHistory.cpp): texts of any kind read as their text, a missing or null one empty or none;
// the currency EUR and the source an expense line unless the row says otherwise (`source_kind`
// "maintenance_record"); a time that does not read the local start of 1970; a number column that
// holds no number fails the entry (FormatError naming it); a row that is no object an empty entry.
struct VehicleHistoryEntry {
    QUORVANE_RECORD(VehicleHistoryEntry,
        (QString) sourceId,
        (VehicleMaintenanceHistorySource) source,
        (QString) description,
        (double) subtotal,
        (std::optional<QString>) category,
        (std::optional<QString>) notes,
        (std::optional<QString>) referenceNumber,
        (Instant) occurredAt,
        (QString) currency,
        (std::optional<QString>) counterpartName,
        (std::optional<double>) odometerAtService,
        (std::optional<double>) quantity,
        (std::optional<double>) unitPrice)

    struct SourceKindForm;
    struct OccurredAtForm;
    static constexpr std::array jsonDefaultedFields{std::string_view("subtotal"), std::string_view("currency")};
    static VehicleHistoryEntry jsonDefaults();
    template <typename Self = VehicleHistoryEntry>
    static constexpr auto jsonFields()
    {
        return std::array{QUORVANE_JSON_FORM(sourceId, records::JsonTextForm), QUORVANE_JSON_LENIENT(sourceId),
            QUORVANE_JSON_KEY(source, "source_kind"), QUORVANE_JSON_FORM(source, SourceKindForm),
            QUORVANE_JSON_FORM(description, records::JsonTextForm), QUORVANE_JSON_LENIENT(description),
            QUORVANE_JSON_FORM(category, records::JsonTextForm), QUORVANE_JSON_FORM(notes, records::JsonTextForm),
            QUORVANE_JSON_FORM(referenceNumber, records::JsonTextForm), QUORVANE_JSON_FORM(occurredAt, OccurredAtForm),
            QUORVANE_JSON_FORM(currency, records::JsonTextForm),
            QUORVANE_JSON_FORM(counterpartName, records::JsonTextForm)};
    }
    [[noreturn]] static void jsonFailure(const records::RecordJsonException& failure);
    static VehicleHistoryEntry jsonNotAnObject(const Json& row);
};

// The position after the last entry of a page.
struct VehicleHistoryCursor {
    Instant at;
    QString source;
    QString id;
    friend bool operator==(const VehicleHistoryCursor&, const VehicleHistoryCursor&) = default;
};

struct VehicleHistoryPage {
    QList<VehicleHistoryEntry> entries;
    bool hasMore = false;
    std::optional<VehicleHistoryCursor> next;
};

// One page asked for: the category (none or "All": everything; "Other": lines without one), the
// cursor (none: the first page) and the vehicle.
struct VehicleHistoryRequest {
    std::optional<QString> category;
    std::optional<VehicleHistoryCursor> before;
    QString truckId;
    friend bool operator==(const VehicleHistoryRequest&, const VehicleHistoryRequest&) = default;
};
size_t qHash(const VehicleHistoryRequest& request, size_t seed = 0);

inline constexpr int kVehicleHistoryPageSize = 50;

// The cache key of a page: vehicle, category ("all" for none), cursor time in UTC, source and id,
// and the page size, joined with "|".
QString vehicleHistoryPageKey(const VehicleHistoryRequest& request);

// The rows of a procedure's answer: none gives none, a list its objects, an object itself.
// StateError "Unexpected RPC response type: " and the type name for anything else.
QList<Json> rpcResultRows(const Json& result);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::VehicleHistoryEntry)
