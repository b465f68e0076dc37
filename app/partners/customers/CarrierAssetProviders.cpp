// The carrier assets of the customer register: the drivers, trailers and trucks remembered per
// customer and for the whole company, the combinations of them used for a customer, and the
// service that records a forwarded work order's ones. The other providers of CustomerProviders.h
// are defined in CustomerProviders.cpp.

#include "partners/api/CustomerProviders.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/BackendClient.h"
#include "domain/customers/CustomerDataProviders.h"
#include "domain/customers/CustomersRepository.h"
#include "partners/api/CarrierAssetSync.h"
#include "partners/customers/CarrierAssetsRepository.h"
#include "partners/customers/KeyedCustomerLoad.h"

namespace quorvane {

// The driver, trailer and truck providers below and the sync service share this one repository per
// account, built on the account's backend client and the container's clock.
const Provider<CarrierAssetsRepository> carrierAssetsRepositoryProvider{"carrierAssetsRepository",
    ProviderScope::account,
    [](Ref& ref) { return std::make_unique<CarrierAssetsRepository>(ref.watch(backendClientProvider), ref.clock()); }};

// The key is the customer id, so each customer has its own entry. After a forwarded work order is
// recorded, invalidateCarrierAssetProviders drops that customer's entry here and in the other
// per-customer families, and the list is read again.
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

// The result is optional, so a reader has to handle a customer without a default driver. Recording
// a driver can change the default, which is why the sync invalidates this entry together with the
// full list.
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

namespace {
// Passed to all three company searches below, so the driver, trailer and truck pickers ask for the
// same number of rows.
constexpr int kPickerPageRows = 100;
} // namespace

// Here the key is the typed search text, not a customer id: "iv" and "iva" are two entries with a
// search each. Disposing an entry as soon as nobody uses it keeps these texts from piling up for
// the life of the account.
const FutureProviderFamily<QList<CustomerDriver>, QString> companyCustomerDriverPageProvider{"companyCustomerDriverPage",
    ProviderScope::account, [](Ref ref, const QString& text) -> QCoro::Task<QList<CustomerDriver>> {
        // The watch and the start of the search come before the first suspension. `text` is only a
        // reference to the key, so this body reads it here and not after the co_await, while `ref`
        // is taken by value and stays in the coroutine's frame.
        auto search = ref.watch(carrierAssetsRepositoryProvider).searchCompanyDrivers(text, kPickerPageRows);
        co_return co_await std::move(search);
    }, Retention::disposeImmediately()};

const FutureProviderFamily<QList<CustomerTrailer>, QString> companyCustomerTrailerPageProvider{"companyCustomerTrailerPage",
    ProviderScope::account, [](Ref ref, const QString& text) -> QCoro::Task<QList<CustomerTrailer>> {
        auto search = ref.watch(carrierAssetsRepositoryProvider).searchCompanyTrailers(text, kPickerPageRows);
        co_return co_await std::move(search);
    }, Retention::disposeImmediately()};

const FutureProviderFamily<QList<CustomerTruck>, QString> companyCustomerTruckPageProvider{"companyCustomerTruckPage",
    ProviderScope::account, [](Ref ref, const QString& text) -> QCoro::Task<QList<CustomerTruck>> {
        auto search = ref.watch(carrierAssetsRepositoryProvider).searchCompanyTrucks(text, kPickerPageRows);
        co_return co_await std::move(search);
    }, Retention::disposeImmediately()};

// These rows come from CustomersRepository, not from the carrier assets: a vehicle use recorded
// there ties a truck to the trailer and driver that went with it, whereas the lists above hold
// each kind separately.
const FutureProviderFamily<QList<CustomerVehicle>, QString> customerVehiclesProvider{"customerVehicles",
    ProviderScope::account, customer_providers_detail::keyed(QList<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).loadCustomerVehicles(id);
    })};

const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerLatestVehicleProvider{
    "customerLatestVehicle", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& id) {
        return ref.watch(customersRepositoryProvider).latestCustomerVehicle(id);
    })};

// The one family here keyed by a plate. The sync invalidates the entry of the trimmed truck plate,
// so an entry asked for as " CB1234AB " is a different one from "CB1234AB" and is not refreshed
// with it; callers should pass the plate trimmed.
const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerVehicleByPlateProvider{
    "customerVehicleByPlate", ProviderScope::account,
    customer_providers_detail::keyed(std::optional<CustomerVehicle>(), [](Ref& ref, const QString& plate) {
        return ref.watch(customersRepositoryProvider).findVehicleByPlate(plate);
    })};

// The service gets the container itself because it invalidates the providers above after
// recording. It belongs to the account's scope, so it can be destroyed while a recording is still
// waiting for the backend; the service checks for that before it touches the container again.
const Provider<CarrierAssetSyncService> carrierAssetSyncServiceProvider{"carrierAssetSyncService",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<CarrierAssetSyncService>(ref.container(), ref.watch(carrierAssetsRepositoryProvider),
                                                         ref.watch(customersRepositoryProvider),
                                                         ref.watch(appErrorReporterProvider));
    }};

} // namespace quorvane
