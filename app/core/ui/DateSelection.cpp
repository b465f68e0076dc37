/*
 * Builds the modal dialogs for picking a day, a time, a part of a date, a custom range or a preset
 * period, together with the calendar and box widgets they use. The dialog functions are
 * coroutines: they build the widgets, wait for the dialog to finish and return a value, or nullopt
 * when it was cancelled or no context was given. The dialogs nest, from presets to custom range to
 * a grid of years, months or days. Dialogs delete themselves on closing, so results travel through
 * weak pointers to child widgets, shared state or the dialog's result code.
 */
#include "core/ui/DateSelection.h"
#include "core/shell/CommonTexts.h"
#include "core/ui/DateSelectionParts.h"

#include "core/format/DateTimeFormat.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/TextPair.h"
#include "core/shell/AppStrings.h"
#include "core/ui/Dividers.h"
#include "core/ui/MaterialIcons.h"
#include "core/ui/ModalDialogs.h"
#include "core/ui/TextLabels.h"
#include "core/ui/ThemeAccess.h"
#include "core/util/DateRangePresets.h"
#include "core/util/SofiaTime.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvane {

namespace {

// Parents the dialog to the top-level window of the context, so window modality blocks that window
// and not just the widget that asked.
QDialog* makeDialog(QWidget* context, const QString& name, const QString& title)
{
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    dialog->setWindowModality(Qt::WindowModal);
    // Closing also disposes of the child widgets. Code that resumes after the wait must check a
    // QPointer before reading a child, or keep the result outside the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The font comes from the theme of the context, not of the parent, which here is a dialog still
// being built.
QLabel* titleLabel(QWidget* context, const QString& text, QWidget* parent)
{
    QLabel* label = plainTextLabel(text, parent);
    label->setObjectName(QStringLiteral("dateDialogTitle"));
    label->setFont(themeOf(context).font(TextStyleRole::titleLarge));
    return label;
}

QLocale uiLocale(const QWidget* widget)
{
    return AppStrings::of(widget).isEnglish() ? QLocale(QLocale::English, QLocale::UnitedKingdom)
                                              : QLocale(QLocale::Bulgarian, QLocale::Bulgaria);
}

// Months count from 1 and the table from 0, so March (3) reads entry 2. The month must be 1 to 12;
// an invalid QDate has month 0 and would read before the table.
QString monthText(const AppStrings& strings, int month)
{
    return strings(dateSelectionTexts::months[month - 1]);
}

} // namespace

// The selected day may be invalid, meaning that nothing is chosen yet; focused then decides where
// the grid starts. Selection and page are set before the signals are connected, so construction
// emits no daySelected.
MonthCalendarPicker::MonthCalendarPicker(QDate first, QDate last, QDate selected, QDate focused, QDate today,
                                         QWidget* parent)
    : QWidget(parent), m_selected(selected), m_today(today)
{
    setObjectName(QStringLiteral("monthCalendarPicker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("monthCalendarHeader"));
    m_header->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    layout->addWidget(m_header);
    m_grid = new QCalendarWidget(this);
    m_grid->setObjectName(QStringLiteral("monthCalendarGrid"));
    // Set before the selection, because the grid keeps its selected date within this range.
    m_grid->setDateRange(first, last);
    m_grid->setFirstDayOfWeek(Qt::Monday);
    m_grid->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_grid->setGridVisible(false);
    m_grid->setNavigationBarVisible(true);
    restyleGrid(themeOf(parent));
    // With an invalid selected day the grid still highlights focused, while m_selected stays
    // invalid and the header stays empty until a day is picked.
    m_grid->setSelectedDate(selected.isValid() ? selected : focused);
    m_grid->setCurrentPage(focused.year(), focused.month());
    layout->addWidget(m_grid);
    // Needed beside selectionChanged: clicking the day the grid already highlights changes no
    // selection, yet it must count as a choice when m_selected is still invalid.
    connect(m_grid, &QCalendarWidget::clicked, this, [this](QDate day) {
        m_selected = day;
        refreshHeader();
        emit daySelected(day, day);
    });
    // The arrow keys move the grid's selection, and the highlighted day is the day chosen: the day
    // written above follows it and Save keeps it. A day set from outside is chosen already.
    connect(m_grid, &QCalendarWidget::selectionChanged, this, [this] {
        const QDate day = m_grid->selectedDate();
        // Also stops a day that m_selected already holds from being announced again, as when
        // setSelectedDay moves the grid.
        if (day == m_selected)
            return;
        m_selected = day;
        refreshHeader();
        emit daySelected(day, day);
    });
    // Enter takes the day the arrows reached and may end the dialog. The grid swallows Enter, so the
    // dialog's default button never sees it.
    connect(m_grid, &QCalendarWidget::activated, this, [this](QDate day) {
        // A double click on a day arrives here too. If arrows led to the day, daySelected has
        // already been emitted for it, so its receivers must accept the same day twice.
        m_selected = day;
        refreshHeader();
        emit daySelected(day, day);
        // Emitted last: a dialog that closes on this signal then finds the new day already stored.
        emit dayActivated(day);
    });
    refreshHeader();
}

// The member is written before the grid is moved. In the other order the selectionChanged handler
// would see a different day and emit daySelected for a change that came from the caller.
void MonthCalendarPicker::setSelectedDay(QDate day)
{
    m_selected = day;
    m_grid->setSelectedDate(day);
    refreshHeader();
}

// Colours are written into formats and a style sheet here, so they do not follow a theme by
// themselves; changeEvent calls this again when the theme turns from light to dark or back.
void MonthCalendarPicker::restyleGrid(const AppTheme& theme)
{
    m_styledDark = theme.isDark();
    // Weekend days are drawn like the others (the palette's text colour is the theme's onSurface).
    QTextCharFormat plain;
    plain.setForeground(theme.scheme.onSurface);
    m_grid->setWeekdayTextFormat(Qt::Saturday, plain);
    m_grid->setWeekdayTextFormat(Qt::Sunday, plain);
    m_grid->setStyleSheet(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; }"
                                         "QCalendarWidget QToolButton { color: %2; background: transparent; }")
                              .arg(cssColor(theme.scheme.surface), cssColor(theme.scheme.onSurface)));
    // A format set for a date is applied over the one for its weekday, so today keeps its accent
    // colour on a Saturday or Sunday.
    QTextCharFormat todayFormat;
    todayFormat.setForeground(theme.scheme.primary);
    todayFormat.setFontWeight(QFont::Bold);
    m_grid->setDateTextFormat(m_today, todayFormat);
}

void MonthCalendarPicker::keyPressEvent(QKeyEvent* event)
{
    // Enter in the grid's year box ends the typing of the year, which the box has taken already; it
    // passes the key on, and the dialog's default button would close the dialog with the day that
    // was selected before, in the year that was replaced. The day is still to be picked.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An accepted key event is not passed on to the parent widget, which keeps it from the
        // dialog.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Compares the current theme with m_styledDark, so palette and style events that do not switch
// between light and dark leave the grid's formats alone.
void MonthCalendarPicker::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        refreshHeader();
    // A picker made before its dialog took its theme, or kept open across a switch of theme. The
    // theme may come as a style change alone, when the new palette equals the one it had.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        && m_styledDark != themeOf(this).isDark())
        restyleGrid(themeOf(this));
    QWidget::changeEvent(event);
}

// Gives the grid and the header the same locale, so the month and day names in both follow the
// application's language and not the system's.
void MonthCalendarPicker::refreshHeader()
{
    const QLocale locale = uiLocale(this);
    m_grid->setLocale(locale);
    m_header->setText(m_selected.isValid() ? locale.toString(m_selected, QLocale::LongFormat) : QString());
}

// An invalid first or last means no bound of the caller's on that side. The title is taken by
// value, because the coroutine keeps its parameters across the wait.
QCoro::Task<std::optional<QDate>> showSingleDateDialog(QWidget* context, std::optional<QDate> initial, QString title,
                                                       const Clock& clock, QDate first, QDate last)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    // Today is the calendar day in Sofia at the clock's instant, which can differ from the day in
    // the computer's own time zone.
    const QDate today = sofiaCalendarDay(clock.now());
    // The caller's bounds can narrow the general limits but not widen them: a first day before
    // singleDateFirst is raised to it.
    const QDate low = first.isValid() ? std::max(first, singleDateFirst) : singleDateFirst;
    const QDate high = last.isValid() ? std::min(last, singleDateLast) : singleDateLast;
    // std::clamp requires its lower bound not to exceed the upper. If the bounds cross, say low 10
    // May and high 1 May, the upper one becomes 10 May and that single day remains.
    const QDate start = std::clamp(initial.value_or(today), low, std::max(low, high));
    auto* dialog = makeDialog(context, QStringLiteral("singleDateDialog"), title);
    dialog->setMaximumWidth(400);
    auto* layout = new QVBoxLayout(dialog);
    auto* header = new QHBoxLayout;
    auto* icon = new MaterialIconLabel(materialIcon::event, 22, dialog);
    header->addWidget(icon);
    header->addWidget(titleLabel(context, title, dialog), 1);
    auto* close = iconToolButton(QStringLiteral("singleDateClose"), materialIcon::close, themeOf(context).scheme.onSurface,
                                 strings(commonTexts::close), dialog);
    header->addWidget(close);
    layout->addLayout(header);
    auto* picker = new MonthCalendarPicker(low, std::max(low, high), start, start, today, dialog);
    layout->addWidget(picker);
    addDialogFooter(dialog, layout, QStringLiteral("singleDateCancel"), strings(commonTexts::cancel),
                    QStringLiteral("singleDateSave"), strings(commonTexts::save));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    // Enter or a double click on a day ends the dialog as Save does.
    QObject::connect(picker, &MonthCalendarPicker::dayActivated, dialog, &QDialog::accept);
    QPointer<MonthCalendarPicker> chosen(picker);
    const int result = co_await openAndAwait(dialog);
    // The picker belongs to the dialog, so it is tested before its day is read; if it is gone, the
    // call counts as cancelled.
    if (result != QDialog::Accepted || !chosen)
        co_return std::nullopt;
    co_return chosen->selectedDay();
}

