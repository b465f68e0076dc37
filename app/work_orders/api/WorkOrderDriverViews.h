#pragma once

// What the work-order screens show of the drivers, offered by the people area: the dispatch
// board's header buttons of the drivers that need attention and of the drivers' last locations,
// and, in a work order's detail, its driver app status and the scans its driver sent. Optional:
// without it the board's header and the detail leave them out.

#include "core/runtime/MeetingPoint.h"
#include "core/shell/PageContext.h"

#include <QString>

class QWidget;

namespace quorvane {

class WorkOrderDriverViews {
public:
    virtual ~WorkOrderDriverViews() = default;
    virtual QWidget* attentionButton(const PageContext& context, QWidget* parent) const = 0;
    virtual QWidget* locationsButton(const PageContext& context, QWidget* parent) const = 0;
    // None when the work order has nothing of that kind to show.
    virtual QWidget* driverPanel(const PageContext& context, const QString& tripId, QWidget* parent) const = 0;
    virtual QWidget* documentsReview(const PageContext& context, const QString& tripId, QWidget* parent) const = 0;
};

inline const OptionalPoint<WorkOrderDriverViews> workOrderDriverViewsPoint{"workOrderDriverViews"};

} // namespace quorvane
