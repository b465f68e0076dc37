#pragma once

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <qcoro/qcorotask.h>

namespace quorvane {

class AddressRepository;

// What a stop of a saved work order teaches the address book, or none when it is no place (no
// company name or no address text). Times are the stop's wall-clock hour and minute, "HH:mm".
std::optional<struct StopAddress> stopAddressOf(const TripActivity& stop);

// Learns the places of saved work orders: each stop with a company name and an address becomes
// or refreshes an address-book entry, and the loading and unloading stops of a work order with a
// customer count one use of that entry by that customer.
class AddressUsageRecorder {
public:
    explicit AddressUsageRecorder(AddressRepository& repository) : m_repository(repository) {}

    // The stops in order, one after another; the first failure ends the run (entries written
    // before it stay) and is raised. The work-order save starts this without waiting for it.
    QCoro::Task<void> recordTripAddressUsage(Trip trip);

private:
    // The recorder and its repository end with their account, also while a run waits for an
    // answer: the run goes on to the next stop only while `m_lifetime`'s ticket holds.
    AddressRepository& m_repository;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
