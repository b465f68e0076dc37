#pragma once

// The GPS area's one way to the company's stored GPS logins and truck links on the backend: the
// two tables' reads, the links' writes, and the account functions of the server (the logins are
// written only there, their secrets never come back).

#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

class BackendGpsFleetLinkRepository final : public GpsFleetLinkRepository {
public:
    explicit BackendGpsFleetLinkRepository(BackendClient& client) : m_client(client) {}

    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinks() override;
    // The stored logins read, and the accounts mapped onto them (mapGpsAccountsToBackendAccounts).
    QCoro::Task<QHash<QString, QString>> storedLoginIdsOf(QList<GpsAccount> enabledAccounts) override;
    // Only the links of `truckId` when given; newest first, with their truck and login joined.
    QCoro::Task<QList<GpsTruckProviderLink>> fetchTruckProviderLinksOf(std::optional<QString> truckId);
    // Newest first.
    QCoro::Task<QList<GeofenceAccount>> fetchGeofenceAccounts();

    // Creates (no id) or updates a stored login through the server; no or an empty password keeps
    // the stored one. Fails with "Failed to save account: " and the answer.
    QCoro::Task<GeofenceAccount> saveGeofenceAccount(bool isActive, QString label, GpsProvider provider, QString username,
        std::optional<QString> accountId, std::optional<QString> password);
    // A Eurowag login made or updated on the backend from its Customer API key, as a GPS account
    // (the backend's id), and whether this call created it. Fails with the Eurowag function error.
    QCoro::Task<std::pair<GpsAccount, bool>> provisionEurowagAccount(QString apiKey, QString label, QString password,
        QString username);
    // Removes a stored login; its links go off. Fails with "Failed to delete account: ".
    QCoro::Task<void> deleteGeofenceAccount(QString accountId);
    // Removes a Eurowag login's backend record; its links go off. An id that is no persisted UUID
    // fails before any request; a refusal or an answer without success fails with the Eurowag
    // function error.
    QCoro::Task<void> deleteEurowagGeofenceAccount(QString accountId);
    // The vehicles the login sees at its provider, in its order. Fails with "Failed to fetch
    // provider vehicles: ".
    QCoro::Task<QList<ProviderVehicleOption>> fetchProviderVehicles(QString accountId);

    // Updates the link `id`, or inserts one without it; the saved row with its truck and login.
    QCoro::Task<GpsTruckProviderLink> saveTruckProviderLink(bool isActive, std::optional<QString> id,
        QString providerAccountId, QString providerVehicleId, QString providerVehicleName, QString truckId);
    // Switches the link off (links are never deleted).
    QCoro::Task<void> deactivateTruckProviderLink(QString id);

private:
    std::optional<QString> signedInUserId() const;
    BackendClient& m_client;
};

// What removing a GPS account does on the backend: a Eurowag account's record is deleted, other
// providers' accounts have none.
QCoro::Task<void> deleteProviderGeofenceAccount(BackendGpsFleetLinkRepository& repository, GpsAccount account);

} // namespace quorvane
