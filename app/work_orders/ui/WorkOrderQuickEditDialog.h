#pragma once

// The small dialog that changes one aspect of a saved work order from its detail: price,
// distance, both, a stop's date or the carrier. It closes with the saved work order, closes
// without one when nothing changed or it was cancelled, and stays open with the message when the
// write failed or a colleague saved meanwhile (then only Close is left).

#include "core/runtime/AsyncValue.h"
#include "work_orders/quick_edit/QuickEditState.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QDateEdit;
class QProgressBar;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

// New choices of an editable list that keep what is typed in it, reporting nothing.
void refillEditableChoices(QComboBox* box, const QStringList& items);

class WorkOrderQuickEditDialog : public QDialog {
    Q_OBJECT
public:
    // `customers` are the carrier section's candidates as the customers list holds them.
    WorkOrderQuickEditDialog(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex,
        QuickEditState::Save write, QList<Customer> customers, Language language, QWidget* parent = nullptr);

    // The carrier section's list as the customers list holds it: a bar while it loads, a retry
    // button when it failed (`retry` loads it again), the candidates once it is there.
    void setCustomerList(const AsyncValue<QList<Customer>>& customers, std::function<void()> retry);
    // The vehicle section's choices: the company's trucks, trailers and workers as loaded, and the
    // drivers saved for customers (a forwarded order's carrier's come first); the work order's own
    // ones are chosen at first.
    void setVehicleLists(QList<Truck> trucks, QList<Truck> trailers, QList<Worker> workers,
        QList<CustomerDriver> savedDrivers = {});

    const QuickEditState& state() const { return m_state; }
    // The saved work order once the dialog closed after a save.
    const std::optional<Trip>& result() const { return m_state.result(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;


signals:
    // The carrier search's text changed: the list may ask the backend for what it finds.
    void carrierQueryChanged(const QString& text);
    // The driver name was typed: the saved drivers offered may be asked for it.
    void driverQueryChanged(const QString& text);
private:
    QLineEdit* addNumberField(const QString& objectName, const QString& label, const QString& text, bool money);
    void refresh();
    void fillCarriers();
    void startSave();
    void buildVehicleBody();
    QComboBox* addPlateField(const QString& objectName, const QString& label, const QString& text);
    void readVehicleInputs();

    QuickEditState m_state;
    QuickEditState::Save m_write;
    QList<Customer> m_customers;
    Language m_language;
    QLabel* m_title = nullptr;
    QLineEdit* m_price = nullptr;
    QLineEdit* m_second = nullptr;
    QLineEdit* m_distance = nullptr;
    QDateEdit* m_date = nullptr;
    QLineEdit* m_carrierSearch = nullptr;
    QListWidget* m_carriers = nullptr;
    QLabel* m_noCarriers = nullptr;
    QLabel* m_selectedCarrier = nullptr;
    QLabel* m_fieldError = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_body = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_save = nullptr;
    QList<QLineEdit*> m_moneyFields;
    QProgressBar* m_customersLoading = nullptr;
    QPushButton* m_customersRetry = nullptr;
    std::function<void()> m_retryCustomers;
    VehicleSectionChoices m_choices;
    QComboBox* m_truckPlate = nullptr;
    QComboBox* m_trailerPlate = nullptr;
    QComboBox* m_driverName = nullptr;
    QLineEdit* m_driverPhone = nullptr;
};

} // namespace quorvane
