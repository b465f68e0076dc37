#include "fleet/api/FleetDashboardReaders.h"

#include "fleet/logic/FleetProviders.h"
#include "fleet/logic/TruckDocuments.h"

namespace quorvane {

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

namespace {

class FleetHubTruckDocuments : public TransportHubTruckDocuments {
public:
    QCoro::Task<QList<TruckDocument>> dueForReminder(Ref& ref, QDate today, int limit) const override
    {
        return watchTruckDocumentsDueForReminder(ref, today, limit);
    }
};

} // namespace

std::unique_ptr<TransportHubTruckDocuments> makeTransportHubTruckDocuments()
{
    return std::make_unique<FleetHubTruckDocuments>();
}

} // namespace quorvane
