#pragma once

// The routing client of the signed-in company: every call reads the company's routing setting,
// runs on the client it selects (PTV, the company's TomTom client or their comparison), and reads the setting
// again; when the setting changed meanwhile the answer of the old client is dropped and the call
// fails with RoutingSettingsChangedException, so that the caller calculates again.

#include "core/runtime/AsyncGuard.h"
#include "domain/catalogue/TruckVehicleProfile.h"
#include "routing/api/CompanyRoutingSettings.h"
#include "routing/api/RouteResult.h"
#include "routing/api/RouteWaypoint.h"
#include "routing/api/RoutingErrors.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class Clock;
class HybridRoutingClient;
class PtvRoutingClient;
class PtvTollMatcher;
class TomTomRoutingClient;

class CompanyRoutingClient {
public:
    using SettingsReader = std::function<QCoro::Task<CompanyRoutingSettings>()>;
    using TomTomFactory = std::function<std::unique_ptr<TomTomRoutingClient>(const QString& companyId)>;

    using RoutesProgress = std::function<void(const QList<RouteResult>&)>;

    CompanyRoutingClient(SettingsReader settings, std::shared_ptr<PtvRoutingClient> ptv, TomTomFactory tomTom, Clock& clock);
    ~CompanyRoutingClient();

    // One leg departing at `departure` (now without one), under every setting.
    QCoro::Task<RouteResult> calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to, std::optional<Instant> departure = std::nullopt);
    QCoro::Task<RouteResult> calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> points);
    // The routes of the setting's client; intermediate lists reach `onRoutes` only while the call
    // runs and the setting still is the one it began with. RoutingSettingsChangedException when
    // the setting changed during the call.
    QCoro::Task<QList<RouteResult>> calculateRoutes(TruckVehicleProfile profile, QList<RouteWaypoint> waypoints,
        std::optional<Instant> departure = std::nullopt, bool needAlternatives = true, RoutesProgress onRoutes = {});
    // The route with its PTV toll price: PTV's own routes by their id, other providers' routes by
    // matching their line at PTV (the company's toll matcher).
    QCoro::Task<RouteResult> estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile);

    // The track snapped to roads by the setting's provider: TomTom's Snap to Roads under the TomTom
    // setting, PTV's map matching otherwise (the hybrid compares routes, not tracks).
    QCoro::Task<QList<LatLng>> matchTrack(QList<TrackPosition> positions, PtvRequestBudget* budget = nullptr);

    // The point where a truck gets closest to a stop it cannot fully reach, asked of the setting's
    // provider (PTV for the comparison setting) for the fastest routing mode; none when there is
    // nothing to find. RoutingSettingsChangedException when the setting changed meanwhile.
    QCoro::Task<std::optional<LatLng>> findTruckApproach(std::optional<Instant> departure, LatLng stop, LatLng other,
        TruckVehicleProfile profile, bool isOrigin);
    // One object per company, provider and save of the setting, the same one while the setting
    // stays (at most 32 kept per provider client, the oldest dropped). RoutingSettingsChangedException
    // when the setting changed between its two reads.
    static constexpr int kSettingsTokenCapacity = 32;
    QCoro::Task<std::shared_ptr<const void>> settingsToken();

    // The company's current setting, read afresh.
    QCoro::Task<CompanyRoutingSettings> readSettings() { return m_settings(); }
    const std::shared_ptr<PtvRoutingClient>& ptv() const { return m_ptv; }
    // Valid while this client lives: it ends with the account.
    AsyncGuard::Ticket lifetime() const { return m_guard.ticket(); }

    // The company's TomTom client, made on first use and kept (a switch to hybrid and back finds
    // the same one).
    TomTomRoutingClient& tomTomFor(const QString& companyId);
    // The company's matcher of other providers' routes at PTV, made on first use and kept.
    PtvTollMatcher& tollMatcherFor(const QString& companyId);
    // The company's comparison of PTV and its TomTom client, made on first use and kept.
    HybridRoutingClient& hybridFor(const QString& companyId);

private:
    template<typename Run>
    QCoro::Task<RouteResult> runUnlessSettingsChanged(Run run);
    // RoutingSettingsChangedException when the client went or the setting is no longer `start`.
    QCoro::Task<void> ensureSettingsUnchanged(CompanyRoutingSettings start, std::shared_ptr<bool> alive);

    SettingsReader m_settings;
    std::shared_ptr<PtvRoutingClient> m_ptv;
    TomTomFactory m_tomTomFactory;
    Clock* m_clock;
    QHash<QString, std::shared_ptr<TomTomRoutingClient>> m_tomTom;
    QHash<QString, std::shared_ptr<HybridRoutingClient>> m_hybrid;
    QHash<QString, std::shared_ptr<PtvTollMatcher>> m_tollMatchers;
    // Per provider client (company and provider): setting key -> token, oldest first.
    QHash<QString, QList<std::pair<QString, std::shared_ptr<const void>>>> m_tokens;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    AsyncGuard m_guard;
};

// The company's client, over its routing setting and the routing services' settings.
extern const Provider<CompanyRoutingClient> companyRoutingClientProvider;

} // namespace quorvane
