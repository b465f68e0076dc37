/*
 * Shows a date range as two buttons, one for each bound, and turns a tap into a proposed new
 * range. A tap runs the picker handed to the widget, the picked day passes through
 * applyPickedFilterDate, and the result leaves through the change callback; a button's clear cross
 * uses the same callback with that bound reset. Neither path writes the range held here, so the
 * buttons keep the dates they were built with and showing a new range takes a new widget.
 */
#include "work_orders/lists/ui/DateRangeFilterFields.h"

#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace quorvane {


QString dateFilterText(QDate date, Language language)
{
    // A Bulgarian reader's dates as the rest of the Bulgarian interface writes them.
    if (language == Language::bulgarian)
        return date.toString(u"dd.MM.yyyy"_s);
    // The numbers go in without padding. An invalid date reads 0/0/0 here, while the Bulgarian
    // branch gives an empty text.
    return u"%1/%2/%3"_s.arg(date.day()).arg(date.month()).arg(date.year());
}

DateFilterRange applyPickedFilterDate(DateFilterRange range, QDate picked, bool start)
{
    if (start)
        range.from = picked;
    else
        range.to = picked;
    // Compared only when both bounds are set, so an open end stays open. With the 5th to the 10th,
    // picking the 12th as the start gives the 12th to the 12th; picking the 3rd as the end gives
    // the 3rd to the 3rd. Equal bounds are a valid one-day range.
    if (range.from && range.to && *range.from > *range.to) {
        if (start)
            range.to = picked;
        else
            range.from = picked;
    }
    return range;
}

std::pair<QDate, QDate> dateFilterPickerBounds(QDate today)
{
    // 730 days fall one day short of two calendar years when a 29 February lies between.
    return {QDate(2020, 1, 1), today.addDays(730)};
}

DateFilterButton::DateFilterButton(QString label, std::optional<QDate> date, std::function<void()> onClear, QWidget* parent)
    : QPushButton(parent)
{
    setMinimumHeight(48);
    setProperty("variant", u"outlined"_s);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    m_icon = plainTextLabel(this);
    m_icon->setObjectName(u"dateFilterIcon"_s);
    // Icon and text let the mouse through, so a press on them lands on the button itself; the
    // clear button keeps its own clicks and does not open the picker.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_icon);
    auto* text = new QLabel(date ? dateFilterText(*date, AppStrings::of(parent).language()) : label, this);
    text->setObjectName(u"dateFilterText"_s);
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(text, 1);
    if (onClear) {
        m_clear = new QToolButton(this);
        m_clear->setObjectName(u"dateFilterClear"_s);
        m_clear->setAutoRaise(true);
        connect(m_clear, &QToolButton::clicked, this, [onClear] { onClear(); });
        row->addWidget(m_clear);
    }
    // Last, because it draws into the labels and buttons made above. The pixmaps hold their
    // colour, so changeEvent has to draw them again after a switch of palette.
    recolour();
}

void DateFilterButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

void DateFilterButton::recolour()
{
    const AppTheme& theme = themeOf(this);
    m_icon->setPixmap(materialIconOf(materialIcon::calendarToday, theme.scheme.primary, 16).pixmap(16, 16));
    if (m_clear)
        m_clear->setIcon(materialIconOf(materialIcon::close, theme.scheme.onSurfaceVariant, 16));
}

DateRangeFilterFields::DateRangeFilterFields(DateFilterRange range, std::function<void(DateFilterRange)> onChanged, Picker picker,
    std::function<QDate()> today, QWidget* parent)
    : QWidget(parent)
    , m_range(range)
    , m_onChanged(std::move(onChanged))
    , m_picker(std::move(picker))
    , m_today(std::move(today))
{
    setObjectName(u"dateRangeFilterFields"_s);
    const AppStrings& strings = AppStrings::of(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    for (bool start : {true, false}) {
        const std::optional<QDate> date = start ? m_range.from : m_range.to;
        std::function<void()> clear;
        // A bound without a date leaves `clear` empty, and the button then gets no clear cross.
        if (date) {
            clear = [this, start] {
                DateFilterRange next = m_range;
                (start ? next.from : next.to).reset();
                if (m_onChanged)
                    m_onChanged(next);
            };
        }
        auto* button = new DateFilterButton(strings(start ? commonTexts::from : commonTexts::to), date, clear, this);
        button->setObjectName(start ? u"dateFilterFrom"_s : u"dateFilterTo"_s);
        connect(button, &QPushButton::clicked, this, [this, start] {
            startOwnedTask(this, u"dateFilterPick"_s, [this, start] { return pick(start); });
        });
        row->addWidget(button, 1);
    }
}

QCoro::Task<void> DateRangeFilterFields::pick(bool start)
{
    if (!m_picker)
        co_return;
    // The widget can be destroyed while the picker is open, so `self` is tested after the wait and
    // before m_range or the callback is touched.
    QPointer<DateRangeFilterFields> self(this);
    const QDate today = m_today();
    const auto [first, last] = dateFilterPickerBounds(today);
    const QDate initial = (start ? m_range.from : m_range.to).value_or(today);
    auto picking = m_picker(start, initial, first, last);
    const std::optional<QDate> picked = co_await std::move(picking);
    if (!self || !picked)
        co_return;
    const DateFilterRange next = applyPickedFilterDate(m_range, *picked, start);
    if (m_onChanged)
        m_onChanged(next);
}

} // namespace quorvane
