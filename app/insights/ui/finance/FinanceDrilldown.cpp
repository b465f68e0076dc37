/*
 * Turns a tapped figure into a document selection and opens it through the view's navigate
 * callback. The view supplies period and truck, the arguments the rest, and a month may narrow the
 * period.
 */
#include "insights/ui/finance/FinanceDrilldown.h"

#include "core/models/DateTimeRange.h"
#include "domain/common/RouteArguments.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <optional>

namespace quorvane {

std::optional<FinanceDashboardDrilldown> financeDrilldownOf(const FinanceDashboardView& view,
    const FinanceDrilldownArguments& arguments)
{
    FinanceDashboardDrilldown drilldown;
    drilldown.range = view.scope.range;
    // Without a month the whole period applies; a month with no range inside the period ends in no
    // drill-down at all, not in the full period.
    if (arguments.month) {
        const std::optional<DateTimeRange> month = monthRangeWithin(*arguments.month, view.scope.range);
        if (!month)
            return std::nullopt;
        drilldown.range = *month;
    }
    drilldown.direction = arguments.paymentType;
    drilldown.kind = arguments.kind;
    drilldown.status = arguments.status;
    drilldown.incoming = arguments.incoming;
    // Upcoming payments reach 30 days ahead, which is 2,592,000,000,000 microseconds. The 64-bit
    // first factor keeps the product from overflowing an int. Without a clock no due limit is set
    // here.
    if (arguments.kind == FinanceDashboardDrilldownKind::upcoming && view.clock)
        drilldown.dueBefore = view.clock->now().addMicros(std::int64_t(30) * 24 * 3600 * 1000000);
    drilldown.document = arguments.document;
    drilldown.fuelTruck = arguments.fuelTruck;
    drilldown.vehicleIdentity = arguments.vehicleIdentity;
    drilldown.type = arguments.type;
    drilldown.entity = arguments.entity;
    drilldown.truck = view.scope.truckId;
    // The plate goes along only with a truck id, so a plate left in the scope without a truck is
    // not passed on.
    if (view.scope.truckId)
        drilldown.plate = view.scope.plate;
    return drilldown;
}

void openFinanceDrilldown(const FinanceDashboardView& view, const FinanceDrilldownArguments& arguments)
{
    if (!view.navigate)
        return;
    // When no selection comes back, the tap does nothing.
    if (const std::optional<FinanceDashboardDrilldown> drilldown = financeDrilldownOf(view, arguments))
        view.navigate(buildFinanceDrilldownLocation(*drilldown), true);
}

} // namespace quorvane
