/*
 * Builds the providers behind the dashboards and ties each result to the data it depends on.
 * Watched providers make a reader run again, whereas notifiers that change in place are followed
 * through stateChanged, with the connection cut in onDispose. The dashboard filters work in both
 * directions: loaded trucks and customers prune them, and their changes reload the fleet's service
 * rows. Recent records form a similar loop, since records the backend no longer returns are
 * forgotten by the notifier, whose change starts the load again. The currency reads fall back to
 * "EUR", while the other loads let their failures through.
 */
#include "domain/home/HomeDashboardProviders.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/models/CompanyRecords.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/BackgroundTask.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/fleet/FleetRepositories.h"
#include "domain/fleet/MaintenanceRepository.h"
#include "domain/fleet/ServiceDue.h"

#include "core/runtime/LocalPreferences.h"
#include "domain/common/DomainRevisions.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersListFeed.h"
#include "domain/customers/CustomersRepository.h"
#include "domain/fleet/FleetDataProviders.h"
namespace quorvane {

// Pruning works differently for the two selections: trucks are compared with the whole loaded
// list, customers are asked for by the chosen ids only.
std::unique_ptr<DashboardFiltersNotifier> makeDashboardFilters(Ref& ref)
{
    // Both ids are watched, so a change of company or user builds the notifier again under the key
    // that then applies.
    const QString key = dashboardFiltersStorageKey(ref.watch(profileCompanyIdProvider), ref.watch(accountUserIdProvider));
    auto notifier = std::make_unique<DashboardFiltersNotifier>(key, ref.watch(localPreferenceStoreProvider), ref.clock());
    DashboardFiltersNotifier* filters = notifier.get();

    // Follows the current vehicle list, also across a rebuild of its notifier.
    ProviderContainer& container = ref.container();
    // Shared between onTrucks and the dispose callback, because onTrucks replaces the connection
    // each time it runs and the callback must cut the latest one.
    auto truckConnection = std::make_shared<QMetaObject::Connection>();
    const auto onTrucks = [filters, &container, truckConnection] {
        TrucksNotifier& trucks = container.read(trucksNotifierProvider);
        const auto check = [filters, &trucks] {
            if (!trucks.hasLoadedList())
                return;
            QSet<QString> ids;
            for (const Truck& truck : trucks.trucks())
                ids.insert(truck.id);
            startOwnedTask(filters, QStringLiteral("dashboardFiltersPrune"),
                [filters, ids = std::move(ids)]() mutable { return filters->dropUnknownTrucks(std::move(ids)); });
        };
        // Without this a second run of onTrucks for the same notifier would leave two connections,
        // and check would run twice for each change.
        QObject::disconnect(*truckConnection);
        *truckConnection = QObject::connect(&trucks, &TrucksNotifier::stateChanged, filters, check);
        // The list may have loaded before the connection was made, in which case no signal would
        // announce it.
        check();
    };
    ref.listen(trucksNotifierProvider, onTrucks);
    ref.onDispose([truckConnection] { QObject::disconnect(*truckConnection); });
    onTrucks();

    // The chosen customers are read by their ids, at start, when the choice changes and at every
    // change of the customers: one the register no longer holds leaves the filter.
    CustomersRepository& repository = ref.watch(customersRepositoryProvider);
    // Holds the ids of the latest request. The answer has to be compared with these and not with
    // the current selection, which the user may have changed in the meantime.
    auto asked = std::make_shared<QSet<QString>>();
    auto feed = std::make_shared<CustomersListFeed>(
        [&repository, filters, asked] {
            *asked = filters->state().customerIds;
            return repository.customersByIds(asked->values());
        },
        [filters, asked](AsyncValue<QList<Customer>> value) {
            const QList<Customer>* found = value.valueOrNull();
            // A value without data says nothing about which customers exist, so the selection
            // stays as it is.
            if (!found)
                return;
            // Starts with everything asked for and strikes out what was found. If A and B were
            // asked for and only A came back, gone is {B}.
            QSet<QString> gone = *asked;
            for (const Customer& customer : *found)
                gone.remove(customer.id);
            if (gone.isEmpty())
                return;
            // The ids to keep come from the current selection, so one chosen after the request
            // survives. With gone {B} and a selection now {A, B, C}, known becomes {A, C},
            // although C was never asked about.
            QSet<QString> known = filters->state().customerIds;
            known.subtract(gone);
            startOwnedTask(filters, QStringLiteral("dashboardFiltersPrune"),
                [filters, known = std::move(known)]() mutable { return filters->dropUnknownCustomers(std::move(known)); });
        },
        ref.ticket());
    // Compares with the last request because stateChanged also fires for changes that leave the
    // customers alone, such as a new truck selection. Pruning itself changes the selection, so the
    // smaller set is read once more; an empty one is not read at all.
    const QMetaObject::Connection choiceChanged = QObject::connect(filters, &DashboardFiltersNotifier::stateChanged, [filters, asked, feed] {
        if (!filters->state().customerIds.isEmpty() && filters->state().customerIds != *asked)
            feed->reload();
    });
    feed->reload();
    feed->follow(repository.client().realtime());
    // The slot holds its own copy of feed, so the connection has to go as well before the feed can
    // be released.
    ref.onDispose([feed, choiceChanged]() mutable {
        QObject::disconnect(choiceChanged);
        feed.reset();
    });
    return notifier;
}

std::unique_ptr<RecentRecordsNotifier> makeRecentRecords(Ref& ref)
{
    const std::optional<UserProfile> profile = ref.watch(currentProfileProvider);
    std::optional<RecentRecordsStoreFactory> factory;
    // Without a profile or company the factory stays empty. The notifier then loads an empty list,
    // has no store, and ignores records passed to it.
    if (profile && profile->companyId) {
        PreferenceStoreFactory preferences = ref.watch(localPreferenceStoreProvider);
        factory = [preferences, userId = profile->id, companyId = *profile->companyId]()
            -> QCoro::Task<std::shared_ptr<RecentRecordsStore>> {
            auto store = co_await preferences();
            co_return std::make_shared<RecentRecordsStore>(std::move(store), userId, companyId);
        };
    }
    return std::make_unique<RecentRecordsNotifier>(std::move(factory), ref.clock());
}

QCoro::Task<QList<HomeRecordSummary>> loadResolvedRecentRecords(Ref ref, const HomeScope& scope)
{
    ref.watch(tripsRevisionProvider);
    RecentRecordsNotifier& notifier = ref.watch(recentRecordsProvider);
    HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
    Ref self = ref;
    // Connected before the first wait, so a change of the records during the load still marks this
    // result as outdated. A ref that is no longer current is left alone.
    const auto connection = QObject::connect(&notifier, &RecentRecordsNotifier::stateChanged, [self]() mutable {
        if (self.isCurrent())
            self.invalidateSelf();
    });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    const auto ticket = ref.ticket();
    if (notifier.error())
        std::rethrow_exception(notifier.error());
    co_await notifier.settled();
    // The wait also ends when the notifier is destroyed, which resumes its waiters. The ticket
    // must therefore be checked before the notifier is touched again.
    if (!ticket)
        co_return QList<HomeRecordSummary>{};
    if (!notifier.records())
        throw StateError(QStringLiteral("The recent records are still loading"));
    const QList<RecentRecord> recent = *notifier.records();
    if (recent.isEmpty())
        co_return QList<HomeRecordSummary>{};
    const QList<HomeRecordSummary> found = co_await repository.fetchHomeRecords(scope.companyId, recent);
    if (!ticket)
        co_return QList<HomeRecordSummary>{};
    // Indexed by key so that the result can follow the order of the recent list, whatever order
    // the backend answers in.
    QHash<QString, HomeRecordSummary> byKey;
    for (const HomeRecordSummary& summary : found)
        byKey.insert(summary.key(), summary);
    QStringList missing;
    QList<HomeRecordSummary> resolved;
    // Runs through the whole list even when enough rows are resolved, so that each missing record
    // is noticed. If seven of eight records are found, six are returned and the eighth is still
    // forgotten.
    for (const RecentRecord& record : recent) {
        const auto it = byKey.constFind(record.key());
        if (it == byKey.cend())
            missing.append(record.key());
        else if (resolved.size() < kResolvedRecentRecords)
            resolved.append(it.value());
    }
    // Forgetting emits stateChanged and so invalidates this load. The next one asks for the
    // shortened list, which no longer contains these keys.
    if (!missing.isEmpty())
        notifier.forget(missing);
    co_return resolved;
}

QCoro::Task<HomeQueuePage> loadHomeQueuePage(Ref ref, const HomeQueueKey& key)
{
    ref.watch(tripsRevisionProvider);
    HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
    co_return co_await repository.fetchHomeQueuePage(key.scope.companyId, key.request.category, key.request.offset,
        key.request.limit);
}

QCoro::Task<QString> loadCompanyCurrency(Ref ref)
{
    // The value is not used, since the repository looks up the company itself; the watch only
    // makes the currency load again when the company changes.
    ref.watch(profileCompanyIdProvider);
    HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
    QString currency = u"EUR"_qs;
    try {
        auto read = repository.fetchCompanyCurrency();
        currency = co_await std::move(read);
    } catch (...) {
        // Every failure leaves the default.
    }
    co_return currency;
}

QCoro::Task<qint64> loadHomeTotalCount(Ref ref, const HomeTotalKey& key)
{
    ref.watch(tripsRevisionProvider);
    HomeRecordsRepository& repository = ref.watch(homeRecordsRepositoryProvider);
    const HomeTotal total = key.total;
    // Shared with the counting task, so a count that outlasts the time limit still writes to live
    // memory after this function has thrown.
    auto count = std::make_shared<qint64>(0);
    // The lambda captures nothing and takes what it needs as parameters: its closure ends with
    // this statement, while parameters are kept in the coroutine's own frame.
    auto counting = [](HomeRecordsRepository& r, HomeTotalKey k, std::shared_ptr<qint64> out) -> QCoro::Task<void> {
        *out = co_await r.countTotal(k.scope.companyId, k.total);
    }(repository, key, count);
    if (!co_await waitWithin(std::move(counting), ref.clock(), kHomeTotalTimeLimit))
        throw TimeoutException(QStringLiteral("Counting %1 took too long").arg(storedValue(total)), kHomeTotalTimeLimit);
    co_return *count;
}

QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceSummary(Ref ref, const bool& ignoreDashboardFilters)
{
    TrucksNotifier& trucks = ref.watch(trucksNotifierProvider);
    MaintenanceAlertService& service = ref.watch(maintenanceAlertServiceProvider);
    Ref self = ref;
    const auto rebuild = [self]() mutable {
        if (self.isCurrent())
            self.invalidateSelf();
    };
    QList<QMetaObject::Connection> connections{QObject::connect(&trucks, &TrucksNotifier::stateChanged, rebuild)};
    QList<Truck> vehicles = trucks.trucks();
    // The filters are watched only when they matter, so changing them does not reload the
    // unfiltered rows.
    if (!ignoreDashboardFilters) {
        DashboardFiltersNotifier& filters = ref.watch(dashboardFiltersProvider);
        connections.append(QObject::connect(&filters, &DashboardFiltersNotifier::stateChanged, rebuild));
        vehicles = filterByDashboardTrucks(vehicles, filters.state());
    }
    // Registered after the last connection was added, because the callback holds a copy of the
    // list as it is now.
    ref.onDispose([connections] {
        for (const auto& connection : connections)
            QObject::disconnect(connection);
    });
    vehicles.removeIf([](const Truck& truck) { return !isTruck(truck); });
    QList<ServiceDueSummary> summaries = co_await service.loadSummaries(vehicles);
    sortByUrgency(summaries);
    // The cut has to follow the sort, or the rows kept would not be the most urgent ones. Fewer
    // rows than the limit are returned as they are.
    co_return summaries.mid(0, kFleetMaintenanceRows);
}

} // namespace quorvane

