#pragma once

// What the work orders need of the tachograph area: the card of the tachograph actuals of a work
// order's driver on its days, and the drivers' driving-time statuses the driver choice notes. The
// tachograph module implements it; without it the detail says that no tachograph data is linked
// and every driver reads as "No linked tachograph coverage".

#include "core/runtime/MeetingPoint.h"

#ifndef Q_MOC_RUN
#include "domain/catalogue/DriverDrivingStatus.h"
#endif

#include <qcoro/qcorotask.h>

class QWidget;

namespace quorvane {

struct Trip;

class WorkOrderTachoExtensions {
public:
    virtual ~WorkOrderTachoExtensions() = default;
    // The card for the work order, or null for none.
    virtual QWidget* workOrderTachoCard(ProviderContainer& account, const Trip& workOrder, QWidget* parent) const = 0;
    // The company's driving-time statuses, one per driver (a later one of the same worker counts).
    virtual QCoro::Task<QList<DriverDrivingStatus>> driverDrivingStatuses(ProviderContainer& account) const = 0;
};

inline const OptionalPoint<WorkOrderTachoExtensions> workOrderTachoExtensionsPoint{"workOrderTachoExtensions"};

} // namespace quorvane
