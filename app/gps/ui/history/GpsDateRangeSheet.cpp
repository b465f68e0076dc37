/*
 * Lets the user choose a vehicle, a first and last day and two wall times for the GPS history,
 * either by a named preset or by hand. The handlers change the members that hold the vehicle,
 * preset, days and errors, then call refresh(), which writes that state to the summary, the
 * calendar and the error line. The two times live only in their text fields and are parsed when
 * apply() runs. apply() checks the input, and only a valid range is stored in m_choice and accepts
 * the dialog; otherwise the sheet stays open with an error.
 */
#include "gps/ui/history/GpsHistoryViews.h"

#include "core/shell/CommonTexts.h"
#include "gps/ui/history/GpsHistoryViewParts.h"
#include "core/enums/EnumSupport.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/shell/AppTheme.h"
#include "core/shell/SupportedLocales.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/ui/MessageHost.h"
#include "core/util/NumberText.h"
#include "core/util/SofiaTime.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/maps/ui/GpsHistoryMap.h"
#include "gps/ui/GpsUiTexts.h"
#include "gps/ui/SheetToggleHandle.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// Used twice: as the error for an incomplete or reversed range and, in the summary, in place of a
// day not picked yet.
constexpr TextPair kSelectDateTime{"Select date/time", "Изберете дата/час"};
constexpr TextPair kChooseRange{"Choose Range", "Изберете период"};

} // namespace

// ---------------------------------------------------------------------------------------------
// Date-range sheet

