#pragma once

// The steps of an editor save that other features own, wired to them where they exist: a typed
// party name becomes the company's best matching customer (or a new one), and the contact persons
// are stored with their customer. Steps whose owners are not built yet keep the defaults of WorkOrderSaveHooks.

#include "core/models/CustomerRecords.h"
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

// `onCustomerCreated` is told of every customer the save had to create (the editor announces it).
WorkOrderSaveHooks workOrderSaveServices(ProviderContainer& container,
    std::function<void(const Customer&)> onCustomerCreated = [](const Customer&) {});

// The saved work order in the paged list (replacing its namesake, else first with the total
// raised by one) and first in the company's list, where those lists exist; none is created.
void putSavedTripInLoadedLists(ProviderContainer& container, const Trip& saved);

} // namespace quorvane
