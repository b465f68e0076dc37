#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "core/models/CustomerRecords.h"
#endif

#include <QDialog>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvane {

class ProviderContainer;

// "Add Customer" / "Edit Customer": the customer's fields with their checks. Add or Update saves
// through the customers repository and stays disabled while the save runs, so a double click
// cannot create two customers; a failure keeps the dialog open with "Error: " and the reason.
class CustomerFormDialog : public QDialog {
    Q_OBJECT
public:
    CustomerFormDialog(ProviderContainer& account, std::optional<Customer> customer, QWidget* parent = nullptr);

    // The stored customer after a successful save.
    const std::optional<Customer>& saved() const { return m_saved; }

private:
    void save();
    QCoro::Task<void> runSave(Customer customer);
    bool validate();

    ProviderContainer& m_account;
    std::optional<Customer> m_customer;
    std::optional<Customer> m_saved;
    QLineEdit* m_name;
    QLineEdit* m_email;
    QLineEdit* m_phone;
    QLineEdit* m_vat;
    QLineEdit* m_eik;
    QLineEdit* m_mol;
    QLineEdit* m_address;
    QLineEdit* m_iban;
    QLabel* m_error;
    QPushButton* m_submit;
    QPushButton* m_cancel;
};

// Opens the form and waits; true after a save.
QCoro::Task<bool> openCustomerForm(QWidget* context, ProviderContainer& account, std::optional<Customer> customer);

} // namespace quorvane