GpsDateRangeSheet::GpsDateRangeSheet(Inputs inputs, QWidget* parent) : QDialog(parent), m_inputs(std::move(inputs))
{
    setObjectName(u"gps-history-range-sheet"_s);
    setModal(true);
    setMaximumWidth(840);
    const AppStrings& s = AppStrings::of(parent);
    setWindowTitle(enumLabel(DateRange::rangeFromCalendar, s.language()));
    m_vehicleKey = m_inputs.vehicleKey;
    // Without a given preset the range counts as picked by hand.
    m_preset = m_inputs.preset.value_or(DateRange::rangeFromCalendar);
    // The days are those of Sofia, not of UTC: in summer 22:30 UTC is already 01:30 of the next
    // day there.
    m_start = sofiaCalendarDay(m_inputs.initialFrom.toUtc());
    m_end = sofiaCalendarDay(m_inputs.initialTo.toUtc());

    auto* column = new QVBoxLayout(this);
    QLabel* title = historyViews::plainLabel(u"gps-history-range-title"_s, this);
    title->setText(enumLabel(DateRange::rangeFromCalendar, s.language()));
    title->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    column->addWidget(title);
    QLabel* max = historyViews::plainLabel(u"gps-history-range-max"_s, this);
    max->setText(s(historyViews::kMaxRange));
    max->setStyleSheet(u"color: #ff8f00;"_s);
    column->addWidget(max);

    auto* fields = new QHBoxLayout;
    m_vehicleBox = new QComboBox(this);
    m_vehicleBox->setObjectName(u"gps-history-range-vehicle"_s);
    m_vehicleBox->setToolTip(s(historyViews::kChooseVehicle));
    historyViews::fillVehicleBox(m_vehicleBox, m_inputs.vehicles, m_vehicleKey, s(historyViews::kSelectVehicle));
    m_presetBox = new QComboBox(this);
    m_presetBox->setObjectName(u"gps-history-range-preset"_s);
    m_presetBox->setToolTip(s(kChooseRange));
    historyViews::fillPresetBox(m_presetBox, m_preset, s.language(), s(historyViews::kSelectRange));
    fields->addWidget(m_vehicleBox, 1);
    fields->addSpacing(12);
    fields->addWidget(m_presetBox, 1);
    column->addLayout(fields);

    m_summary = historyViews::plainLabel(u"gps-history-range-summary"_s, this);
    column->addWidget(m_summary);
    // The month's title between the month arrows, over the calendar whose weekday heads read
    // "Mon" … "Sun" or "пн" … "нд": both in the interface language.
    auto* monthRow = new QHBoxLayout;
    const auto monthArrow = [this](const QString& name, Qt::ArrowType direction) {
        auto* arrow = new QToolButton(this);
        arrow->setObjectName(name);
        arrow->setArrowType(direction);
        arrow->setAutoRaise(true);
        return arrow;
    };
    QToolButton* previousMonth = monthArrow(u"gps-history-range-previous-month"_s, Qt::LeftArrow);
    QToolButton* nextMonth = monthArrow(u"gps-history-range-next-month"_s, Qt::RightArrow);
    auto* monthTitle = historyViews::plainLabel(u"gps-history-range-month-title"_s, this);
    monthTitle->setAlignment(Qt::AlignCenter);
    monthTitle->setStyleSheet(u"font-weight: 700;"_s);
    monthRow->addWidget(previousMonth);
    monthRow->addWidget(monthTitle, 1);
    monthRow->addWidget(nextMonth);
    column->addLayout(monthRow);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(u"gps-history-range-calendar"_s);
    m_calendar->setLocale(componentLocale(s.language()));
    // The calendar's own month bar is hidden and the row above replaces it, so the arrows and the
    // title have to be kept in step with the page by showMonth below.
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::ShortDayNames);
    m_calendar->setMinimumDate(m_inputs.firstDate);
    m_calendar->setMaximumDate(m_inputs.lastDate);
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    const QLocale titleLocale = componentLocale(s.language());
    // An arrow is enabled only if its month holds a selectable day. With a minimum of 15 March,
    // the March page starts on the 1st, which isn't later, so the left arrow is off; on the April
    // page it is on. With a maximum of 10 June, the May page may go on because 1 June is not past
    // it, and the June page may not. The locale is captured by value because the lambda outlives
    // the constructor.
    const auto showMonth = [this, monthTitle, previousMonth, nextMonth, titleLocale](int year, int month) {
        const QDate first(year, month, 1);
        monthTitle->setText(titleLocale.standaloneMonthName(month, QLocale::LongFormat) + u' ' + QString::number(year));
        previousMonth->setEnabled(first > m_calendar->minimumDate());
        nextMonth->setEnabled(first.addMonths(1) <= m_calendar->maximumDate());
    };
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, showMonth);
    connect(previousMonth, &QToolButton::clicked, m_calendar, &QCalendarWidget::showPreviousMonth);
    connect(nextMonth, &QToolButton::clicked, m_calendar, &QCalendarWidget::showNextMonth);
    if (m_start)
        m_calendar->setCurrentPage(m_start->year(), m_start->month());
    // The signal only reports a change of page. If the calendar already shows the wanted month it
    // stays silent, so the title and arrows are set once by hand.
    showMonth(m_calendar->yearShown(), m_calendar->monthShown());
    column->addWidget(m_calendar);

    auto* times = new QHBoxLayout;
    m_fromText = new QLineEdit(formatSofiaTimeOfDay(m_inputs.initialFrom), this);
    m_fromText->setObjectName(u"gps-history-range-from-time"_s);
    m_fromText->setPlaceholderText(s(commonTexts::from));
    m_toText = new QLineEdit(formatSofiaTimeOfDay(m_inputs.initialTo), this);
    m_toText->setObjectName(u"gps-history-range-to-time"_s);
    m_toText->setPlaceholderText(s(commonTexts::to));
    times->addWidget(plainTextLabel(s(commonTexts::from), this));
    times->addWidget(m_fromText);
    times->addSpacing(12);
    times->addWidget(plainTextLabel(s(commonTexts::to), this));
    times->addWidget(m_toText);
    column->addLayout(times);

    m_errorLabel = historyViews::plainLabel(u"gps-history-range-error"_s, this);
    m_errorLabel->setStyleSheet(u"color: %1;"_s.arg(cssColor(themeOf(parent).scheme.error)));
    column->addWidget(m_errorLabel);

    auto* buttons = new QHBoxLayout;
    QPushButton* clearButton = variantButton(u"gps-history-range-clear"_s, s(commonTexts::clear), "text", this);
    QPushButton* cancelButton = variantButton(u"gps-history-range-cancel"_s, s(commonTexts::cancel), "outlined", this);
    QPushButton* applyButton = variantButton(u"gps-history-range-apply"_s, s(commonTexts::apply), "filled", this);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    buttons->addWidget(cancelButton);
    buttons->addWidget(applyButton);
    column->addLayout(buttons);

    // `activated` reports only the user's own choice. The same signal on the preset box matters
    // more: refresh() sets that box's index, which must not come back as a new selectPreset().
    connect(m_vehicleBox, &QComboBox::activated, this, [this](int index) {
        m_vehicleKey = m_vehicleBox->itemData(index).toString();
        m_error.reset();
        m_errorText.reset();
        refresh();
    });
    connect(m_presetBox, &QComboBox::activated, this,
        [this](int index) { selectPreset(static_cast<DateRange>(m_presetBox->itemData(index).toInt())); });
    connect(m_calendar, &QCalendarWidget::clicked, this, &GpsDateRangeSheet::pickDay);
    // textEdited fires for typing but not for setText(), so selectPreset() and clear() can write
    // the times without this handler turning the preset back into a hand-picked range.
    for (QLineEdit* edit : {m_fromText, m_toText})
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_preset = DateRange::rangeFromCalendar;
            m_error.reset();
            m_errorText.reset();
            refresh();
        });
    connect(clearButton, &QPushButton::clicked, this, &GpsDateRangeSheet::clear);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(applyButton, &QPushButton::clicked, this, &GpsDateRangeSheet::apply);
    refresh();
}

