#pragma once

// The date pickers: the month calendar, the single-date dialog, the date-range presets dialog and
// the custom range dialog with its day, month and year boxes (the presets dialog's button and the
// start/end field of list filters in DateRangeControls.h). None keeps a selection of its own
// beyond an open dialog: owners hold the values and hear every change.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#endif
#include "core/runtime/Clock.h"

#include <QCalendarWidget>
#include <QDate>
#include <QDialog>
#include <QFrame>
#include <QPushButton>
#include <QTime>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;

namespace quorvane {

struct AppTheme;

// A header line with the selected day in the long local form, over a Monday-first month grid of
// six rows between `first` and `last`. The owner keeps the selected and focused days.
class MonthCalendarPicker : public QWidget {
    Q_OBJECT
public:
    MonthCalendarPicker(QDate first, QDate last, QDate selected, QDate focused, QDate today, QWidget* parent = nullptr);
    void setSelectedDay(QDate day);
    QDate selectedDay() const { return m_selected; }
    QCalendarWidget* grid() const { return m_grid; }

signals:
    void daySelected(QDate selected, QDate focused);
    // Enter (or a double click) on a day: the day is chosen and its dialog may end.
    void dayActivated(QDate day);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshHeader();
    // The grid's navigation bar, weekend and today colours from the theme the picker sits in.
    void restyleGrid(const AppTheme& theme);
    QLabel* m_header;
    QCalendarWidget* m_grid;
    QDate m_selected;
    QDate m_today;
    bool m_styledDark = false;
};

// Opens the single-date dialog with `title` on `initial` (today when none), clamped to
// 2000-01-01 ... 2100-12-31 or to `first` ... `last` where they are given (the grid offers no
// other day); the saved day, or none on Cancel, Close or dismissal.
QCoro::Task<std::optional<QDate>> showSingleDateDialog(QWidget* context, std::optional<QDate> initial, QString title,
                                                       const Clock& clock, QDate first = QDate(), QDate last = QDate());

// Opens a time-of-day picker in text-input form with a 24-hour display, on `initial`, with the
// help text above it when one is given; the chosen time, or none on Cancel or dismissal.
QCoro::Task<std::optional<QTime>> showTimeOfDayPicker(QWidget* context, QTime initial, QString helpText = QString());

// A tappable box with a value over its label (the custom range dialog's day, month and year).
class DatePartBox : public QFrame {
    Q_OBJECT
public:
    DatePartBox(const QString& value, const QString& label, QWidget* parent = nullptr);
    void setValue(const QString& value);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* m_value;
};

// A grid of options; the index of the tapped one, or none when closed otherwise.
QCoro::Task<std::optional<int>> showDatePartGridDialog(QWidget* context, QString title, QStringList options,
                                                       int selectedIndex, int columns);

// The custom range dialog: start and end as day, month and year boxes that are never out of order;
// the range on Apply, none on Cancel.
QCoro::Task<std::optional<DateTimeRange>> showCustomDateRangeDialog(QWidget* context, DateTimeRange initial,
                                                                     const Clock& clock);

// What a caller may add to the custom range dialog: a help line under the title, and the first
// and last day it may choose (its years, and every pick, kept inside them).
struct CustomDateRangeOptions {
    QString helpText;
    std::optional<QDate> firstDate;
    std::optional<QDate> lastDate;
};
QCoro::Task<std::optional<DateTimeRange>> showCustomDateRangeDialog(QWidget* context, DateTimeRange initial,
                                                                     const Clock& clock, CustomDateRangeOptions options);

struct DateRangeSelection {
    DateTimeRange range;
    DateRangePreset preset;
};

// "Select Date Range": the presets with their ranges and the custom range; none on Cancel.
QCoro::Task<std::optional<DateRangeSelection>> showDateRangePresetDialog(QWidget* context,
                                                                         std::optional<DateRangePreset> current,
                                                                         DateTimeRange currentRange, const Clock& clock);

} // namespace quorvane
