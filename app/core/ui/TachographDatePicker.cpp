/*
 * Keeps the picked day between a fixed first day and the clock's current UTC day, then awaits the
 * shared single-date dialog within those bounds.
 */
#include "core/ui/TachographDatePicker.h"

#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelection.h"

#include <QTimeZone>

namespace quorvane {

namespace {
const QDate kFirstTachographDay(2015, 1, 1);
} // namespace

// Days after today give today and days before 2015-01-01 give 2015-01-01; an invalid date sorts
// before valid ones, so it also gives 2015-01-01.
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
    // At 00:30 on 2 June in a UTC+2 zone this is still 1 June.
    const QDate today = clock.now().toDateTime().toTimeZone(QTimeZone::utc()).date();
    const QString title = AppStrings::of(context)(commonTexts::selectDate);
    auto picking = showSingleDateDialog(context, tachographPickerInitialDate(selected, today), title, clock, kFirstTachographDay, today);
    co_return co_await std::move(picking);
}

} // namespace quorvane
