/*
 * Finds the active trip a GPS vehicle is driving and works out a trip's progress and its route to
 * the next stop. Preparation watches the providers and stores what it read in a choice object.
 * That object later asks the backend for the vehicle's identity, gathers candidate trips by
 * identity, truck or plate, and sorts them. Choosing a trip also hands the first candidate to the
 * arrival sync, while listing the candidates does not.
 */
#include "gps/links/GpsActiveOrders.h"

#include "gps/geofences/TripArrivalGeofences.h"

#include "gps/geofences/TripArrivalSync.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrors.h"
#include "core/util/GeoMath.h"
#include "core/util/PlateNumbers.h"
#include "domain/fleet/FleetLiveLists.h"
#include "domain/fleet/FleetRows.h"
#include "gps/links/GpsLinkProviders.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorvane {

namespace {

// There is no default branch, so compilers can warn when an activity type is added; custom falls
// through to the final return.
GpsActiveOrderStage stageOf(TripActivityType type)
{
    switch (type) {
    case TripActivityType::loading:
        return GpsActiveOrderStage::headingToLoading;
    case TripActivityType::unloading:
        return GpsActiveOrderStage::headingToUnloading;
    case TripActivityType::midpoint:
        return GpsActiveOrderStage::headingToMidpoint;
    case TripActivityType::custom:
        break;
    }
    return GpsActiveOrderStage::headingToCustom;
}

// One completed stop is enough, whatever the status says.
bool hasStarted(const Trip& trip, const GpsActiveOrderProgress& progress)
{
    return trip.status == QLatin1String("in_progress") || progress.completedStops > 0;
}

double completedShare(const GpsActiveOrderProgress& progress)
{
    // A trip without stops has share 0 instead of dividing by zero.
    return progress.stopCount > 0 ? double(progress.completedStops) / double(progress.stopCount) : 0.0;
}

} // namespace

// The next stop is the first one not completed, even if later ones are: for done, open, done,
// nextStopIndex is 1 and completedStops is 2.
GpsActiveOrderProgress gpsTripProgress(const Trip& trip, const QList<TripGeofenceEntry>& entries)
{
    GpsActiveOrderProgress progress;
    progress.stopCount = int(trip.activities.size());
    QSet<int> completed;
    for (int i = 0; i < trip.activities.size(); ++i) {
        if (trip.activities[i].isCompleted)
            completed.insert(i);
        else if (!progress.nextStopIndex)
            progress.nextStopIndex = i;
    }
    progress.completedStops = int(completed.size());
    for (const TripGeofenceEntry& entry : entries) {
        // The range test must come before the activity is read below, since an entry's index may
        // not fit the trip's current stops.
        if (entry.tripId != trip.id || !entry.triggeredAt || entry.activityIndex < 0 || entry.activityIndex >= progress.stopCount
            || completed.contains(entry.activityIndex))
            continue;
        if (!trip.activities[entry.activityIndex].confirmedArrivalAt)
            progress.geofenceArrivalPending = true;
    }
    // When every stop is completed there is no next stop, and the stage and time keep their
    // defaults.
    if (progress.nextStopIndex) {
        const TripActivity& next = trip.activities[*progress.nextStopIndex];
        progress.stage = stageOf(next.type);
        progress.nextStopDateTime = next.dateTime;
    }
    return progress;
}

