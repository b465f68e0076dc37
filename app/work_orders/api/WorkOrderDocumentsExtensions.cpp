#include "work_orders/api/WorkOrderDocumentsExtensions.h"

namespace quorvane {

const Provider<WorkOrderDocumentsExtensions> workOrderDocumentsExtensionsProvider{"workOrderDocumentsExtensions",
    [](Ref&) { return WorkOrderDocumentsExtensions{}; }};

} // namespace quorvane
