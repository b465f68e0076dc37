#pragma once

// What a saved forwarded work order teaches the carrier customer's saved assets: its truck,
// trailer, driver and their combination, recorded together after the save.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/CustomerRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"

#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AppErrorReporter;
class CarrierAssetsRepository;
class CustomersRepository;
class ProviderContainer;

// Reloads the carrier-asset lists of the customer (its own and the company-wide ones, the
// defaults and combinations) and the combination found for the truck plate.
void invalidateCarrierAssetProviders(ProviderContainer& container, const QString& customerId, const QString& truckPlate);

class CarrierAssetSyncService {
public:
    CarrierAssetSyncService(ProviderContainer& container, CarrierAssetsRepository& assets, CustomersRepository& customers,
                            AppErrorReporter& reporter)
        : m_container(container), m_assets(assets), m_customers(customers), m_reporter(reporter)
    {
    }

    // For a forwarded work order with a customer and a truck plate: records the truck, the
    // combination, the trailer (with a plate) and the driver (with a name) at once, each at the
    // work order's last change. When all succeed the providers are refreshed and the driver row
    // (none without a driver) comes back; the first failure is reported as a warning and thrown,
    // the recordings that succeeded staying written. Anything else records nothing.
    QCoro::Task<std::optional<CustomerDriver>> syncForwarderCarrierAssets(Trip trip,
        std::optional<Customer> customer = std::nullopt, std::optional<CustomerDriver> selectedDriver = std::nullopt,
        std::optional<QString> companyId = std::nullopt);

private:
    // The service ends with its account (its container and repositories with it), also while a
    // sync waits for its recordings: the reporter, which lives as long as the application, is
    // taken into the frame, and the account's providers are refreshed only while `m_lifetime`'s
    // ticket holds (OwnerGoneError once it went).
    ProviderContainer& m_container;
    CarrierAssetsRepository& m_assets;
    CustomersRepository& m_customers;
    AppErrorReporter& m_reporter;
    AsyncGuard m_lifetime;
};

} // namespace quorvane
