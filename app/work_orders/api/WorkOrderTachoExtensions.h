#pragma once

// What the work-order detail needs of the tachograph area: the card of the tachograph actuals of
// a work order's driver on its days. The tachograph module fills it (AppModules::extend); empty,
// the detail says that no tachograph data is linked.

#include "core/runtime/ProviderContainer.h"

#include <functional>

class QWidget;

namespace quorvane {

struct Trip;

struct WorkOrderTachoExtensions {
    // The card for the work order, or null for none.
    std::function<QWidget*(ProviderContainer& account, const Trip& workOrder, QWidget* parent)> workOrderTachoCard;
};

extern const Provider<WorkOrderTachoExtensions> workOrderTachoExtensionsProvider;

} // namespace quorvane
