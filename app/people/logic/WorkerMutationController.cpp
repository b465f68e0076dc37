/*
 * Runs the create, update and delete of a worker and publishes each step as a state: loading, then
 * saved, deleted or failed. Create and update go through saveWorker, which checks the name and
 * turns exceptions into a failed state, while delete follows the same steps by itself. Failures
 * therefore reach listeners as state and not as exceptions.
 */
#include "people/api/WorkerMutationController.h"

#include "core/runtime/FailureText.h"
#include "domain/catalogue/DomainErrors.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/workers/WorkersRepository.h"

namespace quorvane {

namespace {

const QString kNameRequired = QStringLiteral("Please enter a name");

} // namespace

void WorkerMutationController::publish(WorkerMutationState state)
{
    // The state is stored before the signal, so a slot that reads it sees the new one.
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> WorkerMutationController::saveWorker(QString name, QString failure, std::function<QCoro::Task<Worker>()> save)
{
    // A blank name fails before the loading state and before any repository call, with text such
    // as "Failed to create worker: Please enter a name".
    if (name.trimmed().isEmpty()) {
        publish(WorkerMutationState::failed(failure + kNameRequired));
        co_return;
    }
    // Taken before the first wait, because afterwards the controller may be gone and its members
    // must not be touched.
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(WorkerMutationState::loading());
    try {
        auto saving = save();
        Worker worker = co_await std::move(saving);
        if (!alive)
            co_return;
        publish(WorkerMutationState::saved(std::move(worker)));
    } catch (...) {
        // The failure path needs the same check as the success path, since publish writes a member
        // and emits a signal.
        if (!alive)
            co_return;
        publish(WorkerMutationState::failed(failure + failureText(std::current_exception())));
    }
}

QCoro::Task<void> WorkerMutationController::createWorker(QString name, std::optional<QString> jobTitle,
    std::optional<QString> email, std::optional<QString> phone)
{
    // The lambda holds copies of the fields, so the repository call does not depend on the
    // caller's arguments.
    auto saving = saveWorker(name, QStringLiteral("Failed to create worker: "), [this, name, jobTitle, email, phone] {
        return m_repository.createWorker(name, jobTitle, email, phone);
    });
    co_await std::move(saving);
}

QCoro::Task<void> WorkerMutationController::updateWorker(WorkerEdit edit)
{
    // The add dialog refuses a name of blanks; the edit must not store one either.
    auto saving = saveWorker(edit.name, QStringLiteral("Failed to update worker: "), [this, edit] {
        return m_repository.updateWorker(edit.id, edit.name, edit.jobTitle, edit.email, edit.phone, edit.perKmRate,
            edit.perTripRate, edit.perDayRate);
    });
    co_await std::move(saving);
}

QCoro::Task<void> WorkerMutationController::deleteWorker(QString workerId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(WorkerMutationState::loading());
    try {
        co_await m_repository.deleteWorker(std::move(workerId));
        if (!alive)
            co_return;
        publish(WorkerMutationState::deleted());
    } catch (...) {
        if (!alive)
            co_return;
        publish(WorkerMutationState::failed(QStringLiteral("Failed to delete worker: ") + failureText(std::current_exception())));
    }
}

} // namespace quorvane
