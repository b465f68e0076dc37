/*
 * Works out when a truck reached the stops of a work order and stores arrivals, completions and
 * status. Entry stamps on the geofence links are applied first; stops still open to question are
 * then tested against the GPS history of the truck's account, where passing by gives an arrival
 * and staying gives a completion. The result is written against the trip as it was read, and only
 * then are links switched off. A revision conflict leads to a fresh read and one more try. The
 * coordinator runs this in the background, at most once at a time per revision, and skips
 * revisions that finished.
 */
#include "gps/geofences/TripArrivalSync.h"

#include "core/backend/BackendClient.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/backend/RevisionCheckedWrite.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "core/util/GeoMath.h"
#include "core/util/SofiaTime.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/TripGpsActualsRules.h"
#include "core/auth/AuthProviders.h"
#include "domain/common/DomainRevisions.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QDebug>

#include <algorithm>

namespace quorvane {

namespace {

using namespace Qt::Literals::StringLiterals;

// Spans are in microseconds, the unit of Instant here: a minute is 60,000,000 and an hour
// 3,600,000,000, which no longer fits 32 bits.
constexpr std::int64_t kMinute = 60LL * 1000000;
constexpr std::int64_t kHour = 60 * kMinute;

bool isRouteStop(TripActivityType type)
{
    return type == TripActivityType::loading || type == TripActivityType::midpoint || type == TripActivityType::unloading;
}

// Two absent times are equal, one absent time differs from any present one; otherwise the
// microseconds decide.
bool sameMoment(const std::optional<Instant>& a, const std::optional<Instant>& b)
{
    if (!a || !b)
        return !a && !b;
    return a->microsSinceEpoch() == b->microsSinceEpoch();
}

} // namespace

// A changed updatedAt gives a new key, so an edited work order is synced again while an unchanged
// one is recognised by the coordinator.
QString arrivalSyncKey(const Trip& trip)
{
    return trip.id + u':' + QString::number(trip.updatedAt.toUtc().microsSinceEpoch());
}

// The arrival as GPS knows it; none when it was confirmed by hand or carries no source.
std::optional<Instant> effectiveGpsArrival(const TripActivity& stop)
{
    if (!stop.confirmedArrivalAt || !stop.arrivalConfirmationSource
        || *stop.arrivalConfirmationSource == TripArrivalConfirmationSource::manual)
        return std::nullopt;
    // A completion at most 30 minutes before or after the arrival stands in for it: arrival 10:00
    // with completion 10:30 gives 10:30, with completion 10:31 it gives 10:00.
    if (stop.completedAt && std::llabs(stop.completedAt->microsSinceEpoch() - stop.confirmedArrivalAt->microsSinceEpoch()) <= 30 * kMinute)
        return stop.completedAt;
    return stop.confirmedArrivalAt;
}

// In effect true when a completed stop has a GPS arrival within 30 minutes of its completion,
// because effectiveGpsArrival then returns the completion time itself. Arrival 10:00 and
// completion 10:45 is not aligned, so the stop stays a candidate for the history.
bool isGpsAlignedCompletion(const TripActivity& stop)
{
    const std::optional<Instant> arrival = effectiveGpsArrival(stop);
    return stop.isCompleted && stop.completedAt && arrival && sameMoment(arrival, stop.completedAt);
}

// Copies entry stamps onto the stops and tells whether any stop changed. Links without a stamp or
// with an index outside the list are ignored; when two links name the same stop, the later one in
// the list prevails.
bool applyGeofenceArrivals(QList<TripActivity>& stops, const QList<TripGeofenceLink>& links)
{
    bool changed = false;
    for (const TripGeofenceLink& link : links) {
        if (!link.triggeredAt || link.activityIndex < 0 || link.activityIndex >= stops.size())
            continue;
        TripActivity& stop = stops[link.activityIndex];
        TripActivity next = stop;
        next.confirmedArrivalAt = link.triggeredAt;
        // A completed stop keeps its entry time and is not marked as pending; only its confirmed
        // arrival and the source follow the stamp.
        if (!stop.isCompleted)
            next.enteredGeofenceAt = link.triggeredAt;
        next.gpsCompletionPending = !stop.isCompleted;
        next.arrivalConfirmationSource = TripArrivalConfirmationSource::geofence;
        next.arrivalConfirmationDistanceMeters = 0.0;
        // Without this comparison each sync would report a change and write the trip again. The
        // distance is left out of it, so a stop differing in distance alone is not rewritten.
        if (sameMoment(next.confirmedArrivalAt, stop.confirmedArrivalAt) && sameMoment(next.enteredGeofenceAt, stop.enteredGeofenceAt)
            && next.gpsCompletionPending == stop.gpsCompletionPending
            && next.arrivalConfirmationSource == stop.arrivalConfirmationSource)
            continue;
        stop = next;
        changed = true;
    }
    return changed;
}

// Picks indexes in ascending order, which the later completion of preceding stops builds on. A
// stop completed by hand is still picked; only completions already aligned with GPS are left out.
QList<int> selectArrivalCandidates(const QList<TripActivity>& stops, Instant now)
{
    QList<int> out;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        const TripActivity& stop = stops[i];
        // Planned times are local wall-clock times and are converted before the comparison; a stop
        // planned for later than now is not looked for yet.
        if (!stop.lat || !stop.lng || !isRouteStop(stop.type) || sofiaToUtc(stop.dateTime) > now.toUtc())
            continue;
        if (!isGpsAlignedCompletion(stop))
            out.append(int(i));
    }
    return out;
}

