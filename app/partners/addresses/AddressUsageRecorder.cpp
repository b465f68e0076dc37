/*
 * Learns address book entries from a saved work order. stopAddressOf turns a stop into the data
 * worth keeping or rejects it, and recordTripAddressUsage sends the results to the repository one
 * stop at a time, entry first, because the customer usage needs the entry's id.
 */
#include "partners/api/AddressUsageRecorder.h"

#include "partners/api/AddressRepository.h"

#include <QDateTime>

namespace quorvane {

namespace {

// Pads both parts to two digits: five past seven gives "07:05".
QString instantHourMinute(const Instant& instant)
{
    const QTime time = instant.toDateTime().time();
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace

std::optional<StopAddress> stopAddressOf(const TripActivity& stop)
{
    if (!stop.companyName || stop.companyName->isEmpty() || stop.address.isEmpty())
        return std::nullopt;
    StopAddress out;
    out.address = stop.address;
    out.companyName = *stop.companyName;
    out.lat = stop.lat;
    out.lng = stop.lng;
    // A slot from 08:00 to 10:30 gives "08:00" and "10:30"; other timed types give the first only.
    if (stop.timeType != TimeType::none)
        out.preferredTime = instantHourMinute(stop.dateTime);
    if (stop.timeType == TimeType::slot && stop.slotEndTime)
        out.slotEndTime = instantHourMinute(*stop.slotEndTime);
    out.preferredTimeType = storedValue(stop.timeType);
    return out;
}

QCoro::Task<void> AddressUsageRecorder::recordTripAddressUsage(Trip trip)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    // Each stop is awaited before the next, so a second stop at the same place finds the entry the
    // first one made.
    for (const TripActivity& stop : trip.activities) {
        const std::optional<StopAddress> place = stopAddressOf(stop);
        if (!place)
            continue;
        const Address entry = co_await m_repository.upsertStopAddress(*place);
        // The account ended meanwhile: the stops left are not learnt.
        if (!alive)
            co_return;
        // Other activities teach the address but no customer usage.
        const bool counted = stop.type == TripActivityType::loading || stop.type == TripActivityType::unloading;
        if (counted && trip.customerId && !trip.customerId->isEmpty()) {
            co_await m_repository.recordAddressCustomerUsage(storedValue(stop.type), entry.id, *trip.customerId, trip.id);
            if (!alive)
                co_return;
        }
    }
}

} // namespace quorvane
