#pragma once

// What the work orders need of the tachograph area: the card of the tachograph actuals of a work
// order's driver on its days, and the drivers' driving-time statuses the driver choice notes. The
// tachograph module fills it (AppModules::extend); empty, the detail says that no tachograph data
// is linked and the driver choice notes nothing.

#include "core/runtime/ProviderContainer.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/DriverDrivingStatus.h"
#endif

#include <functional>

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct Trip;

struct WorkOrderTachoExtensions {
    // The card for the work order, or null for none.
    std::function<QWidget*(ProviderContainer& account, const Trip& workOrder, QWidget* parent)> workOrderTachoCard;
    // The company's driving-time statuses, one per driver (a later one of the same worker counts).
    // Empty: no tachograph coverage, every driver reads as "No linked tachograph coverage".
    std::function<QCoro::Task<QList<DriverDrivingStatus>>(ProviderContainer& account)> driverDrivingStatuses;
};

extern const Provider<WorkOrderTachoExtensions> workOrderTachoExtensionsProvider;

} // namespace quorvane
