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

Instant combineDateAndTime(Instant timeSource, Instant dateSource)
{
    const QDateTime time = timeSource.toLocal().toDateTime();
    const QDate date = dateSource.toLocal().toDateTime().date();
    // Microseconds beyond the millisecond are kept: QDateTime stops at milliseconds.
    const std::int64_t micros = timeSource.toLocal().microsSinceEpoch() % 1000;
    const Instant combined = Instant::fromDateTime(QDateTime(date, time.time(), Qt::LocalTime)).toLocal();
    return Instant::fromLocalMicros(combined.microsSinceEpoch() + (micros < 0 ? micros + 1000 : micros));
}

bool addressCandidateStillMatches(const std::optional<ChosenAddress>& candidate, const QString& address,
    const std::optional<QString>& placeId)
{
    if (!candidate)
        return false;
    if (address.trimmed() != candidate->address.trimmed())
        return false;
    const QString chosenPlace = candidate->placeId.value_or(QString()).trimmed();
    const QString givenPlace = placeId.value_or(QString()).trimmed();
    if (!chosenPlace.isEmpty() && !givenPlace.isEmpty())
        return chosenPlace == givenPlace;
    return true;
}

void addStop(TripEditorState& editor, RouteDraftController& draft)
{
    draft.addRow();
    editor.stopAddressTexts.append(QString());
    editor.stopCompanyNameTexts.append(QString());
}

void removeStop(TripEditorState& editor, RouteDraftController& draft, int index)
{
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
    if (!initialRange)
        return;
    chosenRange = initialRange;
    preset = DateRangePreset::custom;
}

} // namespace quorvane
