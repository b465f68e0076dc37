/*
 * Keeps stored arrival predictions, late alerts and live routes up to date. A refresh reads its
 * subject in one transaction, asks the GPS and routing providers with no transaction open, writes
 * prediction and alert in a second one and mails last. The job runs this for the monitored stops
 * and for targets recently asked for on demand. Live route state stays in memory, one slot per
 * target, and reroutes computed on pool threads come back through rerouteEnded. A slot's storing
 * lock is held from taking a sample until its state is committed, which keeps the two writers in
 * order.
 */
#include "eta/EtaRefresh.h"

#include "core/MemberGmail.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgConnection.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "eta/EtaPlan.h"
#include "eta/EtaPositions.h"
#include "eta/EtaReroutes.h"
#include "eta/EtaRoutes.h"
#include "eta/EtaStopFields.h"
#include "eta/EtaTrip.h"
#include "eta/LateArrivalMail.h"
#include "functions/StopTimeZoneTable.h"
#include "gps/GpsProviderAccounts.h"

#include <QDebug>
#include <QThreadPool>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvane::backend::eta {

namespace {

using Json = nlohmann::json;

// Runs in the caller's transaction and leaves the commit to it. The update matches an active alert
// alone, so calling it again for a resolved one changes nothing and adds zero to the count.
void resolveAlert(CallerTransaction &tx, const EtaTarget &target, const QString &now, EtaRunStats &stats)
{
    PgParams p;
    const PgResult resolved = tx.exec(
        "update public.gps_eta_late_alerts set status = 'resolved', resolved_at = " + p.add(now) + "::timestamptz "
        "where trip_id = " + p.add(target.tripId) + "::uuid and truck_id = " + p.add(target.truckId) +
        "::uuid and target_activity_index = " + p.add(QByteArray::number(target.activityIndex)) + "::integer and status = 'active' "
        "returning id",
        p);
    stats.alertsResolved += resolved.rows();
}

// What a refresh computes from: the target's work order and stop, where the stop is and its
// times on the stop's clock.
struct RefreshSubject
{
    TripRow trip;
    Json stop;
    QString stopType;
    // Decides whether a late result may raise an alert. A stop that is merely followed from a
    // screen still gets its prediction.
    bool monitored = false;
    Point stopAt;
    // Stays empty when the stop names no valid zone and the lookup finds none for its place.
    QString zone;
    bool zoneEstimated = false;
    std::optional<qint64> deadline;
    std::optional<qint64> windowEnd;
};

// The stop's zone (its own, else the one its place lies in, marked estimated) and when it is due
// on that clock.
void readStopClock(RefreshSubject &subject)
{
    const Json &stop = subject.stop;
    const Point &stopAt = subject.stopAt;
    QString zone = stopText(stop, "timeZone", "time_zone");
    bool zoneEstimated = false;
    // A zone name that Qt does not know is treated like a missing one, so a misspelt zone falls
    // back to the stop's coordinates.
    if (zone.isEmpty() || !QTimeZone(zone.toUtf8()).isValid()) {
        zone.clear();
        if (const auto match = StopTimeZoneTable::lookup(stopAt.lat, stopAt.lng)) {
            zone = match->timeZone;
            zoneEstimated = true;
        }
    }
    // The due times depend on the zone, so they are read only after the fallback has settled it.
    const StopDue due = stopDueMs(stop, zone);
    subject.zone = zone;
    subject.zoneEstimated = zoneEstimated;
    subject.deadline = due.deadlineMs;
    subject.windowEnd = due.windowEndMs;
}

// The target's work order and stop, read in the refresh's transaction. None when there is nothing
// to predict: the reason is counted, the alert of a stop done or a work order ended resolved, and
// the transaction ended.
std::optional<RefreshSubject> readSubject(CallerTransaction &reading, const EtaTarget &target, const QString &now,
                                          EtaRunStats &stats)
{
    std::optional<TripRow> trip = loadTrip(reading, target.tripId);
    // A target may be older than the work order's present state, for example when a screen asked
    // before the truck was changed. Nothing has been written yet, so the transaction is rolled
    // back.
    if (!trip || trip->companyId != target.companyId || trip->truckId != target.truckId) {
        reading.rollback();
        stats.skip("work_order_not_found");
        return std::nullopt;
    }
    // An index past the end of the list gives a null value, counted below as target_not_found. The
    // index must not be negative: the request handler checks that, and the job takes it from a
    // loop.
    const Json stop = trip->activities.is_array() && target.activityIndex < int(trip->activities.size())
        ? trip->activities[size_t(target.activityIndex)] : Json();
    const QString stopType = textOf(stop, "type");
    const bool monitored = isMonitored(*trip, stopType);
    // Any status but these two counts as ended, an unknown or empty one included.
    const bool finished = trip->status != QLatin1String("active") && trip->status != QLatin1String("in_progress");
    if (!stop.is_object() || isDone(stop) || finished) {
        resolveAlert(reading, target, now, stats);
        // Committed rather than rolled back, because resolving the alert must last even though no
        // prediction follows.
        reading.commit();
        // An ended work order is counted as target_completed even when this stop was never marked
        // done.
        stats.skip(stop.is_object() ? "target_completed" : "target_not_found");
        return std::nullopt;
    }
    const std::optional<Point> stopAt = stopPoint(stop);
    // Without coordinates there is nothing to route to. An active alert is left as it stands,
    // since the stop is still open.
    if (!stopAt) {
        reading.commit();
        stats.skip("target_without_position");
        return std::nullopt;
    }
    // The work order is moved from here, so nothing below may read trip. The stop was copied out
    // of it earlier and stays valid.
    RefreshSubject subject{std::move(*trip), stop, stopType, monitored, *stopAt};
    readStopClock(subject);
    return subject;
}

// Within 300 s of the stored prediction it is kept; the truck's live route is still followed
// at every pass, so that leaving the leg is seen sample by sample.
bool storedPredictionKept(CallerTransaction &reading, const EtaTarget &target, qint64 nowMs,
                          const std::optional<qint64> &deadline)
{
    PgParams cached;
    const PgResult stored = reading.exec(
        "select (extract(epoch from computed_at) * 1000)::bigint, (extract(epoch from target_deadline_at) * 1000)::bigint "
        "from public.gps_eta_predictions where trip_id = " + cached.add(target.tripId) + "::uuid and truck_id = " +
        cached.add(target.truckId) + "::uuid and target_activity_index = " + cached.add(QByteArray::number(target.activityIndex)) +
        "::integer",
        cached);
    bool reused = false;
    if (stored.rows() > 0) {
        const qint64 computed = stored.toInt(0, 0);
        const std::optional<qint64> storedDeadline = stored.isNull(0, 1) ? std::nullopt : std::optional(stored.toInt(0, 1));
        // A prediction stored at 10:00:00 is kept until just before 10:05:00. A changed, added or
        // removed deadline ends that at once, since margin and status hang on it, and so does a
        // stored time ahead of the clock.
        reused = nowMs - computed < kReuseSeconds * 1000 && nowMs >= computed && storedDeadline == deadline;
    }
    return reused;
}

// The truck's active link to a vehicle of the company's active GPS account, with the account's
// stored login when it opens.
struct TruckGpsLink
{
    QString vehicleId;
    QString accountId;
    QString provider;
    // None when the stored login could not be opened. truckPosition then gives no position, and
    // the target is skipped for that.
    std::optional<GpsProviderLogin> login;
};

std::optional<TruckGpsLink> readTruckGpsLink(CallerTransaction &reading, const EtaTarget &target, const SealingKey *key)
{
    PgParams linkParams;
    // The join compares the company as well as the account id, so a link cannot reach another
    // company's account. Link and account both have to be active.
    const PgResult link = reading.exec(
        "select l.provider_vehicle_id, a.id::text, a.provider from public.gps_truck_provider_links l "
        "join public.gps_geofence_accounts a on a.id = l.geofence_account_id and a.company_id = l.company_id "
        "where l.truck_id = " + linkParams.add(target.truckId) + "::uuid and l.company_id = " + linkParams.add(target.companyId) +
        "::uuid and l.is_active and a.is_active limit 1",
        linkParams);
    if (link.rows() == 0)
        return std::nullopt;
    TruckGpsLink found{link.text(0, 0), link.text(0, 1), link.text(0, 2), std::nullopt};
    // The loader runs its SQL through this lambda in the reading transaction, so it has to be
    // called before that transaction is committed.
    found.login = loadGpsProviderLogin(
        [&reading](const QByteArray &sql, const PgParams &bound) { return reading.exec(sql, bound); }, key,
        found.accountId, target.companyId, found.provider);
    return found;
}

// The truck's position at its GPS provider: an outside call, made outside any transaction.
std::optional<VehiclePosition> truckPosition(const TruckGpsLink &link, const GpsProviderHosts &hosts)
{
    // RangeGPS has its own reader because it also tells whether the truck stands still; other
    // providers share the common listing.
    if (link.login && link.provider == QLatin1String("range_gps"))
        return rangeGpsPosition(*link.login, link.vehicleId, hosts);
    if (link.login)
        return providerPosition(*link.login, link.vehicleId, hosts);
    return std::nullopt;
}

// The leg the truck follows towards the target.
std::vector<Point> plannedLeg(const TripRow &trip, int activityIndex)
{
    return plannedLegTo(trip.activities, trip.plannedRoute, activityIndex);
}

LiveRouteSample liveRouteSample(const EtaTarget &target, const RefreshSubject &subject, const std::vector<Point> &leg,
                                const VehiclePosition &position, qint64 nowMs)
{
    // The sample holds its own copies of what it needs, because the monitor slot keeps it after
    // this refresh has returned and rerouteEnded feeds it in again.
    LiveRouteSample sample;
    sample.tripId = target.tripId;
    sample.targetIndex = target.activityIndex;
    sample.targetStopId = stopText(subject.stop, "id", "stop_id");
    sample.target = GeoPoint{subject.stopAt.lat, subject.stopAt.lng};
    sample.plannedLeg = toPolyline(leg);
    sample.profile = rerouteProfileOf(rerouteTruckOf(subject.trip.truck));
    sample.position = GeoPoint{position.point.lat, position.point.lng};
    // The time of the position itself, which can be well before nowMs when the vehicle last
    // reported long ago.
    sample.positionAtMs = position.atMs;
    sample.stationary = position.stationary;
    sample.nowMs = nowMs;
    return sample;
}

// The route to the stop from the work order's routing provider; without its answer, along the
// live reroute when one is followed, else along the planned leg.
RouteAnswer routeToStop(const RefreshSubject &subject, const VehiclePosition &position, const LiveRouteState &live,
                        const std::vector<Point> &leg, const EtaSettings &settings)
{
    std::optional<RouteAnswer> route;
    // PTV is the default: a work order with no provider, or one with another name, is routed there
    // too.
    if (subject.trip.routingProvider == QLatin1String("tomtom"))
        route = tomTomRoute(position.point, subject.stopAt, settings);
    else
        route = ptvRoute(position.point, subject.stopAt, settings);
    if (!route) {
        // The last resort works from a line already at hand, and its answer is dereferenced below
        // without a further test, so it has to yield one.
        route = plannedRoute(position.point, subject.stopAt, live.liveReroute ? fromPolyline(live.liveReroute->points) : leg);
        // plannedRoute cannot know that it was given a reroute's points, so its label is corrected
        // here. A different source label is left alone.
        if (live.liveReroute && route->source == QLatin1String("planned_route"))
            route->source = QStringLiteral("live_reroute");
    }
    return *route;
}

EtaResult predictArrival(const RefreshSubject &subject, const VehiclePosition &position, const RouteAnswer &route,
                         const LiveRouteState &live, qint64 nowMs)
{
    EtaInput input;
    input.nowMs = nowMs;
    input.routeSeconds = route.seconds;
    input.routeDistanceMeters = route.meters;
    input.trafficDelaySeconds = route.trafficDelaySeconds;
    input.counters = position.counters;
    input.deadlineMs = subject.deadline;
    input.windowEndMs = subject.windowEnd;
    input.targetTimeZone = subject.zone;
    input.timeZoneEstimated = subject.zoneEstimated;
    EtaResult result = computeEta(input);
    // These entries are added after computeEta, which replaces the whole details object with its
    // own.
    result.details["routeSource"] = route.source.toStdString();
    result.details["tripNumber"] = subject.trip.tripNumber.toStdString();
    result.details["liveRouteStatus"] = liveRouteStatusText(live.status);
    result.details["isLiveRerouted"] = live.isLiveRerouted;
    // Counts the full remaining route, while the stored line is thinned, so the two sizes may
    // differ. The pointer must be set even when the route is empty.
    result.details["remainingRoutePoints"] = live.remainingRoute->size();
    return result;
}

// What the screens draw: the remaining route, thinned; none before the truck was placed on one.
Json remainingRouteOf(const LiveRouteState &live)
{
    // Begins as an array, so a truck not yet placed on a route gives an empty one, which the
    // writers store as SQL null.
    Json remaining = Json::array();
    for (const GeoPoint &point : thinnedRoute(*live.remainingRoute))
        remaining.push_back(Json::array({point.lat, point.lng}));
    return remaining;
}

QByteArray optionalNumber(PgParams &p, std::optional<qint64> value)
{
    // Absence is stored as null and not as zero, because a margin of zero is a real value that
    // means at_risk.
    return value ? p.add(QByteArray::number(*value)) : p.addNull();
}

// The prediction, written over the target's stored one.
void writePrediction(CallerTransaction &writing, const EtaTarget &target, const RefreshSubject &subject,
                     const TruckGpsLink &link, const RouteAnswer &route, const EtaResult &result, const Json &remaining,
                     const QString &now, qint64 nowMs)
{
    const Json &stop = subject.stop;
    const QString &stopType = subject.stopType;
    const std::optional<qint64> &deadline = subject.deadline;
    const QString &vehicleId = link.vehicleId;
    const QString &accountId = link.accountId;
    const QString &provider = link.provider;
    PgParams w;
    const QByteArray deadlineText = deadline ? isoUtc(*deadline).toUtf8() : QByteArray();
    // One row exists per work order, truck and stop index. On conflict the columns outside that
    // key are all overwritten, so nothing of the earlier prediction is left beside the new one; a
    // column added to the insert has to be added to the update too.
    writing.exec(
        "insert into public.gps_eta_predictions (company_id, trip_id, truck_id, provider, provider_account_id, provider_vehicle_id, "
        "target_activity_index, target_activity_type, target_address, target_deadline_at, predicted_arrival_at, route_seconds, "
        "route_distance_meters, traffic_delay_seconds, projected_break_seconds, margin_seconds, status, confidence, details, "
        "remaining_route, computed_at, expires_at) values (" + w.add(target.companyId) + "::uuid, " + w.add(target.tripId) + "::uuid, " +
        w.add(target.truckId) + "::uuid, " + w.add(provider) + ", " + w.add(accountId) + ", " + w.add(vehicleId) + ", " +
        w.add(QByteArray::number(target.activityIndex)) + "::integer, " + w.add(stopType) + ", " + w.add(textOf(stop, "address")) +
        ", " + (deadline ? w.add(deadlineText) : w.addNull()) + "::timestamptz, " + w.add(isoUtc(result.arrivalMs)) +
        "::timestamptz, " + w.add(QByteArray::number(route.seconds)) + "::integer, " + w.add(QByteArray::number(route.meters)) +
        "::integer, " + optionalNumber(w, route.trafficDelaySeconds) + "::integer, " +
        w.add(QByteArray::number(result.projectedBreakSeconds)) + "::integer, " + optionalNumber(w, result.marginSeconds) +
        "::integer, " + w.add(result.status) + ", " + w.add(result.confidence) + ", " +
        w.add(QByteArray::fromStdString(result.details.dump())) + "::jsonb, " +
        (remaining.empty() ? w.addNull() : w.add(QByteArray::fromStdString(remaining.dump()))) + "::jsonb, " + w.add(now) +
        "::timestamptz, " +
        w.add(isoUtc(nowMs + kExpirySeconds * 1000)) + "::timestamptz) "
        "on conflict (trip_id, truck_id, target_activity_index) do update set provider = excluded.provider, "
        "provider_account_id = excluded.provider_account_id, provider_vehicle_id = excluded.provider_vehicle_id, "
        "company_id = excluded.company_id, target_activity_type = excluded.target_activity_type, "
        "target_address = excluded.target_address, target_deadline_at = excluded.target_deadline_at, "
        "predicted_arrival_at = excluded.predicted_arrival_at, route_seconds = excluded.route_seconds, "
        "route_distance_meters = excluded.route_distance_meters, traffic_delay_seconds = excluded.traffic_delay_seconds, "
        "projected_break_seconds = excluded.projected_break_seconds, margin_seconds = excluded.margin_seconds, "
        "status = excluded.status, confidence = excluded.confidence, details = excluded.details, "
        "remaining_route = excluded.remaining_route, computed_at = excluded.computed_at, expires_at = excluded.expires_at",
        w);
}

// The target's late alert, raised or kept active; true when this pass notifies (its first, or
// 30 min after the last notice).
bool raiseLateAlert(CallerTransaction &writing, const EtaTarget &target, const RefreshSubject &subject,
                    const EtaResult &result, const QString &now)
{
    const Json &stop = subject.stop;
    const std::optional<qint64> &deadline = subject.deadline;
    const QByteArray deadlineText = deadline ? isoUtc(*deadline).toUtf8() : QByteArray();
    const Json alertDetails{{"tripNumber", subject.trip.tripNumber.toStdString()},
                            {"truckPlate", subject.trip.truckPlate.toStdString()},
                            {"targetTimeZone", subject.zone.toStdString()}};
    PgParams a;
    // The same text stands in the insert and in the returning clause, so the comparison at the end
    // is against exactly the time this pass would have stored.
    const QByteArray at = a.add(now);
    // A new alert starts with a count of 1. For one notified at 10:00 and still active, a pass at
    // 10:20 changes neither count nor time and returns false; at 10:30 the count becomes 2 and the
    // result is true. An alert that was resolved and turns late again notifies at once, since
    // g.status is the value before the update. Both case expressions must keep the same condition,
    // or count and time drift apart.
    const PgResult raised = writing.exec(
        "insert into public.gps_eta_late_alerts as g (company_id, trip_id, truck_id, target_activity_index, target_address, "
        "target_deadline_at, predicted_arrival_at, margin_seconds, notification_count, last_notified_at, details, status) "
        "values (" + a.add(target.companyId) + "::uuid, " + a.add(target.tripId) + "::uuid, " + a.add(target.truckId) +
        "::uuid, " + a.add(QByteArray::number(target.activityIndex)) + "::integer, " + a.add(textOf(stop, "address")) + ", " +
        (deadline ? a.add(deadlineText) : a.addNull()) + "::timestamptz, " + a.add(isoUtc(result.arrivalMs)) +
        "::timestamptz, " + optionalNumber(a, result.marginSeconds) + "::integer, 1, " + at + "::timestamptz, " +
        a.add(QByteArray::fromStdString(alertDetails.dump())) + "::jsonb, 'active') "
        "on conflict (trip_id, truck_id, target_activity_index) do update set "
        "target_address = excluded.target_address, target_deadline_at = excluded.target_deadline_at, "
        "predicted_arrival_at = excluded.predicted_arrival_at, margin_seconds = excluded.margin_seconds, "
        "details = excluded.details, status = 'active', resolved_at = null, "
        "notification_count = case when g.status <> 'active' or g.last_notified_at <= excluded.last_notified_at - interval '" +
        QByteArray::number(kRenotifySeconds) + " seconds' then g.notification_count + 1 else g.notification_count end, "
        "last_notified_at = case when g.status <> 'active' or g.last_notified_at <= excluded.last_notified_at - interval '" +
        QByteArray::number(kRenotifySeconds) + " seconds' then excluded.last_notified_at else g.last_notified_at end "
        "returning g.last_notified_at = " + at + "::timestamptz",
        a);
    return raised.rows() > 0 && raised.toBool(0, 0);
}

// The late alert's mail from the chosen member's Gmail, when the work order asks for it; a failed
// mail leaves the alert as it is.
void mailLateAlert(PgConnection &connection, const ServerServices &services, const EtaSettings &settings,
                   const EtaTarget &target, const RefreshSubject &subject, const EtaResult &result, EtaRunStats &stats)
{
    const TripRow &trip = subject.trip;
    // A setting that is missing counts as switched off.
    if (trip.settings.value("emailNotification", false) != true)
        return;
    const QString sender = textOf(trip.settings, "emailSenderUserId");
    const auto listed = trip.settings.find("notifyEmails");
    // A missing list is passed on as a null value, so the recipient reader has to cope with one.
    const QStringList recipients = alertMailRecipients(listed != trip.settings.end() ? *listed : Json());
    // The key pointer is null when the sealing key could not be loaded at start-up.
    const MemberMailTally tally = mailFromMemberGmail(connection, services, settings.key.get(), settings.google,
        target.companyId, sender, recipients,
        lateArrivalMail(trip, textOf(subject.stop, "address"), result.arrivalMs, subject.deadline, subject.zone,
                        result.marginSeconds));
    stats.emailed += tally.sent;
    stats.emailFailed += tally.failed;
}

} // namespace

