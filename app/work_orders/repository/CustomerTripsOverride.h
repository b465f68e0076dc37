#pragma once

#include "core/runtime/ProviderContainer.h"

namespace quorvane {

// The customer profile's work-order reads over the work orders' own decryption and parsing, so
// that encrypted names, plates and prices read as the editor wrote them.
ProviderOverride overrideCustomerTripsService();

} // namespace quorvane
