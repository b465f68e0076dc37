#pragma once

// The workers feature in the account's container: the live list of workers, their number, the
// shared create/edit/delete holder, the search text, a worker's live documents, and the people
// hub's short lists. Everything ends with the account.

#include "core/runtime/FutureProvider.h"
#include "documents/api/DocumentProviders.h"
#include "people/api/WorkerDocumentsRepository.h"
#include "people/api/PeopleHubLoaders.h"
#include "people/api/WorkerMutationController.h"

namespace quorvane {

inline constexpr std::chrono::milliseconds kWorkerCountTimeLimit{12000};

// Every worker, newest first, read again on every realtime change of `workers` and every error of
// that subscription. An older read that ends late never replaces a newer list.
AsyncValue<QList<Worker>> startWorkersStream(Ref& ref);
extern const Provider<AsyncValue<QList<Worker>>> workersStreamProvider;

// Fails with "Timed out while loading worker count" after 12 s without an answer.
QCoro::Task<qint64> loadWorkerCount(Ref ref);
extern const FutureProvider<qint64> workerCountProvider;

extern const Provider<WorkerMutationController> workerMutationProvider;

extern const Provider<QString> workerSearchQueryProvider;

extern const Provider<WorkerDocumentsRepository> workerDocumentsRepositoryProvider;

// One worker's documents, newest upload first, read again on every change of that worker's rows;
// a failed read shows an empty list.
AsyncValue<QList<WorkerDocument>> startWorkerDocuments(Ref& ref, const QString& workerId);
extern const ProviderFamily<AsyncValue<QList<WorkerDocument>>, QString> workerDocumentsProvider;

extern const FutureProvider<QList<TopWorkerCount>> topWorkersProvider;

extern const FutureProvider<QList<TopCustomerCount>> topCustomersProvider;

} // namespace quorvane
