/*
 * Serves address entries to a list view by role and takes in whole new lists, rows first and
 * selection second. A row counts as unchanged only when its fifteen compared fields all match, so
 * a change that no role shows, such as a new place id, still counts as a difference.
 */
#include "partners/ui/AddressListModel.h"

namespace quorvane {

namespace {

// The tuple holds references into the entry, so comparing copies nothing, but it must not outlive
// that entry. A field added to Address has to be added here too, or changes to it go unnoticed.
auto everyField(const Address& a)
{
    return std::tie(a.id, a.companyId, a.companyName, a.preferredLoadingTime, a.preferredLoadingTimeType,
                    a.preferredLoadingSlotEndTime, a.address, a.lat, a.lng, a.placeId, a.lastUsedComment, a.usageCount,
                    a.lastUsedAt, a.createdAt, a.updatedAt);
}

} // namespace

void AddressListModel::setAddresses(QList<Address> addresses, const QString& selectedId)
{
    setRows(std::move(addresses));
    setSelectedKey(selectedId, selectedRole);
}

bool AddressListModel::sameRow(const Address& a, const Address& b) const
{
    return everyField(a) == everyField(b);
}

QVariant AddressListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Address& address = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return address.companyName;
    case idRole:
        return address.id;
    case addressRole:
        return address.address;
    case usageCountRole:
        return address.usageCount;
    case selectedRole:
        return isSelected(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> AddressListModel::roleNames() const
{
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert({{idRole, "id"}, {addressRole, "address"}, {usageCountRole, "usageCount"}, {selectedRole, "selected"}});
    return names;
}

} // namespace quorvane
