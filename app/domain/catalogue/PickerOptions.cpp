/*
 * Decides which driver entries count as the same one and gives the picker entries their text. The
 * text forms report whether a fleet or customer record is carried as a flag and leave its id out.
 */
#include "domain/catalogue/PickerOptions.h"

#include <QStringList>

namespace quorvane {

DriverOption::IdentityKey DriverOption::identityKey() const
{
    // The fleet test comes first: an entry with worker id w1 and saved row c7 is keyed by w1, so
    // it equals a plain w1 entry.
    if (isFleet())
        return {QStringLiteral("worker"), workerId, std::nullopt};
    if (isCustomerSaved())
        return {QStringLiteral("saved"), customerId, customerDriverId};
    // The phone is compared as written, so one name with two spellings of a number stays two
    // entries.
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

QString TrailerOption::label() const
{
    // Tested first, so that a trailer type or make held by the no-trailer entry is not shown.
    if (isNone)
        return plateNumber;
    if (trailerType && !trailerType->isEmpty())
        return plateNumber + u" ("_qs + *trailerType + u')';
    QStringList parts;
    // Blank parts are skipped before the join, so a trailer with only a make gives "plate (make)"
    // without a stray blank.
    for (const std::optional<QString>& part : {make, model}) {
        if (part && !part->isEmpty())
            parts.append(*part);
    }
    const QString joined = parts.join(u' ');
    return joined.isEmpty() ? plateNumber : plateNumber + u" ("_qs + joined + u')';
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
