#include "fleet/logic/FleetProviders.h"

#include "core/auth/AccountSession.h"
#include "core/auth/AuthProviders.h"
#include "core/data/FleetLiveLists.h"
#include "core/data/FleetRows.h"
#include "core/backend/BackendClient.h"
#include "core/data/MaintenanceRepository.h"
#include "core/data/ServiceDue.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/BackgroundTask.h"
#include "documents/DocumentProviders.h"
#include "fleet/logic/FleetChangeFeed.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetOperationsRepository.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/logic/FleetVehicleRows.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/TruckDocuments.h"
#include "fleet/logic/TruckViewModels.h"
#include "fleet/logic/VehicleCatalogue.h"

namespace quorvane {

namespace {

QList<Truck> loadedVehicles(Ref& ref)
{
    const AsyncValue<QList<Truck>>& state = ref.watch(fleetTrucksStreamProvider);
    const QList<Truck>* vehicles = state.valueOrNull();
    return vehicles ? *vehicles : QList<Truck>();
}

// Empty, and empty again whenever what the list shows is chosen anew.
QSet<QString> startFleetSelection(Ref& ref)
{
    ref.watch(fleetSectionProvider);
    ref.watch(fleetSearchQueryProvider);
    FleetFiltersController& filters = ref.watch(fleetFiltersProvider);
    Ref self = ref;
    const QMetaObject::Connection connection
        = QObject::connect(&filters, &FleetFiltersController::filtersChanged, &filters, [self]() mutable {
              if (self.isCurrent())
                  self.setSelf(QSet<QString>());
          });
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return {};
}

} // namespace

qint64 startFleetChanges(Ref& ref)
{
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    if (!company || company->isEmpty())
        return 0;
    ProviderContainer& container = ref.container();
    Ref self = ref;
    auto feed = std::make_shared<FleetChangeFeed>(client.realtime(), ref.clock(), *company,
        FleetChangeCallbacks{[&container] {
                                 bumpRevision(container, maintenanceRevisionProvider);
                                 bumpTripsRevision(container);
                             },
            [self](qint64 count) mutable {
                if (self.isCurrent())
                    self.setSelf(count);
            }});
    ref.onDispose([feed]() mutable { feed.reset(); });
    return 0;
}

QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref)
{
    ref.watch(fleetOperationsRevisionProvider);
    ref.watch(fleetChangesProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    FleetOperationsRepository& repository = ref.watch(fleetOperationsRepositoryProvider);
    const QList<Truck> vehicles = loadedVehicles(ref);
    if (!company || company->isEmpty())
        throw StateError(QStringLiteral("Company profile is not ready"));
    QStringList ids;
    for (const Truck& vehicle : vehicles) {
        // Only the company's own vehicles are asked for.
        if (vehicle.companyId.value_or(*company) == *company)
            ids.append(vehicle.id);
    }
    auto task = repository.loadSnapshot(ids);
    co_return co_await std::move(task);
}

QCoro::Task<QList<FleetSavedView>> loadFleetSavedViews(Ref ref)
{
    const std::shared_ptr<FleetSavedViewsStore> store = ref.watch(fleetSavedViewsStoreProvider);
    if (!store)
        co_return QList<FleetSavedView>{};
    co_return co_await store->load();
}

QCoro::Task<QByteArray> loadTruckDocumentBytes(Ref ref, TruckDocument document)
{
    const QString user = ref.watch(accountUserIdProvider);
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    TruckDocumentStorage& storage = ref.watch(truckDocumentStorageProvider);
    if (user.isEmpty() || !company || company->isEmpty() || (document.companyId && *document.companyId != *company))
        throw StateError(QStringLiteral("Document company is not available"));
    if (!hasFile(document))
        throw StateError(QStringLiteral("No attachment"));
    auto task = storage.download(*document.fileUrl);
    QByteArray bytes = co_await std::move(task);
    if (bytes.isEmpty())
        throw StateError(QStringLiteral("Empty attachment"));
    co_return bytes;
}

QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceRows(Ref ref)
{
    ref.watch(maintenanceRevisionProvider);
    MaintenanceAlertService& service = ref.watch(maintenanceAlertServiceProvider);
    QList<Truck> trucks;
    for (const Truck& vehicle : loadedVehicles(ref)) {
        if (isTruck(vehicle))
            trucks.append(vehicle);
    }
    co_return co_await service.loadSummaries(trucks);
}

} // namespace quorvane

