#include "partners/ui/AddressListModel.h"

namespace quorvane {

namespace {

auto everyField(const Address& a)
{
    return std::tie(a.id, a.companyId, a.companyName, a.preferredLoadingTime, a.preferredLoadingTimeType,
                    a.preferredLoadingSlotEndTime, a.address, a.lat, a.lng, a.placeId, a.lastUsedComment, a.usageCount,
                    a.lastUsedAt, a.createdAt, a.updatedAt);
}

} // namespace

void AddressListModel::setAddresses(QList<Address> addresses, QString selectedId)
{
    setRows(std::move(addresses));
    if (selectedId == m_selectedId)
        return;
    const QString before = std::exchange(m_selectedId, std::move(selectedId));
    rowsChanged([&](const Address& address) {
        return !address.id.isEmpty() && (address.id == before || address.id == m_selectedId);
    }, {selectedRole});
}

const Address* AddressListModel::addressOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const AddressListModel*>(index.model());
    return model && index.row() < model->rowCount() ? &model->at(index.row()) : nullptr;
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
        return !m_selectedId.isEmpty() && address.id == m_selectedId;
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
