#include "gps/links/GpsTruckLinkService.h"

#include "core/runtime/AppErrors.h"
#include "domain/gps/GpsAccountRegistry.h"

#include <algorithm>

namespace quorvane {

QCoro::Task<void> GpsTruckLinkService::linkGpsVehicleToTruck(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle)
{
    if (m_running)
        throw StateError(QStringLiteral("Another GPS link change is still being saved."));
    m_running = true;
    try {
        auto linking = runLink(std::move(enabledAccounts), std::move(truckId), std::move(vehicle));
        co_await std::move(linking);
    } catch (...) {
        m_running = false;
        throw;
    }
    m_running = false;
}

QCoro::Task<void> GpsTruckLinkService::runLink(QList<GpsAccount> enabledAccounts, QString truckId, GpsVehicle vehicle)
{
    auto readingLogins = m_repository.fetchGeofenceAccounts();
    const QList<GeofenceAccount> logins = co_await std::move(readingLogins);
    auto readingLinks = m_repository.fetchTruckProviderLinks();
    const QList<GpsTruckProviderLink> links = co_await std::move(readingLinks);

    const QString accountId = vehicle.accountId.value_or(QString());
    if (accountId.isEmpty())
        throw StateError(QStringLiteral("Vehicle \"%1\" has no GPS account context.").arg(vehicle.plate));
    const auto account = std::find_if(enabledAccounts.cbegin(), enabledAccounts.cend(),
        [&accountId](const GpsAccount& a) { return a.id == accountId; });
    if (account == enabledAccounts.cend())
        throw StateError(QStringLiteral("Active GPS account not found for \"%1\".").arg(vehicle.plate));

    const std::optional<GeofenceAccount> found = canonicalGeofenceLogin(logins, account->provider, account->username);
    GeofenceAccount login;
    if (!found) {
        auto reading = m_registry.readCredentials(account->id);
        const std::optional<GpsCredentials> credentials = co_await std::move(reading);
        if (!credentials)
            throw StateError(QStringLiteral("Stored credentials not found for %1. Reconnect the GPS account and try again.")
                                 .arg(account->label));
        auto creating = m_repository.saveGeofenceAccount(true, account->label, account->provider, account->username,
            std::nullopt, credentials->password);
        login = co_await std::move(creating);
    } else if (!found->isActive) {
        auto reactivating = m_repository.saveGeofenceAccount(true, found->label, found->provider, found->username, found->id,
            std::nullopt);
        login = co_await std::move(reactivating);
    } else {
        login = *found;
    }

    const auto vehicleLink = std::find_if(links.cbegin(), links.cend(), [&](const GpsTruckProviderLink& link) {
        return link.isActive && link.accountId == login.id && link.vehicleId == vehicle.id;
    });
    const auto truckLink = std::find_if(links.cbegin(), links.cend(),
        [&truckId](const GpsTruckProviderLink& link) { return link.isActive && link.truckId == truckId; });
    std::optional<QString> reused;
    if (vehicleLink != links.cend())
        reused = vehicleLink->id;
    else if (truckLink != links.cend())
        reused = truckLink->id;
    if (vehicleLink != links.cend() && truckLink != links.cend() && vehicleLink->id != truckLink->id) {
        auto switchingOff = m_repository.deactivateTruckProviderLink(truckLink->id);
        co_await std::move(switchingOff);
    }
    auto saving = m_repository.saveTruckProviderLink(true, reused, login.id, vehicle.id, vehicle.plate, truckId);
    co_await std::move(saving);
    if (m_refreshed)
        m_refreshed();
}

} // namespace quorvane
