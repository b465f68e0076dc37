#include "work_orders/repository/CustomerTripsOverride.h"

#include "core/auth/AuthProviders.h"
#include "partners/customers/CustomerProviders.h"
#include "work_orders/records/TripRows.h"

namespace quorvane {

ProviderOverride overrideCustomerTripsService()
{
    return customerTripsServiceProvider.overrideWith([](Ref& ref) {
        return std::make_unique<CustomerTripsService>(ref.watch(backendClientProvider),
                                                      [](const Json& rows) { return decryptAndParseTripRows(rows); });
    });
}

} // namespace quorvane
