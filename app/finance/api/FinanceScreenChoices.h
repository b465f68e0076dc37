#pragma once

// What the finance screens share of the user's choices: the truck their figures are kept to and
// the period they show. The Finance tab takes both when it opens and writes its own choices back;
// the truck's cost view writes them before it opens the tab, and the reports start from them.

#include "core/runtime/Instant.h"
#include "core/runtime/ProviderContainer.h"

#include <QString>

#include <optional>

namespace quorvane {

// The truck chosen on the finance screens (none: all vehicles).
extern const Provider<std::optional<QString>> financeTruckFilterProvider;

// The period of the finance screens, from the start of its first day to its last day.
struct FinanceReportPeriod {
    Instant start;
    Instant end;
};
extern const Provider<std::optional<FinanceReportPeriod>> financeReportPeriodProvider;

} // namespace quorvane
