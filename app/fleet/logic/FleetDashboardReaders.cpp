#include "fleet/api/FleetDashboardReaders.h"

#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckDocuments.h"

namespace quorvane {

bool isWithinReminderWindow(const TruckDocument& document, Instant now)
{
    if (!document.expirationDate || !document.expirationDate->isValid())
        return false;
    const qint64 days = document.reminderDaysBefore < 1 ? 30 : document.reminderDaysBefore;
    const Instant expires = Instant::fromDateTime(document.expirationDate->startOfDay()).toUtc();
    return expires <= now.toUtc().addSecs(days * 24 * 3600);
}

QCoro::Task<QList<TruckDocument>> watchTruckDocumentsInReminderWindow(Ref& ref, QDate today)
{
    // Straight from the table, not the fleet screens' shared list: whoever drops the dashboards
    // expects them read afresh. A document saved on the fleet's pages reloads them as well.
    ref.watch(truckDocumentsRevisionProvider);
    return ref.watch(truckDocumentsRepositoryProvider).fetchInReminderWindow(today);
}

QCoro::Task<QList<TruckDocument>> watchTruckDocumentsDueForReminder(Ref& ref, QDate today, int limit)
{
    ref.watch(truckDocumentsRevisionProvider);
    return ref.watch(truckDocumentsRepositoryProvider).fetchDueForReminder(today, limit);
}

const Provider<TruckCostRepository> truckCostRepositoryProvider{"truckCostRepository", ProviderScope::account,
    [](Ref&) { return TruckCostRepository{}; }};

} // namespace quorvane
