#pragma once

// The controls that show and change a period: the date-range presets dialog's button and the
// start/end field of list filters. Neither keeps a selection of its own beyond an open dialog:
// owners hold the values and hear every change.

// moc cannot expand the enumeration macros.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#include "core/models/DateTimeRange.h"
#endif
#include "core/runtime/Clock.h"

#include <QDate>
#include <QPushButton>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The button that shows the current period (the preset's label, or the range for a custom one)
// and opens the presets dialog.
class DateRangePresetChip : public QPushButton {
    Q_OBJECT
public:
    DateRangePresetChip(DateTimeRange range, std::optional<DateRangePreset> preset, const Clock& clock,
                        QWidget* parent = nullptr);
    void setValue(DateTimeRange range, std::optional<DateRangePreset> preset);
    QCoro::Task<> choose();

signals:
    void changed(quorvane::DateTimeRange range, quorvane::DateRangePreset preset);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    const Clock& m_clock;
    DateTimeRange m_range;
    std::optional<DateRangePreset> m_preset;
};

// A start box, an end box and, while either is set, "Clear Dates". A tap opens the single-date
// dialog on the box's date, else the other box's, else today; the owner receives the date and
// redraws the field with setDates.
class DateRangeField : public QWidget {
    Q_OBJECT
public:
    DateRangeField(std::optional<QDate> start, std::optional<QDate> end, bool clearable, const Clock& clock,
                   QWidget* parent = nullptr);
    void setDates(std::optional<QDate> start, std::optional<QDate> end);
    QCoro::Task<> pick(bool start);

signals:
    void startChanged(QDate day);
    void endChanged(QDate day);
    void cleared();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    const Clock& m_clock;
    std::optional<QDate> m_start;
    std::optional<QDate> m_end;
    QPushButton* m_startBox;
    QPushButton* m_endBox;
    QPushButton* m_clear;
};

} // namespace quorvane
