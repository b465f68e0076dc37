#include "work_orders/repository/WorkOrderProviders.h"

#include "core/runtime/BackgroundTask.h"
#include "partners/addresses/AddressProviders.h"

namespace quorvane {

std::unique_ptr<TripsRepository> makeTripsRepository(Ref& ref)
{
    auto repository = std::make_unique<TripsRepository>(ref.watch(backendClientProvider), ref.clock());
    // The company's name arrives while the account starts: it is handed to the repository in
    // place, with its caches emptied, rather than through a new repository, whose reads in flight
    // would resume in the one it replaced.
    ProviderContainer* container = &ref.container();
    TripsRepository* named = repository.get();
    named->setCompanyName(container->read(currentCompanyNameProvider));
    ref.listen(currentCompanyNameProvider, [container, named] {
        named->setCompanyName(container->read(currentCompanyNameProvider));
        named->invalidateAll();
        bumpRevision(*container, tripsRefreshProvider);
    });
    AddressUsageRecorder* recorder = &ref.watch(addressUsageRecorderProvider);
    TripsRepository* owner = repository.get();
    // The address book learns the stops without holding up the save; its failure is reported.
    repository->setAfterSave([recorder, owner](const Trip& trip) {
        startOwnedTask(owner, QStringLiteral("recordTripAddressUsage"),
            [recorder, trip]() { return recorder->recordTripAddressUsage(trip); });
    });
    repository->openInvalidationFeed();
    return repository;
}

void invalidateAllTrips(ProviderContainer& container)
{
    container.read(tripsRepositoryProvider).invalidateAll();
    bumpRevision(container, tripsRefreshProvider);
    bumpRevision(container, tripsRevisionProvider);
    bumpRefreshCounter(container);
}

std::unique_ptr<TripListController> makeTripListController(Ref& ref)
{
    auto controller = std::make_unique<TripListController>(ref.watch(tripsRepositoryProvider));
    TripListController* list = controller.get();
    startOwnedTask(list, QStringLiteral("tripListLoad"), [list] { return list->refresh(); });
    // Every later move of the refresh counter reloads the first page (not its first value).
    ref.listen(tripsRefreshProvider, [list] {
        startOwnedTask(list, QStringLiteral("tripListRefresh"), [list] { return list->refresh(); });
    });
    return controller;
}

std::unique_ptr<TripsNotifier> makeTripsNotifier(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    auto notifier = std::make_unique<TripsNotifier>([container]() -> TripsRepository& { return container->read(tripsRepositoryProvider); });
    TripsNotifier* list = notifier.get();
    // Right after the provider is made, not inside its making.
    QMetaObject::invokeMethod(list, [list] {
        startOwnedTask(list, QStringLiteral("tripsNotifierLoad"), [list] { return list->ensureLoaded(); });
    }, Qt::QueuedConnection);
    ref.listen(tripsRefreshProvider, [list] {
        startOwnedTask(list, QStringLiteral("tripsNotifierReload"), [list] { return list->load(false); });
    });
    return notifier;
}

std::unique_ptr<InvoiceLinePreference> makeInvoiceLinePreference(Ref& ref, const char* baseKey, bool defaultValue, bool legacyKey)
{
    auto preference = std::make_unique<InvoiceLinePreference>(ref.watch(localPreferenceStoreProvider), QString::fromLatin1(baseKey),
        ref.watch(storageScopeKeyProvider), defaultValue, legacyKey);
    InvoiceLinePreference* loading = preference.get();
    startOwnedTask(loading, QStringLiteral("invoiceLinePreferenceLoad"), [loading] { return loading->load(); });
    return preference;
}

void invalidateWorkOrderListPages(ProviderContainer& container)
{
    const ProviderFamily<AsyncValue<WorkOrderListPage>, WorkOrderListQuery>& pages = workOrderListPageProvider;
    const ProviderFamily<AsyncValue<WorkOrderPageRecords>, WorkOrderListQuery>& records = workOrderListPageTripsProvider;
    const ProviderFamily<AsyncValue<QList<std::pair<QString, QStringList>>>, WorkOrderListQuery>& options =
        workOrderColumnFilterOptionsProvider;
    container.invalidate(pages);
    container.invalidate(records);
    container.invalidate(options);
}

} // namespace quorvane
