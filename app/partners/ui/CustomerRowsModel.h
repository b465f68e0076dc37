#pragma once

#ifndef Q_MOC_RUN
#include "domain/catalogue/CustomerRecords.h"
#endif

#include "core/ui/KeyedListModel.h"

namespace quorvane {

// The customers a list shows, in the order given, with the selected one marked. The display role
// is the name, the tooltip the e-mail address.
class CustomerRowsModel : public KeyedListModel<Customer> {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole,
        emailRole,
        // The phone number and address as stored: none when there is none.
        phoneRole,
        addressRole,
        selectedRole,
    };

    using KeyedListModel::KeyedListModel;

    void setCustomers(QList<Customer> customers, const QString& selectedId = {});
    const Customer& customerAt(int row) const { return at(row); }
    int rowOfCustomer(const QString& id) const { return rowOfKey(id); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const Customer& customer) const override { return customer.id; }
};

} // namespace quorvane