// The earliest of three limits: 24 hours after the planned time, 6 hours after the next stop's
// planned time, and the given limit. A stop at 08:00 followed by one at 12:00 ends at 18:00 that
// day. The index must be valid. With a next stop planned 18 hours or more before this one, the end
// does not lie after the window's start.
Instant stopHistoryWindowEnd(const QList<TripActivity>& stops, int index, Instant limit)
{
    Instant end = sofiaToUtc(stops[index].dateTime).addMicros(24 * kHour);
    if (index + 1 < stops.size())
        end = std::min(end, sofiaToUtc(stops[index + 1].dateTime).addMicros(6 * kHour));
    return std::min(end, limit.toUtc());
}

Instant arrivalHistoryWindowStart(const TripActivity& stop)
{
    return sofiaToUtc(stop.dateTime).addMicros(-12 * kHour);
}

// Both ends belong to the window.
bool isPointInArrivalWindow(const GpsHistoryPoint& point, Instant start, Instant end)
{
    const Instant happens = point.happens.toUtc();
    return happens >= start.toUtc() && happens <= end.toUtc();
}

// Joins overlapping windows so that no stretch is asked twice, then cuts the result into pieces.
// The longest length must be above zero, or the cutting loop would not advance.
QList<std::pair<Instant, Instant>> historySpans(QList<std::pair<Instant, Instant>> windows, std::int64_t longestMicros)
{
    // Sorted by start, a window can only meet the last joined one, so one comparison per window is
    // enough.
    std::sort(windows.begin(), windows.end(), [](const auto& a, const auto& b) { return a.first.toUtc() < b.first.toUtc(); });
    QList<std::pair<Instant, Instant>> joined;
    for (const auto& [start, end] : windows) {
        // Empty and reversed windows are dropped here, as stopHistoryWindowEnd can produce them.
        if (!(start.toUtc() < end.toUtc()))
            continue;
        // Windows that merely touch are joined too. The later end is kept because a window may lie
        // wholly inside the one before: 0 to 20 and 5 to 10 stay 0 to 20.
        if (!joined.isEmpty() && !(joined.last().second.toUtc() < start.toUtc()))
            joined.last().second = std::max(joined.last().second.toUtc(), end.toUtc());
        else
            joined.append({start.toUtc(), end.toUtc()});
    }
    QList<std::pair<Instant, Instant>> pieces;
    for (const auto& [start, end] : joined) {
        // A span of 70 days cut by 30 gives 30, 30 and 10. Each piece starts exactly where the
        // last one ended.
        for (Instant from = start; from < end;) {
            const Instant to = std::min(end, from.addMicros(longestMicros));
            pieces.append({from, to});
            from = to;
        }
    }
    return pieces;
}

