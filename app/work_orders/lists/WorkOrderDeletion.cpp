#include "work_orders/lists/WorkOrderDeletion.h"

#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/lists/TripTableStateController.h"
#include "work_orders/repository/TripController.h"

namespace quorvane {

QCoro::Task<void> deleteWorkOrderConfirmed(std::function<void()> closeDialog, ProviderContainer& account, QString tripId)
{
    if (closeDialog)
        closeDialog();
    account.read(tripTableStateProvider).reset();
    // Nothing here is touched after the deletion: the account may be gone by then.
    auto deletion = account.read(tripControllerProvider).deleteTrip(tripId);
    co_await std::move(deletion);
}

} // namespace quorvane
