#pragma once

// The customer lists: the shared search field, the rows of the wide layouts (drawn by a delegate,
// so thousands of customers cost no widgets), the list panel and the master-detail view of the
// customers page, the compact page's card, the delete confirmation and the e-mail and phone links.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "partners/ui/CustomerProfileWidgets.h"
#endif

#include <QAbstractListModel>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

class QLabel;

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

class CustomerRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    void setCustomers(QList<Customer> customers, QString selectedId);
    const Customer& customerAt(int row) const { return m_customers.at(row); }
    bool isSelected(int row) const { return !m_selectedId.isEmpty() && m_customers.at(row).id == m_selectedId; }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_customers.size()); }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Customer> m_customers;
    QString m_selectedId;
};

// The customer rows of the wide layouts: avatar, name, e-mail and the end buttons (edit, and
// delete when asked). Rows can be swiped towards the start when `swipeToDelete` is on.
class CustomerRowsView : public QListView {
    Q_OBJECT
public:
    enum class Button { edit, remove };
    CustomerRowsView(bool withDeleteButton, bool swipeToDelete, QWidget* parent = nullptr);

    void setCustomers(QList<Customer> customers, QString selectedId);
    CustomerRowsModel* rowsModel() const { return m_model; }
    // Where a row's end button is drawn (viewport coordinates).
    QRect buttonRect(int row, Button button) const;
    bool withDeleteButton() const { return m_withDelete; }
    // The row being swiped and how far (negative: towards the start), for the delegate.
    int swipedRow() const { return m_swipeRow; }
    int swipeOffset() const { return m_swipeOffset; }

signals:
    void rowTapped(const quorvane::Customer& customer);
    void editRequested(const quorvane::Customer& customer);
    void deleteRequested(const quorvane::Customer& customer);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CustomerRowsModel* m_model;
    bool m_withDelete;
    bool m_swipeToDelete;
    std::optional<QPoint> m_pressAt;
    int m_swipeRow = -1;
    int m_swipeOffset = 0;
};

// Medium layout: the search field above all rows; a tap opens the customer's profile in a sheet,
// the pencil edits, a swipe towards the start deletes after the question.
class CustomerListPanel : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(std::optional<Customer>)> onSelect;
        std::function<void(const Customer&)> onEdit;
    };
    CustomerListPanel(const PageContext& services, Callbacks callbacks, QWidget* parent = nullptr);
    void setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected);
    CustomerRowsView* rows() const { return m_rows; }
    // The swipe's deletion: the question, the soft delete and its message.
    void deleteBySwipe(const Customer& customer);

private:
    PageContext m_services;
    Callbacks m_callbacks;
    std::optional<Customer> m_selected;
    CustomerRowsView* m_rows;
};

// Wide layout: the list card (30 % of the width) with its count, search and rows, and the card of
// the selected customer's details, or an invitation to select or add one.
class CustomerMasterDetailView : public QWidget {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const Customer&)> onSelect;
        std::function<void(const Customer&)> onEdit;
        std::function<void(const Customer&)> onDelete;
        std::function<void()> onAdd;
    };
    CustomerMasterDetailView(const PageContext& services, Callbacks callbacks, QWidget* parent = nullptr);
    void setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected);
    CustomerRowsView* rows() const { return m_rows; }

private:
    void showDetail(const std::optional<Customer>& selected);

    PageContext m_services;
    Callbacks m_callbacks;
    std::optional<Customer> m_shown;
    bool m_detailBuilt = false;
    QFrame* m_listCard;
    QLabel* m_count;
    CustomerRowsView* m_rows;
    QFrame* m_detailCard;
    QWidget* m_detail = nullptr;
};

// A customer of the compact list as a card; it asks before a swipe deletes.
class CustomerCard : public QFrame {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void()> onTap;
        std::function<void()> onLongPress;
        std::function<void()> onDelete;
        std::function<void()> onCall;  // none: no call action
        std::function<void()> onEmail; // none: no e-mail action
    };
    CustomerCard(const Customer& customer, Callbacks callbacks, QWidget* parent = nullptr);
    const Customer& customer() const { return m_customer; }
    // What a completed swipe towards the start does: the question, then onDelete when confirmed.
    QCoro::Task<void> swipeToDelete();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Customer m_customer;
    Callbacks m_callbacks;
    std::optional<QPoint> m_pressAt;
    bool m_swiping = false;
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
