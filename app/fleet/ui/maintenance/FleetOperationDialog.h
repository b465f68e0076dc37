#pragma once

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "fleet/logic/FleetOperationForm.h"
#include "fleet/logic/FleetStartStates.h"
#endif

#include <QDialog>
#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The one dialog of every fleet operation of a vehicle: only the fields of its operation, checked
// before the backend is called; it closes once the call went through. A refused call shows its
// error and keeps what was typed, and a retry sends the same request id.
class FleetOperationDialog : public QDialog {
    Q_OBJECT
public:
    FleetOperationDialog(ProviderContainer& account, Truck truck, FleetOperationsSnapshot snapshot, FleetOperation operation,
        std::optional<FleetRepairJob> job, std::optional<FleetDefect> defect, QWidget* parent);
    ~FleetOperationDialog() override;

    QCoro::Task<void> submit();
    QString requestId() const { return m_start.requestId; }
    QStringList selectedDocumentIds() const { return m_documents; }

protected:
    void reject() override;

private:
    QPlainTextEdit* textArea(const char* name, const QString& label, const QString& text, int lines);
    QLineEdit* numberField(const char* name, const QString& label, const QString& text);
    void addDateRow(const char* name, const QString& title, std::optional<Instant>& value, bool withTime);
    void addDocuments();
    // The fields of each kind of operation, under the title; the others need a line or two.
    void addAvailabilityFields(const QString& reasonLabel);
    void addDefectFields(const QString& description);
    void addInspectionFields(const QString& reasonLabel);
    void addPlanFields(const QString& description);
    void addCompleteFields(const QString& reasonLabel);
    void showDocuments();
    void showBookedExpenses();
    void showSchedules();
    // The company's active workers as the repair's operator, "Unassigned" first.
    void showOperators();
    QCoro::Task<void> addDocument();
    QCoro::Task<void> pickDate(QString name, bool withTime);
    void setSaving(bool saving);
    void showErrors(const FleetOperationErrors& errors);

    ProviderContainer& m_account;
    Truck m_truck;
    FleetOperationsSnapshot m_snapshot;
    FleetOperation m_operation;
    std::optional<FleetRepairJob> m_job;
    std::optional<FleetDefect> m_defect;
    FleetOperationDialogStart m_start;
    Language m_language;
    std::optional<Instant> m_expectedReturn;
    std::optional<Instant> m_appointment;
    QHash<QString, std::optional<Instant>*> m_dates;
    QHash<QString, QLabel*> m_dateValues;
    QHash<QString, QPushButton*> m_dateClears;
    QStringList m_documents;
    std::optional<MaintenanceRecord> m_booked;
    bool m_saving = false;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    QVBoxLayout* m_fields = nullptr;
    QPlainTextEdit* m_description = nullptr;
    QPlainTextEdit* m_reason = nullptr;
    QLabel* m_descriptionError = nullptr;
    QLabel* m_reasonError = nullptr;
    QLineEdit* m_cost = nullptr;
    QLabel* m_costError = nullptr;
    QLineEdit* m_mileage = nullptr;
    QLabel* m_mileageError = nullptr;
    QComboBox* m_availability = nullptr;
    QWidget* m_expectedReturnRow = nullptr;
    QComboBox* m_severity = nullptr;
    QList<QCheckBox*> m_checklist;
    QComboBox* m_defects = nullptr;
    QComboBox* m_schedules = nullptr;
    QPushButton* m_schedulesRetry = nullptr;
    QComboBox* m_operators = nullptr;
    QPushButton* m_operatorsRetry = nullptr;
    QLineEdit* m_provider = nullptr;
    QCheckBox* m_requiresApproval = nullptr;
    QComboBox* m_bookedBox = nullptr;
    QPushButton* m_bookedRetry = nullptr;
    QCheckBox* m_returnToService = nullptr;
    QVBoxLayout* m_documentRows = nullptr;
    QLabel* m_error = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the dialog for the operation and waits until it closed.
QCoro::Task<void> showFleetOperationDialog(QWidget* context, ProviderContainer& account, Truck truck,
    FleetOperationsSnapshot snapshot, FleetOperation operation, std::optional<FleetRepairJob> job = std::nullopt,
    std::optional<FleetDefect> defect = std::nullopt);

} // namespace quorvane