std::optional<ArrivalPass> detectArrivalPass(const QList<GpsHistoryPoint>& samples, LatLng centre, double radiusMeters)
{
    const ArrivalAlongTrackResult pass = detectArrivalAlongTrack(centre, samples, radiusMeters);
    if (!pass.found || !pass.arrivedAt)
        return std::nullopt;
    return ArrivalPass{*pass.arrivedAt, pass.distanceMeters.value_or(0)};
}

// A stay counts only with both its start and its confirmation: the start becomes the entry time,
// the confirmation the completion time.
std::optional<ArrivalStay> detectArrivalStay(const QList<GpsHistoryPoint>& samples, LatLng centre, double radiusMeters)
{
    const ArrivalNearPointResult stay = detectArrivalNearPoint(centre, samples, radiusMeters);
    if (!stay.found || !stay.stayStartedAt || !stay.stayConfirmedAt)
        return std::nullopt;
    return ArrivalStay{*stay.stayStartedAt, *stay.stayConfirmedAt, stay.distanceMeters.value_or(0)};
}

// The geofence radius, but never under 2500 metres: a setting of 500 is tested with 2500, one of
// 3000 with 3000.
double arrivalTestRadius(const Trip& trip)
{
    const double radius = trip.arrivalGeofenceSettings ? trip.arrivalGeofenceSettings->radiusMeters
                                                       : defaultArrivalGeofenceSettings().radiusMeters;
    return std::max(radius, 2500.0);
}

// Candidates are not aligned when picked, but a pass found just before may have given a completed
// stop its arrival and so aligned it. It is then rewritten only if the stay gives another
// completion time.
bool shouldCompleteFromStay(const TripActivity& stop, const ArrivalStay& stay)
{
    if (isGpsAlignedCompletion(stop))
        return !sameMoment(stop.completedAt, stay.stayConfirmedAt);
    return true;
}

// Reaching a stop implies that the ones before it are done, so those still open, of whatever kind,
// get the same completion time. Stops already completed keep theirs, and no arrival is made up for
// the earlier ones.
void completeStopFromStay(QList<TripActivity>& stops, int index, const ArrivalStay& stay)
{
    for (int i = 0; i < index; ++i) {
        if (!stops[i].isCompleted) {
            stops[i].isCompleted = true;
            stops[i].completedAt = stay.stayConfirmedAt;
        }
    }
    TripActivity& stop = stops[index];
    stop.isCompleted = true;
    stop.completedAt = stay.stayConfirmedAt;
    // An arrival already known, from a geofence or a pass, is kept; the entry time below is
    // replaced in any case.
    if (!stop.confirmedArrivalAt)
        stop.confirmedArrivalAt = stay.stayStartedAt;
    stop.enteredGeofenceAt = stay.stayStartedAt;
    stop.gpsCompletionPending = false;
    stop.arrivalConfirmationSource = TripArrivalConfirmationSource::history;
    stop.arrivalConfirmationDistanceMeters = stay.distanceMeters;
}

QString statusFromStops(const QList<TripActivity>& stops, const QString& currentStatus)
{
    const auto completed = std::count_if(stops.begin(), stops.end(), [](const TripActivity& s) { return s.isCompleted; });
    // Tested before the full count, so an empty list gives active and not completed. Of three
    // stops, one done gives in_progress, or active when the order was a draft; three done give
    // completed.
    if (completed == 0)
        return u"active"_s;
    if (completed == stops.size())
        return u"completed"_s;
    return currentStatus == u"draft" ? u"active"_s : u"in_progress"_s;
}

TripArrivalSyncService::TripArrivalSyncService(BackendClient& client, TripsRepository& trips, GpsAccountRegistry& registry,
    Clock& clock)
    : m_client(client), m_trips(trips), m_registry(registry), m_clock(clock)
{
}

// Joins the service's own lifetime with that of the owner it follows, if one was set, so that the
// end of either is noticed.
AsyncGuard::Ticket TripArrivalSyncService::lifetime() const
{
    if (m_owner)
        return m_lifetime.ticket() & *m_owner;
    return m_lifetime.ticket();
}

