#pragma once

// The records a saved work order names, as a test sees them: no customer or contact found, no
// contact list, the vehicles and the driver from the fleet. A test overrides what it looks at.

#include "work_orders/editor/LoadedWorkOrder.h"

namespace quorvane::testing {

class RecordLookupsFake : public LoadedRecordLookups {
public:
    QCoro::Task<std::optional<Customer>> resolveLoadedCustomer(QString) override { co_return std::nullopt; }
    QCoro::Task<std::optional<CustomerContractor>> resolveLoadedContact(QString, QString) override { co_return std::nullopt; }
    bool listsContacts() override { return false; }
    QCoro::Task<QList<CustomerContractor>> loadContacts(QString) override { co_return {}; }
    std::shared_ptr<LoadedVehicleLookups> vehicles() override { return nullptr; }
};

} // namespace quorvane::testing
