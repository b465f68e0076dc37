// The account's work-order repository with its realtime feed and refresh counter, the controller
// that deletes and changes single work orders, work orders by id (one, or a table page's) and by
// GPS vehicle, the dashboard snapshot feed and the settings of invoice lines and new work orders.
// The lists' and the table's providers are in WorkOrderListProviders.cpp.

#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/api/WorkOrderPartnerServices.h"

#include "core/auth/AccountProviders.h"
#include "core/auth/AuthProviders.h"
#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/LocalPreferences.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/common/DomainRevisions.h"
#include "partners/api/AddressProviders.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/lists/TripListController.h"
#include "work_orders/lists/TripsNotifier.h"
#include "work_orders/records/ForwarderDefault.h"
#include "work_orders/records/InvoiceLinePreferences.h"
#include "work_orders/records/TripTableRow.h"
#include "work_orders/repository/DashboardTripSnapshotFeed.h"
#include "work_orders/repository/TripController.h"
#include "work_orders/repository/TripErrorClassification.h"
#include "work_orders/repository/TripGpsActualsCache.h"
#include "work_orders/repository/WorkOrderListInvalidation.h"

namespace quorvane {

void invalidateAllTrips(ProviderContainer& container)
{
    container.read(tripsRepositoryProvider);
    clearTripGpsActualsCache(container);
    refreshWorkOrderViews(container);
    bumpRefreshCounter(container);
}

void refreshActiveTripGpsProviders(ProviderContainer& container)
{
    bumpRefreshCounter(container);
    const ProviderFamily<AsyncValue<std::optional<Trip>>, GpsVehicle>& everyVehicle = activeTripForGpsVehicleProvider;
    container.invalidate(everyVehicle);
}

void refreshWorkOrderViews(ProviderContainer& container)
{
    if (!container.exists(tripsRepositoryProvider))
        return;
    container.read(tripsRepositoryProvider).invalidateAll();
    bumpRevision(container, tripsRefreshProvider);
    bumpRevision(container, tripsRevisionProvider);
}

std::unique_ptr<InvoiceLinePreference> makeInvoiceLinePreference(Ref& ref, const char* baseKey, bool defaultValue, bool legacyKey)
{
    auto preference = std::make_unique<InvoiceLinePreference>(ref.watch(localPreferenceStoreProvider), QString::fromLatin1(baseKey),
        ref.watch(storageScopeKeyProvider), defaultValue, legacyKey);
    InvoiceLinePreference* loading = preference.get();
    startOwnedTask(loading, QStringLiteral("invoiceLinePreferenceLoad"), [loading] { return loading->load(); });
    return preference;
}

std::unique_ptr<TripController> makeTripController(Ref& ref)
{
    ProviderContainer* container = &ref.container();
    auto controller = std::make_unique<TripController>(ref.watch(tripsRepositoryProvider),
        [container](const QString& id) { removeDeletedWorkOrder(*container, id); },
        [container](const Trip& trip) { replaceChangedWorkOrder(*container, trip); });
    // After a stored update the dashboards and every cached read of work orders (the dispatch
    // board's window included) load again.
    controller->setAfterUpdate([container](const Trip&) {
        container->invalidate(dashboardTripSnapshotProvider);
        refreshWorkOrderViews(*container);
    });
    // A quick edit's carrier history is the partners' business, reached through their services.
    controller->setQuickEditFollowUps(
        [container](Trip saved, std::optional<CustomerDriver> carrierDriver) -> QCoro::Task<void> {
            const std::shared_ptr<WorkOrderPartnerServices> partners = container->read(workOrderPartnerServicesPoint);
            if (partners)
                co_await partners->syncCarrierAssets(*container, std::move(saved), std::move(carrierDriver));
        },
        {});
    // A stop change shows in the loaded lists at once (the lists are made for it); after a failure
    // it is turned back and the pages and the work order are read again.
    controller->setStopCompletionHooks(
        [container](const QString& id, int stopIndex, bool completed) {
            const Instant now = container->clock().now();
            container->read(tripListProvider).applyStopCompletion(id, stopIndex, completed, now);
            container->read(tripsNotifierProvider).applyStopCompletion(id, stopIndex, completed, now);
        },
        [container](const QString& id) {
            invalidateWorkOrderListPages(*container);
            container->invalidate(workOrderByIdProvider(id));
            refreshActiveTripGpsProviders(*container);
        });
    controller->setCompletionFollowUp([container](Trip completed) -> QCoro::Task<void> {
        const std::shared_ptr<WorkOrderCompletionCapture> capture = container->read(workOrderCompletionCapturePoint);
        if (!capture)
            co_return;
        QCoro::Task<void> capturing = capture->afterCompletion(*container, std::move(completed));
        co_await std::move(capturing);
    });
    controller->setForgetTrip([container](const QString& id) {
        container->invalidate(workOrderByIdProvider(id));
        return container->exists(tripListProvider);
    });
    return controller;
}

const Provider<WorkOrderListInvalidation> workOrderListInvalidationProvider{"workOrderListInvalidation",
    ProviderScope::account, [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        // A refresh reads the work orders again as a change elsewhere would.
        ref.onRefresh([container] { invalidateAllTrips(*container); });
        return std::make_unique<WorkOrderListInvalidation>(ref.watch(tripsRepositoryProvider),
            [container] { invalidateAllTrips(*container); });
    }};

const Provider<TripController> tripControllerProvider{"tripController", ProviderScope::account, makeTripController};

const FutureProviderFamily<std::optional<Trip>, QString> workOrderByIdProvider{"workOrderById",
    ProviderScope::account, [](Ref ref, const QString& id) -> QCoro::Task<std::optional<Trip>> {
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        co_return co_await repository.fetchTrip(id);
    }};

const FutureProviderFamily<std::optional<Trip>, GpsVehicle> activeTripForGpsVehicleProvider{
    "activeTripForGpsVehicle", ProviderScope::account, [](Ref ref, const GpsVehicle& vehicle) -> QCoro::Task<std::optional<Trip>> {
        ref.watch(tripsRevisionProvider);
        ref.watch(workOrderChangeCounterProvider);
        TripsRepository& repository = ref.watch(tripsRepositoryProvider);
        const QList<QString> candidates = plateCandidatesForGpsVehicle(vehicle);
        co_return co_await repository.activeTripForPlates(candidates);
    }};

const Provider<InvoiceLinePreference> includeLoadCommentPreferenceProvider{"includeLoadCommentPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kIncludeLoadCommentPreference, false, true); }};

const Provider<InvoiceLinePreference> showWorkOrderNumberPreferenceProvider{"showWorkOrderNumberPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kShowWorkOrderNumberPreference, true, false); }};

const Provider<DashboardTripSnapshotFeed> dashboardTripSnapshotProvider{"dashboardTripSnapshot",
    ProviderScope::account, [](Ref& ref) {
        auto feed = std::make_unique<DashboardTripSnapshotFeed>(ref.watch(tripsRepositoryProvider), ref.clock());
        feed->open();
        return feed;
    },
    Retention::disposeImmediately()};

const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider{"forwarderDefault", [](Ref& ref) {
    auto notifier = std::make_unique<ForwarderDefaultNotifier>(ref.watch(localPreferenceStoreProvider));
    ForwarderDefaultNotifier* reading = notifier.get();
    startOwnedTask(reading, QStringLiteral("forwarderDefaultLoad"), [reading]() -> QCoro::Task<void> { co_await reading->reload(); });
    return notifier;
}};

} // namespace quorvane
