#pragma once

// The filters the dashboards and overview screens apply: trucks, customers and a date range with
// its preset. Stored on the device by the record's own form (records::fromJson and
// records::toJson, compiled once in DashboardFilters.cpp): camel-case keys, missing sets read as
// empty, a missing or unknown preset as last30Days.

#include "core/models/RecordJsonOptions.h"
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

// The trucks selected in the filters, in the given order; the list itself when none is selected.
QList<Truck> filterByDashboardTrucks(const QList<Truck>& trucks, const DashboardFilters& filters);

// "dashboard_filters_" + the profile's company id, else the signed-in user's id, else "guest".
QString dashboardFiltersStorageKey(const std::optional<QString>& companyId, const std::optional<QString>& userId);

} // namespace quorvane

QUORVANE_RECORD_JSON_EXTERN(quorvane::DashboardFilters)
