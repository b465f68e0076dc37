#pragma once

// The truck page's maintenance writes: the state of the last one (one per page), recording a
// service, editing and deleting a record, the schedules dialog, and the refresh of every view
// that shows the truck's maintenance after a change.

// moc cannot expand the record macros.
#ifndef Q_MOC_RUN
#include "domain/fleet/MaintenanceRepository.h"
#endif
#include "fleet/inspector/VehicleInspection.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The last maintenance write of a truck page: idle, working, succeeded with its message, or
// failed with the error's text. It never throws: callers read the state after the call.
class MaintenanceActionsNotifier : public QObject {
    Q_OBJECT
public:
    enum class State { idle, working, succeeded, failed };

    MaintenanceActionsNotifier(ProviderContainer& account, QObject* parent = nullptr);

    State state() const { return m_state; }
    // The success message in English (the page shows its pair) or the failure's text.
    QString message() const { return m_message; }

    QCoro::Task<void> recordMaintenance(QString companyId, QString truckId, MaintenanceRecordInput input);
    QCoro::Task<void> updateRecord(MaintenanceRecord record, MaintenanceRecordInput input);
    QCoro::Task<void> deleteRecord(QString recordId);

signals:
    void stateChanged();

private:
    QCoro::Task<void> run(std::function<QCoro::Task<void>()> write, QString success);
    void set(State state, QString message);

    ProviderContainer& m_account;
    State m_state = State::idle;
    QString m_message;
};

// After a change of the truck's maintenance: its records and schedules, the vehicle cost cache,
// every page of its history and the fleet's maintenance rows are read again.
void refreshAfterMaintenanceChange(ProviderContainer& account, const QString& truckId);

// The Record button: the user's company (the profile read again once when it is missing), the
// truck's schedules (none when they cannot be read), the record editor, the write and the
// refresh, then "Maintenance recorded successfully". An entry chosen in the vehicle inspector
// starts the editor with its kind, its name and, for a part, the part replaced.
QCoro::Task<void> recordMaintenanceForTruck(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, Truck truck, std::optional<double> odometer,
    std::optional<VehicleComponentCatalogEntry> prompt = std::nullopt);
// A record's Edit: the editor on the record, the write, the refresh and "Updated successfully".
QCoro::Task<void> editMaintenanceRecord(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, Truck truck, MaintenanceRecord record);
// A record's Delete, after "Delete Record" was confirmed.
QCoro::Task<void> deleteMaintenanceRecordWithConfirmation(QPointer<QWidget> page, ProviderContainer& account,
    MaintenanceActionsNotifier& notifier, MaintenanceRecord record);
// The Configure button: the schedules dialog, then the truck's warnings read again.
QCoro::Task<void> configureTruckMaintenanceSchedules(QPointer<QWidget> page, ProviderContainer& account, QString truckId);

// The truck pages' starts of the two, tied to `page`: Record with the page's odometer (none
// without a reading).
void startRecordingMaintenance(QWidget* page, ProviderContainer& account, MaintenanceActionsNotifier& notifier,
    const Truck& truck, const TruckViewModel& model);
// The inspector's "Record service" for `entry`, tied to `page`.
void startRecordingServiceForEntry(QWidget* page, ProviderContainer& account, MaintenanceActionsNotifier& notifier,
    const Truck& truck, double odometer, const VehicleComponentCatalogEntry& entry);
void startConfiguringSchedules(QWidget* page, ProviderContainer& account, const QString& truckId);
// A notifier of `page`, which shows "Error: " and the text of each failed write.
MaintenanceActionsNotifier* pageMaintenanceNotifier(QWidget* page, ProviderContainer& account);

// "Maintenance Schedules": the truck's active schedules with Add, Edit and Delete.
class MaintenanceSchedulesDialog : public QDialog {
    Q_OBJECT
public:
    MaintenanceSchedulesDialog(ProviderContainer& account, QString truckId, QWidget* parent);
    ~MaintenanceSchedulesDialog() override;
    bool isBusy() const { return m_busy; }

private:
    void refresh();
    void setBusy(bool busy);
    QCoro::Task<void> add();
    QCoro::Task<void> edit(MaintenanceSchedule schedule);
    QCoro::Task<void> remove(MaintenanceSchedule schedule);
    QCoro::Task<void> write(std::function<QCoro::Task<void>()> change, QString success);

    ProviderContainer& m_account;
    QString m_truckId;
    Language m_language;
    bool m_busy = false;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QVBoxLayout* m_content = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_add = nullptr;
};

} // namespace quorvane
