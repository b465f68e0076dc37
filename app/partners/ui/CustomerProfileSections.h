#pragma once

// The customer profile's lists: the contractors who carried for the customer and the addresses its
// work orders used.

#ifndef Q_MOC_RUN
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "partners/customers/CustomerProfileRules.h"
#include "core/shell/PageContext.h"
#endif

#include "partners/ui/CustomerProfileWidgets.h"

#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// "Contractors": the customer's contact persons with their phone and e-mail, and a pencil that
// opens their editor in a dialog; the list is loaded again whenever the dialog closes.
class CustomerContractorsSection : public CustomerProfileListSection {
    Q_OBJECT
public:
    CustomerContractorsSection(ProviderContainer& account, QString customerId, QWidget* parent = nullptr);
    ~CustomerContractorsSection() override;
    void openEditor();

protected:
    void retranslateHeader() override;
    bool isLoading() const override;
    std::optional<QString> errorText() const override;
    QString emptyText() const override;
    int rowCount() const override;
    QWidget* buildRow(int index, QWidget* parent) override;

private:
    ProviderContainer& m_account;
    QString m_customerId;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// "Addresses Used": the address-book entries the customer's work orders stopped at, one row per
// address with its loading and unloading counts; a row opens the address book.
class AddressesUsedSection : public CustomerProfileListSection {
    Q_OBJECT
public:
    AddressesUsedSection(ProviderContainer& account, QString customerId, std::function<void()> openAddressBook,
                         QWidget* parent = nullptr);
    ~AddressesUsedSection() override;

protected:
    void retranslateHeader() override;
    bool isLoading() const override;
    std::optional<QString> errorText() const override;
    QString emptyText() const override;
    int rowCount() const override;
    QWidget* buildRow(int index, QWidget* parent) override;

private:
    ProviderContainer& m_account;
    QString m_customerId;
    std::function<void()> m_openAddressBook;
    QList<AddressUsageGroup> m_groups;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

} // namespace quorvane
