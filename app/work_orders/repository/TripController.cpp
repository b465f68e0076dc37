#include "work_orders/repository/TripController.h"

#include "core/runtime/AppErrors.h"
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

} // namespace quorvane
