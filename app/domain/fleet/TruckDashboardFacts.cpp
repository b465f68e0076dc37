/*
 * Compares instants to decide whether a truck document is due for a reminder, and provides a cost
 * repository whose function is left empty.
 */
#include "domain/fleet/TruckDashboardFacts.h"

#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

namespace quorvane {

bool isWithinReminderWindow(const TruckDocument& document, Instant now)
{
    if (!document.expirationDate || !document.expirationDate->isValid())
        return false;
    // A count of 0 or below becomes 30, so no document goes without notice.
    const qint64 days = document.reminderDaysBefore < 1 ? 30 : document.reminderDaysBefore;
    // The expiry day begins at midnight in Sofia.
    const Instant expires = sofiaWallTimeToUtc(localMidnight(*document.expirationDate));
    return expires <= now.toUtc().addSecs(days * 24 * 3600);
}

const Provider<TruckCostRepository> truckCostRepositoryProvider{"truckCostRepository", ProviderScope::account,
    [](Ref&) { return TruckCostRepository{}; }};

} // namespace quorvane
