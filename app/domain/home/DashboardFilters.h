#pragma once

// The filters the dashboards and overview screens apply: trucks, customers and a date range with
// its preset.

#include "core/runtime/Json.h"
#include "domain/catalogue/FleetRecords.h"

#include <QList>
#include <QString>

namespace quorvane {

class Clock;

// No trucks, no customers, the last 30 days up to today's local midnight, preset last30Days.
DashboardFilters defaultDashboardFilters(const Clock& clock);
// What "Clear All" leaves: no trucks, no customers, no range, preset allTime.
DashboardFilters clearedDashboardFilters();

// Camel-case keys; missing sets read as empty, a missing or unknown preset as last30Days.
DashboardFilters dashboardFiltersFromJson(const Json& json);
Json dashboardFiltersToJson(const DashboardFilters& filters);

// The trucks selected in the filters, in the given order; the list itself when none is selected.
QList<Truck> filterByDashboardTrucks(const QList<Truck>& trucks, const DashboardFilters& filters);

// "dashboard_filters_" + the profile's company id, else the signed-in user's id, else "guest".
QString dashboardFiltersStorageKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

} // namespace quorvane