QCoro::Task<Trip> TripArrivalSyncService::syncTripArrivals(Trip trip)
{
    if (trip.activities.isEmpty())
        co_return trip;
    // The client outlives the service and its account; the links are written through it.
    BackendClient& client = m_client;
    TripGeofenceLinkRepository arrivalLinks(client);
    // Taken before the first await, while the members can still be read.
    const AsyncGuard::Ticket alive = lifetime();
    const Instant now = m_clock.now().toUtc();
    // Changes go into this copy; the trip as read is kept for the write, and is returned as it is
    // when nothing changed.
    QList<TripActivity> stops = trip.activities;
    QCoro::Task<QList<TripGeofenceLink>> reading = arrivalLinks.fetchTripLinks(trip.id);
    const QList<TripGeofenceLink> links = co_await std::move(reading);
    // Done before the candidates are picked: a stamp close to an existing completion makes the
    // stop aligned and spares it the history search.
    const bool stamped = applyGeofenceArrivals(stops, links);

    const QList<int> candidates = selectArrivalCandidates(stops, now);
    const QString truckId = trip.truckId.value_or(QString()).trimmed();
    QList<GpsHistoryPoint> samples;
    Instant rangeEnd = now;
    if (!candidates.isEmpty() && !truckId.isEmpty()) {
        const Json link = co_await client.from(u"gps_truck_provider_links"_s)
                              .select(u"provider_account_id,geofence_account_id,provider_vehicle_id"_s)
                              .eq(u"truck_id"_s, truckId)
                              .eq(u"is_active"_s, true)
                              .maybeSingle()
                              .execute();
        if (link.is_object()) {
            const JsonReader columns(link);
            QString account = columns.textOr("geofence_account_id");
            // The account for geofences comes first, the provider's account is used when that one
            // is empty.
            if (account.isEmpty())
                account = columns.textOr("provider_account_id").trimmed();
            // The history is asked only around the candidates' own windows: a stop long past is
            // looked for around its own days, not up to today, and a long stretch between stops
            // is asked in pieces the providers accept (RangeGPS takes at most 32 days at once).
            QList<std::pair<Instant, Instant>> windows;
            for (int index : candidates)
                windows.append({arrivalHistoryWindowStart(stops[index]), stopHistoryWindowEnd(stops, index, now)});
            const QList<std::pair<Instant, Instant>> spans = historySpans(windows, 30 * 24 * kHour);
            // The history comes from the account's signed-in client: with none held, the
            // remembered accounts are signed in once; still none, the history is not used.
            if (!account.isEmpty() && !m_registry.hasClientForAccount(account)) {
                QCoro::Task<void> signingIn = m_registry.signInRememberedAccounts();
                co_await std::move(signingIn);
                if (!alive)
                    throw OwnerGoneError();
                if (!m_registry.hasClientForAccount(account))
                    account.clear();
            }
            if (!account.isEmpty()) {
                for (const auto& [from, to] : spans) {
                    // Asked before each piece, because the owner may have ended while the previous
                    // one was loading.
                    if (!alive)
                        throw OwnerGoneError();
                    QCoro::Task<QList<GpsHistoryPoint>> history =
                        m_registry.history(account, columns.textOr("provider_vehicle_id"), from, to);
                    samples.append(co_await std::move(history));
                }
                // The pieces are put in time order for the detectors; std::unique below also needs
                // it, as it compares neighbours only.
                std::sort(samples.begin(), samples.end(),
                    [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) { return a.happens.toUtc() < b.happens.toUtc(); });
                // Neighbouring pieces share their boundary instant.
                samples.erase(std::unique(samples.begin(), samples.end(),
                                  [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
                                      return a.happens.toUtc() == b.happens.toUtc() && a.position == b.position;
                                  }),
                    samples.end());
            }
        }
    }
    const bool usedHistory = !samples.isEmpty();
    bool changedByHistory = false;
    QList<int> newlyCompleted;
    if (usedHistory) {
        const double radius = arrivalTestRadius(trip);
        for (int index : candidates) {
            const Instant from = arrivalHistoryWindowStart(stops[index]);
            const Instant to = stopHistoryWindowEnd(stops, index, rangeEnd);
            QList<GpsHistoryPoint> window;
            // The samples cover the joined windows of all candidates, so each stop is tested only
            // against those in its own window.
            for (const GpsHistoryPoint& sample : samples) {
                if (isPointInArrivalWindow(sample, from, to))
                    window.append(sample);
            }
            if (window.isEmpty())
                continue;
            const LatLng centre{*stops[index].lat, *stops[index].lng};
            // A pass only fills in a missing arrival and does not complete the stop; that takes a
            // stay.
            if (!stops[index].confirmedArrivalAt) {
                if (const std::optional<ArrivalPass> pass = detectArrivalPass(window, centre, radius)) {
                    stops[index].confirmedArrivalAt = pass->arrivedAt;
                    stops[index].arrivalConfirmationSource = TripArrivalConfirmationSource::history;
                    stops[index].arrivalConfirmationDistanceMeters = pass->distanceMeters;
                    changedByHistory = true;
                }
            }
            const std::optional<ArrivalStay> stay = detectArrivalStay(window, centre, radius);
            if (stay && shouldCompleteFromStay(stops[index], *stay)) {
                // Has to be asked before completeStopFromStay sets the flag. A stop that was
                // already complete and only gets a new time is not listed.
                if (!stops[index].isCompleted)
                    newlyCompleted.append(index);
                completeStopFromStay(stops, index, *stay);
                changedByHistory = true;
            }
        }
    }
    // No write without a change, so an unchanged work order keeps its revision.
    if (!stamped && !changedByHistory)
        co_return trip;
    if (!alive)
        throw OwnerGoneError();
    // With entry stamps alone no stop was completed, so the status is passed on as it was.
    if (!usedHistory) {
        QCoro::Task<Trip> writing = m_trips.writeTripActivityCompletion(stops, trip.status, trip);
        co_return co_await std::move(writing);
    }
    const QString status = statusFromStops(stops, trip.status);
    // The write precedes the switch-off: if it fails or meets a conflict, the links are still on
    // for the next try.
    QCoro::Task<Trip> writing = m_trips.writeTripActivityCompletion(stops, status, trip);
    const Trip stored = co_await std::move(writing);
    // The work order is stored: a failure from here on is told with it.
    try {
        for (int index : newlyCompleted) {
            QCoro::Task<int> ending = arrivalLinks.deactivateLinks(trip.id, index);
            co_await std::move(ending);
        }
        // The sweep without an index also ends the links of stops not listed as newly completed.
        if (status == u"completed") {
            QCoro::Task<int> ending = arrivalLinks.deactivateLinks(trip.id, std::nullopt);
            co_await std::move(ending);
        }
    } catch (const std::exception& error) {
        throw LinksLeftOnError(stored, error.what());
    }
    co_return stored;
}

