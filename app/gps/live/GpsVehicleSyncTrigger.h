#pragma once

// When the GPS dashboards hand the live vehicles to the canonical vehicle records: once per live
// picture (its fingerprint), one run at a time, after the first load and with vehicles.

#include <QString>

namespace quorvane {

struct GpsLiveState;

// The fingerprint of one live picture for the canonical vehicle records: the vehicles, the enabled
// accounts and the 15-minute bucket of the last update; equal fingerprints need no new run.
QString gpsVehicleSyncFingerprint(const GpsLiveState& state);

class GpsVehicleSyncTrigger {
public:
    // Whether a run for this picture starts now; it then counts as running until finished().
    bool start(const GpsLiveState& live);
    void finished() { m_running = false; }
    bool running() const { return m_running; }

private:
    bool m_running = false;
    QString m_fingerprint;
};

} // namespace quorvane
