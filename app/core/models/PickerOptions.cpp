#include "core/models/PickerOptions.h"

namespace quorvane {

DriverOption::IdentityKey DriverOption::identityKey() const
{
    if (isFleet())
        return {QStringLiteral("worker"), workerId, std::nullopt};
    if (isCustomerSaved())
        return {QStringLiteral("saved"), customerId, customerDriverId};
    return {QStringLiteral("typed"), name.simplified().toLower(), phone};
}

} // namespace quorvane
