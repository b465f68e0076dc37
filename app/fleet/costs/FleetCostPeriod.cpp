/*
 * Turns Sofia calendar days into cost periods and splits a yearly truck cost into monthly amounts
 * over such a period. A period runs from the midnight that opens its first day to the midnight
 * after its last, so its end is exclusive, and later checks compare whole days taken back from
 * those two instants.
 */
#include "fleet/api/FleetCosts.h"

#include "core/util/SofiaTime.h"

#include <algorithm>

namespace quorvane {

FleetCostPeriod fleetCostPeriodOfDays(QDate first, QDate last)
{
    return {Instant::fromDateTime(first.startOfDay()), Instant::fromDateTime(last.addDays(1).startOfDay())};
}

FleetCostPeriod fleetCostPeriodForPreset(FleetDashboardPreset preset, Instant now, std::optional<QDate> first,
    std::optional<QDate> last)
{
    const QDate today = sofiaCalendarDay(now);
    // Today is one of the thirty days, so the first lies 29 back.
    if (preset == FleetDashboardPreset::last30Days)
        return fleetCostPeriodOfDays(today.addDays(-29), today);
    return fleetCostPeriodOfDays(first.value_or(today.addDays(-29)), last.value_or(today));
}

QDate fleetCostDay(Instant at)
{
    return sofiaCalendarDay(at);
}

bool isInFleetCostPeriod(const FleetCostPeriod& period, Instant at)
{
    const QDate day = fleetCostDay(at);
    return day >= fleetCostDay(period.start) && day < fleetCostDay(period.end);
}

QList<FixedCostSegment> fixedCostSegments(const TruckCost& cost, const FleetCostPeriod& period)
{
    const QDate periodEnd = fleetCostDay(period.end);
    // An effectiveTo of 10 March still costs that day, so the exclusive limit is 11 March.
    const QDate to = cost.effectiveTo ? fleetCostDay(*cost.effectiveTo).addDays(1) : periodEnd;
    const QDate limit = std::min(to, periodEnd);
    const double perDay = cost.annualCost / 365.0;
    QList<FixedCostSegment> segments;
    // Whole calendar days: a clock change neither adds nor loses one.
    for (QDate start = std::max(fleetCostDay(cost.effectiveFrom), fleetCostDay(period.start)); start < limit;) {
        // Cut at month starts, 20 January to a limit of 5 March gives 12, 28 and 4 days in a
        // common year.
        const QDate nextMonth = QDate(start.year(), start.month(), 1).addMonths(1);
        const QDate end = std::min(nextMonth, limit);
        const qint64 days = start.daysTo(end);
        segments.append({Instant::fromDateTime(start.startOfDay()), days, days * perDay});
        start = end;
    }
    return segments;
}

} // namespace quorvane
