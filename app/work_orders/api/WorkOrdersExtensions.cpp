/*
 * Provides the extensions with every part empty; calling an unfilled one throws
 * std::bad_function_call.
 */
#include "work_orders/api/WorkOrdersExtensions.h"

namespace quorvane {

const Provider<WorkOrdersExtensions> workOrdersExtensionsProvider{"workOrdersExtensions",
    [](Ref&) { return WorkOrdersExtensions{}; }};

} // namespace quorvane
