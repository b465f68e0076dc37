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

} // namespace quorvane