// Works to the minute: an invalid initial time opens the field at 00:00, and the help text serves
// as window title and, unless empty, as a line above the field.
QCoro::Task<std::optional<QTime>> showTimeOfDayPicker(QWidget* context, QTime initial, QString helpText)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    auto* dialog = makeDialog(context, QStringLiteral("timeOfDayDialog"), helpText);
    auto* layout = new QVBoxLayout(dialog);
    if (!helpText.isEmpty()) {
        QLabel* help = plainTextLabel(helpText, dialog);
        help->setObjectName(QStringLiteral("timeOfDayHelp"));
        layout->addWidget(help);
    }
    auto* field = new QTimeEdit(initial.isValid() ? initial : QTime(0, 0), dialog);
    field->setObjectName(QStringLiteral("timeOfDayField"));
    // 24-hour whatever the system's setting.
    field->setDisplayFormat(QStringLiteral("HH:mm"));
    field->setFont(themeOf(context).font(TextStyleRole::headlineSmall));
    layout->addWidget(field);
    addDialogFooter(dialog, layout, QStringLiteral("timeOfDayCancel"), strings(commonTexts::cancel),
                    QStringLiteral("timeOfDayOk"), strings(commonTexts::ok));
    QPointer<QTimeEdit> chosen(field);
    // Lets the user type the time at once, without clicking into the field first.
    field->setFocus();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted || !chosen)
        co_return std::nullopt;
    co_return chosen->time();
}

