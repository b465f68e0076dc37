#pragma once

#include "core/ui/MaterialIcons.h"
#include "domain/common/RouteArguments.h"
#include "insights/ui/finance/FinanceDashboardView.h"

#include <optional>

namespace quorvane {

// What a tapped figure selects of its period's documents; a month ("yyyy-MM") narrows the period
// to that month.
struct FinanceDrilldownArguments {
    std::optional<PaymentType> paymentType;
    FinanceDashboardDrilldownKind kind = FinanceDashboardDrilldownKind::amount;
    std::optional<QString> status;
    std::optional<bool> incoming;
    std::optional<QString> month;
    std::optional<QString> document;
    std::optional<QString> fuelTruck;
    std::optional<QString> vehicleIdentity;
    std::optional<QString> type;
    std::optional<QString> entity;
};

// The drill-down of a figure of `view`, or none for a month outside its period.
std::optional<FinanceDashboardDrilldown> financeDrilldownOf(const FinanceDashboardView& view,
    const FinanceDrilldownArguments& arguments);
// Pushes the invoice list with that drill-down, so that Back returns to the tab.
void openFinanceDrilldown(const FinanceDashboardView& view, const FinanceDrilldownArguments& arguments);

} // namespace quorvane
