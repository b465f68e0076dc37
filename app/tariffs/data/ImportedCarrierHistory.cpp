/*
 * Decides whether the carrier driver picked for an imported order still fits the saved work order,
 * and hands the work order with that driver to the carrier sync service.
 */
#include "tariffs/data/ImportedCarrierHistory.h"

#include "core/runtime/ProviderContainer.h"
#include "partners/api/CarrierAssetSync.h"
#include "partners/api/CustomerProviders.h"
#include "tariffs/api/TariffSettings.h"

namespace quorvane {

std::optional<CustomerDriver> carrierDriverToRemember(const Trip& saved, const std::optional<CustomerDriver>& picked,
    const std::optional<QString>& pickedDriverId, const QString& driverName)
{
    // The test that the work order has a customer must stay before the comparison that
    // dereferences it.
    if (!picked || pickedDriverId || !saved.customerId || picked->customerId != *saved.customerId)
        return std::nullopt;
    // Outer blanks do not count but case does: " Ivan " matches "Ivan", "ivan" does not.
    if (picked->name.trimmed() != driverName.trimmed())
        return std::nullopt;
    return picked;
}

QCoro::Task<void> rememberImportedCarrierVehicle(ProviderContainer& account, Trip saved,
    std::optional<CustomerDriver> carrierDriver)
{
    const QString company = account.read(tariffSettingsProvider).tariffCompanyId;
    CarrierAssetSyncService& sync = account.read(carrierAssetSyncServiceProvider);
    // An unset tariff company is passed as none, not as an empty id.
    auto syncing = sync.syncForwarderCarrierAssets(std::move(saved), std::nullopt, std::move(carrierDriver),
        company.isEmpty() ? std::nullopt : std::optional<QString>(company));
    co_await std::move(syncing);
}

} // namespace quorvane
