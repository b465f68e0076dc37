// The fleet screens' own state and the vehicle forms' catalogue: the account key, the filters,
// search text and saved views, the makes, models and model years of the reference data, the
// controller of vehicle changes, the section, selections, layout and view preferences. Those of the
// vehicles' operations and rows are defined in FleetVehicleProviders.cpp, those of their maintenance
// and documents in FleetMaintenanceAndDocumentProviders.cpp.

#include "fleet/logic/FleetProviders.h"
#include "core/runtime/EnvironmentSettings.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AccountSession.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "core/util/SofiaTime.h"
#include "domain/fleet/FleetDataProviders.h"
#include "fleet/logic/FleetFiltersController.h"
#include "fleet/logic/FleetSavedViews.h"
#include "fleet/logic/FleetViewPreferences.h"
#include "fleet/logic/TruckActionsController.h"
#include "fleet/logic/VehicleCatalogue.h"

#include <QDate>

namespace quorvane {

namespace {

// Empty, and empty again whenever what the list shows is chosen anew.
QSet<QString> startFleetSelection(Ref& ref)
{
    // The section and the search text are watched for their changes, not their values: when either
    // moves, this function runs again and its empty result replaces the selection.
    ref.watch(fleetSectionProvider);
    ref.watch(fleetSearchQueryProvider);
    // Watching covers a controller replaced by another one, as happens when the account key
    // changes. Filters changed inside the same controller are announced by its filtersChanged
    // signal, so that is connected as well.
    FleetFiltersController& filters = ref.watch(fleetFiltersProvider);
    // The handler outlives this call, so it captures a copy of the Ref and not the reference
    // parameter.
    Ref self = ref;
    // The isCurrent() check keeps a run that has been replaced from emptying the selection of its
    // successor. With the controller as context object, the connection also ends when the
    // controller is destroyed.
    const QMetaObject::Connection connection
        = QObject::connect(&filters, &FleetFiltersController::filtersChanged, &filters, [self]() mutable {
              if (self.isCurrent())
                  self.setSelf(QSet<QString>());
          });
    // The function runs again on every section or search change while the controller may stay the
    // same; without this, each run would leave one more handler connected to it.
    ref.onDispose([connection] { QObject::disconnect(connection); });
    return {};
}

} // namespace

QCoro::Task<QList<FleetSavedView>> loadFleetSavedViews(Ref ref)
{
    // The shared pointer is held in the coroutine, so the store outlives the wait in load() even
    // if the provider replaces it meanwhile.
    const std::shared_ptr<FleetSavedViewsStore> store = ref.watch(fleetSavedViewsStoreProvider);
    if (!store)
        co_return QList<FleetSavedView>{};
    co_return co_await store->load();
}

} // namespace quorvane

