/*
 * Turns a live picture into a text fingerprint and lets a vehicle sync run start only when that
 * text has changed. start() and finished() must be paired: until finished() is called, start()
 * refuses.
 */
#include "gps/live/GpsVehicleSyncTrigger.h"

#include "core/enums/EnumSupport.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/live/GpsLiveController.h"

#include <QStringList>

namespace quorvane {

namespace {

// 15 minutes: 15 * 60 * 1000. Updates at 12:00:01 and 12:14:59 UTC share a bucket; 12:15:00 opens
// the next.
constexpr qint64 kSyncBucketMs = 900000;

} // namespace

QString gpsVehicleSyncFingerprint(const GpsLiveState& state)
{
    QStringList vehicles;
    for (const GpsVehicle& vehicle : state.vehicles)
        // The live records carry no VIN: its part is empty.
        vehicles.append(gpsVehicleKey(vehicle) + u'|' + vehicle.plate + u'|');
    // Sorted, so the same vehicles in another order give the same fingerprint.
    vehicles.sort();
    QStringList accounts;
    for (const GpsAccount& account : state.enabledAccounts)
        accounts.append(account.id + u'|' + enumName(account.provider) + u'|' + account.username);
    accounts.sort();
    const qint64 updated = state.lastUpdated ? state.lastUpdated->toUtc().microsSinceEpoch() / 1000 : 0;
    return vehicles.join(u';') + u'#' + accounts.join(u';') + u'#' + QString::number(updated / kSyncBucketMs);
}

bool GpsVehicleSyncTrigger::start(const GpsLiveState& live)
{
    if (!live.initialLoadDone || live.vehicles.isEmpty() || m_running)
        return false;
    const QString fingerprint = gpsVehicleSyncFingerprint(live);
    if (fingerprint == m_fingerprint)
        return false;
    // Stored at the start, so finishing a run does not let the same picture start again.
    m_fingerprint = fingerprint;
    m_running = true;
    return true;
}

} // namespace quorvane
