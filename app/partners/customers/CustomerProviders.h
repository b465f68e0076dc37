#pragma once

// The customer register's data in the account's container: carrier assets, labels, contact
// persons, MOLs, combinations and statistics. Keyed providers take the customer id; an empty id
// gives an empty list or nothing without asking the backend.

#include "core/auth/AuthProviders.h"
#include "core/data/DataProviders.h"
#include "core/runtime/FutureProvider.h"
#include "partners/addresses/AddressProviders.h"
#include "partners/customers/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/customers/CustomerActionsNotifier.h"
#include "partners/customers/CustomerLabelsRepository.h"
#include "partners/customers/CustomerStats.h"
#include "partners/customers/CustomerTrips.h"

namespace quorvane {

inline const Provider<CarrierAssetsRepository> carrierAssetsRepositoryProvider{"carrierAssetsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CarrierAssetsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

inline const Provider<CustomerLabelsRepository> customerLabelsRepositoryProvider{"customerLabelsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerLabelsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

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

inline const FutureProviderFamily<QList<CustomerDriver>, QString> customerDriversProvider{"customerDrivers",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerDriver>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDrivers(id);
    })};
inline const FutureProviderFamily<QList<CustomerTrailer>, QString> customerTrailersProvider{"customerTrailers",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerTrailer>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadTrailers(id);
    })};
inline const FutureProviderFamily<QList<CustomerTruck>, QString> customerTrucksProvider{"customerTrucks",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerTruck>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadTrucks(id);
    })};

inline const FutureProviderFamily<std::optional<CustomerDriver>, QString> customerDefaultDriverProvider{
    "customerDefaultDriver", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerDriver>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultDriver(id);
    })};
inline const FutureProviderFamily<std::optional<CustomerTrailer>, QString> customerDefaultTrailerProvider{
    "customerDefaultTrailer", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerTrailer>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultTrailer(id);
    })};
inline const FutureProviderFamily<std::optional<CustomerTruck>, QString> customerDefaultTruckProvider{
    "customerDefaultTruck", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerTruck>(), [](Ref& ref, const QString& id) {
        return ref.watch(carrierAssetsRepositoryProvider).loadDefaultTruck(id);
    })};

// The company-wide lists live in the account's container, which ends at every sign-in change;
// the trailer and truck lists stay 120 s after their last listener.
inline const FutureProvider<QList<CustomerDriver>> companyCustomerDriversProvider{"companyCustomerDrivers",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerDriver>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyDrivers();
        co_return co_await std::move(load);
    }};
inline const FutureProvider<QList<CustomerTrailer>> companyCustomerTrailersProvider{"companyCustomerTrailers",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerTrailer>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyTrailers();
        co_return co_await std::move(load);
    }, Retention::keepFor(std::chrono::seconds(120))};
inline const FutureProvider<QList<CustomerTruck>> companyCustomerTrucksProvider{"companyCustomerTrucks",
    ProviderScope::account, [](Ref ref) -> QCoro::Task<QList<CustomerTruck>> {
        auto load = ref.watch(carrierAssetsRepositoryProvider).loadCompanyTrucks();
        co_return co_await std::move(load);
    }, Retention::keepFor(std::chrono::seconds(120))};

inline const FutureProviderFamily<QList<CustomerVehicle>, QString> customerVehiclesProvider{"customerVehicles",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadCustomerVehicles(id);
    })};
inline const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerLatestVehicleProvider{
    "customerLatestVehicle", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).latestCustomerVehicle(id);
    })};

// The company's combination used last with a truck plate, for the work-order editor's
// suggestions; an empty plate gives none.
inline const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerVehicleByPlateProvider{
    "customerVehicleByPlate", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& plate) {
        return ref.watch(customersRepositoryProvider).findVehicleByPlate(plate);
    })};

// Records a saved forwarded work order's carrier assets (the work-order save flows call it).
inline const Provider<CarrierAssetSyncService> carrierAssetSyncServiceProvider{"carrierAssetSyncService",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<CarrierAssetSyncService>(ref.container(), ref.watch(carrierAssetsRepositoryProvider),
                                                         ref.watch(customersRepositoryProvider),
                                                         ref.watch(appErrorReporterProvider));
    }};

inline const FutureProviderFamily<QList<CustomerContractor>, QString> customerContractorsProvider{
    "customerContractors", ProviderScope::account,
    customer_providers_detail::keyed(QList<CustomerContractor>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadContractors(id);
    })};
inline const FutureProviderFamily<QList<CustomerMol>, QString> customerMolsProvider{"customerMols",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerMol>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadMols(id);
    })};

// The reads of a customer's work orders; the start-up gives it the work orders' decryption
// (overrideCustomerTripsService), which this area cannot reach itself.
inline const Provider<CustomerTripsService> customerTripsServiceProvider{"customerTripsService", mustOverride,
    ProviderScope::account};
inline const FutureProviderFamily<QList<Trip>, QString> customerUpcomingTripsProvider{"customerUpcomingTrips",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        return ref.watch(customerTripsServiceProvider).loadUpcoming(id, ref.clock().now());
    })};
inline const FutureProviderFamily<QList<Trip>, QString> customerTripHistoryProvider{"customerTripHistory",
    ProviderScope::account, customer_providers_detail::keyed(QList<Trip>(), [](Ref& ref, const QString& id) {
        return ref.watch(customerTripsServiceProvider).loadHistory(id);
    })};

inline const FutureProviderFamily<std::optional<CustomerStats>, QString> customerStatsProvider{"customerStats",
    ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerStats>(), [](Ref& ref, const QString& id) {
        return loadCustomerStats(ref.watch(backendClientProvider), id);
    })};

// The company's labels; invalidate it after a label is created.
inline const FutureProvider<QList<CustomerLabel>> customerLabelsProvider{"customerLabels", ProviderScope::account,
    [](Ref ref) -> QCoro::Task<QList<CustomerLabel>> {
        auto load = ref.watch(customerLabelsRepositoryProvider).loadLabels();
        co_return co_await std::move(load);
    }};

// The screens' creates, updates and soft deletes of customers.
inline const Provider<CustomerActionsNotifier> customerActionsProvider{"customerActions", ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CustomerActionsNotifier>(ref.watch(customersRepositoryProvider)); }};

// The customer list's search text, shared by the layouts so that it survives a change of width.
inline const Provider<QString> customerSearchQueryProvider{"customerSearchQuery", ProviderScope::account,
    [](Ref&) { return QString(); }};

// The company's addresses the customer's work orders used, most used first, then latest use.
inline const FutureProviderFamily<QList<AddressCustomerUsage>, QString> customerAddressUsagesProvider{
    "customerAddressUsages", ProviderScope::account,
    customer_providers_detail::keyed(QList<AddressCustomerUsage>(), [](Ref& ref, const QString& id) {
        return ref.watch(addressRepositoryProvider).fetchUsagesOfCustomer(id);
    })};

} // namespace quorvane
