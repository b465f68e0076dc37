#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;

namespace quorvane {

class CustomerFormFields;
class ProviderContainer;

// "Add Customer" / "Edit Customer": the customer's fields with their checks. Add or Update saves
// through the customers' actions notifier and stays disabled while the save runs, so a double
// click cannot create two customers; a failure keeps the dialog open with "Error: " and the
// reason. The form has no EIK: an edit keeps the stored one.
class CustomerFormDialog : public QDialog {
    Q_OBJECT
public:
    CustomerFormDialog(ProviderContainer& account, std::optional<Customer> customer, QWidget* parent = nullptr);

    // The stored customer after a successful save.
    const std::optional<Customer>& saved() const { return m_saved; }
    bool isEditing() const { return m_customer.has_value(); }

private:
    void save();
    QCoro::Task<void> runSave(Customer customer);

    ProviderContainer& m_account;
    std::optional<Customer> m_customer;
    std::optional<Customer> m_saved;
    CustomerFormFields* m_fields;
    QLabel* m_error;
    QPushButton* m_submit;
    QPushButton* m_cancel;
};

// Looks for an existing customer that the typed one may duplicate (the edited one left out) and
// asks; true when the save may go on. A failing check lets the save go on.
QCoro::Task<bool> confirmPossibleDuplicateCustomer(QWidget* context, ProviderContainer& account, QString email,
    QString name, std::optional<QString> vatNumber, bool isEditing, std::optional<QString> excludeId);

// Opens the form and waits; the stored customer after a save, which is confirmed with a message,
// else none.
QCoro::Task<std::optional<Customer>> openCustomerForm(QWidget* context, ProviderContainer& account,
                                                      std::optional<Customer> customer);

} // namespace quorvane
