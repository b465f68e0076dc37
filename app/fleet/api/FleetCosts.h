#pragma once

// What the company's trucks cost over days: the reporting period (first day to the day after the
// last), the Bulgarian calendar day an instant counts on, a fixed cost spread over the days of a
// period, and the store that reads the trucks' fixed costs from the backend.

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetEnums.h"
#include "domain/catalogue/FleetRecords.h"
#endif
#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"

#include <QDate>
#include <QList>

#include <optional>

namespace quorvane {

// A reporting period: local midnight of the first day (inclusive) to local midnight of the day
// after the last day (exclusive).
struct FleetCostPeriod {
    Instant start;
    Instant end;
    friend bool operator==(const FleetCostPeriod&, const FleetCostPeriod&) = default;
};

// The period of the calendar days `first` to `last`, both inclusive.
FleetCostPeriod fleetCostPeriodOfDays(QDate first, QDate last);

// The period of a preset on the Bulgarian day of `now`: the last 30 days up to today, or the given
// days (a missing first day is 29 days before today, a missing last day today).
FleetCostPeriod fleetCostPeriodForPreset(FleetDashboardPreset preset, Instant now, std::optional<QDate> first = std::nullopt,
    std::optional<QDate> last = std::nullopt);
// The calendar day an instant counts on: the Bulgarian day of a UTC instant (the backend answers
// in UTC), a zone-less instant's own day (stop times are wall-clock times).
QDate fleetCostDay(Instant at);

// Whether the day `at` counts on lies in the period.
bool isInFleetCostPeriod(const FleetCostPeriod& period, Instant at);

// One calendar-month part of a fixed cost within a period: its first day and its number of days.
struct FixedCostSegment {
    Instant start;
    qint64 days = 0;
    double amount = 0;
    friend bool operator==(const FixedCostSegment&, const FixedCostSegment&) = default;
};

// The cost's days within the period, split at the first day of each month: from the day of
// `effectiveFrom` to the day of `effectiveTo` (inclusive; open when absent), each segment
// costing days × annual cost ÷ 365. Empty when the cost's days do not meet the period.
QList<FixedCostSegment> fixedCostSegments(const TruckCost& cost, const FleetCostPeriod& period);

// The account's truck cost store over the backend, in place of the empty one.
ProviderOverride truckCostStoreOverride();

} // namespace quorvane
