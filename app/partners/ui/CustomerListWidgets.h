#pragma once

// The customer lists' frames: the shared search field, the list panel and the master-detail view
// of the customers page around their CustomerRowsView, the delete confirmation and the e-mail and
// phone links.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "partners/ui/CustomerProfileSheet.h"
#include "partners/ui/CustomerProfileWidgets.h"
#include "partners/ui/CustomerRowsView.h"
#endif

#include <QLineEdit>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace quorvane {

class ProviderContainer;
class ProviderSubscription;
class SystemOpener;

// The search input of the wide layouts: it shows the shared search text (cursor at its end) and
// writes every change to it, with a clear button while it is not empty.
class CustomerSearchField : public QLineEdit {
    Q_OBJECT
public:
    explicit CustomerSearchField(ProviderContainer& account, QWidget* parent = nullptr);
    ~CustomerSearchField() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    ProviderContainer& m_account;
    std::unique_ptr<ProviderSubscription> m_subscription;
};

// Medium layout: the search field above all rows; a tap opens the customer's profile in a sheet,
// the pencil edits, a swipe towards the start deletes after the question.
class CustomerListPanel : public QWidget {
    Q_OBJECT
public:
    CustomerListPanel(const PageContext& services, QWidget* parent = nullptr);
    void setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected);
    CustomerRowsView* rows() const { return m_rows; }
    // The swipe's deletion: the question, the soft delete and its message.
    void deleteBySwipe(const Customer& customer);

signals:
    void editRequested(const quorvane::Customer& customer);
    // The selected customer was deleted.
    void selectionCleared();

private:
    PageContext m_services;
    std::optional<Customer> m_selected;
    CustomerRowsView* m_rows;
};

// "Confirm Delete" with "Are you sure you want to delete <name>?" and "This action cannot be
// undone."; true only when Delete was chosen.
QCoro::Task<bool> confirmCustomerDeletion(QWidget* context, QString name);

// Open the system's e-mail or phone application ("mailto:" with the address as its encoded path,
// "tel:" with the digits and plus signs of the number); false with a message when they cannot.
bool launchEmailApp(QWidget* context, SystemOpener& opener, const QString& email);
bool launchPhoneCall(QWidget* context, SystemOpener& opener, const QString& phone);
// The addresses the two open, for their tests.
QUrl customerEmailUrl(const QString& email);
QUrl customerPhoneUrl(const QString& phone);

} // namespace quorvane
