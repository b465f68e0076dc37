#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "core/models/CustomerRecords.h"
#endif

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QVBoxLayout;

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;

struct CustomersScreenServices {
    ProviderContainer* account = nullptr;
    // Opens the fleet's truck assignment panel for a saved truck that is one of the company's own
    // (the composition root hands over the fleet's panel); none leaves the button out.
    std::function<void(QWidget* context, const CustomerTruck& truck)> openTruckAssignment;
};

// The page of "/people/customers": the company's customers searched in a list, the selected one's
// data, statistics and saved trucks, trailers and drivers beside it; add, edit and soft delete.
class CustomersScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomersScreen(CustomersScreenServices services, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    const std::optional<Customer>& selection() const { return m_selection; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuildList();
    void rebuildDetail();
    void addContractorsSection(const QString& customerId);
    void select(const QString& customerId);
    void editCustomer(std::optional<Customer> customer);
    void deleteCustomer(const Customer& customer);
    QList<Customer> currentCustomers() const;

    CustomersScreenServices m_services;
    std::optional<Customer> m_selection;
    std::unique_ptr<ProviderSubscription> m_listSubscription;
    std::vector<std::unique_ptr<ProviderSubscription>> m_detailSubscriptions;
    QLabel* m_title;
    QLabel* m_count;
    QLineEdit* m_search;
    QListWidget* m_list;
    QWidget* m_detail;
    QVBoxLayout* m_detailLayout;
    bool m_textsPending = false;
};

} // namespace quorvane
