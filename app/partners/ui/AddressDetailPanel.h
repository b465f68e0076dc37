#pragma once

// An address's details beside the address book: its rows, its actions and the confirmation of its
// deletion.

#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/AddressRecords.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

class AppStrings;

// One entry in full: header with Edit and Delete, location details, preferences, and the
// customers who used the place (loaded per entry).
class AddressDetailPanel : public QWidget {
    Q_OBJECT
public:
    // `onOpenCustomers` runs when a customer's line is tapped (the page opens the customer list).
    AddressDetailPanel(ProviderContainer& account, const Address& address, std::function<void()> onEdit,
                       std::function<void()> onDelete, std::function<void()> onOpenCustomers,
                       QWidget* parent = nullptr);
    ~AddressDetailPanel() override;

private:
    void showUsages();
    ProviderContainer& m_account;
    std::function<void()> m_onOpenCustomers;
    QString m_addressId;
    QVBoxLayout* m_usages;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// "Are you sure you want to delete "<name>"?", a blank line and "This action cannot be undone."
QString addressDeletionMessage(const AppStrings& strings, const Address& address);
// "Delete Address" with the entry's name; true only when the user chose Delete.
QCoro::Task<bool> confirmAddressDeletion(QWidget* context, Address address);

// The label-and-value rows of one entry, as the detail panel and the sheets show them.
QWidget* buildAddressDetailRows(const Address& address, bool withUsageCount, QWidget* parent);

} // namespace quorvane
