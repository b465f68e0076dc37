#pragma once

// The maintenance record editor with its add-part dialog, and the maintenance schedule editor.
// Both check and hand over what was typed; the code that opened them writes it.

// moc cannot expand the record macros.

#ifndef Q_MOC_RUN
#include "fleet/logic/MaintenanceForms.h"
#endif

#include <QDialog>
#include <optional>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class Clock;

// What the record editor is opened with besides the truck and its schedules.
struct MaintenanceRecordEditorInputs {
    std::optional<double> initialOdometer;
    std::optional<MaintenanceRecord> record;
    std::optional<MaintenanceType> seededType;
    std::optional<QString> seededCustomName;
    std::optional<QString> seededPartName;
};

class MaintenanceRecordEditorDialog : public QDialog {
    Q_OBJECT
public:
    MaintenanceRecordEditorDialog(Truck truck, QList<MaintenanceSchedule> schedules, MaintenanceRecordEditorInputs inputs,
        const Clock& clock, QWidget* parent);

    // Set once Save found the form valid.
    const std::optional<MaintenanceRecordInput>& result() const { return m_result; }
    QString selectedKey() const { return m_key; }
    const QList<MaintenanceTypeOption>& options() const { return m_options; }

private:
    void save();
    void pickDate();
    void addPart();
    void showParts();
    void showType();

    Truck m_truck;
    QList<MaintenanceSchedule> m_schedules;
    MaintenanceRecordEditorInputs m_inputs;
    const Clock& m_clock;
    Language m_language;
    QList<MaintenanceTypeOption> m_options;
    QString m_key;
    Instant m_serviceDate;
    QList<PartReplaced> m_parts;
    std::optional<MaintenanceRecordInput> m_result;
    QComboBox* m_type = nullptr;
    QLineEdit* m_customName = nullptr;
    QLabel* m_customNameLabel = nullptr;
    QLabel* m_customNameError = nullptr;
    QPushButton* m_date = nullptr;
    QLineEdit* m_odometer = nullptr;
    QLabel* m_odometerError = nullptr;
    QLineEdit* m_cost = nullptr;
    QComboBox* m_currency = nullptr;
    QLineEdit* m_provider = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QVBoxLayout* m_partRows = nullptr;
};

class AddPartDialog : public QDialog {
    Q_OBJECT
public:
    AddPartDialog(const QString& currency, Language language, QWidget* parent);
    const std::optional<PartReplaced>& part() const { return m_part; }

private:
    std::optional<PartReplaced> m_part;
};

// Opens the record editor; its result once Save succeeded, none when cancelled or dismissed.
QCoro::Task<std::optional<MaintenanceRecordInput>> showMaintenanceRecordDialog(QWidget* context,
    QList<MaintenanceSchedule> schedules, Truck truck, MaintenanceRecordEditorInputs inputs, const Clock& clock);

} // namespace quorvane