namespace quorvane {

const Provider<std::optional<QString>> fleetAccountKeyProvider{"fleetAccountKey", ProviderScope::account,
    [](Ref& ref) -> std::optional<QString> {
        // An empty company id counts as no company, so no key ends in a bare underscore. User "u1"
        // with company "c7" gives "u1_c7".
        const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
        if (!company || company->isEmpty())
            return std::nullopt;
        return ref.watch(accountUserIdProvider) + u'_' + *company;
    }};

// A new account key builds a new controller. It is built without a company too and then gets an
// empty key.
const Provider<FleetFiltersController> fleetFiltersProvider{"fleetFilters", ProviderScope::account, [](Ref& ref) {
    auto controller = std::make_unique<FleetFiltersController>(ref.watch(localPreferenceStoreProvider),
        ref.watch(fleetAccountKeyProvider));
    // Ownership moves out with the return, but the object itself stays where it is, so this plain
    // pointer remains valid for the task. The task is tied to the controller, and the provider
    // does not wait for load() to finish.
    FleetFiltersController* loading = controller.get();
    startOwnedTask(loading, QStringLiteral("fleetFiltersLoad"), [loading] { return loading->load(); });
    return controller;
}};

const Provider<QString> fleetSearchQueryProvider{"fleetSearchQuery", ProviderScope::account, [](Ref& ref) {
    // The key's value is not needed; watching it empties the search text when the user or company
    // changes.
    ref.watch(fleetAccountKeyProvider);
    return QString();
}};

// The key is fixed when the store is built. Another account or company gets a new store, so one
// store does not move between the views of two accounts.
const Provider<std::shared_ptr<FleetSavedViewsStore>> fleetSavedViewsStoreProvider{"fleetSavedViewsStore",
    ProviderScope::account, [](Ref& ref) -> std::shared_ptr<FleetSavedViewsStore> {
    const std::optional<QString> key = ref.watch(fleetAccountKeyProvider);
    if (!key)
        return nullptr;
    return std::make_shared<FleetSavedViewsStore>(ref.watch(localPreferenceStoreProvider), *key);
}};

// The store's save() and remove() announce nothing here, so a list being watched stays as it was
// read until this provider is read anew.
const FutureProvider<QList<FleetSavedView>> fleetSavedViewsProvider{"fleetSavedViews", ProviderScope::account,
    loadFleetSavedViews, Retention::disposeImmediately()};

const Provider<QUrl> vehicleReferenceDataUrlProvider{"vehicleReferenceDataUrl",
    [](Ref&) { return QUrl(environmentText("QUORVANE_REFDATA_URL")); }};

// The client depends on the address, so a changed address builds a new client, and the catalogue
// providers below that watch it read again.
const Provider<VehicleReferenceDataClient> vehicleReferenceDataClientProvider{"vehicleReferenceDataClient",
    [](Ref& ref) { return std::make_unique<VehicleReferenceDataClient>(ref.watch(vehicleReferenceDataUrlProvider), ref.clock()); }};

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
    // Splits at the first newline, the one vehicleModelsKey puts in: "TruckOver7500\nabc" has it
    // at 13, which gives "TruckOver7500" and "abc". A key without a newline gives -1, and both
    // parts become the whole key, so keys must come from vehicleModelsKey.
    const qsizetype split = key.indexOf(u'\n');
    return ref.watch(vehicleReferenceDataClientProvider).fetchModels(key.left(split), key.mid(split + 1));
}};

const Provider<QList<int>> vehicleYearOptionsProvider{"vehicleYearOptions", ProviderScope::account,
    [](Ref& ref) {
        QList<int> years;
        // The year is that of the calendar day in Sofia, not in UTC: at 22:30 UTC on 31 December
        // it is already 1 January there, and the list starts with the new year. Both ends are
        // included, so a list starting at 2000 has 11 entries.
        for (int year = sofiaCalendarDay(ref.clock().now()).year(); year >= 1990; --year)
            years.append(year);
        return years;
    },
    Retention::disposeImmediately()};

const Provider<FleetSection> fleetSectionProvider{"fleetSection", ProviderScope::account,
    [](Ref&) { return FleetSection::overview; }};

// This provider and the compact one share the starting function but hold separate sets, so
// choosing vehicles on one screen leaves the other's choice alone.
const Provider<QSet<QString>> fleetSelectionProvider{"fleetSelection", ProviderScope::account, startFleetSelection};

const Provider<QSet<QString>> compactFleetSelectionProvider{"compactFleetSelection", ProviderScope::account,
    startFleetSelection};

const Provider<FleetVehicleLayout> fleetVehicleLayoutProvider{"fleetVehicleLayout", ProviderScope::account,
    [](Ref&) { return FleetVehicleLayout::table; }};

const Provider<FleetViewPreferences> fleetViewPreferencesProvider{"fleetViewPreferences", ProviderScope::account,
    [](Ref& ref) {
    // The preferences get the container besides the store because the section and layout they
    // restore and save live in other providers.
    auto preferences = std::make_unique<FleetViewPreferences>(ref.container(), ref.watch(localPreferenceStoreProvider));
    FleetViewPreferences* loading = preferences.get();
    startOwnedTask(loading, QStringLiteral("fleetViewPreferencesLoad"), [loading] { return loading->load(); });
    return preferences;
}};

const Provider<TruckActionsController> truckActionsControllerProvider{"truckActionsController", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<TruckActionsController>(ref.watch(trucksRepositoryProvider)); }};

} // namespace quorvane