nlohmann::json EtaRunStats::toJson() const
{
    // Created as an object so that a run without skips reports {} and not null.
    Json skipped = Json::object();
    for (const auto &[reason, count] : skippedReasons)
        skipped[reason] = count;
    return Json{{"predictionsUpdated", predictionsUpdated}, {"alertsRaised", alertsRaised},
                {"alertsResolved", alertsResolved}, {"emailed", emailed}, {"emailFailed", emailFailed},
                {"skippedReasons", skipped}};
}

EtaRefresher::EtaRefresher(ServerServices &services, EtaSettings settings)
    : m_services(services)
    , m_settings(std::move(settings))
    , m_reroutes(std::make_unique<LiveRerouteService>([&services] { return services.clock().nowMs(); }))
    , m_rerouteThreads(std::make_unique<QThreadPool>())
{
    // The pool's limit and the number announced to the services come from the same constant and
    // must stay equal.
    m_rerouteThreads->setMaxThreadCount(kRerouteThreads);
    services.addThreadsOnDemand(kRerouteThreads);
}

EtaRefresher::~EtaRefresher()
{
    // Jobs on the pool use this object, its settings and its monitors, so they have to finish
    // before the members are destroyed.
    m_rerouteThreads->waitForDone();
}

std::shared_ptr<EtaRefresher::MonitorSlot> EtaRefresher::monitorSlot(const EtaTarget &target, qint64 nowMs) const
{
    // Guards the map alone. The returned shared pointer keeps the slot alive for its user even if
    // another call drops the entry meanwhile.
    std::lock_guard lock(m_monitorsMutex);
    // A truck not followed for an hour starts again.
    std::erase_if(m_monitors, [nowMs](const auto &entry) {
        // A slot whose lock is taken is in use and therefore not stale. Waiting for it here would
        // block other targets, because the map's lock is held.
        std::unique_lock busy(entry.second->mutex, std::try_to_lock);
        return busy.owns_lock() && nowMs - entry.second->monitor.lastSeenMs() > kForgetMonitorMs;
    });
    // One monitor per target: a truck followed towards two stops (a screen's next stop and the
    // monitored one) keeps each leg's deviation count apart.
    auto &entry = m_monitors[targetKey(target)];
    // Also reached when the sweep above has just dropped this very target, which then begins with
    // a fresh monitor.
    if (!entry)
        entry = std::make_shared<MonitorSlot>();
    return entry;
}