namespace quorvane {

const Provider<std::optional<QString>> fleetAccountKeyProvider{"fleetAccountKey", ProviderScope::account,
    [](Ref& ref) -> std::optional<QString> {
        const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
        if (!company || company->isEmpty())
            return std::nullopt;
        return ref.watch(accountUserIdProvider) + u'_' + *company;
    }};

const Provider<FleetFiltersController> fleetFiltersProvider{"fleetFilters", ProviderScope::account, [](Ref& ref) {
    auto controller = std::make_unique<FleetFiltersController>(ref.watch(localPreferenceStoreProvider),
        ref.watch(fleetAccountKeyProvider));
    FleetFiltersController* loading = controller.get();
    startOwnedTask(loading, QStringLiteral("fleetFiltersLoad"), [loading] { return loading->load(); });
    return controller;
}};

const Provider<QString> fleetSearchQueryProvider{"fleetSearchQuery", ProviderScope::account, [](Ref& ref) {
    ref.watch(fleetAccountKeyProvider);
    return QString();
}};

const Provider<std::shared_ptr<FleetSavedViewsStore>> fleetSavedViewsStoreProvider{"fleetSavedViewsStore",
    ProviderScope::account, [](Ref& ref) -> std::shared_ptr<FleetSavedViewsStore> {
    const std::optional<QString> key = ref.watch(fleetAccountKeyProvider);
    if (!key)
        return nullptr;
    return std::make_shared<FleetSavedViewsStore>(ref.watch(localPreferenceStoreProvider), *key);
}};

const FutureProvider<QList<FleetSavedView>> fleetSavedViewsProvider{"fleetSavedViews", ProviderScope::account,
    loadFleetSavedViews, Retention::disposeImmediately()};

const Provider<QUrl> vehicleReferenceDataUrlProvider{"vehicleReferenceDataUrl", [](Ref&) { return QUrl(); }};

const Provider<VehicleReferenceDataClient> vehicleReferenceDataClientProvider{"vehicleReferenceDataClient",
    [](Ref& ref) { return std::make_unique<VehicleReferenceDataClient>(ref.watch(vehicleReferenceDataUrlProvider)); }};

const FutureProvider<QList<VehicleMakeOption>> truckMakesProvider{"truckMakes", [](Ref ref) {
    return ref.watch(vehicleReferenceDataClientProvider).truckMakes();
}};

const FutureProviderFamily<QList<VehicleMakeOption>, QString> vehicleMakesByClassProvider{"vehicleMakesByClass",
    [](Ref ref, const QString& vehicleClass) {
    return ref.watch(vehicleReferenceDataClientProvider).fetchMakes(vehicleClass);
}};

const FutureProviderFamily<QList<VehicleModelEntry>, QString> truckModelsProvider{"truckModels",
    [](Ref ref, const QString& makeKey) { return ref.watch(vehicleReferenceDataClientProvider).truckModels(makeKey); }};

const FutureProviderFamily<QList<VehicleModelEntry>, QString> vehicleModelsByClassProvider{"vehicleModelsByClass",
    [](Ref ref, const QString& key) {
    const qsizetype split = key.indexOf(u'\n');
    return ref.watch(vehicleReferenceDataClientProvider).fetchModels(key.left(split), key.mid(split + 1));
}};

const Provider<QList<int>> vehicleYearOptionsProvider{"vehicleYearOptions", ProviderScope::account,
    [](Ref& ref) {
        QList<int> years;
        for (int year = ref.clock().now().toLocal().toDateTime().date().year(); year >= 1990; --year)
            years.append(year);
        return years;
    },
    Retention::disposeImmediately()};

const Provider<FleetSection> fleetSectionProvider{"fleetSection", ProviderScope::account,
    [](Ref&) { return FleetSection::overview; }};

const Provider<QSet<QString>> fleetSelectionProvider{"fleetSelection", ProviderScope::account, startFleetSelection};

const Provider<QSet<QString>> compactFleetSelectionProvider{"compactFleetSelection", ProviderScope::account,
    startFleetSelection};

const Provider<FleetVehicleLayout> fleetVehicleLayoutProvider{"fleetVehicleLayout", ProviderScope::account,
    [](Ref&) { return FleetVehicleLayout::table; }};

const Provider<FleetViewPreferences> fleetViewPreferencesProvider{"fleetViewPreferences", ProviderScope::account,
    [](Ref& ref) {
    auto preferences = std::make_unique<FleetViewPreferences>(ref.container(), ref.watch(localPreferenceStoreProvider));
    FleetViewPreferences* loading = preferences.get();
    startOwnedTask(loading, QStringLiteral("fleetViewPreferencesLoad"), [loading] { return loading->load(); });
    return preferences;
}};

const Provider<qint64> fleetOperationsRevisionProvider{"fleetOperationsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<FleetOperationsRepository> fleetOperationsRepositoryProvider{"fleetOperationsRepository",
    ProviderScope::account, [](Ref& ref) {
        ProviderContainer& container = ref.container();
        return std::make_unique<FleetOperationsRepository>(ref.watch(backendClientProvider), [&container] {
            bumpRevision(container, fleetOperationsRevisionProvider);
            bumpRevision(container, maintenanceRevisionProvider);
            bumpTripsRevision(container);
        });
    }};

const Provider<qint64> fleetChangesProvider{"fleetChanges", ProviderScope::account, startFleetChanges};

const FutureProvider<FleetOperationsSnapshot> fleetOperationsSnapshotProvider{"fleetOperationsSnapshot",
    ProviderScope::account, loadFleetOperationsSnapshotOfFleet};

const Provider<TruckActionsController> truckActionsControllerProvider{"truckActionsController", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TruckActionsController>(ref.watch(trucksRepositoryProvider)); }};

