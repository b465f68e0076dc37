/*
 * Keeps the editor's per-stop texts in step with the route draft's rows, asks for a new route
 * calculation when there is something to route, and starts a date-range filter from a given range.
 * Stops should be added and removed through these functions, because text and row are matched by
 * index.
 */
#include "work_orders/editor/EditorSmallRules.h"

#include "core/runtime/ProviderContainer.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/editor/TripEditorForm.h"
#include "work_orders/lists/WorkOrderListQueryController.h"
#include "work_orders/api/RouteDraftController.h"
#include "work_orders/views/WorkOrderSearch.h"

#include <QDateTime>
#include <QRegularExpression>

namespace quorvane {

void addStop(TripEditorState& editor, RouteDraftController& draft)
{
    draft.addRow();
    editor.stopAddressTexts.append(QString());
    editor.stopCompanyNameTexts.append(QString());
}

void removeStop(TripEditorState& editor, RouteDraftController& draft, int index)
{
    // The draft decides first; if it refuses, the texts must stay, or later stops would show their
    // neighbours' texts.
    if (!draft.removeRow(index))
        return;
    if (index >= 0 && index < editor.stopAddressTexts.size())
        editor.stopAddressTexts.removeAt(index);
    if (index >= 0 && index < editor.stopCompanyNameTexts.size())
        editor.stopCompanyNameTexts.removeAt(index);
}

void scheduleRouteRecalculation(RouteDraftController& draft)
{
    int placed = 0;
    for (const ActivityFormRow& row : draft.rows()) {
        if (row.location && row.location->isValid())
            ++placed;
    }
    if (placed > 1)
        draft.scheduleRecalculation(0);
}

void DateRangeFilterState::applyInitialRange()
{
    // Without an initial range, the preset and any chosen range stay untouched.
    if (!initialRange)
        return;
    chosenRange = initialRange;
    preset = DateRangePreset::custom;
}

} // namespace quorvane
