#include "work_orders/repository/TripController.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/FailureText.h"
#include "work_orders/api/TripsRepository.h"

namespace quorvane {

TripController::TripController(TripsRepository& repository, std::function<void(const QString&)> removeFromLists,
    std::function<void(const Trip&)> replaceInLists, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_removeFromLists(std::move(removeFromLists))
    , m_replaceInLists(std::move(replaceInLists))
{
}

void TripController::publish(TripState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> TripController::deleteTrip(QString id)
{
    publish(TripStateLoading{});
    std::exception_ptr failure;
    try {
        co_await m_repository.deleteTrip(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(TripStateError{failureText(failure)});
        co_return;
    }
    m_removeFromLists(id);
    publish(TripStateDeleted{});
}

QCoro::Task<bool> TripController::setActivityCompleted(QString id, int stopIndex, bool completed)
{
    std::exception_ptr failure;
    Trip trip;
    try {
        trip = co_await m_repository.setStopCompletion(id, stopIndex, completed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(TripStateError{failureText(failure)});
        co_return false;
    }
    m_replaceInLists(trip);
    publish(TripStateSuccess{trip});
    co_return true;
}

void TripController::setSaveFollowUps(SaveFollowUp syncCarrierAssets, SaveFollowUp refreshGeofenceLinks)
{
    m_syncCarrierAssets = std::move(syncCarrierAssets);
    m_refreshGeofenceLinks = std::move(refreshGeofenceLinks);
}

QCoro::Task<Trip> TripController::updateTrip(TripSaveValues values, QString id, QString number,
    std::optional<Instant> expectedUpdatedAt)
{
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
        if (m_syncCarrierAssets) {
            SaveFollowUp sync = m_syncCarrierAssets;
            startOwnedTask(this, QStringLiteral("tripSyncCarrierAssets"), [sync, saved] { return sync(saved); });
        }
        if (m_refreshGeofenceLinks)
            co_await m_refreshGeofenceLinks(saved);
        m_replaceInLists(saved);
        m_afterUpdate(saved);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(TripStateError{failureText(failure)});
        std::rethrow_exception(failure);
    }
    publish(TripStateSuccess{saved});
    co_return saved;
}

} // namespace quorvane
