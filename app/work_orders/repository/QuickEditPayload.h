#pragma once

// The columns a quick edit of a saved work order writes: only the groups whose values differ
// between the work order as loaded and as edited, so that a colleague's change of any other
// column is never written back over.

#include "core/runtime/Json.h"
#ifndef Q_MOC_RUN
#include "domain/catalogue/WorkOrderRecords.h"
#endif

namespace quorvane {

// In this order: the customer group (with its contact and the client's payment term, then the
// supplier's payment term, the payment term and the supplier name each when it differs), the truck
// with its plate key, the trailer, the driver, total_distance, pricing_configuration, then
// supplier_price, client_price and forwarder_profit each when it differs. Values are the edited
// ones; a missing one is null. Stops are not compared.
Json buildQuickEditUpdatePayload(const Trip& saved, const Trip& changed);

} // namespace quorvane
