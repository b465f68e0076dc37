/*
 * Asks before a work-order card is deleted and opens the stop note editor with no earlier note,
 * leaving the dialogs themselves to shared helpers.
 */
#include "work_orders/ui/ScreenPickerCallbacks.h"

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/ui/StopNoteRow.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace callbackTexts {
constexpr TextPair deleteTitle{"Delete Work Order", "Изтрий заявка"};
} // namespace callbackTexts

} // namespace

QCoro::Task<bool> confirmWorkOrderCardDelete(QWidget* context, QString workOrderNumber)
{
    // Without a widget there is nothing to take the strings or the dialog's parent from, so the
    // answer is no.
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const QString message = strings.language() == Language::english
        ? u"Are you sure you want to delete work order %1? This action cannot be undone."_s.arg(workOrderNumber)
        : u"Сигурни ли сте, че искате да изтриете заявка %1? Това действие не може да бъде отменено."_s.arg(workOrderNumber);
    auto asking = showConfirmDialog(context, strings(callbackTexts::deleteTitle), message, strings(commonTexts::deleteText));
    const std::optional<bool> answer = co_await std::move(asking);
    // A dialog dismissed without a choice gives nullopt, which counts as no.
    co_return answer.value_or(false);
}

void addStopNote(QWidget* context, const QString& contextText, std::function<void(const QString&)> onNoteChanged)
{
    // The nullopt stands in the place of an existing note, so the editor starts without one.
    editStopNote(context, std::nullopt, contextText, std::move(onNoteChanged));
}

} // namespace quorvane
