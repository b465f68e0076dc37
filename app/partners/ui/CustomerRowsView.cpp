/*
 * Joins the customer model and the row delegate in one list view, and turns the list's index-based
 * taps and swipes into signals that carry the customer.
 */
#include "partners/ui/CustomerRowsView.h"

#include "partners/ui/CustomerRowDelegate.h"
#include "partners/ui/CustomerRowsModel.h"

namespace quorvane {

CustomerRowsView::CustomerRowsView(bool withDeleteButton, bool swipeToDelete, QWidget* parent)
    : ItemListView(parent), m_model(new CustomerRowsModel(this)), m_withDelete(withDeleteButton)
{
    setObjectName(QStringLiteral("customerList"));
    setModel(m_model);
    setItemDelegate(new CustomerRowDelegate(withDeleteButton, this));
    setUniformItemSizes(true);
    // The rows stand on the list's own ground.
    viewport()->setAutoFillBackground(true);
    if (swipeToDelete)
        setSwipeFraction(0.4);
    connect(this, &ItemListView::tapped, this, [this](const QModelIndex& index, int area) {
        // Copied, not referenced: a receiver of the signal may call setCustomers(), which replaces
        // the rows the reference would point into.
        const Customer customer = m_model->customerAt(index.row());
        if (area == CustomerRowDelegate::edit)
            emit editRequested(customer);
        else if (area == CustomerRowDelegate::remove)
            emit deleteRequested(customer);
        else
            emit rowTapped(customer);
    });
    // The row comes back at once; the question decides.
    connect(this, &ItemListView::swiped, this, [this](const QModelIndex& index) {
        // Read before springBack() and again as a copy, so that the signal does not depend on the
        // index or the rows afterwards.
        const Customer customer = m_model->customerAt(index.row());
        springBack();
        emit deleteRequested(customer);
    });
}

void CustomerRowsView::setCustomers(QList<Customer> customers, QString selectedId)
{
    m_model->setCustomers(std::move(customers), std::move(selectedId));
}

QRect CustomerRowsView::buttonRect(int row, Button button) const
{
    // Without the bin the delegate offers no remove area, so either button then yields the
    // rectangle of edit.
    const bool edit = button == Button::edit || !m_withDelete;
    return areaRect(m_model->index(row), edit ? CustomerRowDelegate::edit : CustomerRowDelegate::remove);
}

} // namespace quorvane
