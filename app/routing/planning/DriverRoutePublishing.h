#pragma once

// Whether the driver has the planned route of the work order in its current form, and the retry
// of a failed restore of its saved plan.

#include "domain/catalogue/WorkOrderRecords.h"
#include "work_orders/api/RouteDraft.h"

#include <QList>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class RouteLegsController;

// True unless the restored plan is the one last published, unchanged since, every stop has a type
// and a time, the driver is the one it went to, and the work order as it would now be published
// (the restored one with the current stops and goods) gives the snapshot that was published.
bool isDriverRouteUnpublished(const RouteLegsController& legs, const QList<ActivityFormRow>& rows,
    const QList<Goods>& goods, const std::optional<QString>& driverId);

// The remembered work order's plan dropped and restored again; nothing without one.
QCoro::Task<void> retrySavedPlanRestore(RouteLegsController& legs);

} // namespace quorvane
