#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;

// The contact persons of one customer: the list, an inline form that adds one or changes one, and
// a delete after its question. Failures of a save or delete are shown and keep what was on screen;
// a failed load keeps the last list.
class ContractorContactPicker : public QWidget {
    Q_OBJECT
public:
    ContractorContactPicker(ProviderContainer& account, QString customerId, QWidget* parent = nullptr);

    // Another customer's contacts; an open form stays as it is.
    void setCustomerId(QString customerId);

    const QList<CustomerContractor>& contacts() const { return m_contacts; }
    bool isLoading() const { return m_loading; }
    bool isFormShown() const { return m_formOpen || m_editingId.has_value(); }
    // Loads, saves and deletes that ended.
    int finishedActions() const { return m_finishedActions; }

    QCoro::Task<void> loadContacts();
    QCoro::Task<void> saveContact();
    QCoro::Task<void> deleteContact(CustomerContractor contact);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Runs a save or delete; false, with the error shown, when it failed or the editor went.
    QCoro::Task<bool> runAction(QCoro::Task<void> action);
    void rebuild();
    void openForm(std::optional<CustomerContractor> contact);
    void closeForm();
    QWidget* contactRow(const CustomerContractor& contact);
    QWidget* buildForm();

    ProviderContainer& m_account;
    QString m_customerId;
    QList<CustomerContractor> m_contacts;
    bool m_loading = false;
    bool m_formOpen = false;
    std::optional<QString> m_editingId;
    int m_generation = 0;
    int m_finishedActions = 0;
    QLabel* m_title;
    QPushButton* m_add;
    QVBoxLayout* m_body;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_email;
};

} // namespace quorvane
