#pragma once

// The record macros are beyond moc's parser; moc needs nothing of them.
#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "partners/ui/CustomerProfileWidgets.h"
#endif

#include "core/ui/CompactWideSwitcher.h"

#include <QWidget>

#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace quorvane {

class CompactCustomersScreen;
class CompactPageScaffold;
class CustomerListPages;
class CustomerListPanel;
class CustomerMasterDetailView;
class CustomerRowsModel;
class ItemListView;
class ProviderSubscription;

// Below 600 px the compact page, up to and including 900 the list panel, above it master-detail.
using CustomersLayout = PageLayout;

// The page of "/people/customers": the company's customers searched and listed in the layout the
// window's width chooses, with add, edit, details and soft delete.
class CustomersScreen : public QWidget {
    Q_OBJECT
public:
    explicit CustomersScreen(PageContext services, QWidget* parent = nullptr);
    ~CustomersScreen() override;

    const std::optional<Customer>& selection() const { return m_selection; }
    CustomersLayout currentLayout() const { return m_pages->layout(); }
    CompactCustomersScreen* compactScreen() const;
    // The wide layouts' rows, read a page at a time.
    CustomerListPages* pages() const { return m_list; }

    void openCustomerForm(std::optional<Customer> customer);
    // The wide layouts' deletion: the question, the soft delete, the selection cleared.
    void confirmAndDeleteCustomer(const Customer& customer);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildWidePage();
    void rebuild();
    void select(std::optional<Customer> customer);

    PageContext m_services;
    std::optional<Customer> m_selection;
    CustomerListPages* m_list = nullptr;
    std::unique_ptr<ProviderSubscription> m_searchSubscription;
    CompactWideSwitcher* m_pages;
    QStackedWidget* m_body = nullptr;
    QWidget* m_loading = nullptr;
    QWidget* m_error = nullptr;
    QLabel* m_errorText = nullptr;
    QWidget* m_empty = nullptr;
    CustomerListPanel* m_listPanel = nullptr;
    CustomerMasterDetailView* m_masterDetail = nullptr;
};

// The narrow page: the search field above the customers as cards sorted by name (a
// CustomerRowsModel drawn by CustomerCardDelegate), a floating add button and pull-to-refresh; a
// card's long press opens its actions.
class CompactCustomersScreen : public QWidget {
    Q_OBJECT
public:
    CompactCustomersScreen(PageContext services, QWidget* parent = nullptr);
    ~CompactCustomersScreen() override;

    void showDetails(const Customer& customer);
    void showActions(const Customer& customer);
    // The compact deletion: asks first unless the card's swipe asked already; the message after a
    // deletion that did not fail.
    void deleteCustomer(const Customer& customer, bool askFirst);
    // What a completed swipe of the card does: the question, then the deletion when confirmed; the
    // card is hidden at once (until the list reloads), or slides back.
    QCoro::Task<void> swipeToDelete(Customer customer);
    // How many cards the list holds, hidden ones too.
    int builtCards() const;
    ItemListView* cardList() const { return m_cards; }
    const CustomerRowsModel* cardsModel() const { return m_model; }
    CustomerListPages* pages() const { return m_list; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();
    void tapCard(const Customer& customer, int area);

    PageContext m_services;
    CompactPageScaffold* m_scaffold = nullptr;
    QLineEdit* m_search = nullptr;
    QPushButton* m_fab = nullptr;
    bool m_restylePending = false;
    CustomerListPages* m_list = nullptr;
    std::unique_ptr<ProviderSubscription> m_searchSubscription;
    QStackedWidget* m_content;
    QLabel* m_errorText;
    CustomerRowsModel* m_model;
    ItemListView* m_cards;
};

} // namespace quorvane
