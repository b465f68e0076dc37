#pragma once

// The customer profile: its details panel and the sheet that holds the details and the lists.

#ifndef Q_MOC_RUN
#include "domain/catalogue/AddressRecords.h"
#include "domain/catalogue/CustomerRecords.h"
#include "partners/customers/CustomerProfileRules.h"
#include "core/shell/PageContext.h"
#endif

#include <QWidget>
#include <functional>
#include <memory>

namespace quorvane {

class ProviderSubscription;

// The wide layout's details of the selected customer: header with labels, Edit and Delete, the
// contact and business cards, the saved assets, contractors, addresses used and statistics.
class CustomerDetailsPanel : public QWidget {
    Q_OBJECT
public:
    CustomerDetailsPanel(const PageContext& services, const Customer& customer,
                         std::function<void()> onEdit, std::function<void()> onDelete, QWidget* parent = nullptr);
    ~CustomerDetailsPanel() override;

private:
    std::vector<std::unique_ptr<ProviderSubscription>> m_subscriptions;
};

// The scrolling profile of a bottom sheet: header, the contact and business sections (a section
// without values takes no room), the saved assets, contractors and addresses used.
class CustomerProfileSheet : public QWidget {
    Q_OBJECT
public:
    CustomerProfileSheet(const PageContext& services, const Customer& customer, QWidget* parent = nullptr);
};

} // namespace quorvane