namespace {

// How far, in metres, a position or stop may lie from a route and still count as on it.
constexpr double kOnRouteMeters = 1500;

bool isValidRoutePoint(const QList<double>& point)
{
    // The size is tested first because the coordinates are read right after it.
    return point.size() >= 2 && std::isfinite(point[0]) && std::isfinite(point[1]) && point[0] >= -90 && point[0] <= 90
           && point[1] >= -180 && point[1] <= 180;
}

// A point equal in both coordinates to the point kept before it is dropped.
GpsRoutePoints withoutRepeats(const GpsRoutePoints& points)
{
    GpsRoutePoints kept;
    for (const QList<double>& point : points)
        if (kept.isEmpty() || kept.last()[0] != point[0] || kept.last()[1] != point[1])
            kept.append(point);
    return kept;
}

std::optional<LatLng> stopPoint(const TripActivity& stop)
{
    if (!stop.lat || !stop.lng)
        return std::nullopt;
    return LatLng{*stop.lat, *stop.lng};
}

// The first index from `from` on whose squared degree difference to `point` is smallest.
qsizetype nearestIndex(const GpsRoutePoints& route, LatLng point, qsizetype from)
{
    qsizetype best = from;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (qsizetype i = from; i < route.size(); ++i) {
        const double dLat = route[i][0] - point.latitude;
        const double dLng = route[i][1] - point.longitude;
        // Squared degrees serve to rank points, not to measure them, so dispatcherLegToNextStop
        // checks the chosen points again in metres.
        const double distance = dLat * dLat + dLng * dLng;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

} // namespace

// Replaces the part already driven by the position's projection onto the route. A position too far
// off, or a route too short to project onto, gives the route back unchanged.
GpsRoutePoints trimRouteAtPosition(const GpsRoutePoints& route, LatLng position)
{
    if (route.size() < 2)
        return route;
    const std::optional<PolylineProjection> projection = projectPointOnPolyline(route, position);
    if (!projection || double(projection->distanceMeters) > kOnRouteMeters)
        return route;
    GpsRoutePoints trimmed{{projection->point.latitude, projection->point.longitude}};
    // With segmentIndex 2, points 0 to 2 are dropped and the route goes on from point 3.
    for (qsizetype i = qsizetype(projection->segmentIndex) + 1; i < route.size(); ++i) {
        const QList<double>& point = route[i];
        if (point.size() < 2 || (trimmed.last()[0] == point[0] && trimmed.last()[1] == point[1]))
            continue;
        trimmed.append({point[0], point[1]});
    }
    return trimmed;
}

// Cuts the section between two stops out of the whole dispatcher route. An empty result means no
// usable section, and plannedRouteToNextStop then falls back to the stored points.
GpsRoutePoints dispatcherLegToNextStop(const GpsRoutePoints& dispatcherRoute, const TripActivity& previous, const TripActivity& next)
{
    const std::optional<LatLng> from = stopPoint(previous);
    const std::optional<LatLng> to = stopPoint(next);
    if (!from || !to)
        return {};
    GpsRoutePoints valid;
    // Filtered first, because nearestIndex reads both coordinates of each point without checking.
    for (const QList<double>& point : dispatcherRoute)
        if (isValidRoutePoint(point))
            valid.append({point[0], point[1]});
    if (valid.size() < 2)
        return {};
    const qsizetype i = nearestIndex(valid, *from, 0);
    // Searching from `i` on keeps the leg in driving direction: if the start is nearest to point
    // 3, a point 1 close to the destination is not considered.
    const qsizetype j = nearestIndex(valid, *to, i);
    // Equal indexes mean the route has no stretch between the stops, for example when its last
    // point is nearest to both.
    if (i >= j)
        return {};
    // Rounded to whole metres before comparing: 1500.4 m passes as 1500, 1500.6 m becomes 1501 and
    // fails.
    if (std::llround(vincentyDistanceMeters(*from, {valid[i][0], valid[i][1]})) > kOnRouteMeters
        || std::llround(vincentyDistanceMeters(*to, {valid[j][0], valid[j][1]})) > kOnRouteMeters)
        return {};
    GpsRoutePoints leg{{from->latitude, from->longitude}};
    // Both ends are included: for i = 2 and j = 5 this takes the four points 2 to 5.
    leg.append(valid.mid(i, j - i + 1));
    leg.append({to->latitude, to->longitude});
    // The stops' own coordinates were added at both ends and may equal the route points beside
    // them.
    return withoutRepeats(leg);
}

GpsRoutePoints plannedRouteToNextStop(const Trip& trip, std::optional<int> nextStopIndex)
{
    if (!nextStopIndex || *nextStopIndex < 0 || *nextStopIndex >= trip.activities.size())
        return {};
    const int n = *nextStopIndex;
    // A polyline counts as published when it has a version id that is not blank and at least two
    // points.
    const bool published = trip.dispatcherRouteVersionId && !trip.dispatcherRouteVersionId->trimmed().isEmpty()
                           && trip.dispatcherRoutePolyline && trip.dispatcherRoutePolyline->size() >= 2;
    // A leg needs a previous stop, so the first stop skips this.
    if (n > 0 && published) {
        GpsRoutePoints leg = dispatcherLegToNextStop(*trip.dispatcherRoutePolyline, trip.activities[n - 1], trip.activities[n]);
        if (leg.size() >= 2)
            return leg;
    }
    GpsRoutePoints route;
    if (n > 0 && trip.activities[n - 1].routePointsToNext)
        for (const QList<double>& point : *trip.activities[n - 1].routePointsToNext)
            if (point.size() >= 2)
                route.append({point[0], point[1]});
    // For the first stop this is the sole point of the result; without coordinates the result is
    // empty.
    if (const std::optional<LatLng> stop = stopPoint(trip.activities[n]))
        route.append({stop->latitude, stop->longitude});
    return withoutRepeats(route);
}

QList<GpsActiveOrderStop> gpsActiveOrderStops(const Trip& trip, std::optional<int> nextStopIndex)
{
    QList<GpsActiveOrderStop> stops;
    for (int i = 0; i < trip.activities.size(); ++i) {
        const TripActivity& stop = trip.activities[i];
        // Skipped stops make positions in the result differ from activity indexes, so the
        // next-stop flag below is worked out from `i`.
        if (!stop.lat || !stop.lng)
            continue;
        stops.append(GpsActiveOrderStop{*stop.lat, *stop.lng, stop.type, stop.address, stop.isCompleted,
            nextStopIndex == i});
    }
    return stops;
}

// Negative puts `a` first. Each criterion speaks when the ones before it tie: started, earlier
// next stop, larger completed share, newer creation.
int compareActiveOrderCandidates(const Trip& a, const GpsActiveOrderProgress& pa, const Trip& b, const GpsActiveOrderProgress& pb)
{
    const bool startedA = hasStarted(a, pa);
    const bool startedB = hasStarted(b, pb);
    if (startedA != startedB)
        return startedA ? -1 : 1;
    if (pa.nextStopDateTime && pb.nextStopDateTime) {
        const qint64 x = pa.nextStopDateTime->toUtc().microsSinceEpoch();
        const qint64 y = pb.nextStopDateTime->toUtc().microsSinceEpoch();
        if (x != y)
            return x < y ? -1 : 1;
    } else if (pa.nextStopDateTime || pb.nextStopDateTime) {
        // One of the two has no next stop time, and the trip that has one goes first.
        return pa.nextStopDateTime ? -1 : 1;
    }
    const double shareA = completedShare(pa);
    const double shareB = completedShare(pb);
    // Equal ratios divide to the same double, so 1 of 2 stops and 2 of 4 tie and creation time
    // decides.
    if (shareA != shareB)
        return shareA > shareB ? -1 : 1;
    const qint64 createdA = a.createdAt.toUtc().microsSinceEpoch();
    const qint64 createdB = b.createdAt.toUtc().microsSinceEpoch();
    if (createdA != createdB)
        return createdA > createdB ? -1 : 1;
    return 0;
}

// Normalized plates in the order truck, vehicle plate, vehicle name. Empty ones and repeats are
// left out, so the list can be empty.
QStringList gpsVehiclePlateKeys(const std::optional<Truck>& truck, const GpsVehicle& vehicle)
{
    QStringList keys;
    for (const QString& text : {truck ? truck->plateNumber : QString(), vehicle.plate.trimmed(), vehicle.name}) {
        const QString key = normalizePlateNumber(text);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// Tries identity, then truck, then plate, and stops at the first that finds a trip. Results of
// different steps are not mixed, so a plate match cannot join trips found by identity.
QList<Trip> findActiveOrderCandidates(const QList<Trip>& activeTrips, const std::optional<QString>& identityId,
    const std::optional<Truck>& truck, const GpsVehicle& vehicle)
{
    QList<Trip> found;
    if (identityId && !identityId->isEmpty()) {
        for (const Trip& trip : activeTrips) {
            if (trip.vehicleIdentityId == *identityId)
                found.append(trip);
        }
        if (!found.isEmpty())
            return found;
    }
    if (truck) {
        for (const Trip& trip : activeTrips) {
            if (trip.truckId == truck->id)
                found.append(trip);
        }
        if (!found.isEmpty())
            return found;
    }
    const QStringList keys = gpsVehiclePlateKeys(truck, vehicle);
    if (keys.isEmpty())
        return found;
    for (const Trip& trip : activeTrips) {
        const QString plate = normalizePlateNumber(trip.truckPlateNumber);
        // A trip without a plate must not match, hence the test for empty.
        if (!plate.isEmpty() && keys.contains(plate))
            found.append(trip);
    }
    return found;
}

QList<Trip> orderActiveOrderCandidates(QList<Trip> candidates, const QList<TripGeofenceEntry>& entries)
{
    // Worked out once per trip before sorting, so that comparisons just look it up. The entries do
    // not affect the order, as they set geofenceArrivalPending alone, which the comparison does
    // not read.
    QHash<QString, GpsActiveOrderProgress> progress;
    for (const Trip& trip : candidates)
        progress.insert(trip.id, gpsTripProgress(trip, entries));
    // A stable sort keeps trips that tie on every criterion in the order they came in.
    std::stable_sort(candidates.begin(), candidates.end(), [&progress](const Trip& a, const Trip& b) {
        return compareActiveOrderCandidates(a, progress[a.id], b, progress[b.id]) < 0;
    });
    return candidates;
}

// The lists and the vehicle are taken by value so that the coroutine owns them while suspended;
// `client` is a reference and must outlive the task. No identity is a normal answer, after which
// candidates are sought by truck and plate.
QCoro::Task<std::optional<QString>> resolveGpsVehicleIdentity(BackendClient& client, QList<GpsAccount> accounts,
    QList<GeofenceAccount> logins, GpsVehicle vehicle)
{
    const QString accountId = vehicle.accountId.value_or(QString());
    if (accountId.isEmpty())
        co_return std::nullopt;
    const auto account = std::find_if(accounts.cbegin(), accounts.cend(), [&accountId](const GpsAccount& a) { return a.id == accountId; });
    if (account == accounts.cend())
        co_return std::nullopt;
    // A login belongs to the account by id, or by provider and username compared through
    // gpsLoginKey.
    const auto login = std::find_if(logins.cbegin(), logins.cend(), [&account](const GeofenceAccount& l) {
        return l.id == account->id
            || (l.provider == account->provider && gpsLoginKey(l.username) == gpsLoginKey(account->username));
    });
    if (login == logins.cend() || !login->isActive)
        co_return std::nullopt;
    Json arguments = Json::object();
    arguments["p_provider_account_id"] = login->id.toStdString();
    arguments["p_provider_vehicle_id"] = vehicle.id.toStdString();
    const RestQuery query = client.rpc(QStringLiteral("resolve_gps_vehicle_identity"), std::move(arguments));
    Json answer;
    try {
        auto asking = query.execute();
        answer = co_await std::move(asking);
    } catch (const BackendException& error) {
        // A backend that lacks this function counts as having no identity; any other error reaches
        // the caller.
        if (!isMissingGpsSyncFunctionError(error.code(), error.message()))
            throw;
        co_return std::nullopt;
    }
    // A null or other non-string answer also means no identity, and get<std::string>() would throw
    // on it.
    if (!answer.is_string())
        co_return std::nullopt;
    const QString identity = QString::fromStdString(answer.get<std::string>()).trimmed();
    if (identity.isEmpty())
        co_return std::nullopt;
    co_return identity;
}

QCoro::Task<QList<TripGeofenceEntry>> activeTripGeofenceEntries(BackendClient& client, QList<Trip> trips)
{
    QStringList ids;
    for (const Trip& trip : std::as_const(trips))
        if (!trip.id.isEmpty())
            ids.append(trip.id);
    QList<TripGeofenceEntry> entries;
    // Without trip ids the backend is not asked.
    if (ids.isEmpty())
        co_return entries;
    // The repository lives in the coroutine's frame, so it is still there when the awaited read
    // resumes.
    TripGeofenceLinkRepository links(client);
    auto reading = links.fetchLinksOfTrips(ids);
    for (const TripGeofenceLink& link : co_await std::move(reading))
        entries.append(TripGeofenceEntry{link.tripId, link.activityIndex, link.triggeredAt});
    co_return entries;
}

namespace {

// One object serves both interfaces: choose() builds on ordered() and adds the arrival sync.
class ActiveTripChoice final : public GpsVehicleTripChoice, public GpsVehicleOrderCandidates {
public:
    ActiveTripChoice(BackendClient& client, GpsVehicle vehicle, QList<GpsAccount> accounts, QList<GeofenceAccount> logins,
        FleetTruckMatch match, TripArrivalSyncCoordinator& arrivals)
        : m_client(client), m_vehicle(std::move(vehicle)), m_accounts(std::move(accounts)), m_logins(std::move(logins)),
          m_match(std::move(match)), m_arrivals(&arrivals)
    {
    }

    QCoro::Task<QList<Trip>> ordered(QList<Trip> activeTrips) override
    {
        // Returning early saves the identity request when there is nothing to choose from.
        if (activeTrips.isEmpty())
            co_return QList<Trip>();
        auto resolving = resolveGpsVehicleIdentity(m_client, m_accounts, m_logins, m_vehicle);
        const std::optional<QString> identity = co_await std::move(resolving);
        co_return orderActiveOrderCandidates(findActiveOrderCandidates(activeTrips, identity, m_match.truck, m_vehicle));
    }

    QCoro::Task<std::optional<Trip>> choose(QList<Trip> activeTrips) override
    {
        auto ordering = this->ordered(std::move(activeTrips));
        const QList<Trip> ordered = co_await std::move(ordering);
        if (ordered.isEmpty())
            co_return std::nullopt;
        // The work order the vehicle drives has its stops' arrivals confirmed from GPS, once per revision.
        m_arrivals->syncTripOnce(ordered.first());
        co_return ordered.first();
    }

private:
    // Borrowed, like `m_arrivals`: both must outlive this object and its running tasks. The other
    // members are the object's own.
    BackendClient& m_client;
    GpsVehicle m_vehicle;
    QList<GpsAccount> m_accounts;
    QList<GeofenceAccount> m_logins;
    FleetTruckMatch m_match;
    TripArrivalSyncCoordinator* m_arrivals;
};

} // namespace

namespace {

// Everything that needs `ref` is read here, before any waiting, so the returned object works
// without it. Watching also ties the caller to changes in these providers.
std::unique_ptr<ActiveTripChoice> prepareActiveTripChoice(Ref& ref, const GpsVehicle& vehicle)
{
    const GpsLiveState& live = ref.watch(gpsLiveStateProvider);
    const QList<GpsTruckProviderLink>& links = loadedListOrEmpty(ref.watch(truckProviderLinksProvider));
    const QList<GeofenceAccount>& logins = loadedListOrEmpty(ref.watch(geofenceAccountsProvider));
    QList<Truck> trucks;
    // Until the fleet has a value, `trucks` stays empty and the match has no truck; identity and
    // the vehicle's own plate can still find trips.
    if (const QList<Truck>* fleet = ref.watch(fleetTrucksStreamProvider).valueOrNull()) {
        for (const Truck& truck : *fleet) {
            if (isTruck(truck))
                trucks.append(truck);
        }
    }
    // The whole live list is passed, not just this vehicle, because whether a plate is unique
    // depends on the others.
    FleetTruckMatch match = ref.watch(fleetGpsLinkResolverProvider).resolveFleetTruck(live.vehicles, links, trucks, vehicle);
    return std::make_unique<ActiveTripChoice>(ref.watch(backendClientProvider), vehicle, live.enabledAccounts, logins,
        std::move(match), ref.watch(tripArrivalSyncCoordinatorProvider));
}

} // namespace

std::unique_ptr<GpsVehicleTripChoice> GpsActiveTripsOfVehicles::prepare(Ref& ref, const GpsVehicle& vehicle) const
{
    return prepareActiveTripChoice(ref, vehicle);
}

// Builds the same object as GpsActiveTripsOfVehicles::prepare, but exposes the ordered list alone,
// so using it starts no arrival sync.
std::unique_ptr<GpsVehicleOrderCandidates> prepareGpsVehicleOrderCandidates(Ref& ref, const GpsVehicle& vehicle)
{
    return prepareActiveTripChoice(ref, vehicle);
}

} // namespace quorvane
