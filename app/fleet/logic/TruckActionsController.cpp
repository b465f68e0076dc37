/*
 * Runs vehicle operations against the repository and publishes their progress as one state. Each
 * operation sets loading, starts the repository call, has the outcome helper turn its result or
 * exception into a state, and passes that to `settle`, which stores it and returns it to the
 * caller. Listeners of the signal and the awaiting caller thus get the same outcome.
 */
#include "fleet/logic/TruckActionsController.h"

#include "core/runtime/FailureText.h"
#include "domain/fleet/FleetRepositories.h"

#include <QPointer>

namespace quorvane {

namespace {

TruckState loading()
{
    TruckState state;
    state.kind = TruckState::Kind::loading;
    return state;
}

TruckState failed(const QString& message)
{
    TruckState state;
    state.kind = TruckState::Kind::error;
    state.message = message;
    return state;
}

// Exceptions end here: whatever the repository task throws becomes an error state with its text,
// so `settle` needs no handler.
QCoro::Task<TruckState> savedOutcome(QCoro::Task<Truck> work)
{
    try {
        Truck saved = co_await std::move(work);
        TruckState state;
        state.kind = TruckState::Kind::success;
        state.truck = std::move(saved);
        co_return state;
    } catch (...) {
        co_return failed(failureText(std::current_exception()));
    }
}

QCoro::Task<TruckState> deletedOutcome(QCoro::Task<void> work)
{
    try {
        co_await std::move(work);
        TruckState state;
        state.kind = TruckState::Kind::deleted;
        co_return state;
    } catch (...) {
        co_return failed(failureText(std::current_exception()));
    }
}

} // namespace

TruckActionsController::TruckActionsController(TrucksRepository& repository, QObject* parent)
    : QObject(parent), m_repository(repository)
{
}

// Replaces the whole state, so a truck or message from an earlier operation does not survive into
// the next.
void TruckActionsController::setState(TruckState state)
{
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<TruckState> TruckActionsController::settle(QCoro::Task<TruckState> outcome)
{
    // The controller may be destroyed while the work is awaited; the caller still gets the result,
    // only the state change is left out.
    QPointer<TruckActionsController> self(this);
    const TruckState result = co_await std::move(outcome);
    if (self)
        setState(result);
    co_return result;
}

QCoro::Task<TruckState> TruckActionsController::create(VehicleValues values)
{
    setState(loading());
    return settle(savedOutcome(m_repository.createTruck(std::move(values))));
}

QCoro::Task<TruckState> TruckActionsController::update(QString id, VehicleValues values)
{
    setState(loading());
    return settle(savedOutcome(m_repository.updateTruck(std::move(id), std::move(values))));
}

QCoro::Task<TruckState> TruckActionsController::deleteTruck(QString id)
{
    setState(loading());
    return settle(deletedOutcome(m_repository.deleteTruck(std::move(id))));
}

} // namespace quorvane
