#pragma once

// The pieces the address book pages are built from: the search field, the detail panel and its
// placeholder, and the delete confirmation.

#include "core/runtime/AsyncValue.h"
#include "domain/catalogue/AddressRecords.h"

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

class QLabel;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

// The search input above the address lists: it edits the shared search text and shows it, with a
// clear button while it is not empty. `compact` gives the compact page's hint.
class AddressBookSearchField : public QLineEdit {
    Q_OBJECT
public:
    AddressBookSearchField(ProviderContainer& account, bool compact, QWidget* parent = nullptr);
    ~AddressBookSearchField() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    ProviderContainer& m_account;
    bool m_compact;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// "Select an address" with an "Add New Address" button, beside the list when nothing is selected.
class AddressDetailPlaceholder : public QWidget {
    Q_OBJECT
public:
    AddressDetailPlaceholder(std::function<void()> onAdd, QWidget* parent = nullptr);
};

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

class AppStrings;

// "Are you sure you want to delete "<name>"?", a blank line and "This action cannot be undone."
QString addressDeletionMessage(const AppStrings& strings, const Address& address);
// "Delete Address" with the entry's name; true only when the user chose Delete.
QCoro::Task<bool> confirmAddressDeletion(QWidget* context, Address address);

// The label-and-value rows of one entry, as the detail panel and the sheets show them.
QWidget* buildAddressDetailRows(const Address& address, bool withUsageCount, QWidget* parent);

} // namespace quorvane
