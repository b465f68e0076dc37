#pragma once

// The fleet screens' shared state: the filters of the signed-in account and company, and the
// search text, which both start again when the account or company changes.

#include "core/data/FleetLiveLists.h"
#include "core/data/ServiceDue.h"
#include "core/runtime/FutureProvider.h"
#include "documents/DocumentProviders.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetOperations.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/VehicleCatalogue.h"
#include "fleet/logic/TruckDocuments.h"

namespace quorvane {

// "<user>_<company>" of the profile, none without a company.
inline const Provider<std::optional<QString>> fleetAccountKeyProvider{"fleetAccountKey", ProviderScope::account,
    [](Ref& ref) -> std::optional<QString> {
        const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
        if (!company || company->isEmpty())
            return std::nullopt;
        return ref.watch(accountUserIdProvider) + u'_' + *company;
    }};

inline const Provider<FleetFiltersController> fleetFiltersProvider{"fleetFilters", ProviderScope::account, [](Ref& ref) {
    auto controller = std::make_unique<FleetFiltersController>(ref.watch(localPreferenceStoreProvider),
        ref.watch(fleetAccountKeyProvider));
    FleetFiltersController* loading = controller.get();
    startOwnedTask(loading, QStringLiteral("fleetFiltersLoad"), [loading] { return loading->load(); });
    return controller;
}};

inline const Provider<QString> fleetSearchQueryProvider{"fleetSearchQuery", ProviderScope::account, [](Ref& ref) {
    ref.watch(fleetAccountKeyProvider);
    return QString();
}};

// The saved views of the account key; none without one (no profile with a company).
inline const Provider<std::shared_ptr<FleetSavedViewsStore>> fleetSavedViewsStoreProvider{"fleetSavedViewsStore",
    ProviderScope::account, [](Ref& ref) -> std::shared_ptr<FleetSavedViewsStore> {
    const std::optional<QString> key = ref.watch(fleetAccountKeyProvider);
    if (!key)
        return nullptr;
    return std::make_shared<FleetSavedViewsStore>(ref.watch(localPreferenceStoreProvider), *key);
}};

// The stored views, empty at once without a store; read again from the preferences whenever a
// menu watches it anew.
QCoro::Task<QList<FleetSavedView>> loadFleetSavedViews(Ref ref);
inline const FutureProvider<QList<FleetSavedView>> fleetSavedViewsProvider{"fleetSavedViews", ProviderScope::account,
    loadFleetSavedViews, Retention::disposeImmediately()};

// The vehicle reference-data service's address, ending in "/refdata"; set at start-up. Without
// one every catalogue read fails and the forms fall back to built-in models and free text.
inline const Provider<QUrl> vehicleReferenceDataUrlProvider{"vehicleReferenceDataUrl", [](Ref&) { return QUrl(); }};

inline const Provider<VehicleReferenceDataClient> vehicleReferenceDataClientProvider{"vehicleReferenceDataClient",
    [](Ref& ref) { return std::make_unique<VehicleReferenceDataClient>(ref.watch(vehicleReferenceDataUrlProvider)); }};

// The makes of "TruckOver7500" and "VanUpTo7500" merged; either class failing fails it.
inline const FutureProvider<QList<VehicleMakeOption>> truckMakesProvider{"truckMakes", [](Ref ref) {
    return ref.watch(vehicleReferenceDataClientProvider).truckMakes();
}};

// The makes of one class, in the service's order.
inline const FutureProviderFamily<QList<VehicleMakeOption>, QString> vehicleMakesByClassProvider{"vehicleMakesByClass",
    [](Ref ref, const QString& vehicleClass) {
    return ref.watch(vehicleReferenceDataClientProvider).fetchMakes(vehicleClass);
}};

// The models of a make key in both truck classes merged (a failing class counts as empty).
inline const FutureProviderFamily<QStringList, QString> truckModelsProvider{"truckModels",
    [](Ref ref, const QString& makeKey) { return ref.watch(vehicleReferenceDataClientProvider).truckModels(makeKey); }};

// The models of one make in one class, keyed by vehicleModelsKey(class, make key).
inline QString vehicleModelsKey(const QString& vehicleClass, const QString& makeKey)
{
    return vehicleClass + u'\n' + makeKey;
}
inline const FutureProviderFamily<QStringList, QString> vehicleModelsByClassProvider{"vehicleModelsByClass",
    [](Ref ref, const QString& key) {
    const qsizetype split = key.indexOf(u'\n');
    return ref.watch(vehicleReferenceDataClientProvider).fetchModels(key.left(split), key.mid(split + 1));
}};

// The section both fleet screens show (switching between them by the window's width keeps it).
inline const Provider<FleetSection> fleetSectionProvider{"fleetSection", ProviderScope::account,
    [](Ref&) { return FleetSection::overview; }};

// The vehicles as a table or as a grid of cards, on both fleet screens.
inline const Provider<FleetVehicleLayout> fleetVehicleLayoutProvider{"fleetVehicleLayout", ProviderScope::account,
    [](Ref&) { return FleetVehicleLayout::table; }};

// Takes the stored section and layout once read and stores every later change of either.
inline const Provider<FleetViewPreferences> fleetViewPreferencesProvider{"fleetViewPreferences", ProviderScope::account,
    [](Ref& ref) {
    auto preferences = std::make_unique<FleetViewPreferences>(ref.container(), ref.watch(localPreferenceStoreProvider));
    FleetViewPreferences* loading = preferences.get();
    startOwnedTask(loading, QStringLiteral("fleetViewPreferencesLoad"), [loading] { return loading->load(); });
    return preferences;
}};

// Counts saved fleet operations (availability, defects, inspections, repairs); the snapshot reads
// again when it moves.
inline const Provider<qint64> fleetOperationsRevisionProvider{"fleetOperationsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

// Counts the settled bursts of changes of the company's fleet operations (0 until the first), from
// the realtime channel or, while it is not subscribed, the minute's poll. Repair-job changes also
// move the maintenance and trips revisions. Without a company nothing is followed.
qint64 startFleetChanges(Ref& ref);
inline const Provider<qint64> fleetChangesProvider{"fleetChanges", ProviderScope::account, startFleetChanges};

// The operations snapshot of every vehicle of the live list, for the profile's company; read
// again when the list, the company, the revision or the change count moves. StateError "Company profile is not
// ready" without a company.
QCoro::Task<FleetOperationsSnapshot> loadFleetOperationsSnapshotOfFleet(Ref ref);
inline const FutureProvider<FleetOperationsSnapshot> fleetOperationsSnapshotProvider{"fleetOperationsSnapshot",
    ProviderScope::account, loadFleetOperationsSnapshotOfFleet};

// One maintenance row per truck of the live list (trailers carry no service plan), the most
// urgent first; empty while the list loads. Read again when the list or any maintenance changes.
QCoro::Task<QList<ServiceDueSummary>> loadFleetMaintenanceRows(Ref ref);
inline const FutureProvider<QList<ServiceDueSummary>> fleetMaintenanceRowsProvider{"fleetMaintenanceRows",
    ProviderScope::account, loadFleetMaintenanceRows};

// The vehicle's active maintenance schedules, the shortest kilometre interval first; kept per
// vehicle id until invalidated.
inline const FutureProviderFamily<QList<MaintenanceSchedule>, QString> truckMaintenanceSchedulesProvider{
    "truckMaintenanceSchedules", ProviderScope::account, [](Ref ref, const QString& truckId) {
        return ref.watch(maintenanceRepositoryProvider).loadActiveMaintenanceSchedules(truckId);
    }};

// Counts saved changes of vehicle documents; document lists watch it to read again.
inline const Provider<qint64> truckDocumentsRevisionProvider{"truckDocumentsRevision", ProviderScope::account,
    [](Ref&) { return qint64(0); }};

inline const Provider<TruckDocumentsRepository> truckDocumentsRepositoryProvider{"truckDocumentsRepository",
    ProviderScope::account, [](Ref& ref) {
    const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
    return std::make_unique<TruckDocumentsRepository>(ref.watch(backendClientProvider), [company] { return company; });
}};

inline const Provider<TruckDocumentStorage> truckDocumentStorageProvider{"truckDocumentStorage", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TruckDocumentStorage>(ref.watch(companyDocumentStorageProvider)); }};

inline const Provider<TruckDocumentEditor> truckDocumentEditorProvider{"truckDocumentEditor", ProviderScope::account,
    [](Ref& ref) {
    ProviderContainer& container = ref.container();
    return std::make_unique<TruckDocumentEditor>(ref.watch(truckDocumentsRepositoryProvider),
        ref.watch(truckDocumentStorageProvider),
        [&container](const QString&) { bumpRevision(container, truckDocumentsRevisionProvider); });
}};

} // namespace quorvane
