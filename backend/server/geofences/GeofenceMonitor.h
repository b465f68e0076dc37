#pragma once

// The "geofence-monitor" job: each pass asks every active stored GPS login that has active truck
// links for its vehicles' last positions (one request per login, through the server's provider
// access), and for each linked truck with a position of the last 10 minutes works out which of
// its company's active geofences it is inside. A truck's row of truck_geofence_state is written
// only when that set changed; an entry stamps triggered_at of the truck's active, unstamped
// links to the geofence, and entries and exits are e-mailed as the geofence's alert options ask,
// from the sender's own connected Gmail (its sealed tokens, opened here only). Web addresses in
// the options are stored, never called. Every company is read and written on its own, a bounded
// number of them side by side, each login's call within its deadline; nothing secret is logged.

#include "core/GmailDelivery.h"
#include "gps/GpsProviderVehicles.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <atomic>
#include <memory>

namespace quorvane::backend {

class PgConnection;
class SealingKey;
class ServerServices;

namespace geofences {

struct MonitorSettings
{
    GpsProviderHosts hosts;
    GoogleSettings google;
    // Positions older than this are not used.
    qint64 freshForMs = 10 * 60 * 1000;
    // Logins of one company asked in one pass (the rest in the next passes, in turn), and the
    // companies worked through side by side, each on a connection of its own.
    int loginsPerCompany = 20;
    int companiesAtOnce = 4;
};

class GeofenceMonitor
{
public:
    GeofenceMonitor(ServerServices &services, std::shared_ptr<const SealingKey> key, MonitorSettings settings);

    // One pass; the report counts logins asked and left for a later pass, positions used and
    // stale, trucks changed, entries, exits, links stamped and e-mails sent or failed.
    nlohmann::json run(PgConnection &connection);

private:
    struct Login
    {
        QString accountId;
        QString provider;
    };
    // One company's logins of this pass, each in its own transactions; adds to `report`.
    void runCompany(PgConnection &connection, const QString &company, const QList<Login> &logins, nlohmann::json &report);
    // E-mails one entry or exit to the geofence's recipients when its options ask for it.
    void mailEvent(PgConnection &connection, const QString &company, const QString &geofenceName, const nlohmann::json &alerts,
                   bool entry, const QString &plate, qint64 atMs, nlohmann::json &report);

    ServerServices &m_services;
    std::shared_ptr<const SealingKey> m_key;
    MonitorSettings m_settings;
    // Passes so far: which of a company's logins beyond the cap this pass takes.
    std::atomic<qint64> m_passes{0};
};

} // namespace geofences
} // namespace quorvane::backend
