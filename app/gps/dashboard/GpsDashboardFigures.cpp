/*
 * Works out figures for the dashboard's selected vehicle. Two are account-scoped providers that
 * read remote data and invalidate themselves on a timer: the week's distance, by vehicle key, and
 * a work order's geofence entries, by trip id. The rest are plain functions of their arguments:
 * gpsActiveOrderSummary() takes such entries with the match, and gpsStopDeadline() supplies the
 * deadline that gpsEtaPredictionKey() carries. Where a function lacks the match, truck, account or
 * stop it depends on, it returns no value instead of failing.
 */
#include "gps/dashboard/GpsDashboardFigures.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/history/screen/GpsHistoryRules.h"
#include "gps/live/GpsLiveController.h"
#include "gps/live/GpsLiveProviders.h"
#include "work_orders/api/WorkOrderDetailTexts.h"

#include <QTimeZone>

#include <algorithm>

namespace quorvane {

std::optional<QString> weekDistanceAccount(const GpsAccountRegistry& registry, const GpsVehicle& vehicle)
{
    const QString own = vehicle.accountId.value_or(QString()).trimmed();
    // A vehicle that names its account does not fall back to another one: without a signed-in
    // client for that account there is no figure, even when the same provider has a further
    // account.
    if (!own.isEmpty())
        return registry.hasClientForAccount(own) ? std::optional(own) : std::nullopt;
    // A vehicle of no known account reads through the first signed-in account of its provider.
    for (const GpsAccount& account : registry.enabledAccounts())
        if (account.provider == vehicle.provider && registry.hasClientForAccount(account.id))
            return account.id;
    return std::nullopt;
}

const FutureProviderFamily<std::optional<double>, QString> weekDistanceKmProvider{"weekDistanceKm", ProviderScope::account,
    [](Ref ref, const QString& vehicleKey) -> QCoro::Task<std::optional<double>> {
        // Read again every 300 s while watched; the timer ends with the entry.
        ref.startTimer(kWeekDistanceRefresh, [ref]() mutable { ref.invalidateSelf(); });
        // The live state is only read here, once per run; the timer above is what repeats the
        // reading.
        const std::optional<GpsVehicle> vehicle = findGpsVehicleByKey(ref.read(gpsLiveStateProvider).vehicles, vehicleKey);
        GpsAccountRegistry* registry = &ref.read(gpsAccountRegistryProvider);
        if (!vehicle)
            co_return std::nullopt;
        const std::optional<QString> accountId = weekDistanceAccount(*registry, *vehicle);
        if (!accountId)
            co_return std::nullopt;
        const Instant now = ref.clock().now();
        const Instant weekStart = resolveDateRange(DateRange::currentWeek, now).from;
        std::optional<QList<GpsHistoryPoint>> points;
        try {
            auto reading = registry->history(*accountId, vehicle->id, weekStart, now);
            points = co_await std::move(reading);
        } catch (...) {
            // The figure is left out; a failed read is not reported.
            co_return std::nullopt;
        }
        // The entry (or the account) ended while the week was read: no one waits for the figure.
        if (!ref.isCurrent())
            co_return std::nullopt;
        // Today's points the selected vehicle's day summary already holds close the week's track.
        if (const GpsDayData* today = ref.read(gpsDayCacheProvider).find(vehicleKey);
            today && !isOutsideCurrentDay(today->dayStart, now))
            points = mergeHistoryPoints(*points, today->points);
        // `points` has a value here, since a failed read has already returned.
        co_return odometerDistanceKm(*points);
    }};

const FutureProviderFamily<QList<TripGeofenceEntry>, QString> activeTripGeofenceLinksProvider{"activeTripGeofenceLinks",
    ProviderScope::account, [](Ref ref, const QString& tripId) -> QCoro::Task<QList<TripGeofenceEntry>> {
        ref.startTimer(std::chrono::seconds(60), [ref]() mutable { ref.invalidateSelf(); });
        BackendClient* client = &ref.read(backendClientProvider);
        Trip trip;
        // The query takes trips, so the work order is passed as one with only its id filled in.
        trip.id = tripId;
        auto reading = activeTripGeofenceEntries(*client, {trip});
        // Nothing is caught here: a failed read leaves the coroutine as an exception, unlike in
        // the week's distance, where it becomes an empty figure.
        co_return co_await std::move(reading);
    }};

std::optional<Instant> gpsStopDeadline(const TripActivity& stop)
{
    if (stop.timeType == TimeType::none || !stop.timeZone || stop.timeZone->trimmed().isEmpty())
        return std::nullopt;
    const QString zone = stop.timeZone->trimmed();
    // UTC is taken directly, other names are looked up as IANA ids. Where the clock shows an hour
    // twice, the first pass counts: 03:30 in Sofia on the night the clocks go back is the one
    // still in summer time.
    return resolveZonedLocalTime(stop.dateTime, zone == u"UTC" ? QTimeZone::utc() : QTimeZone(zone.toUtf8())).earliest;
}

std::optional<ActiveWorkOrderSummary> gpsActiveOrderSummary(const std::optional<VehicleWorkOrderMatch>& match,
    const QList<TripGeofenceEntry>& entries)
{
    if (!match || !match->bestMatch)
        return std::nullopt;
    ActiveWorkOrderSummary summary;
    summary.trip = *match->bestMatch;
    const GpsActiveOrderProgress progress = gpsTripProgress(summary.trip, entries);
    summary.inferred = progress.geofenceArrivalPending;
    summary.stage = progress.stage;
    // The index is checked against the activities before use. Without a usable one the summary is
    // still returned, only with no next stop.
    if (progress.nextStopIndex && *progress.nextStopIndex >= 0 && *progress.nextStopIndex < summary.trip.activities.size())
        summary.nextStop = summary.trip.activities[*progress.nextStopIndex];
    summary.completedStops = progress.completedStops;
    summary.totalStops = progress.stopCount;
    summary.otherActiveOrders = int(match->candidates.size());
    return summary;
}

std::optional<EtaPredictionKey> gpsEtaPredictionKey(const Trip& trip)
{
    const QString truckId = trip.truckId.value_or(QString()).trimmed();
    // The progress is taken from the trip alone, without the geofence entries that the summary may
    // use.
    const GpsActiveOrderProgress progress = gpsTripProgress(trip);
    if (truckId.isEmpty() || !progress.nextStopIndex || *progress.nextStopIndex < 0 || *progress.nextStopIndex >= trip.activities.size())
        return std::nullopt;
    EtaPredictionKey key;
    // The deadline may be none, and the key is still returned. With a next stop index of 1, the
    // key holds index 1 and the deadline of the second activity.
    key.expectedDeadline = gpsStopDeadline(trip.activities[*progress.nextStopIndex]);
    key.targetActivityIndex = *progress.nextStopIndex;
    key.tripId = trip.id;
    key.truckId = truckId;
    return key;
}

} // namespace quorvane