// The caller must hold the slot's mutex and have set lastSample, which is dereferenced here
// without a test.
LiveRouteState EtaRefresher::updateMonitor(MonitorSlot &slot, const EtaTarget &target) const
{
    const EtaSettings &settings = m_settings;
    // The provider's name is copied, since the slot may be given another while the reroute is
    // computed. The settings are held by reference and last as long as this object, whose
    // destructor waits for the pool.
    const RerouteSource source = [&settings, provider = slot.routingProvider](const RerouteProfile &profile, GeoPoint to,
                                                                             GeoPoint from) {
        return rerouteLine(provider, profile, to, from, settings);
    };
    QThreadPool *threads = m_rerouteThreads.get();
    // The job has to run on another thread: the caller holds the slot's mutex, and rerouteEnded
    // locks it again. Run in place, it would block on itself. The target is captured by value
    // because the caller's reference may be gone by then.
    const RerouteRunner runner = [this, threads, target](std::function<void()> job) {
        threads->start([this, target, job = std::move(job)] {
            job();
            rerouteEnded(target);
        });
    };
    return slot.monitor.update(*slot.lastSample, *m_reroutes, source, runner);
}

EtaRefresher::FollowedRoute EtaRefresher::followLiveRoute(const EtaTarget &target, const LiveRouteSample &sample,
                                                          const QString &routingProvider) const
{
    const std::shared_ptr<MonitorSlot> slot = monitorSlot(target, sample.nowMs);
    // Taken before the slot's mutex, in the same order as in rerouteEnded; the opposite order in
    // one of them could deadlock both.
    std::unique_lock storing(slot->storing);
    std::lock_guard busy(slot->mutex);
    // Kept together with the provider so that rerouteEnded can update the monitor without a new
    // position from the truck.
    slot->lastSample = sample;
    slot->routingProvider = routingProvider;
    // The storing lock leaves with the state, and the caller keeps it until that state is in the
    // database. The slot's mutex is released on return, so it is not held during outside calls.
    return {updateMonitor(*slot, target), std::move(storing)};
}

