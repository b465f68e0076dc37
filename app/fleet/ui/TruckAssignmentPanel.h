#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
struct Truck;
struct Worker;

// "Manage Connections": the trailer and the driver of one truck, saved together in one server
// transaction (the trailer leaves any other truck, the driver change enters the history). Answers
// Accepted when it saved.
class TruckAssignmentPanel : public QDialog {
    Q_OBJECT
public:
    TruckAssignmentPanel(ProviderContainer& account, QString truckId, QString plateNumber, QWidget* parent = nullptr);
    ~TruckAssignmentPanel() override;

    QCoro::Task<void> loadTruck();
    QCoro::Task<void> saveChanges();

    // Opens the panel and waits for it: true when it saved.
    static QCoro::Task<bool> open(ProviderContainer& account, QString truckId, QString plateNumber, QWidget* parent);

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> loadWorkers();
    void applyTexts();
    void fillTrailers();
    void fillDrivers();
    void updateState();

    ProviderContainer& m_account;
    QString m_truckId;
    QString m_plate;
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
    bool m_loading = true;
    bool m_saving = false;
    std::unique_ptr<Truck> m_truck;
    std::optional<QList<Worker>> m_workers;
    std::optional<QString> m_workersError;
    std::optional<QString> m_selectedTrailer;
    std::optional<QString> m_selectedDriver;

    QLabel* m_title = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_trailerHeading = nullptr;
    QLabel* m_driverHeading = nullptr;
    QStackedWidget* m_states = nullptr;
    QLabel* m_loadError = nullptr;
    QPushButton* m_retry = nullptr;
    QComboBox* m_trailer = nullptr;
    QLabel* m_trailerState = nullptr;
    QComboBox* m_driver = nullptr;
    QLabel* m_driverState = nullptr;
    QLabel* m_current = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace quorvane
