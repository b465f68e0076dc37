#pragma once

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
    AddressRepository& m_repository;
};

} // namespace quorvane