void EtaRefresher::rerouteEnded(const EtaTarget &target) const
{
    std::shared_ptr<MonitorSlot> slot;
    {
        // The map's lock is given up at the end of this block, before the wait for the storing
        // lock, which may last as long as a refresh with its routing request.
        std::lock_guard lock(m_monitorsMutex);
        const auto found = m_monitors.find(targetKey(target));
        // The target was forgotten while the reroute ran, so no route is followed that could be
        // stored.
        if (found == m_monitors.end())
            return;
        slot = found->second;
    }
    // This runs on a pool thread, where an exception that escaped would end the process.
    try {
        // After the sample that started the reroute has stored its own state.
        std::unique_lock storing(slot->storing);
        LiveRouteState live;
        {
            std::lock_guard busy(slot->mutex);
            if (!slot->lastSample)
                return;
            // Feeds the last sample in once more, so the finished reroute can show in the state
            // before the next pass. The update may itself start another job, which comes back here
            // in turn.
            live = updateMonitor(*slot, target);
        }
        // A connection of its own, because the one used by the refresh belongs to another thread.
        // The storing lock is still held, so no newer state can be stored in between.
        PgConnection connection(m_services.appConnInfo());
        keepLiveRoute(connection, target, live);
    } catch (const std::exception &error) {
        qWarning().noquote() << "eta: the live route after a reroute was not stored:" << error.what();
    }
}

