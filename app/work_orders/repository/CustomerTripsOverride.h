#pragma once

#include "core/runtime/ProviderContainer.h"
#include "partners/api/CustomerTrips.h"

#include <memory>

namespace quorvane {

// The customer profile's work-order reads over the work orders' own decryption and parsing, so
// that encrypted names, plates and prices read as the editor wrote them.
std::unique_ptr<CustomerTripsService> makeCustomerTripsService(Ref& ref);

} // namespace quorvane