// A clickable card with a value above a caption. The value changes later through setValue; the
// caption is fixed at construction.
DatePartBox::DatePartBox(const QString& value, const QString& label, QWidget* parent) : QFrame(parent)
{
    setProperty("card", true);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    m_value = plainTextLabel(value, this);
    m_value->setObjectName(QStringLiteral("datePartValue"));
    m_value->setFont(themeOf(parent).font(TextStyleRole::titleMedium));
    QLabel* caption = plainTextLabel(label, this);
    caption->setObjectName(QStringLiteral("datePartLabel"));
    layout->addWidget(m_value);
    layout->addWidget(caption);
}

void DatePartBox::setValue(const QString& value)
{
    m_value->setText(value);
}

// The release must fall inside the box, so pressing and then dragging out before letting go
// cancels the click, as on a normal button.
void DatePartBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    QFrame::mouseReleaseEvent(event);
}

// Returns the index of the clicked option, not its text. A selectedIndex that matches no option,
// such as -1, simply highlights nothing; columns must be above zero, because it is used as a
// divisor.
QCoro::Task<std::optional<int>> showDatePartGridDialog(QWidget* context, QString title, QStringList options,
                                                       int selectedIndex, int columns)
{
    if (!context)
        co_return std::nullopt;
    auto* dialog = makeDialog(context, QStringLiteral("datePartGridDialog"), title);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(titleLabel(context, title, dialog));
    auto* gridHost = new QWidget(dialog);
    gridHost->setFixedWidth(300);
    auto* grid = new QGridLayout(gridHost);
    grid->setSpacing(6);
    for (int i = 0; i < options.size(); ++i) {
        auto* cell = variantButton(QStringLiteral("datePartOption%1").arg(i), options[i], i == selectedIndex ? "filled" : "outlined",
                            gridHost);
        // Seven days a row leave no room for a button's usual side padding around the number.
        cell->setStyleSheet(QStringLiteral("QPushButton { padding-left: 0; padding-right: 0; }"));
        // Fills row by row: with 7 columns, option 9 goes to row 1, column 2.
        grid->addWidget(cell, i / columns, i % columns);
        // The index is returned as the dialog's result code, shifted by 100 because 0 and 1
        // already mean Rejected and Accepted. Option 0 ends with 100 and option 30 with 130.
        QObject::connect(cell, &QPushButton::clicked, dialog, [dialog, i] { dialog->done(100 + i); });
    }
    layout->addWidget(gridHost);
    const int result = co_await openAndAwait(dialog);
    // A rejected dialog has code 0 and ends here; codes from 100 up are turned back into an index
    // below.
    if (result < 100)
        co_return std::nullopt;
    co_return result - 100;
}

