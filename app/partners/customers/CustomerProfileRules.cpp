/*
 * Derives the avatar letter and the per-address usage totals from data passed in, without keeping
 * any state.
 */
#include "partners/customers/CustomerProfileRules.h"

#include <QHash>

namespace quorvane {

QString customerAvatarLetter(const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // A letter outside the basic plane is two code units: keep both.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

QList<AddressUsageGroup> groupAddressUsages(const QList<AddressCustomerUsage>& rows)
{
    QList<AddressUsageGroup> groups;
    // Holds positions, not pointers, because appending to groups can move its elements. Rows A
    // loading 3, B unloading 2, A unloading 1 give A with 3 and 1, then B with 0 and 2.
    QHash<QString, qsizetype> indexOf;
    for (const AddressCustomerUsage& row : rows) {
        auto it = indexOf.find(row.addressId);
        if (it == indexOf.end()) {
            // The size before the append is the new group's position.
            it = indexOf.insert(row.addressId, groups.size());
            groups.append({row.addressId, row.addressCompanyName, row.addressText, 0, 0});
        }
        AddressUsageGroup& group = groups[*it];
        if (row.activityType == u"loading")
            group.loading += row.usageCount;
        else if (row.activityType == u"unloading")
            group.unloading += row.usageCount;
    }
    return groups;
}

} // namespace quorvane
