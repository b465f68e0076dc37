#pragma once

// Pure rules of the customer profile views.

#include "domain/catalogue/AddressRecords.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

// The letter of a customer's avatar: the first character of the name upper-cased, "?" for an
// empty name.
QString customerAvatarLetter(const QString& name);

// One address-book entry as "Addresses Used" lists it.
struct AddressUsageGroup {
    QString addressId;
    std::optional<QString> companyName;
    std::optional<QString> address;
    qint64 loading = 0;
    qint64 unloading = 0;
};

// The customer's usage rows grouped by address in the order of each address's first row (so the
// address with the highest single count leads), the loading and unloading counts summed; rows of
// other stop kinds count in neither. Names and texts come from the group's first row.
QList<AddressUsageGroup> groupAddressUsages(const QList<AddressCustomerUsage>& rows);

} // namespace quorvane
