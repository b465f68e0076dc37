#pragma once

// What the driver's app is sent of a saved work order, for the route publishing of other areas.
// The snapshot holds decrypted texts; it goes only to the publishing procedure, never to a log.

#include "core/runtime/Json.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/WorkOrderRecords.h"

namespace quorvane {

// Version 2 of the driver app's form, keys in a fixed order.
Json buildDriverRouteSnapshot(const Trip& trip);

// Whether the account's editor now shows stops or goods that would reach the driver differently
// from the saved work order.
bool editorDriverPlanDiffers(ProviderContainer& account, const Trip& saved);

} // namespace quorvane
