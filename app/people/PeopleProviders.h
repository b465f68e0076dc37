#pragma once

// The workers feature in the account's container: the live list of workers, their number, the
// shared create/edit/delete holder, the search text, a worker's live documents, and the people
// hub's short lists. Everything ends with the account.

#include "core/data/DataProviders.h"
#include "documents/DocumentProviders.h"
#include "people/data/WorkerDocumentsRepository.h"
#include "people/logic/PeopleHubLoaders.h"
#include "people/logic/WorkerMutationController.h"

namespace quorvane {

inline constexpr std::chrono::milliseconds kWorkerCountTimeLimit{12000};

// Every worker, newest first, read again on every realtime change of `workers` and every error of
// that subscription. An older read that ends late never replaces a newer list.
AsyncValue<QList<Worker>> startWorkersStream(Ref& ref);
inline const Provider<AsyncValue<QList<Worker>>> workersStreamProvider{"workersStream", ProviderScope::account,
    startWorkersStream, Retention::disposeImmediately()};

// Fails with "Timed out while loading worker count" after 12 s without an answer.
QCoro::Task<qint64> loadWorkerCount(Ref ref);
inline const FutureProvider<qint64> workerCountProvider{"workerCount", ProviderScope::account, loadWorkerCount,
    Retention::disposeImmediately()};

inline const Provider<WorkerMutationController> workerMutationProvider{"workerMutation", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<WorkerMutationController>(ref.watch(workersRepositoryProvider)); }};

inline const Provider<QString> workerSearchQueryProvider{"workerSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

inline const Provider<WorkerDocumentsRepository> workerDocumentsRepositoryProvider{"workerDocumentsRepository",
    ProviderScope::account, [](Ref& ref) {
    return std::make_unique<WorkerDocumentsRepository>(ref.watch(backendClientProvider),
        ref.watch(companyDocumentStorageProvider));
}};

// One worker's documents, newest upload first, read again on every change of that worker's rows;
// a failed read shows an empty list.
AsyncValue<QList<WorkerDocument>> startWorkerDocuments(Ref& ref, const QString& workerId);
inline const ProviderFamily<AsyncValue<QList<WorkerDocument>>, QString> workerDocumentsProvider{"workerDocuments",
    ProviderScope::account, startWorkerDocuments, Retention::disposeImmediately()};

inline const FutureProvider<QList<TopWorkerCount>> topWorkersProvider{"topWorkers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TopWorkerCount>> {
        co_return co_await loadTopWorkersByWorkOrders(ref.watch(backendClientProvider));
    },
    Retention::disposeImmediately()};

inline const FutureProvider<QList<TopCustomerCount>> topCustomersProvider{"topCustomers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TopCustomerCount>> {
        co_return co_await loadTopCustomersByWorkOrders(ref.watch(backendClientProvider));
    },
    Retention::disposeImmediately()};

} // namespace quorvane
