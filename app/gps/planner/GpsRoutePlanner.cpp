/*
 * Keeps the stops of one vehicle's route plan and turns them into a calculated route with a fuel
 * estimate. State is replaced as a whole: an operation builds a new state and hands it to
 * replaceState or publish, which stores it and notifies the listeners. replaceState also raises a
 * generation counter. calculate remembers that counter before its awaits and compares it
 * afterwards, so an answer for a plan edited meanwhile is discarded. The destination is stored
 * apart from the waypoints and merged with them by its index when an order is needed.
 */
#include "gps/planner/GpsRoutePlanner.h"

#include "core/auth/AccountProviders.h"
#include "core/runtime/AppErrors.h"
#include "core/enums/EnumSupport.h"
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
    // The truck stop has no country code, so its country reaches the fuel estimate only through
    // the toll countries of the calculated route. Without a truck position the stop is still
    // returned, and canCalculate then says no.
    return GpsRoutePlannerStop{u"truck-origin"_s, GpsRouteStopRole::origin, truckName, truckPosition, std::nullopt};
}

QList<GpsRoutePlannerStop> GpsRoutePlannerState::waypointsWithDestination() const
{
    QList<GpsRoutePlannerStop> stops = waypoints;
    // The clamp keeps a stale index usable: index 5 with two waypoints puts the destination at 2,
    // the end.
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
    // Stops without a position are dropped first, so that "first" and "last" below refer to
    // markers that are really shown.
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
        // The type follows the place in the list, not the role: for origin, destination, waypoint
        // the destination is "midpoint" and the waypoint "unloading". A single placed stop is
        // "loading".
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
    return m_listeners.add(std::move(listener));
}

// A suspended calculate can outlive the controller. It holds its own reference to this flag and
// reads it before touching any member.
GpsRoutePlannerController::~GpsRoutePlannerController()
{
    *m_alive = false;
}

// Leaves the generation alone, so a running calculation stays valid. Changes that alter the plan
// must raise the generation themselves, as edit and replaceState do.
void GpsRoutePlannerController::publish(GpsRoutePlannerState next)
{
    m_state = std::move(next);
    m_listeners.notify();
}

void GpsRoutePlannerController::edit(const std::function<void(GpsRoutePlannerState&)>& change)
{
    ++m_generation;
    GpsRoutePlannerState next = m_state;
    change(next);
    // Cleared after the change has run, so whatever it did to these three fields does not last.
    next.calculating = false;
    next.error.reset();
    next.result.reset();
    publish(std::move(next));
}

// Starts from an empty state, so stops of the previous vehicle do not carry over. The waypoint
// numbering continues, unlike in useVehicleAsOrigin.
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

void GpsRoutePlannerController::replaceState(GpsRoutePlannerState state)
{
    ++m_generation;
    state.calculating = false;
    state.error.reset();
    state.result.reset();
    publish(std::move(state));
}

void GpsRoutePlannerController::useVehicleAsOrigin(const QString& vehicleKey, const GpsVehicle& vehicle)
{
    const QString& key = vehicleKey;
    const std::optional<LatLng> position = vehicle.position.isValid() ? std::optional(vehicle.position) : std::nullopt;
    const QString address = vehicle.address.value_or(QString()).trimmed();
    // The vehicle's address serves as the origin's label; a missing or blank one falls back to the
    // vehicle's name.
    const QString label = address.isEmpty() ? vehicle.name : address;
    if (m_state.vehicleKey != key) {
        m_nextWaypoint = 1;
        GpsRoutePlannerState fresh;
        fresh.vehicleKey = key;
        fresh.originMode = GpsRouteOriginMode::truckCurrent;
        fresh.truckName = label;
        fresh.truckPosition = position;
        replaceState(std::move(fresh));
        return;
    }
    // Repeated updates with the same data end here; otherwise each would drop the result and
    // notify the listeners for nothing.
    if (m_state.truckName == label && m_state.truckPosition == position)
        return;
    GpsRoutePlannerState next = m_state;
    next.truckName = label;
    next.truckPosition = position;
    // A custom origin does not use the truck: its plan (and result) stay as they are.
    if (next.originMode == GpsRouteOriginMode::truckCurrent)
        replaceState(std::move(next));
    else
        publish(std::move(next));
}

void GpsRoutePlannerController::reset()
{
    // A plan without a vehicle is left untouched, including any stops entered in it.
    if (!m_state.vehicleKey)
        return;
    m_nextWaypoint = 1;
    replaceState(GpsRoutePlannerState{});
}

GpsRoutePlannerStop GpsRoutePlannerController::newWaypoint()
{
    return GpsRoutePlannerStop{u"waypoint-"_s + QString::number(m_nextWaypoint++), GpsRouteStopRole::waypoint, {}, std::nullopt, std::nullopt};
}

