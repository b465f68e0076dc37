/*
 * Derives the identity of a driver option and the text forms of the driver, truck and trailer
 * options. The texts show whether an option is linked to a fleet or customer entry, not the ids
 * themselves.
 */
#include "core/models/PickerOptions.h"

namespace quorvane {

DriverOption::IdentityKey DriverOption::identityKey() const
{
    // The first match wins, so fleet takes precedence over customer-saved. The leading tag keeps
    // equal ids from different sources apart.
    if (isFleet())
        return {QStringLiteral("worker"), workerId, std::nullopt};
    if (isCustomerSaved())
        return {QStringLiteral("saved"), customerId, customerDriverId};
    // Spacing and case do not separate typed names: " Max  B " becomes "max b". The phone is
    // compared as given.
    return {QStringLiteral("typed"), name.simplified().toLower(), phone};
}

QString DriverOption::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("name", name)
        .add("phone", phone)
        .add("fleet", isFleet())
        .add("customer", isCustomerSaved())
        .add("prioritized", prioritized)
        .finish();
}

QString TruckOption::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("plateNumber", plateNumber)
        .add("fleet", picker_detail::carries(truckId))
        .add("customer", picker_detail::carries(customerTruckId))
        .add("prioritized", prioritized)
        .finish();
}

QString TrailerOption::ownTextForm() const
{
    return records::TextFormBuilder(recordName)
        .add("plateNumber", plateNumber)
        .add("fleet", picker_detail::carries(trailerId))
        .add("customer", picker_detail::carries(customerTrailerId))
        .add("prioritized", prioritized)
        .finish();
}

} // namespace quorvane
