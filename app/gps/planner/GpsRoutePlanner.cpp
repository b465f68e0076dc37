#include "gps/planner/GpsRoutePlanner.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/FailureText.h"
#include "routing/api/CompanyRoutingClient.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

bool GpsRoutePlannerStop::hasValidPosition() const
{
    return position && std::isfinite(position->latitude) && std::isfinite(position->longitude) && position->latitude >= -90
        && position->latitude <= 90 && position->longitude >= -180 && position->longitude <= 180;
}

GpsRoutePlannerStop GpsRoutePlannerState::originStop() const
{
    if (originMode == GpsRouteOriginMode::custom)
        return customOrigin;
    return GpsRoutePlannerStop{u"truck-origin"_s, GpsRouteStopRole::origin, truckName, truckPosition, std::nullopt};
}

QList<GpsRoutePlannerStop> GpsRoutePlannerState::waypointsWithDestination() const
{
    QList<GpsRoutePlannerStop> stops = waypoints;
    stops.insert(std::clamp<qsizetype>(destinationIndex, 0, waypoints.size()), destination);
    return stops;
}

QList<GpsRoutePlannerStop> GpsRoutePlannerState::orderedStops() const
{
    return QList<GpsRoutePlannerStop>{originStop()} + waypointsWithDestination();
}

bool GpsRoutePlannerState::canCalculate() const
{
    const QList<GpsRoutePlannerStop> stops = orderedStops();
    return stops.size() >= 2 && !calculating
        && std::all_of(stops.begin(), stops.end(), [](const GpsRoutePlannerStop& s) { return s.hasValidPosition(); });
}

QList<Json> gpsRouteStopMarkers(const QList<GpsRoutePlannerStop>& stops)
{
    QList<GpsRoutePlannerStop> placed;
    for (const GpsRoutePlannerStop& stop : stops) {
        if (stop.position)
            placed.append(stop);
    }
    QList<Json> markers;
    for (qsizetype j = 0; j < placed.size(); ++j) {
        const GpsRoutePlannerStop& stop = placed[j];
        QString address = stop.label;
        if (address.isEmpty()) {
            address = stop.role == GpsRouteStopRole::destination ? u"Destination"_s
                : stop.role == GpsRouteStopRole::waypoint        ? u"Stop"_s
                                                                 : u"Origin"_s;
        }
        const char* type = j == 0 ? "loading" : (j == placed.size() - 1 ? "unloading" : "midpoint");
        markers.append(Json{{"lat", stop.position->latitude}, {"lng", stop.position->longitude}, {"address", address.toStdString()},
            {"type", type}});
    }
    return markers;
}

GpsRoutePlannerController::GpsRoutePlannerController(RouteThrough route, std::shared_ptr<RouteFuelEstimator> fuel)
    : m_route(std::move(route)), m_fuel(std::move(fuel))
{
}

int GpsRoutePlannerController::addListener(std::function<void()> listener)
{
    const int id = ++m_nextListener;
    m_listeners.insert(id, std::move(listener));
    return id;
}

GpsRoutePlannerController::~GpsRoutePlannerController()
{
    *m_alive = false;
}

void GpsRoutePlannerController::publish(GpsRoutePlannerState next)
{
    m_state = std::move(next);
    const QList<std::function<void()>> listeners = m_listeners.values();
    for (const std::function<void()>& listener : listeners)
        listener();
}

void GpsRoutePlannerController::edit(const std::function<void(GpsRoutePlannerState&)>& change)
{
    ++m_generation;
    GpsRoutePlannerState next = m_state;
    change(next);
    next.calculating = false;
    next.error.reset();
    next.result.reset();
    publish(std::move(next));
}

void GpsRoutePlannerController::selectVehicle(QString vehicleKey, QString truckName, std::optional<LatLng> position)
{
    ++m_generation;
    GpsRoutePlannerState next;
    next.vehicleKey = std::move(vehicleKey);
    next.originMode = GpsRouteOriginMode::truckCurrent;
    next.truckName = std::move(truckName);
    next.truckPosition = position;
    publish(std::move(next));
}

QCoro::Task<void> GpsRoutePlannerController::calculate(std::optional<Truck> truck)
{
    if (m_state.calculating)
        co_return;
    const QList<GpsRoutePlannerStop> stops = m_state.orderedStops();
    if (!m_state.canCalculate()) {
        GpsRoutePlannerState next = m_state;
        next.error = GpsRoutePlannerError::unresolvedStops;
        next.result.reset();
        publish(std::move(next));
        co_return;
    }
    const int generation = ++m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    const TruckVehicleProfile profile = vehicleProfileFromTruck(truck);
    QList<LatLng> points;
    for (const GpsRoutePlannerStop& stop : stops)
        points.append(*stop.position);
    {
        GpsRoutePlannerState next = m_state;
        next.calculating = true;
        next.error.reset();
        publish(std::move(next));
    }
    const auto current = [this, alive, generation] { return *alive && generation == m_generation; };

    std::optional<RouteResult> route;
    GpsRoutePlannerResult result;
    try {
        auto calculating = m_route(profile, points);
        route = co_await std::move(calculating);
        if (!current())
            co_return;
        result.routePoints = gpsPlannerRoutePoints(*route);
        result.stopMarkers = gpsRouteStopMarkers(stops);
        result.distance = route->details.distance;
        result.travelTime = route->details.travelTime;
        result.trafficDelay = route->details.trafficDelay;
        result.tollTotal = route->tollTotal;
        result.provider = route->provider;
        result.tollSource = route->tollSource;
        result.tollError = route->tollError;
        result.tollsByCountry = route->tollsByCountry;
        result.violations = route->details.violations;
        result.defaultProfile = !truck;
        result.fuelEstimating = true;
    } catch (...) {
        qDebug().noquote() << u"GPS route calculation failed (%1)."_s.arg(failureTypeName(std::current_exception()));
        if (!current())
            co_return;
        GpsRoutePlannerState next = m_state;
        next.calculating = false;
        next.error = GpsRoutePlannerError::calculationFailed;
        next.result.reset();
        publish(std::move(next));
        co_return;
    }
    {
        GpsRoutePlannerState next = m_state;
        next.calculating = false;
        next.result = result;
        publish(std::move(next));
    }

    QStringList codes;
    for (const GpsRoutePlannerStop& stop : stops) {
        if (stop.countryCode)
            codes.append(*stop.countryCode);
    }
    if (result.tollsByCountry)
        codes.append(result.tollsByCountry->keys());
    std::optional<RouteFuelEstimate> estimate;
    try {
        auto estimating = m_fuel->estimate(codes, result.distance, profile.fuelConsumption);
        estimate = co_await std::move(estimating);
    } catch (...) {
        qDebug().noquote() << u"GPS route fuel estimate failed (%1)."_s.arg(failureTypeName(std::current_exception()));
    }
    if (!current() || !m_state.result)
        co_return;
    GpsRoutePlannerState next = m_state;
    next.result = next.result->withFuelEstimate(estimate);
    publish(std::move(next));
}

const Provider<GpsRoutePlannerController> gpsRoutePlannerProvider{"gpsRoutePlanner", ProviderScope::account, [](Ref& ref) {
    ref.watch(storageScopeKeyProvider);
    CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
    auto fuel = std::make_shared<RouteFuelEstimator>(ref.watch(fuelPriceRepositoryProvider), ref.clock());
    return std::make_unique<GpsRoutePlannerController>(
        [routing](TruckVehicleProfile profile, QList<LatLng> points) {
            return routing->calculateRouteForWaypoints(std::move(profile), std::move(points));
        },
        std::move(fuel));
}};

} // namespace quorvane
