#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include "core/ui/ItemListView.h"

namespace quorvane {

class CustomerRowsModel;

// The customer rows of the wide layouts: avatar, name, e-mail and the end buttons (edit, and
// delete when asked). Rows can be swiped towards the start when `swipeToDelete` is on.
class CustomerRowsView : public ItemListView {
    Q_OBJECT
public:
    enum class Button { edit, remove };
    CustomerRowsView(bool withDeleteButton, bool swipeToDelete, QWidget* parent = nullptr);

    void setCustomers(QList<Customer> customers, QString selectedId);
    CustomerRowsModel* rowsModel() const { return m_model; }
    // Where a row's end button is drawn (viewport coordinates).
    QRect buttonRect(int row, Button button) const;
    bool withDeleteButton() const { return m_withDelete; }

signals:
    void rowTapped(const quorvane::Customer& customer);
    void editRequested(const quorvane::Customer& customer);
    void deleteRequested(const quorvane::Customer& customer);

private:
    CustomerRowsModel* m_model;
    bool m_withDelete;
};

} // namespace quorvane
