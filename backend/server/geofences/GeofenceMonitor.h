#pragma once

// The "geofence-monitor" job: each pass asks every active stored GPS login that has active truck
// links for its vehicles' last positions (one request per login, through the server's provider
// access), and for each linked truck with a position of the last 10 minutes works out which of
// its company's active geofences it is inside. A truck's row of truck_geofence_state is written
// only when that set changed; an entry stamps triggered_at of the truck's active, unstamped
// links to the geofence, and entries and exits are e-mailed as the geofence's alert options ask,
// from the sender's own connected Gmail (its sealed tokens, opened here only). Web addresses in
// the options are stored, never called. Every company is read and written on its own; nothing
// secret is logged.

#include "core/GmailDelivery.h"
#include "gps/GpsProviderVehicles.h"

#include <nlohmann/json.hpp>

#include <QString>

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
};

class GeofenceMonitor
{
public:
    GeofenceMonitor(ServerServices &services, std::shared_ptr<const SealingKey> key, MonitorSettings settings);

    // One pass; the report counts logins, positions used and stale, trucks changed, entries,
    // exits, links stamped and e-mails sent or failed.
    nlohmann::json run(PgConnection &connection);

private:
    // E-mails one entry or exit to the geofence's recipients when its options ask for it.
    void mailEvent(PgConnection &connection, const QString &company, const QString &geofenceName, const nlohmann::json &alerts,
                   bool entry, const QString &plate, qint64 atMs, nlohmann::json &report);

    ServerServices &m_services;
    std::shared_ptr<const SealingKey> m_key;
    MonitorSettings m_settings;
};

} // namespace geofences
} // namespace quorvane::backend
