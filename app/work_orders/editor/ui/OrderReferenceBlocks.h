#pragma once

// The order's own numbers in the editor: the wide layout's references block (the work-order
// number alone, or in a forwarded order the supplier's and the carrier's references side by
// side) and the narrow layout's Basics card (forwarder switch, number, and the supplier's order
// number of a forwarded order). Both show the form's values and write what is typed into it.

#include <QLineEdit>
#include <QWidget>

#include <memory>
#include <vector>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class WorkOrderNumberEntry;

// The supplier's order number of the form. It follows changes made elsewhere only while it has
// no focus, so that what the user is typing is never replaced; what is typed is stored trimmed.
class SupplierOrderNumberInput : public QLineEdit {
public:
    SupplierOrderNumberInput(ProviderContainer& account, QWidget* parent = nullptr);
    ~SupplierOrderNumberInput() override;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void follow();

    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_listen;
};

class OrderReferencesSection : public QWidget {
public:
    OrderReferencesSection(ProviderContainer& account, WorkOrderNumberEntry* number, QWidget* parent = nullptr);
};

class OrderBasicsCard : public QWidget {
public:
    // `forwarderSwitch` is the editor's switch, placed above the number.
    OrderBasicsCard(ProviderContainer& account, WorkOrderNumberEntry* number, QWidget* forwarderSwitch,
        QWidget* parent = nullptr);
};

} // namespace quorvane
