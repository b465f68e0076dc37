#pragma once

// Small rules the editor and the screens around it start from: the editor's stop add and remove
// with the per-stop texts, and the start values of a date-range filter and of the work-order
// table's filter panel.

#include "core/runtime/Clock.h"
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#include "core/runtime/Instant.h"
#include "domain/catalogue/WorkOrderEnums.h"
#include "work_orders/api/WorkOrderListQuery.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace quorvane {

class ProviderContainer;
class RouteDraftController;
class TripEditorState;

// A new unloading stop, with an empty address and company text of its own.
void addStop(TripEditorState& editor, RouteDraftController& draft);
// The stop at `index` with its texts (the only stop stays).
void removeStop(TripEditorState& editor, RouteDraftController& draft, int index);
// After a change of the routing vehicle: a recalculation from the first leg, when more than one
// stop is placed.
void scheduleRouteRecalculation(RouteDraftController& draft);

// A date-range filter view's start: an initial range given to the view becomes its custom range.
struct DateRangeFilterState {
    std::optional<DateTimeRange> initialRange;
    std::optional<DateTimeRange> chosenRange;
    DateRangePreset preset = DateRangePreset::last30Days;
    void applyInitialRange();
};

} // namespace quorvane
