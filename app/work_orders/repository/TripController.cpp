#include "work_orders/repository/TripController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/SignalWait.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/records/TripDerivedValues.h"

#include <QPointer>

namespace quorvane {

TripController::TripController(TripsRepository& repository, std::shared_ptr<TripControllerEffects> effects, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_effects(std::move(effects))
{
}

void TripController::publish(TripState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> TripController::deleteTrip(QString id)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(TripStateLoading{});
    std::exception_ptr failure;
    try {
        co_await m_repository.deleteTrip(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        publish(TripStateError{failureText(failure)});
        co_return;
    }
    m_effects->removeFromLists(id);
    publish(TripStateDeleted{});
}

QCoro::Task<bool> TripController::setActivityCompleted(QString id, int stopIndex, bool completed)
{
    QPointer<TripController> self(this);
    const quint64 ticket = ++m_stopJobsRequested[id];
    // The change before this one (of the same work order) ends first, failed or not.
    while (self && m_stopJobsEnded.value(id) + 1 < ticket) {
        auto ended = nextSignal(this, &TripController::stopJobEnded);
        co_await std::move(ended);
    }
    if (!self)
        co_return false;
    m_effects->showStopInLists(id, stopIndex, completed);
    std::exception_ptr failure;
    Trip trip;
    try {
        auto storing = m_repository.setStopCompletion(id, stopIndex, completed);
        trip = co_await std::move(storing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        m_effects->showStopInLists(id, stopIndex, !completed);
        m_effects->afterStopFailure(id);
        publish(TripStateError{failureText(failure)});
    } else {
        applySavedTrip(trip);
        // The GPS distance of a work order just completed is measured beside the stored change.
        if (isTripCompleted(trip))
            startOwnedTask(this, QStringLiteral("completionFollowUp"), [effects = m_effects, trip] { return effects->afterCompletion(trip); });
    }
    m_stopJobsEnded[id] = ticket;
    if (m_stopJobsRequested.value(id) == ticket) {
        m_stopJobsRequested.remove(id);
        m_stopJobsEnded.remove(id);
    }
    emit stopJobEnded(id);
    co_return !failure;
}

void TripController::applySavedTrip(const Trip& trip)
{
    m_effects->replaceInLists(trip);
    m_effects->afterUpdate(trip);
    publish(TripStateSuccess{trip});
}

QCoro::Task<Trip> TripController::saveQuickEdit(Trip opened, Trip edited, std::optional<CustomerDriver> carrierDriver,
    std::optional<int> stopIndex)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    bool conflict = false;
    Trip saved;
    try {
        saved = co_await m_repository.saveQuickEdit(opened, edited, stopIndex);
    } catch (const RevisionConflictError&) {
        conflict = true;
    }
    // The account ended meanwhile: the caller hears what the save answered, and nothing of the
    // controller, its lists or its repository is touched.
    if (!alive && conflict)
        throw RevisionConflictError();
    if (!alive)
        co_return saved;
    if (conflict) {
        m_repository.invalidateTrip(opened.id);
        if (m_effects->forgetTrip(opened.id)) {
            std::optional<Trip> fresh;
            try {
                fresh = co_await m_repository.fetchTrip(opened.id, true);
            } catch (...) {
                // The conflict is what the caller must hear; the lists catch up on their next load.
            }
            if (fresh && alive)
                applySavedTrip(*fresh);
        }
        throw RevisionConflictError();
    }
    if (saved == opened)
        co_return saved;
    applySavedTrip(saved);
    const bool vehicleOrDriverChanged = saved.truckId != opened.truckId || saved.truckPlateNumber != opened.truckPlateNumber
        || saved.trailerId != opened.trailerId || saved.trailerPlateNumber != opened.trailerPlateNumber
        || saved.driverId != opened.driverId || saved.driverName != opened.driverName || saved.driverPhone != opened.driverPhone;
    // Held across the waits: the controller may go with its account meanwhile.
    const std::shared_ptr<TripControllerEffects> effects = m_effects;
    if (isForwardedTrip(saved) && vehicleOrDriverChanged) {
        try {
            QCoro::Task<void> syncing = effects->syncCarrierAssets(saved, carrierDriver);
            co_await std::move(syncing);
        } catch (...) {
            // The carrier's history is a convenience; the edit itself is stored.
        }
    }
    const bool truckUnchanged = saved.truckId == opened.truckId && saved.truckPlateNumber == opened.truckPlateNumber;
    // The effects reach into the account: none once it has ended.
    if (!alive)
        co_return saved;
    if (!truckUnchanged || stopIndex) {
        try {
            QCoro::Task<void> refreshing = effects->refreshGeofenceLinks(saved);
            co_await std::move(refreshing);
        } catch (...) {
            // Links are refreshed again by the next save; the edit itself is stored.
        }
    }
    co_return saved;
}

QCoro::Task<Trip> TripController::updateTrip(TripSaveValues values, QString id, QString number,
    std::optional<Instant> expectedUpdatedAt)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(TripStateLoading{});
    std::exception_ptr failure;
    Trip saved;
    try {
        if (number.trimmed().isEmpty())
            throw ArgumentError(u"Trip number cannot be empty"_qs);
        if (values.stops.isEmpty())
            throw ArgumentError(u"At least one activity is required"_qs);
        for (const TripActivity& stop : std::as_const(values.stops)) {
            if (stop.address.trimmed().isEmpty())
                throw ArgumentError(u"All activities must have an address"_qs);
        }
        saved = co_await m_repository.updateTrip(std::move(values), id, number, expectedUpdatedAt);
    } catch (...) {
        failure = std::current_exception();
    }
    // The account ended meanwhile: the caller hears what the write answered, nothing else.
    if (failure) {
        if (alive)
            publish(TripStateError{failureText(failure)});
        std::rethrow_exception(failure);
    }
    if (alive)
        applySavedTrip(saved);
    co_return saved;
}

} // namespace quorvane
