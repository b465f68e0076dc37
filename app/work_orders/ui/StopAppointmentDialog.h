#pragma once

// The appointment of one stop: its date on a month calendar, its time type, the start (and for a
// window the end) and a preview. Save gives the row with the new appointment, Clear the row
// without one, Cancel and Close nothing.

#include "work_orders/stops/StopAppointment.h"

#include <QDialog>
#include <QMap>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace quorvane {

class MonthCalendarPicker;

class StopAppointmentDialog : public QDialog {
public:
    StopAppointmentDialog(ActivityFormRow row, const QDateTime& now, QWidget* parent = nullptr);

    const std::optional<ActivityFormRow>& result() const { return m_result; }
    const StopAppointmentDraft& draft() const { return m_draft; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void save();

    ActivityFormRow m_row;
    StopAppointmentDraft m_draft;
    std::optional<ActivityFormRow> m_result;
    MonthCalendarPicker* m_calendar = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_typeHeading = nullptr;
    QMap<ActivityTimeType, QPushButton*> m_types;
    QLabel* m_dateOnly = nullptr;
    QWidget* m_times = nullptr;
    QLabel* m_startLabel = nullptr;
    QLabel* m_endLabel = nullptr;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QLabel* m_startError = nullptr;
    QLabel* m_endError = nullptr;
    QLabel* m_hint = nullptr;
    QWidget* m_durations = nullptr;
    QLabel* m_durationLabel = nullptr;
    QMap<int, QPushButton*> m_chips;
    QLabel* m_preview = nullptr;
    QLabel* m_windowError = nullptr;
    QLabel* m_zone = nullptr;
    QPushButton* m_clear = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
