#pragma once

// What the files of CustomersRepository share (CustomersRepository.cpp,
// CustomersRepositoryContacts.cpp, CustomersRepositoryVehicles.cpp): the customers table and the
// text of a row's column. Internal to the repository.

#include "core/runtime/Json.h"
#include "core/runtime/JsonReader.h"

#include <QString>

namespace quorvane {

namespace customers_repository_detail {

inline const QString kCustomers = QStringLiteral("customers");

// The column's text; empty when the row has none or it is not a string.
inline QString customerText(const Json& row, const char* key)
{
    return JsonReader(row).textOr(key);
}

} // namespace customers_repository_detail

} // namespace quorvane