// The destination index is not changed. In a fresh plan (index 0, no waypoints) the order becomes
// origin, destination, waypoint-1; moveStop can then bring the new stop forward.
void GpsRoutePlannerController::addStop()
{
    GpsRoutePlannerState next = m_state;
    next.waypoints.append(newWaypoint());
    replaceState(std::move(next));
}

namespace {

void applyStopText(GpsRoutePlannerStop& stop, std::optional<LatLng> position, const QString& label, std::optional<QString> countryCode)
{
    stop.label = label;
    stop.position = position;
    // A country is kept only together with a position. Text that has not been resolved clears
    // both, so the old coordinates cannot remain under a new label.
    stop.countryCode = position ? std::move(countryCode) : std::nullopt;
}

} // namespace

// An unknown id changes no stop, but the result and error are dropped all the same.
void GpsRoutePlannerController::updateWaypoint(std::optional<LatLng> position, const QString& stopId, const QString& label,
    std::optional<QString> countryCode)
{
    GpsRoutePlannerState next = m_state;
    for (GpsRoutePlannerStop& stop : next.waypoints)
        if (stop.id == stopId)
            applyStopText(stop, position, label, countryCode);
    replaceState(std::move(next));
}

void GpsRoutePlannerController::setCustomOrigin(std::optional<LatLng> position, const QString& label, std::optional<QString> countryCode)
{
    GpsRoutePlannerState next = m_state;
    applyStopText(next.customOrigin, position, label, std::move(countryCode));
    replaceState(std::move(next));
}

void GpsRoutePlannerController::setDestination(std::optional<LatLng> position, const QString& label, std::optional<QString> countryCode)
{
    GpsRoutePlannerState next = m_state;
    applyStopText(next.destination, position, label, std::move(countryCode));
    replaceState(std::move(next));
}

// The destination cannot be removed: without it applyStopOrder returns early and the plan, with
// its result, stays as it was.
void GpsRoutePlannerController::removeStop(const QString& stopId)
{
    QList<GpsRoutePlannerStop> stops = m_state.waypointsWithDestination();
    stops.removeIf([&stopId](const GpsRoutePlannerStop& stop) { return stop.id == stopId; });
    applyStopOrder(stops);
}

void GpsRoutePlannerController::moveStop(const QString& stopId, int delta)
{
    QList<GpsRoutePlannerStop> stops = m_state.waypointsWithDestination();
    const auto found = std::find_if(stops.cbegin(), stops.cend(), [&stopId](const GpsRoutePlannerStop& stop) { return stop.id == stopId; });
    if (found == stops.cend())
        return;
    const qsizetype from = found - stops.cbegin();
    const qsizetype to = from + delta;
    // A move past either end is ignored and keeps the result. The origin is not in this list, so
    // nothing can be moved before it.
    if (to < 0 || to >= stops.size())
        return;
    stops.move(from, to);
    applyStopOrder(stops);
}

// Splits a merged list back into waypoints and index, the inverse of waypointsWithDestination. For
// waypoint-1, destination, waypoint-2 the index becomes 1 and the waypoints are 1 and 2, which
// merge to the same order again.
void GpsRoutePlannerController::applyStopOrder(const QList<GpsRoutePlannerStop>& stops)
{
    const auto destination = std::find_if(stops.cbegin(), stops.cend(),
        [](const GpsRoutePlannerStop& stop) { return stop.role == GpsRouteStopRole::destination; });
    if (destination == stops.cend())
        return;
    GpsRoutePlannerState next = m_state;
    next.destinationIndex = int(destination - stops.cbegin());
    next.waypoints.clear();
    for (const GpsRoutePlannerStop& stop : stops)
        if (stop.role == GpsRouteStopRole::waypoint)
            next.waypoints.append(stop);
    replaceState(std::move(next));
}

void GpsRoutePlannerController::clearRoute()
{
    replaceState(m_state);
}

