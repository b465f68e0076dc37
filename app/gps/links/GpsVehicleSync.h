#pragma once

// Hands the live vehicles to the backend's canonical vehicle records: every enabled account with
// live vehicles gets its stored login on the server first (mirrored from the stored sign-in; a
// Eurowag login is created when it is connected), then each vehicle of an active login is
// recorded. Best effort: failures are counted, a backend without the records stops the run quietly,
// one run at a time.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/GpsRecords.h"
#include "gps/links/GpsFleetLinkRecords.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class GpsAccountRegistry;
class BackendGpsFleetLinkRepository;

struct GpsVehicleSyncResult {
    int failures = 0;
    // False when the backend has no canonical vehicle records.
    bool available = true;
    friend bool operator==(const GpsVehicleSyncResult&, const GpsVehicleSyncResult&) = default;
};

// The stored login of a local account: the one with its id, else the one of its provider and
// trimmed lower-case username.
std::optional<GeofenceAccount> matchGeofenceAccount(const GpsAccount& account, const QList<GeofenceAccount>& logins);

// The procedure's parameters for one vehicle under `login`.
Json gpsVehicleSyncArguments(const GeofenceAccount& login, const GpsVehicle& vehicle);

class GpsVehicleSyncService {
public:
    // `registry` answers the account's GPS registry as it stands when a run reads a stored sign-in.
    GpsVehicleSyncService(BackendClient& client, BackendGpsFleetLinkRepository& repository,
        std::function<GpsAccountRegistry&()> registry, std::function<void()> refreshed)
        : m_client(client), m_repository(repository), m_registry(std::move(registry)), m_refreshed(std::move(refreshed))
    {
    }

    // Fails with OwnerGoneError when the service ended while the run waited (what was recorded
    // before stays).
    QCoro::Task<GpsVehicleSyncResult> syncProviderVehicles(QList<GpsAccount> accounts, QList<GpsVehicle> vehicles);

private:
    QCoro::Task<GpsVehicleSyncResult> run(QList<GpsAccount> accounts, QList<GpsVehicle> vehicles, AsyncGuard::Ticket ticket);

    BackendClient& m_client;
    BackendGpsFleetLinkRepository& m_repository;
    // Looked up at each read, not held: the registry is made anew once the session's user and
    // company are read, and a run started before then goes on with the new one.
    std::function<GpsAccountRegistry&()> m_registry;
    std::function<void()> m_refreshed;
    bool m_running = false;
    AsyncGuard m_guard;
};

} // namespace quorvane
