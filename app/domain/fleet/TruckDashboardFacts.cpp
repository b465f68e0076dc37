#include "domain/fleet/TruckDashboardFacts.h"

namespace quorvane {

bool isWithinReminderWindow(const TruckDocument& document, Instant now)
{
    if (!document.expirationDate || !document.expirationDate->isValid())
        return false;
    const qint64 days = document.reminderDaysBefore < 1 ? 30 : document.reminderDaysBefore;
    const Instant expires = Instant::fromDateTime(document.expirationDate->startOfDay()).toUtc();
    return expires <= now.toUtc().addSecs(days * 24 * 3600);
}

const Provider<TruckCostRepository> truckCostRepositoryProvider{"truckCostRepository", ProviderScope::account,
    [](Ref&) { return TruckCostRepository{}; }};

} // namespace quorvane