// Works on the travel order, so the new origin is the last stop, which need not be the
// destination. From truck, destination C, waypoint B the result is origin B, a new waypoint for C,
// and the truck's place as destination.
void GpsRoutePlannerController::reverseRoute()
{
    QList<GpsRoutePlannerStop> stops = m_state.orderedStops();
    if (stops.size() < 2)
        return;
    std::reverse(stops.begin(), stops.end());
    GpsRoutePlannerState next = m_state;
    const GpsRoutePlannerStop& first = stops.first();
    const GpsRoutePlannerStop& last = stops.last();
    // Ends get the fixed ids and roles of their new place; only label, position and country move
    // over. A truck origin thereby becomes a fixed point that no longer follows the truck.
    next.customOrigin = GpsRoutePlannerStop{u"origin"_s, GpsRouteStopRole::origin, first.label, first.position, first.countryCode};
    next.destination = GpsRoutePlannerStop{u"destination"_s, GpsRouteStopRole::destination, last.label, last.position, last.countryCode};
    next.waypoints.clear();
    for (qsizetype i = 1; i + 1 < stops.size(); ++i) {
        GpsRoutePlannerStop stop = stops[i];
        // Only the old destination can be met here, when it stood before the last stop. It needs a
        // waypoint id of its own, since "destination" now belongs to the new end.
        if (stop.role != GpsRouteStopRole::waypoint) {
            const GpsRoutePlannerStop fresh = newWaypoint();
            stop.id = fresh.id;
            stop.role = GpsRouteStopRole::waypoint;
        }
        next.waypoints.append(stop);
    }
    next.destinationIndex = int(next.waypoints.size());
    next.originMode = GpsRouteOriginMode::custom;
    replaceState(std::move(next));
}

QString routePlannerSignature(const GpsRoutePlannerState& state)
{
    QStringList stops;
    for (const GpsRoutePlannerStop& stop : state.orderedStops()) {
        // Seventeen significant digits tell any two different doubles apart, so even the smallest
        // shift of a position changes the signature. A missing position gives empty fields, not
        // zeros.
        const QString lat = stop.position ? QString::number(stop.position->latitude, 'g', 17) : QString();
        const QString lng = stop.position ? QString::number(stop.position->longitude, 'g', 17) : QString();
        stops.append(QStringList{stop.id, stop.label, lat, lng, stop.countryCode.value_or(QString())}.join(u':'));
    }
    return state.vehicleKey.value_or(QString()) + u'|' + enumName(state.originMode) + u'|' + stops.join(u'|');
}

QCoro::Task<void> GpsRoutePlannerController::calculate(std::optional<Truck> truck)
{
    if (m_state.calculating)
        co_return;
    const QList<GpsRoutePlannerStop> stops = m_state.orderedStops();
    // A running calculation was ruled out above and origin and destination are always in the list,
    // so a refusal here means a stop without a valid position.
    if (!m_state.canCalculate()) {
        GpsRoutePlannerState next = m_state;
        next.error = GpsRoutePlannerError::unresolvedStops;
        next.result.reset();
        publish(std::move(next));
        co_return;
    }
    // Taken only once the stops are accepted. It also retires an earlier calculation that still
    // waits for its fuel estimate, which is possible because `calculating` is already false by
    // then.
    const int generation = ++m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    const TruckVehicleProfile profile = vehicleProfileFromTruck(truck);
    QList<LatLng> points;
    // Every position is present here because canCalculate checked these same stops.
    for (const GpsRoutePlannerStop& stop : stops)
        points.append(*stop.position);
    {
        GpsRoutePlannerState next = m_state;
        next.calculating = true;
        next.error.reset();
        publish(std::move(next));
    }
    // The order matters: `alive` is a copy held by the coroutine, while m_generation is read
    // through `this` and may be touched only when the controller still exists.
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
        // A failure of an outdated calculation is logged but must not put an error on the newer
        // plan.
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
        // Read again after the await: with a custom origin, the truck's label and position may
        // have changed without raising the generation.
        GpsRoutePlannerState next = m_state;
        next.calculating = false;
        // The route is shown at once, marked as still estimating fuel; the estimate follows in a
        // second publish.
        next.result = result;
        publish(std::move(next));
    }

    // Countries of the stops plus those with tolls, which adds countries the route only passes
    // through. Duplicates are not removed here.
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
    // The result is tested before it is dereferenced below, because the unresolved-stops path
    // drops a result without raising the generation.
    if (!current() || !m_state.result)
        co_return;
    GpsRoutePlannerState next = m_state;
    next.result = next.result->withFuelEstimate(estimate);
    publish(std::move(next));
}

const Provider<GpsRoutePlannerController> gpsRoutePlannerProvider{"gpsRoutePlanner", ProviderScope::account, [](Ref& ref) {
    // The value is not used; watching it ties the planner to the current company and user.
    ref.watch(storageScopeKeyProvider);
    // The planner's route function keeps this bare pointer, so the client has to live as long as
    // routes are requested through it.
    CompanyRoutingClient* routing = &ref.watch(companyRoutingClientProvider);
    auto fuel = std::make_shared<RouteFuelEstimator>(ref.watch(fuelPriceRepositoryProvider), ref.clock());
    return std::make_unique<GpsRoutePlannerController>(
        [routing](TruckVehicleProfile profile, QList<LatLng> points) {
            return routing->calculateRouteForWaypoints(std::move(profile), std::move(points));
        },
        std::move(fuel));
}};

} // namespace quorvane
