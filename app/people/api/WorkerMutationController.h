#pragma once

// The one holder of worker creates, edits and deletions that every workers screen and dialog
// shares: each operation publishes loading, then its outcome, which stays until the next one.

#ifndef Q_MOC_RUN
#include "core/runtime/AsyncGuard.h"
#include "domain/workers/Worker.h"
#endif

#include <QObject>

#include <functional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class WorkersRepository;

struct WorkerMutationState {
    bool isLoading = false;
    std::optional<QString> errorMessage;
    std::optional<Worker> savedWorker;
    bool isDeleted = false;

    static WorkerMutationState loading() { return {true, std::nullopt, std::nullopt, false}; }
    static WorkerMutationState saved(Worker worker) { return {false, std::nullopt, std::move(worker), false}; }
    static WorkerMutationState deleted() { return {false, std::nullopt, std::nullopt, true}; }
    static WorkerMutationState failed(QString message) { return {false, std::move(message), std::nullopt, false}; }
};

// The values the edit form saves; absent values keep what is stored.
struct WorkerEdit {
    QString id;
    QString name;
    std::optional<QString> jobTitle;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<double> perKmRate;
    std::optional<double> perTripRate;
    std::optional<double> perDayRate;
};

class WorkerMutationController : public QObject {
    Q_OBJECT
public:
    explicit WorkerMutationController(WorkersRepository& repository, QObject* parent = nullptr)
        : QObject(parent), m_repository(repository)
    {
    }

    const WorkerMutationState& state() const { return m_state; }

    // Each ends when the operation has; the outcome is only in the state. A blank name is
    // refused without a request.
    QCoro::Task<void> createWorker(QString name, std::optional<QString> jobTitle, std::optional<QString> email,
        std::optional<QString> phone);
    QCoro::Task<void> updateWorker(WorkerEdit edit);
    QCoro::Task<void> deleteWorker(QString workerId);

signals:
    void stateChanged();

private:
    void publish(WorkerMutationState state);
    // A create or an edit: a blank name refused without a request, then loading and the saved
    // worker, or the failure after `failure`.
    QCoro::Task<void> saveWorker(QString name, QString failure, std::function<QCoro::Task<Worker>()> save);

    // The controller ends with its account, also while an operation waits for its answer: the
    // outcome is published only while `m_lifetime`'s ticket holds.
    WorkersRepository& m_repository;
    WorkerMutationState m_state;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