// The line as last written by refresh(), empty while there is no error.
QString GpsDateRangeSheet::errorText() const
{
    return m_errorLabel->text();
}

// A named preset is resolved against the clock in the inputs at the moment it is chosen and
// overwrites both days and both times. Choosing rangeFromCalendar keeps the present ones as a
// starting point for changes by hand.
void GpsDateRangeSheet::selectPreset(DateRange preset)
{
    m_preset = preset;
    m_error.reset();
    m_errorText.reset();
    if (preset != DateRange::rangeFromCalendar) {
        const GpsHistoryPeriod period = resolveDateRange(preset, m_inputs.clock->now());
        m_start = sofiaCalendarDay(period.from);
        m_end = sofiaCalendarDay(period.to);
        // Turns the calendar to the first day's month, since the new range may lie outside the
        // page now shown.
        m_calendar->setCurrentPage(m_start->year(), m_start->month());
        m_fromText->setText(formatSofiaTimeOfDay(period.from));
        m_toText->setText(formatSofiaTimeOfDay(period.to));
    }
    refresh();
}

// A first click opens a range and a second one on the same or a later day closes it. Clicking 10,
// then 14 gives 10 to 14; a further click on 12 starts anew at 12 with no end. While only the
// start is set, an earlier day replaces it, so the end never lies before the start. Clicking one
// day twice gives a range of a single day.
void GpsDateRangeSheet::pickDay(QDate day)
{
    m_error.reset();
    m_errorText.reset();
    m_preset = DateRange::rangeFromCalendar;
    if (m_start && !m_end && day >= *m_start) {
        m_end = day;
    } else {
        m_start = day;
        m_end.reset();
    }
    refresh();
}

// Empties the days and sets the times to cover a whole day. The vehicle is kept.
void GpsDateRangeSheet::clear()
{
    m_preset = DateRange::rangeFromCalendar;
    m_start.reset();
    m_end.reset();
    m_error.reset();
    m_errorText.reset();
    m_fromText->setText(u"00:00"_s);
    m_toText->setText(u"23:59"_s);
    refresh();
}

