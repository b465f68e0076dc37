#pragma once

// Assigning a work order to a truck or a driver by dropping its card on that resource's row: which
// drops are taken, the overlap that asks first, the guard against two reassignments of one work
// order at once, and the save of the work order with the row's truck (and trailer) or driver. The
// server decides what the work order may take and whether it changed meanwhile.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/ProviderContainer.h"
#include "work_orders/views/DispatchGridLayout.h"

#include <QSet>
#include <QString>

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The ids of the work orders whose reassignment runs; every change publishes a new set.
extern const Provider<QSet<QString>> dispatchReassignInFlightProvider;

// Whether another booking of the row (not of the same work order) overlaps the dragged one in
// full instants: touching bookings do not.
bool dispatchBookingOverlapsRow(const DispatchBooking& dragged, const DispatchResourceRow& row);

// Whether a day cell of `row` takes the dragged work order: an id, not being reassigned, and a
// resource of the row that differs from the work order's.
bool dispatchCellAccepts(const DispatchBooking& dragged, const DispatchResourceRow& row, const QSet<QString>& inFlight);
// A resource card takes every work order with an id (the service refuses the rest).
bool dispatchResourceCardAccepts(const DispatchBooking& dragged);

class DispatchAssignmentService {
public:
    explicit DispatchAssignmentService(ProviderContainer& container) : m_container(container) {}

    // Reads the work order afresh and saves it with the row's truck (and the row's trailer when it
    // has one) or driver; the fresh copy unchanged when it has that resource already. StateError
    // "This work order is already being reassigned", "This work order is no longer available",
    // "Cannot assign work order to a missing driver resource" / "... truck resource"; the save's
    // own failures otherwise.
    QCoro::Task<Trip> assign(DispatchResourceRow row, Trip workOrder);

private:
    QCoro::Task<Trip> reassign(Trip fresh, std::optional<QString> truckId, std::optional<QString> truckPlate,
        std::optional<QString> trailerId, std::optional<QString> trailerPlate, std::optional<QString> driverId,
        std::optional<QString> driverName, std::optional<QString> driverPhone);
    void publishInFlight(QSet<QString> ids);

    // The service ends with its account, also while an assignment waits: the assignment touches
    // the account again only while its ticket of `m_lifetime` holds.
    ProviderContainer& m_container;
    AsyncGuard m_lifetime;
};

extern const Provider<DispatchAssignmentService> dispatchAssignmentServiceProvider;

} // namespace quorvane
