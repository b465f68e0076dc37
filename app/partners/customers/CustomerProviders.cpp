#include "partners/customers/CustomerProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "core/data/CustomerRows.h"
#include "core/data/CustomersRepository.h"
#include "core/data/DataProviders.h"
#include "partners/addresses/AddressProviders.h"
#include "partners/customers/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelActionsNotifier.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/customers/CustomerStats.h"
#include "partners/customers/CustomerTrips.h"

namespace quorvane {

namespace customer_providers_detail {
// A keyed load that answers `empty` for an empty key without a backend call.
template<typename T, typename Load>
auto keyed(T empty, Load load)
{
    return [empty = std::move(empty), load = std::move(load)](Ref ref, const QString& customerId) -> QCoro::Task<T> {
        if (customerId.isEmpty())
            co_return empty;
        auto task = load(ref, customerId);
        co_return co_await std::move(task);
    };
}
} // namespace customer_providers_detail

const Provider<CarrierAssetsRepository> carrierAssetsRepositoryProvider{"carrierAssetsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CarrierAssetsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

const Provider<CustomerLabelsRepository> customerLabelsRepositoryProvider{"customerLabelsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerLabelsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

const FutureProviderFamily<QList<CustomerDriver>, QString> customerDriversProvider{"customerDrivers",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerDriver>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDrivers(id);
    })};

const FutureProviderFamily<QList<CustomerTrailer>, QString> customerTrailersProvider{"customerTrailers",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerTrailer>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadTrailers(id);
    })};

const FutureProviderFamily<QList<CustomerTruck>, QString> customerTrucksProvider{"customerTrucks",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerTruck>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadTrucks(id);
    })};

const FutureProviderFamily<std::optional<CustomerDriver>, QString> customerDefaultDriverProvider{
    "customerDefaultDriver", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerDriver>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultDriver(id);
    })};

const FutureProviderFamily<std::optional<CustomerTrailer>, QString> customerDefaultTrailerProvider{
    "customerDefaultTrailer", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerTrailer>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultTrailer(id);
    })};

const FutureProviderFamily<std::optional<CustomerTruck>, QString> customerDefaultTruckProvider{
    "customerDefaultTruck", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerTruck>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultTruck(id);
    })};

const FutureProvider<QList<CustomerDriver>> companyCustomerDriversProvider{"companyCustomerDrivers",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerDriver>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyDrivers();
        co_return co_await std::move(load);
    }};

const FutureProvider<QList<CustomerTrailer>> companyCustomerTrailersProvider{"companyCustomerTrailers",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerTrailer>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyTrailers();
        co_return co_await std::move(load);
    }, Retention::keepFor(std::chrono::seconds(120))};

const FutureProvider<QList<CustomerTruck>> companyCustomerTrucksProvider{"companyCustomerTrucks",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerTruck>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyTrucks();
        co_return co_await std::move(load);
    }, Retention::keepFor(std::chrono::seconds(120))};

const FutureProviderFamily<QList<CustomerVehicle>, QString> customerVehiclesProvider{"customerVehicles",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadCustomerVehicles(id);
    })};

const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerLatestVehicleProvider{
    "customerLatestVehicle", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).latestCustomerVehicle(id);
    })};

const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerVehicleByPlateProvider{
    "customerVehicleByPlate", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& plate) {
        return ref.watch(customersRepositoryProvider).findVehicleByPlate(plate);
    })};

const Provider<CarrierAssetSyncService> carrierAssetSyncServiceProvider{"carrierAssetSyncService",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<CarrierAssetSyncService>(ref.container(), ref.watch(carrierAssetsRepositoryProvider),
                                                         ref.watch(customersRepositoryProvider),
                                                         ref.watch(appErrorReporterProvider));
    }};

const FutureProviderFamily<QList<CustomerContractor>, QString> customerContractorsProvider{
    "customerContractors", ProviderScope::account,
    customer_providers_detail::keyed(QList<CustomerContractor>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadContractors(id);
    })};

const FutureProviderFamily<QList<CustomerMol>, QString> customerMolsProvider{"customerMols",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerMol>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadMols(id);
    })};

const Provider<CustomerTripsService> customerTripsServiceProvider{"customerTripsService", mustOverride,
    ProviderScope::account};

const FutureProviderFamily<QList<Trip>, QString> customerUpcomingTripsProvider{"customerUpcomingTrips",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        return ref.watch(customerTripsServiceProvider).loadUpcoming(id, ref.clock().now());
    })};

const FutureProviderFamily<QList<Trip>, QString> customerTripHistoryProvider{"customerTripHistory",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        return ref.watch(customerTripsServiceProvider).loadHistory(id);
    })};

const FutureProviderFamily<std::optional<CustomerStats>, QString> customerStatsProvider{"customerStats",
    ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerStats>(), [](Ref& ref, const QString& id) {
        return loadCustomerStats(ref.watch(backendClientProvider), id);
    })};

const FutureProvider<QList<CustomerLabel>> customerLabelsProvider{"customerLabels", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<CustomerLabel>> {
        ref.watch(customerLabelChangesProvider);
        QList<CustomerLabel> labels;
        try {
            auto load = ref.watch(customerLabelsRepositoryProvider).loadLabels();
            labels = co_await std::move(load);
        } catch (const std::exception&) {
            // The labels are an aid: without them the screens show none rather than an error.
        }
        co_return labels;
    }};

const Provider<CustomerLabelChanges> customerLabelChangesProvider{"customerLabelChanges", ProviderScope::account,
    [](Ref& ref) {
        ProviderContainer& account = ref.container();
        return std::make_unique<CustomerLabelChanges>(ref.watch(backendClientProvider).realtime(),
                                                      [&account] { account.invalidate(customerLabelsProvider); });
    }};

const Provider<CustomerLabelActionsNotifier> customerLabelActionsProvider{"customerLabelActions", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerLabelActionsNotifier>(ref.watch(customerLabelsRepositoryProvider)); }};

const Provider<CustomerActionsNotifier> customerActionsProvider{"customerActions", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerActionsNotifier>(ref.watch(customersRepositoryProvider)); }};

const Provider<QString> customerSearchQueryProvider{"customerSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

const FutureProviderFamily<QList<AddressCustomerUsage>, QString> customerAddressUsagesProvider{
    "customerAddressUsages", ProviderScope::account,
    customer_providers_detail::keyed(QList<AddressCustomerUsage>(), [](Ref& ref, const QString& id) {
        return ref.watch(addressRepositoryProvider).fetchUsagesOfCustomer(id);
    })};

} // namespace quorvane
