/*
 * Connects the dashboards to the account's data: each view is a provider that reads through a
 * repository or service and runs again when a watched provider changes. Notifiers change in place,
 * without a new provider value, so the views that depend on them also connect to stateChanged and
 * invalidate themselves. Work-order views watch tripsRevisionProvider instead. Code that continues
 * after a wait checks its ticket where it would otherwise act on an outdated instance.
 */
#pragma once

// The shared state of the dashboards: the persisted filters, the documents about to expire, the
// recently opened records, the work-queue pages, the totals and the fleet's service-due rows.

#include "core/backend/BackendErrors.h"
#include "core/data/DashboardFilters.h"
#include "core/data/DashboardFiltersNotifier.h"
#include "core/data/DataProviders.h"
#include "core/data/FleetRows.h"
#include "core/data/HomeRecords.h"
#include "core/data/RecentRecordsNotifier.h"
#include "core/runtime/TimeLimit.h"

namespace quorvane {

// The company and user a dashboard view shows.
struct HomeScope {
    // The providers below pass only the company to the repository; the user is there to keep the
    // results of different users apart.
    QUORVANE_RECORD(HomeScope,
        (QString) companyId,
        (QString) userId)
};

struct HomeQueueRequest {
    // The offset counts rows, not pages: with a limit of 20, the third page starts at offset 40.
    QUORVANE_RECORD(HomeQueueRequest,
        (HomeQueueCategory) category,
        (qint64) limit,
        (qint64) offset)
};

struct HomeQueueKey {
    // Both parts belong to the key, so each category, page and scope has a result of its own.
    QUORVANE_RECORD(HomeQueueKey,
        (HomeQueueRequest) request,
        (HomeScope) scope)
};

struct HomeTotalKey {
    QUORVANE_RECORD(HomeTotalKey,
        (HomeScope) scope,
        (HomeTotal) total)
};

// The filters of the signed-in user's company (else user, else "guest"). Selected trucks and
// customers that no longer exist are dropped once their lists have loaded; an unloaded or failed
// vehicle list never clears the stored selection.
inline const Provider<DashboardFiltersNotifier> dashboardFiltersProvider{"dashboardFilters", ProviderScope::account,
    [](Ref& ref) {
    // The key depends on the company and the user, so a change of either builds a new notifier on
    // other stored filters.
    const QString key = dashboardFiltersStorageKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
    auto notifier = std::make_unique<DashboardFiltersNotifier>(key, ref.watch(localPreferenceStoreProvider), ref.clock());
    DashboardFiltersNotifier* filters = notifier.get();

    // Follows the current vehicle list, also across a rebuild of its notifier.
    ProviderContainer& container = ref.container();
    // Shared, because onTrucks runs more than once and is copied into the listener; every run must
    // see the connection that the last one made.
    auto truckConnection = std::make_shared<QMetaObject::Connection>();
    const auto onTrucks = [filters, &container, truckConnection] {
        TrucksNotifier& trucks = container.read(trucksNotifierProvider);
        const auto check = [filters, &trucks] {
            // Without this check, the empty list before the first read would look like a company
            // without trucks and wipe the selection.
            if (!trucks.hasLoadedList())
                return;
            QSet<QString> ids;
            for (const Truck& truck : trucks.trucks())
                ids.insert(truck.id);
            filters->dropUnknownTrucks(std::move(ids));
        };
        // Drops the previous connection first, so repeated runs don't stack up checks. On the
        // first run the connection is empty and disconnecting it does nothing.
        QObject::disconnect(*truckConnection);
        *truckConnection = QObject::connect(&trucks, &TrucksNotifier::stateChanged, filters, check);
        // The list may have been loaded before the connection was made, and then no signal would
        // follow.
        check();
    };
    // Listens and does not watch: a new truck notifier reconnects the check, while the filters
    // notifier stays as it is.
    ref.listen(trucksNotifierProvider, onTrucks);
    ref.onDispose([truckConnection] { QObject::disconnect(*truckConnection); });
    onTrucks();

    const auto onCustomers = [filters, &container] {
        const auto& customers = container.read(customersListProvider);
        // There is no value while the list is loading for the first time, so the selected
        // customers stay untouched until one arrives.
        if (const auto* list = customers.valueOrNull()) {
            QSet<QString> ids;
            for (const Customer& customer : *list)
                ids.insert(customer.id);
            filters->dropUnknownCustomers(std::move(ids));
        }
    };
    ref.listen(customersListProvider, onCustomers);
    // Runs once by hand for a list that is already there; the listener covers the later changes.
    onCustomers();
    return notifier;
}};

inline const Provider<ExpiringDocumentsRepository> expiringDocumentsRepositoryProvider{"expiringDocumentsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<ExpiringDocumentsRepository>(ref.watch(backendClientProvider)); }};

inline const FutureProvider<QList<ExpiringDocument>> expiringDocumentsProvider{"expiringDocuments",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<ExpiringDocument>> {
        const std::optional<UserProfile> profile = ref.watch(currentProfileProvider);
        ExpiringDocumentsRepository& repository = ref.watch(expiringDocumentsRepositoryProvider);
        // Both providers are watched before this return, so the documents load once a profile with
        // a company appears.
        if (!profile || !profile->companyId)
            co_return QList<ExpiringDocument>{};
        co_return co_await repository.fetchExpiringDocuments(*profile->companyId);
    },
    Retention::disposeImmediately()};

inline const Provider<HomeRecordsRepository> homeRecordsRepositoryProvider{"homeRecordsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<HomeRecordsRepository>(ref.watch(backendClientProvider)); }};

// The user's recently opened records of the profile's company; no store without a company.
inline const Provider<RecentRecordsNotifier> recentRecordsProvider{"recentRecords", ProviderScope::account, [](Ref& ref) {
    const std::optional<UserProfile> profile = ref.watch(currentProfileProvider);
    std::optional<RecentRecordsStoreFactory> factory;
    if (profile && profile->companyId) {
        PreferenceStoreFactory preferences = ref.watch(localPreferenceStoreProvider);
        // The values are captured by copy because the factory runs later, when the local profile
        // no longer exists.
        factory = [preferences, userId = profile->id, companyId = *profile->companyId]()
            -> QCoro::Task<std::shared_ptr<RecentRecordsStore>> {
            auto store = co_await preferences();
            co_return std::make_shared<RecentRecordsStore>(std::move(store), userId, companyId);
        };
    }
    return std::make_unique<RecentRecordsNotifier>(std::move(factory), ref.clock());
}};

// Remembers an opened record (work orders, invoices, notes); nothing for an empty id.
inline void rememberRecentRecord(ProviderContainer& container, HomeRecordType type, const std::optional<QString>& id)
{
    if (!id || id->isEmpty())
        return;
    RecentRecordsNotifier& notifier = container.read(recentRecordsProvider);
    // The call is queued, so the record is stored in a later turn of the event loop, not in the
    // middle of the caller's work. With the notifier as context, Qt drops the call if the notifier
    // is destroyed first. The id is copied, since the caller's string may be gone by then.
    QMetaObject::invokeMethod(&notifier, [&notifier, type, id = *id] { notifier.record(type, id); }, Qt::QueuedConnection);
}

// The limit for the records shown, not for those remembered or fetched.
inline constexpr qsizetype kResolvedRecentRecords = 6;

inline const FutureProviderFamily<QList<HomeRecordSummary>, HomeScope> resolvedRecentRecordsProvider{
    "resolvedRecentRecords", ProviderScope::account,
    [](Ref ref, const HomeScope& scope) -> QCoro::Task<QList<HomeRecordSummary>> {
        ref.watch(tripsRevisionProvider);
        RecentRecordsNotifier& notifier = ref.watch(recentRecordsProvider);
        HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
        Ref self = ref;
        // Any change of the recent records makes this result outdated. The connection has no
        // context object, so it must be cut in onDispose below.
        const auto connection = QObject::connect(&notifier, &RecentRecordsNotifier::stateChanged, [self]() mutable {
            if (self.isCurrent())
                self.invalidateSelf();
        });
        ref.onDispose([connection] { QObject::disconnect(connection); });
        // Taken before the first wait and tested after each one; once it is no longer valid, the
        // run ends with an empty list and leaves the notifier alone.
        const auto ticket = ref.ticket();
        if (notifier.error())
            std::rethrow_exception(notifier.error());
        co_await notifier.settled();
        if (!ticket)
            co_return QList<HomeRecordSummary>{};
        // Settling can end without records, and that must not pass for an empty history.
        if (!notifier.records())
            throw StateError(QStringLiteral("The recent records are still loading"));
        // A copy, so that the order and the keys stay the same while the fetch is waiting, even if
        // another record is opened.
        const QList<RecentRecord> recent = *notifier.records();
        if (recent.isEmpty())
            co_return QList<HomeRecordSummary>{};
        const QList<HomeRecordSummary> found = co_await repository.fetchHomeRecords(scope.companyId, recent);
        if (!ticket)
            co_return QList<HomeRecordSummary>{};
        // Indexed by key, because the result follows the order of the recent records, whatever
        // order the backend answers in.
        QHash<QString, HomeRecordSummary> byKey;
        for (const HomeRecordSummary& summary : found)
            byKey.insert(summary.key(), summary);
        QStringList missing;
        QList<HomeRecordSummary> resolved;
        // The loop goes on after six hits in order to collect every missing key. With eight recent
        // records of which the second is not found, six are shown, one is forgotten and the last
        // is left out but still remembered.
        for (const RecentRecord& record : recent) {
            const auto it = byKey.constFind(record.key());
            if (it == byKey.cend())
                missing.append(record.key());
            else if (resolved.size() < kResolvedRecentRecords)
                resolved.append(it.value());
        }
        // Only keys without a row in a successful answer are forgotten; a failed fetch throws
        // before this point and costs no history.
        if (!missing.isEmpty())
            notifier.forget(missing);
        co_return resolved;
    },
    Retention::disposeImmediately()};

inline const FutureProviderFamily<HomeQueuePage, HomeQueueKey> homeQueuePageProvider{"homeQueuePage",
    ProviderScope::account, [](Ref ref, const HomeQueueKey& key) -> QCoro::Task<HomeQueuePage> {
        ref.watch(tripsRevisionProvider);
        HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
        // The offset goes before the limit here, while HomeQueueRequest declares them the other
        // way round. Both are qint64, so the compiler would not notice a swap.
        co_return co_await repository.fetchHomeQueuePage(key.scope.companyId, key.request.category, key.request.offset,
            key.request.limit);
    },
    Retention::disposeImmediately()};

inline constexpr std::chrono::seconds kHomeTotalTimeLimit{12};

// An exact count of the company's rows, given up after 12 s (TimeoutException).
inline const FutureProviderFamily<qint64, HomeTotalKey> homeTotalCountProvider{"homeTotalCount",
    ProviderScope::account, [](Ref ref, const HomeTotalKey& key) -> QCoro::Task<qint64> {
        ref.watch(tripsRevisionProvider);
        HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
        // Copied before the wait, because the key is a reference and the error message is built
        // afterwards.
        const HomeTotal total = key.total;
        // Owned by the counting task and by this function together, so the task has a valid place
        // to write to whichever of them ends first.
        auto count = std::make_shared<qint64>(0);
        // The lambda captures nothing and takes its inputs as parameters: those are kept in the
        // coroutine's frame, while captures would die with the temporary lambda at the end of this
        // statement.
        auto counting = [](HomeRecordsRepository& r, HomeTotalKey k, std::shared_ptr<qint64> out) -> QCoro::Task<void> {
            *out = co_await r.countTotal(k.scope.companyId, k.total);
        }(repository, key, count);
        // False means that the limit passed first; the 0 in count is then no result and must not
        // be returned.
        if (!co_await waitWithin(std::move(counting), ref.clock(), kHomeTotalTimeLimit))
            throw TimeoutException(QStringLiteral("Counting %1 took too long").arg(storedValue(total)), kHomeTotalTimeLimit);
        co_return *count;
    },
    Retention::disposeImmediately()};

inline constexpr qsizetype kFleetMaintenanceRows = 8;

// The eight most urgent service-due rows of the company's trucks; with false, of the trucks
// selected in the dashboard filters.
inline const FutureProviderFamily<QList<ServiceDueSummary>, bool> fleetMaintenanceSummaryProvider{
    "fleetMaintenanceSummary", ProviderScope::account,
    [](Ref ref, const bool& ignoreDashboardFilters) -> QCoro::Task<QList<ServiceDueSummary>> {
        TrucksNotifier& trucks = ref.watch(trucksNotifierProvider);
        MaintenanceAlertService& service = ref.watch(maintenanceAlertServiceProvider);
        Ref self = ref;
        const auto rebuild = [self]() mutable {
            if (self.isCurrent())
                self.invalidateSelf();
        };
        QList<QMetaObject::Connection> connections{QObject::connect(&trucks, &TrucksNotifier::stateChanged, rebuild)};
        // A copy, since the filtering below removes entries and the shared list must stay whole.
        // Before the trucks are loaded it is empty, and the signal of the finished read brings the
        // rebuild.
        QList<Truck> vehicles = trucks.trucks();
        if (!ignoreDashboardFilters) {
            DashboardFiltersNotifier& filters = ref.watch(dashboardFiltersProvider);
            // Connected only when the filters count, so the unfiltered view doesn't reload with
            // every change of the selection.
            connections.append(QObject::connect(&filters, &DashboardFiltersNotifier::stateChanged, rebuild));
            vehicles = filterByDashboardTrucks(vehicles, filters.state());
        }
        // Registered before the wait below, so that the connections are also cut when the instance
        // ends during the load.
        ref.onDispose([connections] {
            for (const auto& connection : connections)
                QObject::disconnect(connection);
        });
        vehicles.removeIf([](const Truck& truck) { return !isTruck(truck); });
        QList<ServiceDueSummary> summaries = co_await service.loadSummaries(vehicles);
        sortByUrgency(summaries);
        // Cut after sorting, or urgent rows could be lost: of 11 rows the first 8 remain, and of 5
        // all 5.
        co_return summaries.mid(0, kFleetMaintenanceRows);
    },
    Retention::disposeImmediately()};

// Makes every home-dashboard view reload.
namespace detail {
// Every member of a family of future providers.
template<typename T, typename P>
void invalidateFutureFamily(ProviderContainer& container, const FutureProviderFamily<T, P>& family)
{
    // The types are deduced from the argument, and the cast selects the base family, which stands
    // for all members whatever their key.
    container.invalidate(static_cast<const ProviderFamily<AsyncValue<T>, P>&>(family));
}
} // namespace detail

// Invalidates the loaded results only; the filters, the recent records and the truck list live in
// their notifiers and keep their state.
inline void invalidateHomeDashboard(ProviderContainer& container)
{
    detail::invalidateFutureFamily(container, homeTotalCountProvider);
    detail::invalidateFutureFamily(container, homeQueuePageProvider);
    detail::invalidateFutureFamily(container, resolvedRecentRecordsProvider);
    container.invalidate(expiringDocumentsProvider);
    // True is the member that ignores the dashboard filters.
    container.invalidate(fleetMaintenanceSummaryProvider(true));
}

} // namespace quorvane
