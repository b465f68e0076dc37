#pragma once

// What the DispatchDayCellView files share: their texts and small helpers.

#include "core/shell/AppPalette.h"
#include "core/shell/AppStrings.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "work_orders/dispatch/DispatchAssignment.h"
#include "work_orders/dispatch/DispatchBoardModel.h"
#include "work_orders/dispatch/DispatchTexts.h"
#include "work_orders/dispatch/ui/DispatchDayCellView.h"
#include "work_orders/dispatch/ui/DispatchPainting.h"

#include <QVBoxLayout>

namespace quorvane {

namespace dispatchDayCellViewParts {

// The cards of a row's day: one per occupying booking, then a chip per unloading one.
inline void addDayEntries(QVBoxLayout* column, const DispatchBoardContextPtr& context, const DispatchResourceRow& row,
    const DispatchDayCell& cell, double scale)
{
    // Made below the day's cell, whose language they read as they are made.
    QWidget* day = column->parentWidget();
    for (const DispatchBooking& booking : cell.occupying) {
        column->addWidget(new DispatchBookingCard(context, booking, dispatchBookingContinues(row, booking, cell.day),
            dispatchBookingIsLastOccupiedDay(row, booking, cell.day), scale, day));
    }
    for (const DispatchBooking& booking : cell.unloading)
        column->addWidget(new DispatchUnloadingChip(context, booking, scale, day));
}

} // namespace dispatchDayCellViewParts

} // namespace quorvane
