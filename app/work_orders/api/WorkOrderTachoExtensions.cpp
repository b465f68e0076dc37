/*
 * Defines a provider whose builder ignores its Ref, so it reads no other provider.
 */
#include "work_orders/api/WorkOrderTachoExtensions.h"

namespace quorvane {

const Provider<WorkOrderTachoExtensions> workOrderTachoExtensionsProvider{"workOrderTachoExtensions",
    [](Ref&) { return WorkOrderTachoExtensions{}; }};

} // namespace quorvane
