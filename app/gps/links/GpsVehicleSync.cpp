#include "gps/links/GpsVehicleSync.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/OwnerGone.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/links/GpsFleetLinkRepository.h"

#include <QHash>

namespace quorvane {

namespace {

Json optionalText(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json();
}

// Whether the backend has the canonical records: a read of one identity; none when it lacks them.
QCoro::Task<bool> identitiesAvailable(BackendClient& client)
{
    try {
        auto probing = client.from(QStringLiteral("vehicle_identities")).select(QStringLiteral("id")).limit(1).execute();
        co_await std::move(probing);
    } catch (const BackendException& error) {
        if (!isMissingGpsSyncFunctionError(error.code(), error.message()))
            throw;
        co_return false;
    }
    co_return true;
}

} // namespace

std::optional<GeofenceAccount> matchGeofenceAccount(const GpsAccount& account, const QList<GeofenceAccount>& logins)
{
    for (const GeofenceAccount& login : logins) {
        if (login.id == account.id)
            return login;
    }
    return canonicalGeofenceLogin(logins, account.provider, account.username);
}

Json gpsVehicleSyncArguments(const GeofenceAccount& login, const GpsVehicle& vehicle)
{
    Json lastSeen;
    if (vehicle.lastReportAt)
        lastSeen = vehicle.lastReportAt->toIsoUtc().toStdString();
    Json metadata{{"provider", enumName(login.provider).toStdString()},
        {"gps_account_id", vehicle.accountId.value_or(QString()).toStdString()},
        {"gps_account_label", vehicle.accountLabel.value_or(QString()).toStdString()}};
    Json arguments = Json::object();
    arguments["p_provider_account_id"] = login.id.toStdString();
    arguments["p_provider_vehicle_id"] = vehicle.id.toStdString();
    arguments["p_provider_vehicle_name"] = vehicle.name.toStdString();
    arguments["p_registration_number"] = vehicle.plate.isEmpty() ? Json() : Json(vehicle.plate.toStdString());
    arguments["p_vin"] = Json();
    arguments["p_device_type"] = optionalText(vehicle.deviceType);
    arguments["p_last_seen_at"] = lastSeen;
    arguments["p_raw_metadata"] = metadata;
    return arguments;
}

QCoro::Task<GpsVehicleSyncResult> GpsVehicleSyncService::syncProviderVehicles(QList<GpsAccount> accounts, QList<GpsVehicle> vehicles)
{
    if (m_running || vehicles.isEmpty())
        co_return GpsVehicleSyncResult{};
    m_running = true;
    // The account (and this service with it) may end while a request is out: the run then stops
    // before it touches the service again, and ends as not run rather than as a sync that went well.
    const AsyncGuard::Ticket ticket = m_guard.ticket();
    GpsVehicleSyncResult result;
    try {
        auto running = run(std::move(accounts), std::move(vehicles), ticket);
        result = co_await std::move(running);
    } catch (...) {
        result = GpsVehicleSyncResult{1, true};
    }
    throwIfOwnerGone(ticket);
    m_running = false;
    co_return result;
}

QCoro::Task<GpsVehicleSyncResult> GpsVehicleSyncService::run(QList<GpsAccount> accounts, QList<GpsVehicle> vehicles,
    AsyncGuard::Ticket ticket)
{
    auto probing = identitiesAvailable(m_client);
    const bool available = co_await std::move(probing);
    throwIfOwnerGone(ticket);
    if (!available)
        co_return GpsVehicleSyncResult{0, false};
    auto reading = m_repository.fetchGeofenceAccounts();
    QList<GeofenceAccount> logins = co_await std::move(reading);
    throwIfOwnerGone(ticket);
    QHash<QString, GpsAccount> byId;
    for (const GpsAccount& account : accounts)
        byId.insert(account.id, account);

    GpsVehicleSyncResult result;
    QList<QString> seen;
    for (const GpsVehicle& vehicle : vehicles) {
        const QString id = vehicle.accountId.value_or(QString());
        if (id.isEmpty() || seen.contains(id))
            continue;
        seen.append(id);
        const auto account = byId.constFind(id);
        if (account == byId.constEnd() || matchGeofenceAccount(*account, logins) || account->provider == GpsProvider::eurowag)
            continue;
        try {
            auto credentialsReading = m_registry().readCredentials(account->id);
            const std::optional<GpsCredentials> credentials = co_await std::move(credentialsReading);
            throwIfOwnerGone(ticket);
            if (!credentials)
                continue;
            auto mirroring = m_repository.saveGeofenceAccount(true, account->label, account->provider, account->username,
                std::nullopt, credentials->password);
            GeofenceAccount mirrored = co_await std::move(mirroring);
            throwIfOwnerGone(ticket);
            logins.append(std::move(mirrored));
        } catch (...) {
            // A failure that came after the service ended is not one of the run's steps: the run
            // stops there. (The registry's own end, while the service stands, is one.)
            throwIfOwnerGone(ticket);
            ++result.failures;
        }
    }

    for (const GpsVehicle& vehicle : vehicles) {
        const auto account = byId.constFind(vehicle.accountId.value_or(QString()));
        if (account == byId.constEnd())
            continue;
        const std::optional<GeofenceAccount> login = matchGeofenceAccount(*account, logins);
        if (!login || !login->isActive)
            continue;
        try {
            auto syncing = m_client.rpc(QStringLiteral("sync_gps_provider_vehicle"), gpsVehicleSyncArguments(*login, vehicle)).execute();
            const Json answer = co_await std::move(syncing);
            throwIfOwnerGone(ticket);
            const Json row = answer.is_array() ? (answer.empty() ? Json() : answer.at(0)) : answer;
            if (!row.is_object() || !row.contains("vehicle_identity_id"))
                throw FormatError(QStringLiteral("Canonical vehicle synchronization returned no result"));
        } catch (const BackendException& error) {
            throwIfOwnerGone(ticket);
            if (isMissingGpsSyncFunctionError(error.code(), error.message()))
                co_return GpsVehicleSyncResult{0, false};
            ++result.failures;
        } catch (...) {
            throwIfOwnerGone(ticket);
            ++result.failures;
        }
    }
    if (m_refreshed)
        m_refreshed();
    co_return result;
}

} // namespace quorvane
