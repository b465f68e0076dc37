#pragma once

// A vehicle's service history as the backend merges it: its maintenance records and the expense
// invoice lines booked to it, newest first, a page at a time after a cursor.

#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"
#include "domain/catalogue/FleetEnums.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

struct VehicleHistoryEntry {
    QString sourceId;
    VehicleMaintenanceHistorySource source = VehicleMaintenanceHistorySource::expenseInvoice;
    QString description;
    double subtotal = 0;
    std::optional<QString> category;
    std::optional<QString> notes;
    std::optional<QString> referenceNumber;
    Instant occurredAt;
    QString currency = QStringLiteral("EUR");
    std::optional<QString> counterpartName;
    std::optional<double> odometerAtService;
    std::optional<double> quantity;
    std::optional<double> unitPrice;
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

// One row of the feed (its envelopes already opened). Number keys that hold no number fail it.
VehicleHistoryEntry vehicleHistoryEntryFromRow(const Json& row);

} // namespace quorvane
