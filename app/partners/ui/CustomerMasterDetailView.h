#pragma once

// The customers' list beside the selected customer's details, on wide screens.

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#include "partners/ui/CustomerProfileSheet.h"
#include "partners/ui/CustomerProfileWidgets.h"
#include "partners/ui/CustomerRowsView.h"
#endif

#include <QFrame>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;

namespace quorvane {

// Wide layout: the list card (30 % of the width) with its count, search and rows, and the card of
// the selected customer's details, or an invitation to select or add one.
class CustomerMasterDetailView : public QWidget {
    Q_OBJECT
public:
    CustomerMasterDetailView(const PageContext& services, QWidget* parent = nullptr);
    // `more`: further pages may follow the rows given.
    void setCustomers(const QList<Customer>& customers, const std::optional<Customer>& selected, bool more = false);
    CustomerRowsView* rows() const { return m_rows; }

signals:
    void customerSelected(const quorvane::Customer& customer);
    void editRequested(const quorvane::Customer& customer);
    void deleteRequested(const quorvane::Customer& customer);
    void addRequested();

private:
    void showDetail(const std::optional<Customer>& selected);

    PageContext m_services;
    std::optional<Customer> m_shown;
    bool m_detailBuilt = false;
    QFrame* m_listCard;
    QLabel* m_count;
    CustomerRowsView* m_rows;
    QFrame* m_detailCard;
    QWidget* m_detail = nullptr;
};

} // namespace quorvane
