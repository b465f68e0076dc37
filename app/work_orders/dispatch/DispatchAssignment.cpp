/*
 * Checks whether a dragged booking may land on a board row, then moves the work order to that
 * row's truck or driver. The cell and card checks only look at data the board already holds.
 * `assign` marks the id in a shared set, reads the work order again, and hands `reassign` the
 * fresh copy with one resource swapped. Whether the save succeeds or fails, the id leaves the set
 * before the caller hears the outcome, unless the service ended first.
 */
#include "work_orders/dispatch/DispatchAssignment.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/repository/TripController.h"

namespace quorvane {

namespace {

// Every value of the stored work order that a save writes.
TripSaveValues saveValuesOf(const Trip& trip)
{
    // A value left out here reaches the save as the default of `TripSaveValues`, not as the stored
    // one, so a field added there needs its line here too.
    TripSaveValues v;
    v.stops = trip.activities;
    v.activityFormRows = trip.activityFormRows;
    v.additionalComments = trip.additionalComments;
    v.truckId = trip.truckId;
    v.typedTruckPlate = trip.truckPlateNumber;
    v.trailerId = trip.trailerId;
    v.trailerPlateNumber = trip.trailerPlateNumber;
    v.driverId = trip.driverId;
    v.driverName = trip.driverName;
    v.driverPhone = trip.driverPhone;
    v.customerId = trip.customerId;
    v.customerName = trip.customerName;
    v.isForwarder = trip.isForwarder;
    v.supplierId = trip.supplierId;
    v.supplierName = trip.supplierName;
    v.supplierOrderNumber = trip.supplierOrderNumber;
    v.supplierPaymentTermDays = trip.supplierPaymentTermDays;
    v.clientPaymentTermDays = trip.clientPaymentTermDays;
    v.paymentTermDays = trip.paymentTermDays;
    v.supplierContractorId = trip.supplierContractorId;
    v.supplierContractorName = trip.supplierContractorName;
    v.supplierContractorPhone = trip.supplierContractorPhone;
    v.supplierContractorEmail = trip.supplierContractorEmail;
    v.contractorId = trip.contractorId;
    v.contractorName = trip.contractorName;
    v.contractorPhone = trip.contractorPhone;
    v.contractorEmail = trip.contractorEmail;
    v.supplierPrice = trip.supplierPrice;
    v.clientPrice = trip.clientPrice;
    v.forwarderProfit = trip.forwarderProfit;
    v.pricingConfiguration = trip.pricingConfiguration;
    v.goods = trip.goods;
    v.arrivalGeofenceSettings = trip.arrivalGeofenceSettings;
    v.predictiveEtaSettings = trip.predictiveEtaSettings;
    return v;
}

bool present(const std::optional<QString>& text)
{
    // An unset text and an empty one both count as absent.
    return text && !text->isEmpty();
}

} // namespace

const Provider<QSet<QString>> dispatchReassignInFlightProvider{"dispatchReassignInFlight", ProviderScope::account,
    [](Ref&) { return QSet<QString>{}; }};

bool dispatchBookingOverlapsRow(const DispatchBooking& dragged, const DispatchResourceRow& row)
{
    for (const DispatchBooking& other : row.bookings) {
        // The row may already hold the dragged work order, which would otherwise overlap itself.
        if (other.trip.id == dragged.trip.id)
            continue;
        // Both comparisons are strict: 08:00-12:00 against 12:00-15:00 is free, against
        // 11:00-15:00 it overlaps.
        if (other.start < dragged.end && dragged.start < other.end)
            return true;
    }
    return false;
}

bool dispatchCellAccepts(const DispatchBooking& dragged, const DispatchResourceRow& row, const QSet<QString>& inFlight)
{
    const Trip& trip = dragged.trip;
    if (trip.id.isEmpty() || inFlight.contains(trip.id))
        return false;
    // A work order without a driver compares as an empty id, which differs from the row's
    // non-empty one, so it is accepted. The truck case below works the same way.
    if (row.kind == DispatchBoardGroupMode::driver)
        return !row.driverId.isEmpty() && trip.driverId.value_or(QString()) != row.driverId;
    return !row.truckId.isEmpty() && trip.truckId.value_or(QString()) != row.truckId;
}

bool dispatchResourceCardAccepts(const DispatchBooking& dragged)
{
    // The resource is not compared here: `assign` returns the fresh copy unsaved when it already
    // matches.
    return !dragged.trip.id.isEmpty();
}

void DispatchAssignmentService::publishInFlight(QSet<QString> ids)
{
    m_container.set(dispatchReassignInFlightProvider, std::move(ids));
}

QCoro::Task<Trip> DispatchAssignmentService::assign(DispatchResourceRow row, Trip workOrder)
{
    // Taken before the first wait, so it can tell afterwards whether the service still exists.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    const QString id = workOrder.id;
    // No wait lies between this check and the insert below, so a second call for the same id finds
    // it in the set. The throw is outside the `try`, which leaves the running call's entry in
    // place.
    if (m_container.read(dispatchReassignInFlightProvider).contains(id))
        throw StateError(u"This work order is already being reassigned"_qs);
    {
        QSet<QString> ids = m_container.read(dispatchReassignInFlightProvider);
        ids.insert(id);
        publishInFlight(std::move(ids));
    }
    // Holds the error until the id is out of the set, so one cleanup serves both outcomes.
    std::exception_ptr failure;
    Trip result;
    try {
        TripsRepository& repository = m_container.read(tripsRepositoryProvider);
        const std::optional<Trip> fresh = co_await repository.fetchTrip(id, true);
        // After a wait the service may be gone, and its members must not be touched before this
        // check.
        if (!alive)
            throw OwnerGoneError();
        if (!fresh)
            throw StateError(u"This work order is no longer available"_qs);
        if (row.kind == DispatchBoardGroupMode::driver) {
            if (row.driverId.isEmpty() || !present(row.driverName))
                throw StateError(u"Cannot assign work order to a missing driver resource"_qs);
            // Compared with the fresh copy, since the dropped card may be older than the stored
            // work order.
            if (fresh->driverId == row.driverId) {
                result = *fresh;
            } else {
                result = co_await reassign(*fresh, fresh->truckId, fresh->truckPlateNumber, fresh->trailerId,
                    fresh->trailerPlateNumber, row.driverId, row.driverName, row.driverPhone);
            }
        } else {
            if (row.truckId.isEmpty() || row.truckPlate.isEmpty())
                throw StateError(u"Cannot assign work order to a missing truck resource"_qs);
            if (fresh->truckId == row.truckId) {
                result = *fresh;
            } else {
                // A truck row without a trailer of its own, such as one whose bookings use
                // different trailers, leaves the work order's trailer as it is.
                const auto trailerId = row.trailerId ? row.trailerId : fresh->trailerId;
                const auto trailerPlate = row.trailerPlate ? row.trailerPlate : fresh->trailerPlateNumber;
                result = co_await reassign(*fresh, row.truckId, row.truckPlate, trailerId, trailerPlate, fresh->driverId,
                    fresh->driverName, fresh->driverPhone);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Covers the wait inside `reassign` as well, and comes before the container is read again.
    if (!alive)
        throw OwnerGoneError();
    // The set as it is now: other reassignments may have come and gone meanwhile.
    QSet<QString> ids = m_container.read(dispatchReassignInFlightProvider);
    ids.remove(id);
    publishInFlight(std::move(ids));
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<Trip> DispatchAssignmentService::reassign(Trip fresh, std::optional<QString> truckId,
    std::optional<QString> truckPlate, std::optional<QString> trailerId, std::optional<QString> trailerPlate,
    std::optional<QString> driverId, std::optional<QString> driverName, std::optional<QString> driverPhone)
{
    // Starting from every stored value means that only the seven resource values below can differ
    // from the fresh copy.
    TripSaveValues values = saveValuesOf(fresh);
    values.truckId = std::move(truckId);
    values.typedTruckPlate = std::move(truckPlate);
    values.trailerId = std::move(trailerId);
    values.trailerPlateNumber = std::move(trailerPlate);
    values.driverId = std::move(driverId);
    values.driverName = std::move(driverName);
    values.driverPhone = std::move(driverPhone);
    TripController& controller = m_container.read(tripControllerProvider);
    // The `updatedAt` sent along belongs to the copy the values came from, not to the dropped
    // card.
    const Trip updated = co_await controller.updateTrip(std::move(values), fresh.id, fresh.tripNumber, fresh.updatedAt);
    co_return updated;
}

const Provider<DispatchAssignmentService> dispatchAssignmentServiceProvider{"dispatchAssignmentService",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<DispatchAssignmentService>(ref.container()); }};

} // namespace quorvane
