#pragma once

// What an editor save needs of the customers and the loaded lists: which customer a typed party
// name means, and the saved work order put into the lists that are loaded.

#include "domain/catalogue/CustomerRecords.h"
#include "work_orders/editor/WorkOrderSave.h"

#include <QList>
#include <QString>

#include <optional>

namespace quorvane {

class ProviderContainer;

// The customer a typed party name means: the one whose normalised company name is the typed one,
// else the first whose name loosely matches it (word prefix, or every word of the shorter name
// with a digit or three words or more); deleted customers never.
std::optional<Customer> findCustomerMatch(const QList<Customer>& customers, const QString& typedName);

// The saved work order in the paged list (replacing its namesake, else first with the total
// raised by one) and first in the company's list, where those lists exist; none is created.
void putSavedTripInLoadedLists(ProviderContainer& container, const Trip& saved);

} // namespace quorvane
