#include "work_orders/ui/ScreenPickerCallbacks.h"

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/DateSelection.h"
#include "core/ui/ModalDialogs.h"
#include "work_orders/ui/StopNoteRow.h"

#include <QPointer>
#include <QStringList>
#include <QTime>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {
namespace callbackTexts {
constexpr TextPair from{"From", "От"};
constexpr TextPair to{"To", "До"};
constexpr TextPair selectDate{"SELECT DATE", "ИЗБЕРЕТЕ ДАТА"};
constexpr TextPair deleteTitle{"Delete Work Order", "Изтрий заявка"};
constexpr TextPair deleteLabel{"Delete", "Изтрий"};
} // namespace callbackTexts

const QDate kFirstPanelDay(2020, 1, 1);
const QDate kFirstTachographDay(2015, 1, 1);

} // namespace

std::pair<std::optional<QDate>, std::optional<QDate>> fromToAfterPick(bool isFrom, QDate picked, std::optional<QDate> from,
                                                                      std::optional<QDate> to)
{
    if (isFrom)
        from = picked;
    else
        to = picked;
    if (from && to && *from > *to) {
        if (isFrom)
            to = picked;
        else
            from = picked;
    }
    return {from, to};
}

QCoro::Task<void> pickFromToDate(QWidget* context, const Clock& clock, bool isFrom, std::optional<QDate> from,
                                 std::optional<QDate> to,
                                 std::function<void(std::optional<QDate>, std::optional<QDate>)> onChanged)
{
    if (!context)
        co_return;
    QPointer<QWidget> alive(context);
    const QDate today = clock.now().toDateTime().toLocalTime().date();
    const std::optional<QDate> current = isFrom ? from : to;
    const QString title = AppStrings::of(context)(isFrom ? callbackTexts::from : callbackTexts::to);
    auto picking = showSingleDateDialog(context, current.value_or(today), title, clock, kFirstPanelDay, today.addDays(730));
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!alive || !picked || !onChanged)
        co_return;
    const auto [nextFrom, nextTo] = fromToAfterPick(isFrom, *picked, from, to);
    onChanged(nextFrom, nextTo);
}

QDate tachographPickerInitialDate(QDate selected, QDate today)
{
    if (selected > today)
        return today;
    if (selected < kFirstTachographDay)
        return kFirstTachographDay;
    return selected;
}

QCoro::Task<std::optional<QDate>> pickTachographDate(QWidget* context, const Clock& clock, QDate selected)
{
    if (!context)
        co_return std::nullopt;
    const QDate today = clock.now().toDateTime().toLocalTime().date();
    const QString title = AppStrings::of(context)(callbackTexts::selectDate);
    auto picking = showSingleDateDialog(context, tachographPickerInitialDate(selected, today), title, clock, kFirstTachographDay, today);
    co_return co_await std::move(picking);
}

QString formatAppointmentTime(const QString& stored)
{
    const QStringList parts = stored.split(u':');
    if (parts.size() < 2)
        return stored;
    bool hourRead = false;
    bool minuteRead = false;
    const int hour = parts[0].trimmed().toInt(&hourRead);
    const int minute = parts[1].trimmed().toInt(&minuteRead);
    const QTime time(hour, minute);
    if (!hourRead || !minuteRead || !time.isValid())
        return stored;
    return time.toString(u"HH:mm"_s);
}

QString shortAppointmentTime(const QString& stored)
{
    const QStringList parts = stored.split(u':');
    if (parts.size() < 2)
        return stored;
    return parts[0] + u':' + parts[1];
}

QCoro::Task<bool> confirmWorkOrderCardDelete(QWidget* context, QString workOrderNumber)
{
    if (!context)
        co_return false;
    const AppStrings& strings = AppStrings::of(context);
    const QString message = strings.language() == Language::english
        ? u"Are you sure you want to delete work order %1? This action cannot be undone."_s.arg(workOrderNumber)
        : u"Сигурни ли сте, че искате да изтриете заявка %1? Това действие не може да бъде отменено."_s.arg(workOrderNumber);
    auto asking = showConfirmDialog(context, strings(callbackTexts::deleteTitle), message, strings(callbackTexts::deleteLabel));
    const std::optional<bool> answer = co_await std::move(asking);
    co_return answer.value_or(false);
}

QString scanPdfSavePath(const QString& chosen)
{
    return chosen.endsWith(u".pdf"_s, Qt::CaseInsensitive) ? chosen : chosen + u".pdf"_s;
}

void addStopNote(QWidget* context, const QString& contextText, std::function<void(const QString&)> onNoteChanged)
{
    editStopNote(context, std::nullopt, contextText, std::move(onNoteChanged));
}

} // namespace quorvane
