#pragma once

// Stop arrivals confirmed from GPS: the entry stamps the server's geofence monitor wrote into the
// work order's arrival links, and the truck's GPS history around each stop (a pass within the
// radius confirms the arrival, a stay of five minutes completes the stop and the earlier open
// ones). The changes are written under the work order's revision; a conflict is read again and
// tried once more. The coordinator runs one sync per revision of a work order at a time and
// remembers the last 100 revisions done.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "domain/catalogue/GpsProviderRecords.h"
#include "domain/catalogue/WorkOrderRecords.h"
#include "gps/geofences/TripArrivalGeofences.h"

#include <QHash>
#include <QList>
#include <QString>

#include <cstdint>
#include <utility>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class GpsAccountRegistry;
class TripsRepository;

// The work order's id, ":" and its revision in microseconds since the epoch.
QString arrivalSyncKey(const Trip& trip);

// The stop's arrival: its completion when that lies within 30 minutes of the confirmed arrival,
// else the confirmed arrival; none without a GPS (history or geofence) confirmation.
std::optional<Instant> effectiveGpsArrival(const TripActivity& stop);
// Whether the stop is completed at its GPS arrival (its completion came from GPS).
bool isGpsAlignedCompletion(const TripActivity& stop);
// Copies the links' entry stamps into their stops (a later link of a stop wins); whether a stop
// changed.
bool applyGeofenceArrivals(QList<TripActivity>& stops, const QList<TripGeofenceLink>& links);
// The stops with a position, of kind loading, midpoint or unloading, planned by `now`, whose
// completion is not already their GPS arrival; in order.
QList<int> selectArrivalCandidates(const QList<TripActivity>& stops, Instant now);
// The end of a stop's history window: the earliest of its planned time + 24 h, the next stop's
// planned time + 6 h, and `limit`.
Instant stopHistoryWindowEnd(const QList<TripActivity>& stops, int index, Instant limit);
// The start of a stop's history window: its planned time - 12 h.
Instant arrivalHistoryWindowStart(const TripActivity& stop);
// Whether the point lies in the window, both ends included.
bool isPointInArrivalWindow(const GpsHistoryPoint& point, Instant start, Instant end);
// The spans of history that the windows (start, end) need, in time order: windows that overlap
// or touch are joined, and a span longer than `longestMicros` is cut into pieces of at most that.
QList<std::pair<Instant, Instant>> historySpans(QList<std::pair<Instant, Instant>> windows, std::int64_t longestMicros);

struct ArrivalPass {
    Instant arrivedAt;
    double distanceMeters = 0;
};
struct ArrivalStay {
    Instant stayStartedAt;
    // Five minutes after the stay began: the completion moment.
    Instant stayConfirmedAt;
    double distanceMeters = 0;
};
// The work order's arrival rules in these records: the first sample within the radius, else the
// first pass of a short segment within it (detectArrivalAlongTrack).
std::optional<ArrivalPass> detectArrivalPass(const QList<GpsHistoryPoint>& samples, LatLng centre, double radiusMeters);
// The first run of samples within the radius that lasts five minutes (detectArrivalNearPoint).
std::optional<ArrivalStay> detectArrivalStay(const QList<GpsHistoryPoint>& samples, LatLng centre, double radiusMeters);
// The radius a work order's arrivals are tested with: its setting, at least 2500 m.
double arrivalTestRadius(const Trip& trip);

bool shouldCompleteFromStay(const TripActivity& stop, const ArrivalStay& stay);
// Completes the stop from the stay and every earlier open stop at the same moment.
void completeStopFromStay(QList<TripActivity>& stops, int index, const ArrivalStay& stay);
// "active" with no stop completed, "completed" with all, else "active" for a draft and
// "in_progress" otherwise.
QString statusFromStops(const QList<TripActivity>& stops, const QString& currentStatus);

class TripArrivalSyncService {
public:
    TripArrivalSyncService(BackendClient& client, TripsRepository& trips, GpsAccountRegistry& registry, Clock& clock);

    // One attempt: the work order as written, or `trip` itself when nothing changed. Fails with
    // RevisionConflictError, a backend or a provider error; after the write, a failure to switch
    // the completed stops' links off is passed on with the stored work order (LinksLeftOnError).
    QCoro::Task<Trip> syncTripArrivals(Trip trip);
    // At most two attempts: after a revision conflict the work order is read again; after the
    // second the fresh work order is answered unwritten.
    QCoro::Task<Trip> syncTripArrivalsFromGps(Trip trip);

    // The work orders and the GPS accounts are the account's: once `owner` (the account's
    // lifetime) expired, a sync that waited fails with OwnerGoneError before it touches them again.
    void followOwner(AsyncGuard::Ticket owner) { m_owner = std::move(owner); }

private:
    // Valid while this service lives and, once followed, its account.
    AsyncGuard::Ticket lifetime() const;

    BackendClient& m_client;
    TripsRepository& m_trips;
    GpsAccountRegistry& m_registry;
    Clock& m_clock;
    std::optional<AsyncGuard::Ticket> m_owner;
    AsyncGuard m_lifetime;
};

// The work order was written, but switching its completed stops' arrival links off failed.
class LinksLeftOnError : public std::runtime_error {
public:
    LinksLeftOnError(Trip stored, const std::string& cause) : std::runtime_error(cause), m_stored(std::move(stored)) {}
    const Trip& stored() const { return m_stored; }

private:
    Trip m_stored;
};

class TripArrivalSyncCoordinator {
public:
    // `changed` runs after a sync that wrote the work order.
    TripArrivalSyncCoordinator(std::shared_ptr<TripArrivalSyncService> service, std::function<void()> changed);
    // The service is made at the first schedule (the work-order repository comes with it).
    TripArrivalSyncCoordinator(std::function<std::shared_ptr<TripArrivalSyncService>()> makeService, std::function<void()> changed);

    // Starts the sync of this revision unless it runs (the caller joins it) or is done.
    void syncTripOnce(const Trip& trip);

private:
    QCoro::Task<void> run(QString key, Trip trip);

    std::shared_ptr<TripArrivalSyncService> m_service;
    std::function<std::shared_ptr<TripArrivalSyncService>()> m_makeService;
    std::function<void()> m_changed;
    QHash<QString, bool> m_running;
    QList<QString> m_done;
    // Ends with the coordinator: a sync still running then finds it gone.
    AsyncGuard m_guard;
};

// The account's coordinator; the matching of a live vehicle to its work order starts its syncs.
extern const Provider<TripArrivalSyncCoordinator> tripArrivalSyncCoordinatorProvider;

} // namespace quorvane
