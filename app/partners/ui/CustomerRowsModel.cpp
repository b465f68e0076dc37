/*
 * Answers a view's role queries from the customer records held by the keyed list base class, which
 * also keeps track of the selected id.
 */
#include "partners/ui/CustomerRowsModel.h"

namespace quorvane {

void CustomerRowsModel::setCustomers(QList<Customer> customers, const QString& selectedId)
{
    // The rows go in first, so that the selected id is looked up among the new customers.
    setRows(std::move(customers));
    setSelectedKey(selectedId, selectedRole);
}

QVariant CustomerRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Customer& customer = at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return customer.name;
    case Qt::ToolTipRole:
    case emailRole:
        return customer.email;
    case idRole:
        return customer.id;
    case phoneRole:
        // A missing number becomes an invalid QVariant, which a caller can tell apart from a
        // stored empty text. The address below works the same way.
        return customer.phoneNumber ? QVariant(*customer.phoneNumber) : QVariant();
    case addressRole:
        return customer.address ? QVariant(*customer.address) : QVariant();
    case selectedRole:
        return isSelected(index.row());
    default:
        return {};
    }
}

QHash<int, QByteArray> CustomerRowsModel::roleNames() const
{
    // Starts from the inherited names, so the standard roles stay available beside the customer
    // ones.
    QHash<int, QByteArray> names = KeyedListModel::roleNames();
    names.insert({{idRole, "id"}, {emailRole, "email"}, {phoneRole, "phone"}, {addressRole, "address"},
                  {selectedRole, "selected"}});
    return names;
}

} // namespace quorvane