// After a conflict the trip is read again and tried once more. A second conflict returns the fresh
// trip without syncing it, and a trip that can no longer be found ends in the conflict error.
// Other errors pass straight through.
QCoro::Task<Trip> TripArrivalSyncService::syncTripArrivalsFromGps(Trip trip)
{
    const AsyncGuard::Ticket alive = lifetime();
    for (int attempt = 1;; ++attempt) {
        try {
            QCoro::Task<Trip> syncing = syncTripArrivals(trip);
            co_return co_await std::move(syncing);
        } catch (const RevisionConflictError&) {
            // Read again below.
        }
        if (!alive)
            throw OwnerGoneError();
        QCoro::Task<std::optional<Trip>> reading = m_trips.fetchTrip(trip.id);
        const std::optional<Trip> fresh = co_await std::move(reading);
        if (!fresh)
            throw RevisionConflictError();
        if (attempt == 2)
            co_return *fresh;
        // Asked again because the read above was another wait during which the owner could end.
        if (!alive)
            throw OwnerGoneError();
        trip = *fresh;
    }
}

TripArrivalSyncCoordinator::TripArrivalSyncCoordinator(std::shared_ptr<TripArrivalSyncService> service, std::function<void()> changed)
    : m_service(std::move(service)), m_changed(std::move(changed))
{
}