void EtaRefresher::keepLiveRoute(PgConnection &connection, const EtaTarget &target, const LiveRouteState &live) const
{
    const Json remaining = remainingRouteOf(live);
    const Json followed{{"liveRouteStatus", liveRouteStatusText(live.status)}, {"isLiveRerouted", live.isLiveRerouted},
                        {"remainingRoutePoints", live.remainingRoute->size()}};
    CallerTransaction writing(connection, serviceRoleCaller(), m_services.transactionSettings());
    PgParams p;
    // An update and not an insert: a target without a stored prediction matches no row and stays
    // without one. The || operator replaces just the three live route keys, so the arrival's own
    // details remain, and coalesce covers a row whose details are null. computed_at is untouched,
    // so following the route does not lengthen the time a prediction is kept.
    writing.execAndCommit(
        "update public.gps_eta_predictions set details = coalesce(details, '{}'::jsonb) || " +
            p.add(QByteArray::fromStdString(followed.dump())) + "::jsonb, remaining_route = " +
            (remaining.empty() ? p.addNull() : p.add(QByteArray::fromStdString(remaining.dump()))) +
            "::jsonb where trip_id = " + p.add(target.tripId) + "::uuid and truck_id = " + p.add(target.truckId) +
            "::uuid and target_activity_index = " + p.add(QByteArray::number(target.activityIndex)) + "::integer",
        p);
}

