/*
 * Hands a history request unchanged to the invoice repository and exposes the resulting page per
 * account; the request is the family's key, so equal requests share one entry.
 */
#include "fleet/maintenance/VehicleHistoryFeed.h"

#include "finance/api/FinanceProviders.h"
#include "finance/api/InvoiceRepository.h"

#include <chrono>

namespace quorvane {

const FutureProviderFamily<VehicleHistoryPage, VehicleHistoryRequest> vehicleHistoryPageProvider{"vehicleHistoryPage",
    ProviderScope::account,
    [](Ref ref, const VehicleHistoryRequest& request) {
        return ref.watch(invoiceRepositoryProvider).fetchVehicleHistoryPage(request);
    },
    Retention::keepFor(std::chrono::minutes(5))};

} // namespace quorvane