// The checks run in order and the first that fails gives the message: vehicle, then missing days
// or unreadable times, then length, then the order of the two moments. The length check can use
// both days because the branch before it has ruled out empty ones.
void GpsDateRangeSheet::apply()
{
    m_error.reset();
    m_errorText.reset();
    const auto fromTime = parseTimeOfDayText(m_fromText->text());
    const auto toTime = parseTimeOfDayText(m_toText->text());
    if (!m_vehicleKey || m_vehicleKey->isEmpty()) {
        m_error = historyViews::kSelectVehicle;
    } else if (!m_start || !m_end || !fromTime || !toTime) {
        // A range with only its first day clicked ends here too, even though the summary and the
        // calendar already show that day.
        m_error = kSelectDateTime;
    } else if (const int days = int(m_start->daysTo(*m_end)) + 1; days > kGpsHistoryMaxDays) {
        // Both end days count: 1 March to 1 April is 31 days apart and so 32 days long, and 2
        // April makes it 33. The limit is written out in both strings, so they have to be changed
        // together with kGpsHistoryMaxDays. This message contains a number and is therefore kept
        // as finished text in m_errorText, while m_error holds a pair that refresh() puts into the
        // current language.
        const AppStrings& s = AppStrings::of(this);
        m_errorText = s.isEnglish() ? u"Total range number of days cannot exceed 32 (selected: %1 days)"_s.arg(days)
                                    : u"Общият брой дни не може да надвишава 32 (избрани: %1 дни)"_s.arg(days);
    } else {
        // The chosen wall times are Sofia's, whatever the machine's zone.
        const Instant from = sofiaDateTimeToUtc(*m_start, fromTime->first, fromTime->second);
        const Instant to = sofiaDateTimeToUtc(*m_end, toTime->first, toTime->second);
        // Only possible through the times, for example 18:00 to 09:00 on one day. Two equal
        // moments pass.
        if (to < from) {
            m_error = kSelectDateTime;
        } else {
            // The preset travels with the range: it is still the named one if neither a day nor a
            // time was touched after choosing it.
            m_choice = GpsHistoryScreenState::RangeChoice{from, to, *m_vehicleKey, m_preset};
            accept();
            return;
        }
    }
    refresh();
}

// m_errorLabel also tells whether construction has got far enough: the other widgets refresh()
// uses are made before it, so a palette change that arrives earlier is skipped.
void GpsDateRangeSheet::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The sheet can stay open across a switch of theme: its error line and the picked days'
    // fills were set in the colours of the theme they were made in.
    if (event->type() == QEvent::PaletteChange && m_errorLabel) {
        setStyleSheetIfChanged(m_errorLabel, u"color: %1;"_s.arg(cssColor(themeOf(this).scheme.error)));
        refresh();
    }
}

void GpsDateRangeSheet::refresh()
{
    // Guards against re-entry: a call that arrives through one of the widgets being updated here
    // returns at once instead of starting a second pass.
    if (m_refreshing)
        return;
    m_refreshing = true;
    const AppStrings& s = AppStrings::of(this);
    // findData() gives -1 for a preset the box doesn't list, which leaves the box with nothing
    // selected.
    m_presetBox->setCurrentIndex(m_presetBox->findData(int(m_preset)));
    // The time is shown just as typed, even while it is incomplete; it isn't checked before
    // apply().
    auto side = [&](const std::optional<QDate>& day, const QLineEdit* time) {
        return day ? day->toString(u"dd-MM-yyyy"_s) + u' ' + time->text() : s(kSelectDateTime);
    };
    m_summary->setText(s(commonTexts::from) + u": "_s + side(m_start, m_fromText) + u"  →  "_s + s(commonTexts::to) + u": "_s + side(m_end, m_toText));
    QTextCharFormat plain;
    // A null date clears the formats of the whole calendar. Without this, days of the previous
    // range would stay coloured.
    m_calendar->setDateTextFormat(QDate(), plain);
    if (m_start) {
        // The first and the last day filled in the primary colour, the days between tinted.
        const AppTheme& theme = themeOf(this);
        QTextCharFormat between;
        between.setBackground(withAlpha(theme.scheme.primary, 0.12));
        between.setFontWeight(QFont::DemiBold);
        QTextCharFormat end;
        end.setBackground(theme.scheme.primary);
        end.setForeground(theme.scheme.onPrimary);
        end.setFontWeight(QFont::ExtraBold);
        // With no end yet the range is the first day alone. For 10 to 13, the 10th and 13th get
        // the full fill and the 11th and 12th the tint.
        const QDate last = m_end.value_or(*m_start);
        for (QDate d = *m_start; d <= last; d = d.addDays(1))
            m_calendar->setDateTextFormat(d, d == *m_start || d == last ? end : between);
    }
    m_errorLabel->setText(m_errorText ? *m_errorText : m_error ? s(*m_error) : QString());
    // Hidden when there is no error, so the empty line takes no room in the column.
    m_errorLabel->setVisible(m_error || m_errorText);
    m_refreshing = false;
}

} // namespace quorvane
