/*
 * Declares the schedule form and the coroutine that opens it and yields the accepted changes, or
 * nothing when there are none. The form only reports what was entered; it stores no schedule
 * itself.
 */
#pragma once

// The editor of a vehicle's maintenance schedule.

#ifndef Q_MOC_RUN
#include "fleet/logic/MaintenanceForms.h"
#endif

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace quorvane {

class MaintenanceScheduleEditorDialog : public QDialog {
    Q_OBJECT
public:
    MaintenanceScheduleEditorDialog(std::optional<MaintenanceSchedule> schedule, MaintenanceType initialType,
        QWidget* parent);
    // Empty until a save passes validation, so a cancelled dialog reports nothing.
    const std::optional<MaintenanceScheduleChanges>& result() const { return m_result; }

private:
    void chooseType(MaintenanceType type);
    void showReminders();
    void save();

    Language m_language;
    QList<MaintenanceType> m_types;
    MaintenanceType m_type = MaintenanceType::fullService;
    // The user's choice for types other than full service. It can be false while the box is
    // ticked, because full service forces the tick without writing here.
    bool m_reminders = true;
    std::optional<MaintenanceScheduleChanges> m_result;
    QComboBox* m_typeBox = nullptr;
    QCheckBox* m_remindersBox = nullptr;
    QLabel* m_customNameLabel = nullptr;
    QLineEdit* m_customName = nullptr;
    QLabel* m_customNameError = nullptr;
    QLineEdit* m_km = nullptr;
    QLabel* m_kmError = nullptr;
    QLineEdit* m_days = nullptr;
    QLabel* m_daysError = nullptr;
    QLineEdit* m_cost = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};

// Without a context no dialog opens and the result is empty at once.
QCoro::Task<std::optional<MaintenanceScheduleChanges>> showMaintenanceScheduleEditor(QWidget* context,
    MaintenanceType initialType = MaintenanceType::fullService, std::optional<MaintenanceSchedule> schedule = std::nullopt);

} // namespace quorvane
