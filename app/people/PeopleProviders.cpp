/*
 * Supplies the account's worker data in two ways: live lists that read again on realtime changes,
 * and values that are loaded once per build of their provider. The live ones share startFeed,
 * which returns a loading state at once and lets a LiveListFeed push later results into the
 * provider. Repositories come through ref.watch, which ties each provider to the objects it reads
 * from. Every provider here has account scope, so no data crosses from one account to another.
 */
#include "people/api/PeopleProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/TimeLimit.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/LiveListFeed.h"

#include "domain/workers/WorkerProviders.h"
#include "domain/workers/WorkersRepository.h"
namespace quorvane {

namespace {

// Runs one live list: a feed reads with `load`, follows the table's changes and publishes into the
// calling provider. `load` is kept and run again, so it may capture only things that outlive this
// call. An empty filter follows the table without narrowing it to certain rows.
template<typename T>
AsyncValue<QList<T>> startFeed(Ref& ref, const char* name, std::function<QCoro::Task<QList<T>>()> load,
    RealtimeClient& realtime, const QString& table, const QString& filter, FirstFailure firstFailure)
{
    // The feed's callback runs after this function has returned, so it needs its own copy rather
    // than the reference parameter.
    Ref self = ref;
    auto feed = std::make_shared<LiveListFeed<T>>(QString::fromLatin1(name), std::move(load),
        [self](AsyncValue<QList<T>> value) mutable {
            // A read can end after the provider was rebuilt or dropped; its value must not
            // overwrite the newer state.
            if (self.isCurrent())
                self.setSelf(std::move(value));
        },
        ref.ticket(), firstFailure);
    feed->reload();
    feed->follow(realtime, table, filter);
    // This callback and the one below hold the shared pointers that keep the feed alive once the
    // function returns.
    ref.onRefresh([feed] { feed->reload(); });
    ref.onDispose([feed]() mutable { feed.reset(); });
    return AsyncValue<QList<T>>::loading();
}

} // namespace

AsyncValue<QList<Worker>> startWorkersStream(Ref& ref)
{
    WorkersRepository& repository = ref.watch(workersRepositoryProvider);
    // A failed first read shows as an error here, so the list can't be mistaken for a company
    // without workers. Worker documents choose the empty list instead.
    return startFeed<Worker>(ref, "workersStream", [&repository] { return repository.fetchWorkers(); },
        repository.client().realtime(), QStringLiteral("workers"), {}, FirstFailure::error);
}

QCoro::Task<qint64> loadWorkerCount(Ref ref)
{
    WorkersRepository& repository = ref.watch(workersRepositoryProvider);
    // The count lives in shared memory because the read may still be running when the wait gives
    // up. A late answer then writes to valid memory that nobody reads.
    auto count = std::make_shared<qint64>(0);
    // The lambda captures nothing and takes both values as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with the lambda object.
    auto read = [](WorkersRepository& from, std::shared_ptr<qint64> into) -> QCoro::Task<void> {
        *into = co_await from.countWorkers();
    };
    // False means that time ran out. Without the throw, the initial 0 would be returned as if it
    // were a real count.
    if (!co_await waitWithin(read(repository, count), ref.clock(), kWorkerCountTimeLimit))
        throw TimeoutError(QStringLiteral("Timed out while loading worker count"), kWorkerCountTimeLimit);
    co_return *count;
}

AsyncValue<QList<WorkerDocument>> startWorkerDocuments(Ref& ref, const QString& workerId)
{
    WorkerDocumentsRepository& repository = ref.watch(workerDocumentsRepositoryProvider);
    // The id is captured by value since reloads happen long after the reference parameter is gone.
    // The filter limits the subscription to this worker: id "w1" gives "worker_id=eq.w1".
    return startFeed<WorkerDocument>(ref, "workerDocuments",
        [&repository, workerId] { return repository.loadWorkerDocuments(workerId); }, repository.client().realtime(),
        QStringLiteral("worker_documents"), QStringLiteral("worker_id=eq.") + workerId, FirstFailure::emptyList);
}

} // namespace quorvane

namespace quorvane {

const Provider<AsyncValue<QList<Worker>>> workersStreamProvider{"workersStream", ProviderScope::account,
    startWorkersStream, Retention::disposeImmediately()};

const FutureProvider<qint64> workerCountProvider{"workerCount", ProviderScope::account, loadWorkerCount,
    Retention::disposeImmediately()};

// One controller serves the whole account, so screens that create, edit or delete workers share
// its state.
const Provider<WorkerMutationController> workerMutationProvider{"workerMutation", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<WorkerMutationController>(ref.watch(workersRepositoryProvider)); }};

const Provider<QString> workerSearchQueryProvider{"workerSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

const Provider<WorkerDocumentsRepository> workerDocumentsRepositoryProvider{"workerDocumentsRepository",
    ProviderScope::account, [](Ref& ref) {
    return std::make_unique<WorkerDocumentsRepository>(ref.watch(backendClientProvider),
        ref.watch(companyDocumentStorageProvider));
}};

// Keyed by worker id: two workers' pages open at once have separate feeds and subscriptions.
const ProviderFamily<AsyncValue<QList<WorkerDocument>>, QString> workerDocumentsProvider{"workerDocuments",
    ProviderScope::account, startWorkerDocuments, Retention::disposeImmediately()};

// No realtime subscription here or in the customers list below: the numbers stay as loaded until
// the provider runs again.
const FutureProvider<QList<TopWorkerCount>> topWorkersProvider{"topWorkers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TopWorkerCount>> {
        co_return co_await loadTopWorkersByWorkOrders(ref.watch(backendClientProvider));
    },
    Retention::disposeImmediately()};

const FutureProvider<QList<TopCustomerCount>> topCustomersProvider{"topCustomers", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<TopCustomerCount>> {
        co_return co_await loadTopCustomersByWorkOrders(ref.watch(backendClientProvider));
    },
    Retention::disposeImmediately()};

} // namespace quorvane
