// The account's work-order repository with its realtime feed and refresh counter, the controller
// that deletes and changes single work orders, work orders by id (one, or a table page's) and by
// GPS vehicle, the dashboard snapshot feed and the settings of invoice lines and new work orders.
// The lists' and the table's providers are in WorkOrderListProviders.cpp.

#include "work_orders/api/WorkOrderProviders.h"
#include "work_orders/api/WorkOrderGpsVehicles.h"
#include "work_orders/api/WorkOrderArrivalGeofences.h"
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
#include "work_orders/records/ForwarderDefault.h"
#include "work_orders/records/InvoiceLinePreferences.h"
#include "work_orders/api/TripTableRow.h"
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

namespace {

// A changed work order in the account's loaded lists and views; the carrier's history is the
// partners' business and the distance of a completed one the GPS capture's, both reached through
// their points when the application has them.
class AccountTripEffects final : public TripControllerEffects {
public:
    explicit AccountTripEffects(ProviderContainer& account) : m_account(account) {}

    void removeFromLists(const QString& id) override { removeDeletedWorkOrder(m_account, id); }
    void replaceInLists(const Trip& trip) override { replaceChangedWorkOrder(m_account, trip); }

    // After a stored update the dashboards and every cached read of work orders (the dispatch
    // board's window included) load again.
    void afterUpdate(const Trip&) override
    {
        refreshWorkOrderViews(m_account);
    }

    // A stop change shows at once in the lists that are loaded (one made later reads it from the
    // database: making one here would read the company's work orders for nothing); after a failure
    // it is turned back and the pages and the work order are read again.
    void showStopInLists(const QString& id, int stopIndex, bool completed) override
    {
        const Instant now = m_account.clock().now();
        if (m_account.exists(tripListProvider))
            m_account.read(tripListProvider).applyStopCompletion(id, stopIndex, completed, now);
    }

    void afterStopFailure(const QString& id) override
    {
        invalidateWorkOrderListPages(m_account);
        m_account.invalidate(workOrderByIdProvider(id));
        refreshActiveTripGpsProviders(m_account);
    }

    bool forgetTrip(const QString& id) override
    {
        m_account.invalidate(workOrderByIdProvider(id));
        return m_account.exists(tripListProvider);
    }

    QCoro::Task<void> afterCompletion(Trip completed) override
    {
        const std::shared_ptr<WorkOrderCompletionCapture> capture = m_account.read(workOrderCompletionCapturePoint);
        if (!capture)
            co_return;
        QCoro::Task<void> capturing = capture->afterCompletion(m_account, std::move(completed));
        co_await std::move(capturing);
    }

    QCoro::Task<void> syncCarrierAssets(Trip saved, std::optional<CustomerDriver> carrierDriver) override
    {
        const std::shared_ptr<WorkOrderPartnerServices> partners = m_account.read(workOrderPartnerServicesPoint);
        if (partners)
            co_await partners->syncCarrierAssets(m_account, std::move(saved), std::move(carrierDriver));
    }

    // A quick edit of the truck or of a stop's time rebuilds the work order's arrival geofences
    // through the GPS area, silently: the edit is stored whatever happens here.
    QCoro::Task<void> refreshGeofenceLinks(Trip saved) override
    {
        const std::shared_ptr<WorkOrderArrivalGeofences> geofences = m_account.read(workOrderArrivalGeofencesPoint);
        if (!geofences)
            co_return;
        try {
            QCoro::Task<ArrivalGeofenceSyncResult> syncing = geofences->syncArrivalGeofences(std::move(saved));
            co_await std::move(syncing);
        } catch (const std::exception&) {
        }
    }

private:
    ProviderContainer& m_account;
};

} // namespace

std::unique_ptr<TripController> makeTripController(Ref& ref)
{
    return std::make_unique<TripController>(ref.watch(tripsRepositoryProvider), std::make_shared<AccountTripEffects>(ref.container()));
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
        if (const std::shared_ptr<GpsVehicleActiveTrips> gps = ref.watch(gpsVehicleActiveTripsPoint)) {
            std::unique_ptr<GpsVehicleTripChoice> choice = gps->prepare(ref, vehicle);
            QList<Trip> active = co_await repository.activeTrips();
            co_return co_await choice->choose(std::move(active));
        }
        const QList<QString> candidates = plateCandidatesForGpsVehicle(vehicle);
        co_return co_await repository.activeTripForPlates(candidates);
    }};

const Provider<InvoiceLinePreference> includeLoadCommentPreferenceProvider{"includeLoadCommentPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kIncludeLoadCommentPreference, false, true); }};

const Provider<InvoiceLinePreference> showWorkOrderNumberPreferenceProvider{"showWorkOrderNumberPreference",
    ProviderScope::account, [](Ref& ref) { return makeInvoiceLinePreference(ref, kShowWorkOrderNumberPreference, true, false); }};

const Provider<ForwarderDefaultNotifier> forwarderDefaultProvider{"forwarderDefault", [](Ref& ref) {
    auto notifier = std::make_unique<ForwarderDefaultNotifier>(ref.watch(localPreferenceStoreProvider));
    ForwarderDefaultNotifier* reading = notifier.get();
    startOwnedTask(reading, QStringLiteral("forwarderDefaultLoad"), [reading]() -> QCoro::Task<void> { co_await reading->reload(); });
    return notifier;
}};

} // namespace quorvane