void EtaRefresher::refresh(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const
{
    // One instant serves the whole pass, so the arrival, computed_at, the expiry and the alert
    // times agree however long the providers take.
    const qint64 nowMs = m_services.clock().nowMs();
    const QString now = isoUtc(nowMs);
    // What the prediction is computed from, read in one transaction.
    CallerTransaction reading(connection, serviceRoleCaller(), m_services.transactionSettings());
    const std::optional<RefreshSubject> subject = readSubject(reading, target, now, stats);
    // readSubject has already ended the transaction and counted the reason.
    if (!subject)
        return;
    const bool reused = storedPredictionKept(reading, target, nowMs, subject->deadline);
    const std::optional<TruckGpsLink> link = readTruckGpsLink(reading, target, m_settings.key.get());
    // Ended before the provider calls, so that a slow answer does not keep a database transaction
    // open.
    reading.commit();
    if (!link) {
        // While the stored prediction is still fresh, a missing link or position is counted as
        // reuse and not as a failure to predict.
        stats.skip(reused ? "reused_cached_prediction" : "no_gps_link");
        return;
    }

    const std::optional<VehiclePosition> position = truckPosition(*link, m_settings.gps);
    if (!position) {
        stats.skip(reused ? "reused_cached_prediction" : "position_unavailable");
        return;
    }
    // The live route: the planned leg followed, or a reroute once the truck confirmedly left it.
    const std::vector<Point> leg = plannedLeg(subject->trip, target.activityIndex);
    // From here the storing lock is held. A reroute that this sample starts can finish early, but
    // its result waits until this refresh has stored its own, and an exception releases the lock
    // as well.
    FollowedRoute followed =
        followLiveRoute(target, liveRouteSample(target, *subject, leg, *position, nowMs), subject->trip.routingProvider);
    const LiveRouteState &live = followed.state;
    // Only the live route is stored on this path, and the route request below is spared.
    if (reused) {
        keepLiveRoute(connection, target, live);
        stats.skip("reused_cached_prediction");
        return;
    }

    const RouteAnswer route = routeToStop(*subject, *position, live, leg, m_settings);
    const EtaResult result = predictArrival(*subject, *position, route, live, nowMs);
    bool notified = false;
    CallerTransaction writing(connection, serviceRoleCaller(), m_services.transactionSettings());
    writePrediction(writing, target, *subject, *link, route, result, remainingRouteOf(live), now, nowMs);
    ++stats.predictionsUpdated;
    // A late stop that is not monitored falls through both branches: it raises nothing, and an
    // alert it already has stays active. A stop no longer late has its alert resolved whether it
    // is monitored or not.
    if (subject->monitored && result.status == QLatin1String("late")) {
        if (raiseLateAlert(writing, target, *subject, result, now)) {
            ++stats.alertsRaised;
            notified = true;
        }
    } else if (result.status != QLatin1String("late")) {
        resolveAlert(writing, target, now, stats);
    }
    writing.commit();
    // Released after the commit, so a waiting reroute finds the new row to update, and before the
    // mail, so it need not wait for Gmail.
    followed.storing.unlock();
    // The mail goes once the alert is stored, outside the transaction.
    if (notified)
        mailLateAlert(connection, m_services, m_settings, target, *subject, result, stats);
}

void EtaRefresher::refreshFollowed(PgConnection &connection, const EtaTarget &target, EtaRunStats &stats) const
{
    {
        // Noted before the refresh, so the target is followed even when this first attempt is
        // skipped or throws. Asking again renews the time. The lock covers the map entry alone,
        // not the refresh.
        std::lock_guard lock(m_followedMutex);
        m_followed[targetKey(target)] = {target, m_services.clock().nowMs()};
    }
    refresh(connection, target, stats);
}

std::vector<EtaTarget> EtaRefresher::followedTargets(qint64 nowMs) const
{
    std::lock_guard lock(m_followedMutex);
    // Drops what was last asked for kFollowMs or longer ago, and also entries dated after now,
    // which would otherwise linger if the clock were set back.
    std::erase_if(m_followed, [nowMs](const auto &entry) {
        const qint64 asked = entry.second.second;
        return nowMs < asked || nowMs - asked >= kFollowMs;
    });
    std::vector<EtaTarget> targets;
    targets.reserve(m_followed.size());
    // Copies are returned, so the caller can work through them slowly while new requests enter the
    // map.
    for (const auto &[key, entry] : m_followed)
        targets.push_back(entry.first);
    return targets;
}

nlohmann::json EtaRefresher::monitor(PgConnection &connection) const
{
    EtaRunStats stats;
    const QString now = isoUtc(m_services.clock().nowMs());
    std::vector<EtaTarget> targets;
    {
        // The block commits this transaction before the refreshes, which open their own on the
        // same connection.
        CallerTransaction tx(connection, serviceRoleCaller(), m_services.transactionSettings());
        // Alerts whose work order ended, changed its truck or whose stop is done.
        PgParams p;
        // Switching prediction off for a work order resolves its alerts here too. A stop without
        // isCompleted counts as open because "is distinct from" gives true for null, where a plain
        // comparison would give null and resolve the alert.
        const PgResult resolved = tx.exec(
            "update public.gps_eta_late_alerts a set status = 'resolved', resolved_at = " + p.add(now) + "::timestamptz "
            "where a.status = 'active' and not exists (select 1 from public.trips t where t.id = a.trip_id "
            "and t.status in ('active', 'in_progress') and t.truck_id = a.truck_id "
            "and (t.activities -> a.target_activity_index -> 'isCompleted') is distinct from 'true'::jsonb "
            "and (t.predictive_eta_settings -> 'enabled') = 'true'::jsonb) returning a.id",
            p);
        stats.alertsResolved += resolved.rows();
        const PgResult rows = tx.exec(
            "select t.id::text, t.company_id::text, t.truck_id::text, t.activities::text, t.predictive_eta_settings::text "
            "from public.trips t where t.status in ('active', 'in_progress') and t.truck_id is not null "
            "and (t.predictive_eta_settings -> 'enabled') = 'true'::jsonb order by t.id");
        for (int row = 0; row < rows.rows(); ++row) {
            const QByteArray activitiesText = rows.bytes(row, 3);
            const QByteArray settingsText = rows.bytes(row, 4);
            // Unreadable text gives a discarded value and no exception, so one bad work order is
            // passed over and the rest go on.
            const Json activities = Json::parse(activitiesText.constBegin(), activitiesText.constEnd(), nullptr, false);
            TripRow trip;
            trip.settings = Json::parse(settingsText.constBegin(), settingsText.constEnd(), nullptr, false);
            if (!activities.is_array())
                continue;
            // Takes the first stop that is both open and monitored, then leaves the work order.
            // With stop 0 done, stop 1 of an unmonitored type and stops 2 and 3 monitored, the
            // target is 2; stop 3 has its turn once 2 is done.
            for (size_t i = 0; i < activities.size(); ++i) {
                if (isDone(activities[i]) || !isMonitored(trip, textOf(activities[i], "type")))
                    continue;
                // The company comes first in a target but second in the query, hence the column
                // order 1, 0, 2.
                targets.push_back({rows.text(row, 1), rows.text(row, 0), rows.text(row, 2), int(i)});
                break;
            }
        }
        tx.commit();
    }
    // The targets that screens follow, each monitored one once: every pass feeds their trucks'
    // live routes with the position it reads (the prediction itself is still kept for 300 s).
    std::vector<EtaTarget> followed;
    for (const EtaTarget &target : followedTargets(m_services.clock().nowMs())) {
        // Compared by the key that also names the monitor slots, so a stop both monitored and
        // followed is refreshed once in a pass.
        const bool monitored = std::any_of(targets.begin(), targets.end(), [&target](const EtaTarget &other) {
            return targetKey(other) == targetKey(target);
        });
        if (!monitored)
            followed.push_back(target);
    }
    for (const std::vector<EtaTarget> *list : {&targets, &followed}) {
        for (const EtaTarget &target : *list) {
            // A failure is confined to its target: it is logged and counted as failed, and the
            // next one proceeds.
            try {
                refresh(connection, target, stats);
            } catch (const std::exception &error) {
                qWarning().noquote() << "eta: a target's prediction failed:" << error.what();
                stats.skip("failed");
            }
        }
    }
    Json report = stats.toJson();
    // Both numbers tell how many targets were attempted; how they ended is in the stats.
    report["targets"] = targets.size();
    report["followed"] = followed.size();
    return report;
}

} // namespace quorvane::backend::eta
