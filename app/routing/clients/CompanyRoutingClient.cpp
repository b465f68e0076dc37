#include "routing/clients/CompanyRoutingClient.h"

#include "core/runtime/AppErrors.h"
#include "domain/catalogue/DomainErrors.h"
#include "routing/api/CompanyRoutingSettingsWatch.h"
#include "routing/api/RoutingErrors.h"
#include "routing/api/RoutingServiceSettings.h"
#include "routing/clients/HybridRoutingClient.h"
#include "routing/clients/PtvRoutingClient.h"
#include "routing/clients/TomTomRoutingClient.h"

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

CompanyRoutingClient::CompanyRoutingClient(SettingsReader settings, std::shared_ptr<PtvRoutingClient> ptv, TomTomFactory tomTom)
    : m_settings(std::move(settings)), m_ptv(std::move(ptv)), m_tomTomFactory(std::move(tomTom))
{
}

CompanyRoutingClient::~CompanyRoutingClient()
{
    *m_alive = false;
}

TomTomRoutingClient& CompanyRoutingClient::tomTomFor(const QString& companyId)
{
    auto& client = m_tomTom[companyId];
    if (!client)
        client = std::shared_ptr<TomTomRoutingClient>(m_tomTomFactory(companyId));
    return *client;
}

HybridRoutingClient& CompanyRoutingClient::hybridFor(const QString& companyId)
{
    auto& client = m_hybrid[companyId];
    if (!client) {
        // The comparison shares the company's TomTom client (and its cache) with the TomTom setting.
        TomTomRoutingClient* tomTom = &tomTomFor(companyId);
        client = std::make_shared<HybridRoutingClient>(
            [ptv = m_ptv](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant>, bool) {
                return [](std::shared_ptr<PtvRoutingClient> ptv, TruckVehicleProfile p, QList<RouteWaypoint> stops) -> QCoro::Task<QList<RouteResult>> {
                    QList<LatLng> points;
                    for (const RouteWaypoint& w : stops)
                        points.append(w.position);
                    auto route = ptv->calculateRouteForWaypoints(std::move(p), points);
                    RouteResult found = co_await std::move(route);
                    co_return QList<RouteResult>{std::move(found)};
                }(ptv, std::move(profile), std::move(waypoints));
            },
            [tomTom](TruckVehicleProfile profile, QList<RouteWaypoint> waypoints, std::optional<Instant> departure, bool alternatives) {
                return tomTom->calculateRoutes(std::move(profile), std::move(waypoints), departure, alternatives);
            });
    }
    return *client;
}

template<typename Run>
QCoro::Task<RouteResult> CompanyRoutingClient::runUnlessSettingsChanged(Run run)
{
    auto before = m_settings();
    const CompanyRoutingSettings start = co_await std::move(before);
    const std::shared_ptr<bool> alive = m_alive;
    auto work = run(start);
    RouteResult result = co_await std::move(work);
    if (!*alive)
        throw RoutingSettingsChangedException();
    auto after = m_settings();
    const CompanyRoutingSettings end = co_await std::move(after);
    if (!(end == start))
        throw RoutingSettingsChangedException();
    co_return result;
}

QCoro::Task<RouteResult> CompanyRoutingClient::calculateLeg(TruckVehicleProfile profile, LatLng from, LatLng to,
    std::optional<Instant> departure)
{
    auto run = runUnlessSettingsChanged([this, profile, from, to, departure](const CompanyRoutingSettings& settings) -> QCoro::Task<RouteResult> {
        if (settings.provider == RoutingProvider::hybrid)
            return hybridFor(settings.companyId).calculateLeg(profile, from, to, departure, true);
        if (settings.provider == RoutingProvider::tomtom) {
            TomTomRoutingClient& tomTom = tomTomFor(settings.companyId);
            return [](TomTomRoutingClient& client, TruckVehicleProfile p, LatLng a, LatLng b, std::optional<Instant> at) -> QCoro::Task<RouteResult> {
                auto routes = client.calculateRoutes(p, {RouteWaypoint{.position = a}, RouteWaypoint{.position = b}}, at, false);
                const QList<RouteResult> found = co_await std::move(routes);
                co_return found.first();
            }(tomTom, profile, from, to, departure);
        }
        return m_ptv->calculateLeg(profile, from, to);
    });
    co_return co_await std::move(run);
}

QCoro::Task<RouteResult> CompanyRoutingClient::calculateRouteForWaypoints(TruckVehicleProfile profile, QList<LatLng> points)
{
    auto run = runUnlessSettingsChanged([this, profile, points](const CompanyRoutingSettings& settings) -> QCoro::Task<RouteResult> {
        if (settings.provider == RoutingProvider::hybrid) {
            return [](HybridRoutingClient& hybrid, TruckVehicleProfile p, QList<LatLng> stops) -> QCoro::Task<RouteResult> {
                QList<RouteWaypoint> waypoints;
                for (const LatLng& position : stops) {
                    RouteWaypoint w;
                    w.position = position;
                    waypoints.append(w);
                }
                auto routes = hybrid.calculateRoutes(std::move(p), std::move(waypoints), std::nullopt, false);
                const QList<RouteResult> found = co_await std::move(routes);
                if (found.isEmpty())
                    throw StateError(u"hybrid_routing_unavailable"_s);
                co_return found.first();
            }(hybridFor(settings.companyId), profile, points);
        }
        if (settings.provider == RoutingProvider::tomtom)
            return tomTomFor(settings.companyId).calculateRouteForWaypoints(profile, points);
        return m_ptv->calculateRouteForWaypoints(profile, points);
    });
    co_return co_await std::move(run);
}

QCoro::Task<RouteResult> CompanyRoutingClient::estimateTolls(RouteResult route, Instant departure, TruckVehicleProfile profile)
{
    // TomTom routes are priced by matching them at PTV, which is not built yet: they stay unpriced.
    if (route.provider != u"ptv"_s)
        co_return route;
    auto run = runUnlessSettingsChanged([this, route, departure, profile](const CompanyRoutingSettings&) {
        return m_ptv->estimateTolls(route, departure, profile);
    });
    co_return co_await std::move(run);
}

const Provider<CompanyRoutingClient> companyRoutingClientProvider{"companyRoutingClient", ProviderScope::account, [](Ref& ref) {
    const RoutingServiceSettings& services = ref.watch(routingServiceSettingsProvider);
    CompanyRoutingSettingsWatch* settings = &ref.watch(companyRoutingSettingsProvider);
    Clock* clock = &ref.clock();
    auto ptv = std::make_shared<PtvRoutingClient>(nullptr, *clock, services.ptvHost, services.ptvKey);
    return std::make_unique<CompanyRoutingClient>([settings] { return settings->read(); }, std::move(ptv),
        [clock, host = services.tomTomHost, key = services.tomTomKey](const QString&) {
            return std::make_unique<TomTomRoutingClient>(nullptr, *clock, host, key);
        });
}};

} // namespace quorvane
