#pragma once

// The customer register's data in the account's container: carrier assets, labels, contact
// persons, MOLs, combinations and statistics. Keyed providers take the customer id; an empty id
// gives an empty list or nothing without asking the backend.

#include "core/runtime/FutureProvider.h"
#include "core/runtime/MeetingPoint.h"

namespace quorvane {

class CarrierAssetSyncService;
class CarrierAssetsRepository;
class CustomerActionsNotifier;
class CustomerLabelActionsNotifier;
class CustomerLabelChanges;
class CustomerLabelsRepository;
class CustomerListReloads;
class CustomerSearchTokenBackfill;
class ProviderContainer;
class CustomerTripsService;
struct AddressCustomerUsage;
struct CustomerContractor;
struct CustomerDriver;
struct CustomerLabel;
struct CustomerMol;
struct CustomerStats;
struct CustomerTrailer;
struct CustomerTruck;
struct CustomerVehicle;
struct Trip;

extern const Provider<CarrierAssetsRepository> carrierAssetsRepositoryProvider;

extern const Provider<CustomerLabelsRepository> customerLabelsRepositoryProvider;

extern const FutureProviderFamily<QList<CustomerDriver>, QString> customerDriversProvider;
extern const FutureProviderFamily<QList<CustomerTrailer>, QString> customerTrailersProvider;
extern const FutureProviderFamily<QList<CustomerTruck>, QString> customerTrucksProvider;

extern const FutureProviderFamily<std::optional<CustomerDriver>, QString> customerDefaultDriverProvider;
extern const FutureProviderFamily<std::optional<CustomerTrailer>, QString> customerDefaultTrailerProvider;
extern const FutureProviderFamily<std::optional<CustomerTruck>, QString> customerDefaultTruckProvider;

// One page (the first 100, most used first) of the company's remembered drivers, trailers and
// trucks holding the key's text, for the work-order editor's pickers; an empty text gives the
// first 100. A page goes as soon as nothing listens to it, so a reopened picker reads anew.
extern const FutureProviderFamily<QList<CustomerDriver>, QString> companyCustomerDriverPageProvider;
extern const FutureProviderFamily<QList<CustomerTrailer>, QString> companyCustomerTrailerPageProvider;
extern const FutureProviderFamily<QList<CustomerTruck>, QString> companyCustomerTruckPageProvider;

extern const FutureProviderFamily<QList<CustomerVehicle>, QString> customerVehiclesProvider;
extern const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerLatestVehicleProvider;

// The company's combination used last with a truck plate, for the work-order editor's
// suggestions; an empty plate gives none.
extern const FutureProviderFamily<std::optional<CustomerVehicle>, QString> customerVehicleByPlateProvider;

// Records a saved forwarded work order's carrier assets (the work-order save flows call it).
extern const Provider<CarrierAssetSyncService> carrierAssetSyncServiceProvider;

extern const FutureProviderFamily<QList<CustomerContractor>, QString> customerContractorsProvider;
extern const FutureProviderFamily<QList<CustomerMol>, QString> customerMolsProvider;

// The reads of a customer's work orders, over the work orders' decryption, which this area cannot
// reach itself: the work-order module implements it, and the customers page does not start without.
extern const RequiredPoint<CustomerTripsService> customerTripsServiceProvider;
extern const FutureProviderFamily<QList<Trip>, QString> customerUpcomingTripsProvider;
extern const FutureProviderFamily<QList<Trip>, QString> customerTripHistoryProvider;

extern const FutureProviderFamily<std::optional<CustomerStats>, QString> customerStatsProvider;

// The company's labels, loaded again whenever a label row changes (or the subscription to those
// changes fails); a failed load gives an empty list. Invalidate it after a label is created.
extern const FutureProvider<QList<CustomerLabel>> customerLabelsProvider;

// Follows the label table's changes for customerLabelsProvider, which keeps it while it lives.
extern const Provider<CustomerLabelChanges> customerLabelChangesProvider;

// The screens' label creations and assignments.
extern const Provider<CustomerLabelActionsNotifier> customerLabelActionsProvider;

// The screens' creates, updates and soft deletes of customers.
extern const Provider<CustomerActionsNotifier> customerActionsProvider;

// The customer list's search text, shared by the layouts so that it survives a change of width.
extern const Provider<QString> customerSearchQueryProvider;

// The fill-in of the search tokens of the company's customers that have none, started when the
// customer list opens.
extern const Provider<CustomerSearchTokenBackfill> customerSearchTokenBackfillProvider;

// After a save or a deletion: the account's paged customer lists read their rows again, and the
// whole list (customersListProvider) is loaded anew for those who follow it.
extern const Provider<CustomerListReloads> customerListReloadsProvider;
void reloadCustomerLists(ProviderContainer& account);

// The company's addresses the customer's work orders used, most used first, then latest use.
extern const FutureProviderFamily<QList<AddressCustomerUsage>, QString> customerAddressUsagesProvider;

} // namespace quorvane