TripArrivalSyncCoordinator::TripArrivalSyncCoordinator(std::function<std::shared_ptr<TripArrivalSyncService>()> makeService,
    std::function<void()> changed)
    : m_makeService(std::move(makeService)), m_changed(std::move(changed))
{
}

void TripArrivalSyncCoordinator::syncTripOnce(const Trip& trip)
{
    const QString key = arrivalSyncKey(trip);
    // A run that failed is in neither list, so a later call with the same revision tries again.
    if (m_running.contains(key) || m_done.contains(key))
        return;
    // Made on the first call that needs it and then kept. If making it throws, the member stays
    // empty and the next call tries once more.
    if (!m_service && m_makeService) {
        try {
            m_service = m_makeService();
        } catch (const std::exception& error) {
            qWarning().noquote() << "Arrival sync is unavailable:" << error.what();
            return;
        }
    }
    if (!m_service)
        return;
    // Set before the task starts, since run removes the key; set afterwards, it could remain for
    // good if the task ended at once.
    m_running.insert(key, true);
    startOwnedTask(m_guard.ticket(), u"arrivalSync"_s, [this, key, trip] { return run(key, trip); });
}

// Takes key and trip by value so that the coroutine holds its own copies across its waits.
QCoro::Task<void> TripArrivalSyncCoordinator::run(QString key, Trip trip)
{
    const AsyncGuard::Ticket alive = m_guard.ticket();
    // Holds the service until the run ends, even if the coordinator goes first.
    const std::shared_ptr<TripArrivalSyncService> service = m_service;
    bool finished = false;
    bool changed = false;
    try {
        QCoro::Task<Trip> syncing = service->syncTripArrivalsFromGps(trip);
        const Trip stored = co_await std::move(syncing);
        finished = true;
        // Also true when another writer's newer version came back after conflicts, so the lists
        // are read again in that case too.
        changed = !(stored == trip);
    } catch (const LinksLeftOnError& error) {
        // Written, but its links stay on: the next revision's sync switches them off.
        qWarning().noquote() << "Arrival sync wrote the work order but left its arrival links on:" << error.what();
        changed = true;
    } catch (const OwnerGoneError&) {
    } catch (const std::exception& error) {
        // A read cut short on purpose (its account ended, the sync was let go) is no failure to tell.
        if (!isAbortedRequestError(error))
            qWarning().noquote() << "Arrival sync failed:" << error.what();
    }
    // From here on members are touched, which is allowed only while the coordinator exists.
    if (!alive.isValid())
        co_return;
    m_running.remove(key);
    if (finished) {
        m_done.append(key);
        // Keeps the latest 100 keys and drops the oldest; a dropped revision would simply be
        // synced again if asked for.
        while (m_done.size() > 100)
            m_done.removeFirst();
    }
    // Runs last, when the key is already settled, so a callback that leads back to syncTripOnce
    // finds the lists up to date.
    if (changed && m_changed)
        m_changed();
}

const Provider<TripArrivalSyncCoordinator> tripArrivalSyncCoordinatorProvider{"tripArrivalSyncCoordinator", ProviderScope::account,
    [](Ref& ref) {
        ProviderContainer* container = &ref.container();
        Clock* clock = &ref.clock();
        // What the sync reads is taken at its first run, not while the vehicle's work order is chosen.
        const auto makeService = [container, clock] {
            auto service = std::make_shared<TripArrivalSyncService>(container->read(backendClientProvider),
                container->read(tripsRepositoryProvider), container->read(gpsAccountRegistryProvider), *clock);
            // A sync keeps the service, not the account it reads through.
            service->followOwner(container->lifetimeTicket());
            return service;
        };
        // A written work order empties the work-order caches and has the lists read again.
        return std::make_unique<TripArrivalSyncCoordinator>(makeService, [container] {
            // The caches are emptied before the revision is raised; the other way round, a list
            // could be read again from the old entries.
            container->read(tripsRepositoryProvider).invalidateAll();
            bumpRevision(*container, tripsRefreshProvider);
        });
    }};

} // namespace quorvane
