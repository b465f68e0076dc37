#pragma once

// The words of the maintenance card: a service level's label, icon colour and the status line of
// one truck, spoken of its most urgent item.

#include "core/runtime/TextPair.h"
#include "domain/fleet/ServiceDue.h"
#include "insights/home/HomeDocumentRules.h"

#include <functional>
#include <optional>

namespace quorvane {

// The label of a service type (the custom name when one is set); the fleet fills it in.
using MaintenanceTypeLabeler =
    std::function<QString(Language language, MaintenanceType type, const std::optional<QString>& customName)>;

TextPair maintenanceLevelLabel(MaintenanceAlertLevel level);
// Upcoming shares the info colour of the expiring documents' notice bucket.
HomeColourRole maintenanceLevelColour(MaintenanceAlertLevel level);

// The item the line speaks of: the highest level first, then the fewest kilometres left. The
// summary's items keep their own order (the fleet screens show them so). None without items.
std::optional<ServiceDueItem> mostUrgentServiceItem(const ServiceDueSummary& summary);

// "Oil change • Overdue by 46 km" and the like; items tracked by date alone are spoken of in days
// ("Due in 5 days"), as their kilometre figures mean nothing. Without items, the all-clear text.
QString maintenanceStatusLine(const ServiceDueSummary& summary, Language language,
    const MaintenanceTypeLabeler& labelOf);

inline constexpr TextPair maintenanceAllClearText{"All maintenance is up to date", "Цялата поддръжка е актуална"};

} // namespace quorvane
