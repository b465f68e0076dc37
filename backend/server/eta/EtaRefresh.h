#pragma once

#include "core/GmailDelivery.h"
#include "eta/LiveRoute.h"
#include "gps/GpsProviderVehicles.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QThreadPool;

namespace quorvane::backend {

class EurowagRelay;
class PgConnection;
class SealingKey;
class ServerServices;

namespace eta {

// Where the server finds positions (the company's stored GPS logins) and routes (the company's
// routing provider, PTV or TomTom, with the server's own keys; none configured: the rest of the
// planned route at 70 km/h).
struct EtaSettings
{
    GpsProviderHosts gps;
    std::shared_ptr<EurowagRelay> relay;
    std::shared_ptr<const SealingKey> key;
    QUrl ptvHost;
    QByteArray ptvKey;
    QUrl tomTomHost;
    QByteArray tomTomKey;
    // With the HERE routing switch on, live reroutes come from HERE's truck routing.
    bool hereRouting = false;
    QUrl hereHost;
    QByteArray hereKey;
    std::chrono::milliseconds routingTimeout{20000};
    // Late alerts asked to go by e-mail go from the chosen member's Gmail.
    GoogleSettings google;
};

struct EtaTarget
{
    QString companyId;
    QString tripId;
    QString truckId;
    int activityIndex = 0;
};

// What a run did: predictions written, targets skipped by reason, alerts raised and resolved.
struct EtaRunStats
{
    int predictionsUpdated = 0;
    int alertsRaised = 0;
    int alertsResolved = 0;
    int emailed = 0;
    int emailFailed = 0;
    std::map<std::string, int> skippedReasons;
    void skip(const char *reason) { ++skippedReasons[reason]; }
    nlohmann::json toJson() const;
};

// A stored prediction of the target younger than this is kept ("reused_cached_prediction").
inline constexpr qint64 kReuseSeconds = 300;
// How long a prediction is valid.
inline constexpr qint64 kExpirySeconds = 600;
// An active late alert notifies again after this long.
inline constexpr qint64 kRenotifySeconds = 30 * 60;

class EtaRefresher
{
public:
    EtaRefresher(ServerServices &services, EtaSettings settings);
    ~EtaRefresher();

    // Computes and stores the target's prediction (the target must be the work order's own, of
    // its company: the caller checks), and raises or resolves its late alert when the work
    // order's ETA monitoring watches that stop.
    void refresh(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const;

    // A target a screen asks for: refreshed now, and its truck's live route followed by every
    // monitor pass for the next 600 s, whether or not its work order's ETA monitoring is on.
    void refreshFollowed(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const;

    // The "eta-monitor" job: the next monitored stop of every active work order with its ETA
    // monitoring on, then every other target still followed by a screen; alerts of finished work
    // orders and done stops are resolved.
    nlohmann::json monitor(PgConnection &connection) const;

private:
    // The truck's live route monitor, kept between runs, one sample at a time.
    struct MonitorSlot
    {
        std::mutex mutex;
        LiveRouteMonitor monitor;
        // The last sample and its work order's routing provider: a reroute that ends runs the
        // monitor again with them.
        std::optional<LiveRouteSample> lastSample;
        QString routingProvider;
        // Held from a sample until its state is stored, so that the state a finished reroute
        // stores comes after it.
        std::mutex storing;
    };
    // The live route followed for one sample, with the target's store held until it is written.
    struct FollowedRoute
    {
        LiveRouteState state;
        std::unique_lock<std::mutex> storing;
    };
    static constexpr qint64 kForgetMonitorMs = 3600 * 1000;
    // Reroutes computed at once; more wait for a free one.
    static constexpr int kRerouteThreads = 4;
    // A target is followed this long after a screen last asked for it.
    static constexpr qint64 kFollowMs = kExpirySeconds * 1000;

    // The followed targets, those whose last request is older than kFollowMs (or later than
    // `nowMs`) dropped.
    std::vector<EtaTarget> followedTargets(qint64 nowMs) const;

    std::shared_ptr<MonitorSlot> monitorSlot(const EtaTarget &target, qint64 nowMs) const;
    FollowedRoute followLiveRoute(const EtaTarget &target, const LiveRouteSample &sample, const QString &routingProvider) const;
    LiveRouteState updateMonitor(MonitorSlot &slot, const EtaTarget &target) const;
    // A reroute of the target ended: the monitor runs again with the truck's last sample and the
    // state it reaches is stored, so that a truck nobody asks about again shows its new route.
    void rerouteEnded(const EtaTarget &target) const;
    // The followed route of a kept prediction: its status, whether it is a live reroute, and what
    // is left of it, written over the stored row.
    void keepLiveRoute(PgConnection &connection, const EtaTarget &target, const LiveRouteState &live) const;

    ServerServices &m_services;
    EtaSettings m_settings;
    // One for the server: reroutes computed for a truck are reused by every refresh of it.
    std::unique_ptr<LiveRerouteService> m_reroutes;
    mutable std::mutex m_monitorsMutex;
    mutable std::map<QString, std::shared_ptr<MonitorSlot>> m_monitors;
    mutable std::mutex m_followedMutex;
    // By target: the target and when a screen last asked for it.
    mutable std::map<QString, std::pair<EtaTarget, qint64>> m_followed;
    // The reroutes under way: a sample never waits for the routing service. Last, so that it
    // ends (waiting for them) before what they use.
    std::unique_ptr<QThreadPool> m_rerouteThreads;
};

} // namespace eta
} // namespace quorvane::backend
