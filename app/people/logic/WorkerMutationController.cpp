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
    m_state = std::move(state);
    emit stateChanged();
}

QCoro::Task<void> WorkerMutationController::createWorker(QString name, std::optional<QString> jobTitle,
    std::optional<QString> email, std::optional<QString> phone)
{
    if (name.trimmed().isEmpty()) {
        publish(WorkerMutationState::failed(QStringLiteral("Failed to create worker: ") + kNameRequired));
        co_return;
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(WorkerMutationState::loading());
    try {
        Worker worker = co_await m_repository.createWorker(std::move(name), std::move(jobTitle), std::move(email),
            std::move(phone));
        if (!alive)
            co_return;
        publish(WorkerMutationState::saved(std::move(worker)));
    } catch (...) {
        if (!alive)
            co_return;
        publish(WorkerMutationState::failed(QStringLiteral("Failed to create worker: ") + failureText(std::current_exception())));
    }
}

QCoro::Task<void> WorkerMutationController::updateWorker(WorkerEdit edit)
{
    // The add dialog refuses a name of blanks; the edit must not store one either.
    if (edit.name.trimmed().isEmpty()) {
        publish(WorkerMutationState::failed(QStringLiteral("Failed to update worker: ") + kNameRequired));
        co_return;
    }
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    publish(WorkerMutationState::loading());
    try {
        Worker worker = co_await m_repository.updateWorker(edit.id, edit.name, edit.jobTitle, edit.email, edit.phone,
            edit.perKmRate, edit.perTripRate, edit.perDayRate);
        if (!alive)
            co_return;
        publish(WorkerMutationState::saved(std::move(worker)));
    } catch (...) {
        if (!alive)
            co_return;
        publish(WorkerMutationState::failed(QStringLiteral("Failed to update worker: ") + failureText(std::current_exception())));
    }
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