namespace quorvane {

const Provider<DashboardFiltersNotifier> dashboardFiltersProvider{"dashboardFilters", ProviderScope::account,
    makeDashboardFilters};

const Provider<ExpiringDocumentsRepository> expiringDocumentsRepositoryProvider{"expiringDocumentsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<ExpiringDocumentsRepository>(ref.watch(backendClientProvider)); }};

const FutureProvider<QList<ExpiringDocumentGroup>> expiringDocumentsProvider{"expiringDocuments",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<ExpiringDocumentGroup>> {
        // The company the profile last named: while the profile loads again the card keeps its
        // documents instead of showing none.
        const std::optional<QString> companyId = ref.watch(profileCompanyIdProvider);
        ExpiringDocumentsRepository& repository = ref.watch(expiringDocumentsRepositoryProvider);
        if (!companyId)
            co_return QList<ExpiringDocumentGroup>{};
        co_return co_await repository.fetchExpiringDocumentGroups(*companyId, 2);
    },
    Retention::disposeImmediately()};

const Provider<HomeRecordsRepository> homeRecordsRepositoryProvider{"homeRecordsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<HomeRecordsRepository>(ref.watch(backendClientProvider)); }};

const FutureProvider<QString> companyCurrencyProvider{"companyCurrency", ProviderScope::account, loadCompanyCurrency};

QCoro::Task<QString> watchReportingCurrency(Ref& ref)
{
    QString currency;
    try {
        QCoro::Task<QString> reading = watchFuture(ref, companyCurrencyProvider);
        currency = (co_await std::move(reading)).trimmed();
    } catch (...) {
        currency.clear();
    }
    // A value made up of spaces is empty after trimming and is reported as "EUR", as is a failed
    // read.
    co_return currency.isEmpty() ? QStringLiteral("EUR") : currency;
}

const Provider<RecentRecordsNotifier> recentRecordsProvider{"recentRecords", ProviderScope::account,
    makeRecentRecords};

// The key is the whole scope, so each user has a separate entry even though the loader reads only
// the company id.
const FutureProviderFamily<QList<HomeRecordSummary>, HomeScope> resolvedRecentRecordsProvider{
    "resolvedRecentRecords", ProviderScope::account, loadResolvedRecentRecords, Retention::disposeImmediately()};

const FutureProviderFamily<HomeQueuePage, HomeQueueKey> homeQueuePageProvider{"homeQueuePage",
    ProviderScope::account, loadHomeQueuePage, Retention::disposeImmediately()};

const FutureProviderFamily<qint64, HomeTotalKey> homeTotalCountProvider{"homeTotalCount",
    ProviderScope::account, loadHomeTotalCount, Retention::disposeImmediately()};

// The key is ignoreDashboardFilters: true covers all the company's trucks, false follows the
// dashboard filters, and the two results are held separately.
const FutureProviderFamily<QList<ServiceDueSummary>, bool> fleetMaintenanceSummaryProvider{
    "fleetMaintenanceSummary", ProviderScope::account, loadFleetMaintenanceSummary, Retention::disposeImmediately()};

} // namespace quorvane