QCoro::Task<std::optional<DateTimeRange>> showCustomDateRangeDialog(QWidget* context, DateTimeRange initial,
                                                                     const Clock& clock)
{
    // Forwards to the overload below with default options.
    auto showing = showCustomDateRangeDialog(context, initial, clock, CustomDateRangeOptions{});
    co_return co_await std::move(showing);
}

// Edits a copy of the initial range in shared state. Clicking a box opens a grid dialog, the
// picked part is written to the state, and refresh redraws the boxes and the summary from it. The
// caller gets the state's dates on Apply and nullopt on Cancel. The clock is used by later clicks,
// so it must outlive the dialog.
QCoro::Task<std::optional<DateTimeRange>> showCustomDateRangeDialog(QWidget* context, DateTimeRange initial,
                                                                     const Clock& clock, CustomDateRangeOptions options)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    // Moves a day outside the caller's bounds to the nearer bound; a bound that is not set limits
    // nothing. It is copied into the click handlers, so it captures the bounds by value.
    const auto bounded = [first = options.firstDate, last = options.lastDate](QDate day) {
        if (first && day < *first)
            day = *first;
        if (last && day > *last)
            day = *last;
        return day;
    };
    // Shared between this coroutine, the click handlers and the tasks they start, so it stays
    // valid whichever of them ends last. The initial dates are bounded too, so Apply without an
    // edit also respects the bounds.
    auto state = std::make_shared<OrderedDateRange>(
        OrderedDateRange{bounded(dayOf(initial.start)), bounded(dayOf(initial.end))});
    // The years offered: the caller's bounds, else the usual span.
    QList<int> offeredYears;
    // Needs both bounds: 2022 and 2024 offer 2022, 2023 and 2024. With one bound or none the list
    // stays empty and the year handler calls customRangeYears instead.
    if (options.firstDate && options.lastDate) {
        for (int y = options.firstDate->year(); y <= options.lastDate->year(); ++y)
            offeredYears.append(y);
    }
    auto* dialog = makeDialog(context, QStringLiteral("customDateRangeDialog"), strings(dateSelectionTexts::customRange));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(titleLabel(context, strings(dateSelectionTexts::customRange), dialog));
    if (!options.helpText.isEmpty()) {
        auto* help = new QLabel(options.helpText, dialog);
        help->setObjectName(QStringLiteral("customRangeHelpText"));
        help->setTextFormat(Qt::PlainText);
        help->setWordWrap(true);
        layout->addWidget(help);
    }
    auto* summary = new QLabel(dialog);
    summary->setObjectName(QStringLiteral("customRangeSummary"));
    struct Boxes {
        DatePartBox* day;
        DatePartBox* month;
        DatePartBox* year;
    };
    // The lambda below captures this array before its pointers are filled in. Shared ownership
    // lets it see them later, but refresh must not run until the loop has set both sides.
    auto boxes = std::make_shared<std::array<Boxes, 2>>();
    const auto refresh = [state, boxes, summary, strings = &strings] {
        // Both sides are redrawn whichever one was edited, so the boxes and the summary show the
        // state as it is after setStart or setEnd.
        for (int side = 0; side < 2; ++side) {
            const QDate d = side == 0 ? state->start : state->end;
            (*boxes)[side].day->setValue(QString::number(d.day()));
            (*boxes)[side].month->setValue(monthText(*strings, d.month()));
            (*boxes)[side].year->setValue(QString::number(d.year()));
        }
        summary->setText(formatShortDateRange({localMidnight(state->start), localMidnight(state->end)}, strings->language()));
    };
    for (int side = 0; side < 2; ++side) {
        const char* prefix = side == 0 ? "start" : "end";
        layout->addWidget(new QLabel(strings(side == 0 ? commonTexts::startDate : commonTexts::endDate), dialog));
        auto* row = new QHBoxLayout;
        Boxes b{new DatePartBox({}, strings(dateSelectionTexts::day), dialog), new DatePartBox({}, strings(dateSelectionTexts::month), dialog),
                new DatePartBox({}, strings(commonTexts::year), dialog)};
        b.day->setObjectName(QStringLiteral("%1DayBox").arg(QLatin1String(prefix)));
        b.month->setObjectName(QStringLiteral("%1MonthBox").arg(QLatin1String(prefix)));
        b.year->setObjectName(QStringLiteral("%1YearBox").arg(QLatin1String(prefix)));
        row->addWidget(b.day, 1);
        row->addWidget(b.month, 2);
        row->addWidget(b.year, 1);
        layout->addLayout(row);
        (*boxes)[side] = b;
        // Replacing one part of a date can carry it past a bound even if the year itself is
        // offered. With a first date of 10 March 2023, a picked 5 February 2023 is stored as 10
        // March 2023.
        const auto set = [state, side, refresh, bounded](QDate picked) {
            const QDate d = bounded(picked);
            if (side == 0)
                state->setStart(d);
            else
                state->setEnd(d);
            refresh();
        };
        QPointer<QDialog> guard(dialog);
        const auto current = [state, side] { return side == 0 ? state->start : state->end; };
        // Captures the address of the strings object, not the local reference, because the handler
        // runs after the setup code has been left behind.
        QObject::connect(b.year, &DatePartBox::clicked, dialog, [=, &clock, strings = &strings]() {
            startOwnedTask(guard.data(), QStringLiteral("customDateRange.year"), [=, &clock] {
                // A coroutine's frame stores its parameters but not the captures of the lambda it
                // was written in. The inner lambda therefore captures nothing and takes everything
                // as arguments, so its values survive the wait even when the outer lambda is gone.
                // The month, day and custom-range tasks follow the same pattern.
                return [](QPointer<QDialog> guard, auto current, auto set, const Clock& clock,
                          const AppStrings* strings, QList<int> offered) -> QCoro::Task<> {
                const QList<int> years = !offered.isEmpty() ? offered : customRangeYears(sofiaCalendarDay(clock.now()));
                QStringList options;
                for (int y : years)
                    options << QString::number(y);
                const QDate d = current();
                // If the current year is not in the list, indexOf gives -1 and no cell is
                // highlighted.
                const auto chosen = co_await showDatePartGridDialog(guard, (*strings)(dateSelectionTexts::selectYear), options,
                                                                    years.indexOf(d.year()), 4);
                // The index refers to the same list that produced the options. The date is read
                // again after the wait, so the new year is applied to the state as it is now.
                if (chosen && guard)
                    set(withYear(current(), years[*chosen]));
            }(guard, current, set, clock, strings, offeredYears);
            });
        });
        QObject::connect(b.month, &DatePartBox::clicked, dialog, [=, strings = &strings]() {
            startOwnedTask(guard.data(), QStringLiteral("customDateRange.month"), [=] {
                return [](QPointer<QDialog> guard, auto current, auto set, const AppStrings* strings) -> QCoro::Task<> {
                QStringList options;
                for (int m = 1; m <= 12; ++m)
                    options << monthText(*strings, m);
                // Cells count from 0 and months from 1: September is highlighted as cell 8, and
                // choosing cell 8 is turned back into month 9.
                const auto chosen = co_await showDatePartGridDialog(guard, (*strings)(dateSelectionTexts::selectMonth), options,
                                                                    current().month() - 1, 4);
                if (chosen && guard)
                    set(withMonth(current(), *chosen + 1));
            }(guard, current, set, strings);
            });
        });
        QObject::connect(b.day, &DatePartBox::clicked, dialog, [=, strings = &strings]() {
            startOwnedTask(guard.data(), QStringLiteral("customDateRange.day"), [=] {
                return [](QPointer<QDialog> guard, auto current, auto set, const AppStrings* strings) -> QCoro::Task<> {
                const QDate d = current();
                QStringList options;
                // The number of cells follows the month being edited: February 2024 offers 29 days
                // and February 2023 offers 28.
                for (int n = 1; n <= daysInMonth(d.year(), d.month()); ++n)
                    options << QString::number(n);
                // Seven columns give rows of a week's length, but the cells are not aligned to
                // weekdays: day 1 is in the first column.
                const auto chosen = co_await showDatePartGridDialog(guard, (*strings)(dateSelectionTexts::selectDay), options, d.day() - 1, 7);
                if (chosen && guard)
                    set(withDay(current(), *chosen + 1));
            }(guard, current, set, strings);
            });
        });
    }
    auto* summaryRow = new QHBoxLayout;
    summaryRow->addWidget(new MaterialIconLabel(materialIcon::dateRange, 18, dialog));
    summaryRow->addWidget(summary, 1);
    layout->addLayout(summaryRow);
    addDialogFooter(dialog, layout, QStringLiteral("customRangeCancel"), strings(commonTexts::cancel),
                    QStringLiteral("customRangeApply"), strings(commonTexts::apply));
    // The first fill of the boxes, which were created with empty values; both sides exist by now.
    refresh();
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Read from the shared state and not from widgets, so no check for a surviving dialog is
    // needed. The end is the midnight of the last chosen day itself, not of the day after it.
    co_return DateTimeRange{localMidnight(state->start), localMidnight(state->end)};
}

