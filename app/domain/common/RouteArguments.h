#pragma once

// What the routes take from their location for their screens: query values read into typed
// selections, identifiers accepted only in their valid form, providers by display name.

#include "core/enums/AuthEnums.h"
#include "core/runtime/Instant.h"
#include "core/shell/RouteTable.h"
#include "domain/catalogue/FinanceEnums.h"
#include "domain/catalogue/FleetRecords.h"
#include "domain/catalogue/GpsEnums.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvane {

// The selection a finance dashboard card opens, carried in the location's query.
struct FinanceDashboardDrilldown {
    DateTimeRange range;
    std::optional<PaymentType> direction; // none: "all"
    FinanceDashboardDrilldownKind kind = FinanceDashboardDrilldownKind::amount;
    std::optional<QString> status;
    std::optional<bool> incoming;
    std::optional<Instant> dueBefore;
    std::optional<QString> document;
    std::optional<QString> fuelTruck;
    std::optional<QString> vehicleIdentity;
    std::optional<QString> type;
    std::optional<QString> entity;
    std::optional<QString> truck;
    std::optional<QString> plate;

    friend bool operator==(const FinanceDashboardDrilldown&, const FinanceDashboardDrilldown&) = default;
};

// The drill-down of a query written by the finance dashboard ("source" = "dashboard"), or none
// when any of its parts is missing or inconsistent.
std::optional<FinanceDashboardDrilldown> parseFinanceDrilldown(const QHash<QString, QString>& query);
// "/finance/invoicing" with the drill-down in its query, each value encoded ("source" first, the
// unset ones left out): what parseFinanceDrilldown reads back.
QString buildFinanceDrilldownLocation(const FinanceDashboardDrilldown& drilldown);
// The days of a "yyyy-MM" month that lie in `range`, as local midnights of its first and last
// day; none for another text or a month outside the range.
std::optional<DateTimeRange> monthRangeWithin(const QString& month, const DateTimeRange& range);
std::size_t qHash(const FinanceDashboardDrilldown& drilldown, std::size_t seed = 0) noexcept;

// "start" and "end" as ISO-8601 dates or date-times, when both parse and end is not before start.
std::optional<DateTimeRange> parseTransportRange(const QHash<QString, QString>& query);

// "/tacho": "findingId" and "syncRunId" only when they are UUIDs; "notificationRequest" as it stands.
struct TachoRouteArguments {
    std::optional<QString> findingId;
    std::optional<QString> syncRunId;
    std::optional<QString> notificationRequest;
};
TachoRouteArguments tachoRouteArguments(const RouterState& state);

// "/gps" and "/gps/login/:provider": the provider by its exact display name, RangeGPS otherwise,
// and whether the route named a provider.
struct GpsLoginRouteArguments {
    GpsProvider provider = GpsProvider::rangeGps;
    bool providerFromRoute = false;
};
GpsLoginRouteArguments gpsLoginRouteArguments(const RouterState& state);

// "/gps/multi-login": the extra value's list of provider display names, empty without one.
QStringList gpsMultiLoginProviders(const RouterState& state);

// "/gps/dashboard".
struct GpsDashboardRouteArguments {
    std::optional<QString> vehicleKey; // the extra value, when it is a text
    std::optional<QString> truckId;
    std::optional<QString> geofenceId;
    std::optional<QString> notificationRequest;
    GpsViewMode view = GpsViewMode::map;
};
GpsDashboardRouteArguments gpsDashboardRouteArguments(const RouterState& state);

} // namespace quorvane