const Provider<QList<FleetVehicleRow>> fleetVehicleRowsProvider{"fleetVehicleRows", ProviderScope::account,
    [](Ref& ref) { return unlinkedFleetVehicleRows(loadedVehicles(ref)); }};

const FutureProvider<QList<TruckDocument>> allTruckDocumentsProvider{"allTruckDocuments", ProviderScope::account,
    [](Ref ref) {
        ref.watch(truckDocumentsRevisionProvider);
        return ref.watch(truckDocumentsRepositoryProvider).fetchAll();
    }};

const FutureProviderFamily<QByteArray, TruckDocument> truckDocumentBytesProvider{"truckDocumentBytes",
    ProviderScope::account, [](Ref ref, const TruckDocument& document) { return loadTruckDocumentBytes(ref, document); }};

const ProviderFamily<std::optional<QString>, QString> selectedTruckDocumentIdProvider{"selectedTruckDocumentId",
    ProviderScope::account, [](Ref&, const QString&) { return std::optional<QString>(); }};

const ProviderFamily<std::optional<FleetVehicleRow>, QString> fleetVehicleRowProvider{"fleetVehicleRow",
    ProviderScope::account, [](Ref& ref, const QString& truckId) -> std::optional<FleetVehicleRow> {
        for (const FleetVehicleRow& row : ref.watch(fleetVehicleRowsProvider)) {
            if (row.truck.id == truckId)
                return row;
        }
        return std::nullopt;
    }};

const Provider<AsyncValue<QHash<QString, TruckViewModel>>> fleetTruckViewModelsProvider{"fleetTruckViewModels",
    ProviderScope::account, [](Ref& ref) {
        using Models = AsyncValue<QHash<QString, TruckViewModel>>;
        const QList<FleetVehicleRow>& rows = ref.watch(fleetVehicleRowsProvider);
        const AsyncValue<QList<ServiceDueSummary>>& maintenance = ref.watch(fleetMaintenanceRowsProvider);
        if (const QList<ServiceDueSummary>* summaries = maintenance.valueOrNull())
            return Models::data(truckViewModelsByTruck(rows, *summaries));
        if (maintenance.hasError())
            return Models::failure(maintenance.error());
        return Models::loading();
    }};

const FutureProvider<QList<ServiceDueSummary>> fleetMaintenanceRowsProvider{"fleetMaintenanceRows",
    ProviderScope::account, loadFleetMaintenanceRows};

const Provider<AsyncValue<QList<ServiceDueSummary>>> fleetMaintenanceOverviewProvider{"fleetMaintenanceOverview",
    ProviderScope::account, [](Ref& ref) { return ref.watch(fleetMaintenanceRowsProvider); }};

const FutureProviderFamily<QList<MaintenanceSchedule>, QString> truckMaintenanceSchedulesProvider{
    "truckMaintenanceSchedules", ProviderScope::account, [](Ref ref, const QString& truckId) {
        return ref.watch(maintenanceRepositoryProvider).loadActiveMaintenanceSchedules(truckId);
    }};

const Provider<qint64> truckDocumentsRevisionProvider{"truckDocumentsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

const Provider<TruckDocumentsRepository> truckDocumentsRepositoryProvider{"truckDocumentsRepository",
    ProviderScope::account, [](Ref& ref) {
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    return std::make_unique<TruckDocumentsRepository>(ref.watch(backendClientProvider), [company] { return company; });
}};

const Provider<TruckDocumentStorage> truckDocumentStorageProvider{"truckDocumentStorage", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TruckDocumentStorage>(ref.watch(companyDocumentStorageProvider)); }};

const Provider<TruckDocumentEditor> truckDocumentEditorProvider{"truckDocumentEditor", ProviderScope::account,
    [](Ref& ref) {
    ProviderContainer& container = ref.container();
    return std::make_unique<TruckDocumentEditor>(ref.watch(truckDocumentsRepositoryProvider),
        ref.watch(truckDocumentStorageProvider),
        [&container](const QString&) { bumpRevision(container, truckDocumentsRevisionProvider); });
}};

} // namespace quorvane