// A row click stores a range with its preset and accepts the dialog; the custom row first opens a
// second dialog. An empty current marks no row. The clock must outlive the dialog, since the
// custom row uses it on a click.
QCoro::Task<std::optional<DateRangeSelection>> showDateRangePresetDialog(QWidget* context,
                                                                         std::optional<DateRangePreset> current,
                                                                         DateTimeRange currentRange, const Clock& clock)
{
    if (!context)
        co_return std::nullopt;
    const AppStrings& strings = AppStrings::of(context);
    const AppTheme& theme = themeOf(context);
    auto* dialog = makeDialog(context, QStringLiteral("dateRangePresetDialog"), strings(commonTexts::selectDateRange));
    auto* outer = new QVBoxLayout(dialog);
    outer->addWidget(titleLabel(context, strings(commonTexts::selectDateRange), dialog));
    auto* scroll = new QScrollArea(dialog);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Created without a parent; the scroll area takes ownership in setWidget below.
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setSpacing(2);
    // Outlives the dialog, so the selection can still be read after the rows that wrote it are
    // gone.
    auto chosen = std::make_shared<std::optional<DateRangeSelection>>();
    // Read once, so the rows agree with each other even if midnight passes while they are built.
    const Instant now = clock.now();
    // The array order is the order on screen, and dividerBefore starts a new group with a rule
    // above it.
    const struct {
        DateRangePreset preset;
        char16_t icon;
        bool dividerBefore;
    } entries[] = {
        {DateRangePreset::allTime, materialIcon::allInclusive, false},
        {DateRangePreset::yearToDate, materialIcon::calendarToday, true},
        {DateRangePreset::lastYear, materialIcon::history, false},
        {DateRangePreset::currentMonth, materialIcon::eventNote, true},
        {DateRangePreset::lastMonth, materialIcon::eventNote, false},
        {DateRangePreset::currentWeek, materialIcon::viewWeek, true},
        {DateRangePreset::lastWeek, materialIcon::viewWeek, false},
        {DateRangePreset::last30Days, materialIcon::dateRange, true},
        {DateRangePreset::last90Days, materialIcon::dateRange, false},
        {DateRangePreset::custom, materialIcon::editCalendar, true},
    };
    for (const auto& entry : entries) {
        if (entry.dividerBefore) {
            rows->addWidget(horizontalRule(list));
        }
        const bool isCurrent = current == entry.preset;
        const bool custom = entry.preset == DateRangePreset::custom;
        // The custom row has no computed period of its own, so it carries the range the caller
        // passed in.
        const DateTimeRange range = custom ? currentRange : dateRangeForPreset(entry.preset, now);
        QString text = dateRangePresetLabel(entry.preset, strings.language());
        // Preset rows show their dates under the label. The custom row does so just when it is the
        // current choice; otherwise the dates would belong to another preset.
        if (!custom || isCurrent)
            text += u'\n' + formatShortDateRange(range, strings.language());
        auto* row = new QPushButton(text, list);
        row->setObjectName(QStringLiteral("preset_") + enumName(entry.preset));
        row->setProperty("variant", "text");
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 6px 12px; %1 }")
                               .arg(isCurrent ? QStringLiteral("color: %1; font-weight: 600;").arg(cssColor(theme.scheme.primary))
                                              : QString()));
        const QColor iconColor = isCurrent ? theme.scheme.primary : theme.scheme.onSurfaceVariant;
        row->setIcon(materialIconOf(entry.icon, iconColor, 22));
        // The current row ends in a check mark, even when it is the custom one. A custom row that
        // is not current gets a chevron, as it leads to another dialog.
        if (isCurrent || custom) {
            auto* trailing = new MaterialIconLabel(isCurrent ? materialIcon::check : materialIcon::chevronRight, 20, row);
            trailing->setColor(iconColor);
            auto* l = new QHBoxLayout(row);
            l->addStretch(1);
            l->addWidget(trailing);
        }
        rows->addWidget(row);
        if (!custom) {
            const DateRangePreset preset = entry.preset;
            // The handler stores the range computed for the row's text, so the caller receives the
            // dates that were shown. The selection is written before accept, because acceptance is
            // what lets the waiting coroutine read it.
            QObject::connect(row, &QPushButton::clicked, dialog, [dialog, chosen, range, preset] {
                *chosen = DateRangeSelection{range, preset};
                dialog->accept();
            });
        } else {
            QPointer<QDialog> guard(dialog);
            QObject::connect(row, &QPushButton::clicked, dialog, [guard, chosen, currentRange, &clock] {
                startOwnedTask(guard.data(), QStringLiteral("dateRangePresets.custom"), [=, &clock] {
                    return [](QPointer<QDialog> guard, auto chosen, DateTimeRange range, const Clock& clock) -> QCoro::Task<> {
                    const auto custom = co_await showCustomDateRangeDialog(guard, range, clock);
                    // Cancelling the inner dialog leaves the presets open for another choice. The
                    // guard covers a presets dialog destroyed in the meantime.
                    if (custom && guard) {
                        *chosen = DateRangeSelection{*custom, DateRangePreset::custom};
                        guard->accept();
                    }
                }(guard, chosen, currentRange, clock);
                });
            });
        }
    }
    scroll->setWidget(list);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    dialog->setMinimumWidth(360);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* cancel = variantButton(QStringLiteral("presetCancel"), strings(commonTexts::cancel), "text", dialog);
    footer->addWidget(cancel);
    outer->addLayout(footer);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    dialog->resize(380, 560);
    const int result = co_await openAndAwait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    // Both paths that accept the dialog fill this value first, so it holds a selection here.
    co_return *chosen;
}

} // namespace quorvane
