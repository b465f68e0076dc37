#pragma once

// The small dialog that changes one aspect of a saved work order from its detail: price,
// distance, both, a stop's date or the carrier. It closes with the saved work order, closes
// without one when nothing changed or it was cancelled, and stays open with the message when the
// write failed or a colleague saved meanwhile (then only Close is left).

#include "work_orders/quick_edit/QuickEditState.h"

#include <QDialog>

#include <optional>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quorvane {

class WorkOrderQuickEditDialog : public QDialog {
    Q_OBJECT
public:
    // `customers` are the carrier section's candidates as the customers list holds them.
    WorkOrderQuickEditDialog(Trip trip, WorkOrderQuickEditSection section, std::optional<int> activityIndex,
        QuickEditState::Save write, QList<Customer> customers, Language language, QWidget* parent = nullptr);

    const QuickEditState& state() const { return m_state; }
    // The saved work order once the dialog closed after a save.
    const std::optional<Trip>& result() const { return m_state.result(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    QLineEdit* addNumberField(const QString& objectName, const QString& label, const QString& text, bool money);
    void refresh();
    void fillCarriers();
    void startSave();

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
};

} // namespace quorvane
