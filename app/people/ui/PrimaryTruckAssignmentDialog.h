#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/FleetRecords.h"
#include "domain/workers/Worker.h"
#endif

#include <QDialog>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// Chooses the primary link of one truck (its driver) or of one worker (their truck) and saves it
// through assign_worker_to_truck; accepted after a save, rejected when cancelled. A failed save
// keeps the dialog open with its selection.
class PrimaryTruckAssignmentDialog : public QDialog {
    Q_OBJECT
public:
    PrimaryTruckAssignmentDialog(ProviderContainer& account, std::optional<Truck> truck, std::optional<Worker> worker,
        QWidget* parent = nullptr);
    ~PrimaryTruckAssignmentDialog() override;

    bool isDriverMode() const { return m_truck.has_value(); }
    const std::optional<QString>& selectedId() const { return m_selectedId; }
    void select(std::optional<QString> id);
    QCoro::Task<void> save();

private:
    void rebuild();

    ProviderContainer& m_account;
    std::optional<Truck> m_truck;
    std::optional<Worker> m_worker;
    std::optional<QString> m_selectedId;
    bool m_saving = false;
    bool m_saveFailed = false;
    bool m_listReady = false;
    std::unique_ptr<ProviderSubscription> m_subscription;
    QLineEdit* m_search = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_loadError = nullptr;
    QPushButton* m_retry = nullptr;
    QListWidget* m_options = nullptr;
    QLabel* m_saveError = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

// Opens the dialog for a truck or a worker and, once it saved while `context` still lives,
// reloads the vehicle list and then the workers list. True when it saved.
QCoro::Task<bool> openPrimaryTruckAssignment(QWidget* context, ProviderContainer& account, std::optional<Truck> truck,
    std::optional<Worker> worker);

} // namespace quorvane
