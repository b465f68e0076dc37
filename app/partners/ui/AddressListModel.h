#pragma once

#include "core/ui/KeyedListModel.h"
#include "domain/catalogue/AddressRecords.h"

namespace quorvane {

// The address book's entries a list shows, in the order given, with the selected one marked. The
// display role is the company's name.
class AddressListModel : public KeyedListModel<Address> {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole,
        addressRole,
        usageCountRole,
        selectedRole,
    };

    using KeyedListModel::KeyedListModel;

    void setAddresses(QList<Address> addresses, const QString& selectedId = {});
    const Address& addressAt(int row) const { return at(row); }
    int rowOfAddress(const QString& id) const { return rowOfKey(id); }

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const Address& address) const override { return address.id; }
    // An entry's equality is its id, name and address; a row shows more of it and hands on all of it.
    bool sameRow(const Address& a, const Address& b) const override;
};

} // namespace quorvane
