/*
 * Works out how far a truck drove for a trip, and on how much fuel, from the odometer and track
 * readings of GPS providers. The entry functions at the end fetch the trips and build a resolver,
 * whose workers take the trips one at a time through a chain of answers: a stored snapshot, the
 * distance kept on the trip, the memory cache, and last a fresh measurement. A fresh measurement
 * first narrows the time window to the truck's arrivals at the stops, then asks the candidate
 * vehicles in order until one gives a plausible distance. The account may end during any wait, so
 * its ticket is tested again after waits, before shared services are used.
 */
#include "gps/tracks/TripGpsActualsResolver.h"

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendErrorClassification.h"
#include "core/models/RecordJson.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "core/runtime/WorkerThread.h"
#include "core/util/GeoMath.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/geofences/TripArrivalSync.h"
#include "partners/api/GpsLoadingVisitService.h"
#include "work_orders/api/OwnWorkOrderWrites.h"
#include "work_orders/api/TripsRepository.h"
#include "work_orders/api/TripsRepositoryProvider.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

// A time in UTC, one without a zone read as Sofia's wall clock; a text that is no time is none.
template <typename Dependent>
struct quorvane::records::JsonForm<quorvane::TripActualDistanceResult::ActualsTimeForm, Dependent> {
    static quorvane::Json write(const std::optional<quorvane::Instant>& value)
    {
        return value ? quorvane::Json(quorvane::actualsInstant(*value).toIsoUtc().toStdString()) : quorvane::Json();
    }
    // Overwrites the target in both cases, so text that doesn't parse clears an earlier value
    // instead of leaving it in place.
    static void read(const quorvane::Json& value, std::optional<quorvane::Instant>& out)
    {
        const std::optional<quorvane::Instant> parsed = quorvane::Instant::parseIso(records::detail::jsonToText(value));
        out = parsed ? std::optional(quorvane::actualsInstant(*parsed)) : std::nullopt;
    }
};

namespace quorvane {

namespace {

Q_LOGGING_CATEGORY(lcTripActuals, "quorvane.gps.actuals")

constexpr std::int64_t kLookBackSecs = 62LL * 86400;
// A floor under the trip's own geofence radius when arrivals are probed: a setting of 2000 is
// raised to 2500, while one of 3000 stays.
constexpr double kLeastProbeRadiusMeters = 2500;
const QString kOdometerSourcePrefix = u"gps_odometer"_s;

QString statusName(TripActualDistanceStatus status)
{
    return enumName(status);
}

// A prefix match, so any text after the prefix is accepted. A missing source counts as unusable,
// and surrounding spaces are ignored.
bool isUsableSource(const std::optional<QString>& source)
{
    return source && source->trimmed().startsWith(kOdometerSourcePrefix);
}

// Builds the frame that the other results start from. The window is kept for failed outcomes too,
// so a caller can see which period was looked at; without a link the provider label and vehicle
// name stay unset.
TripActualDistanceResult withStatus(TripActualDistanceStatus status, const std::optional<GpsTruckProviderLink>& display,
    std::optional<Instant> start, std::optional<Instant> end)
{
    TripActualDistanceResult result;
    result.status = status;
    if (display) {
        if (display->provider)
            result.provider_label = gpsProviderDisplayName(*display->provider);
        result.provider_vehicle_name = display->providerVehicleName;
    }
    result.query_start_at = start;
    result.query_end_at = end;
    return result;
}

// Copies the trip's distance without testing it. Both callers first make sure that it is present,
// not negative and reusable.
TripActualDistanceResult fromStoredDistance(const Trip& trip, const std::optional<GpsTruckProviderLink>& display,
    std::optional<Instant> start, std::optional<Instant> end)
{
    TripActualDistanceResult result = withStatus(TripActualDistanceStatus::available, display, start, end);
    result.actual_distance_meters = trip.actualDistance;
    result.captured_at = trip.actualDistanceCapturedAt;
    result.source = trip.actualDistanceSource;
    return result;
}

// Tells whether a probe that finds nothing must count as missing data, or whether the unprobed
// window may be measured instead. Its first conditions mirror those of probeStopWindow and have to
// change together with them.
bool stopProbeExpected(const QList<GpsLookupCandidate>& candidates, const Trip& trip)
{
    const QList<TripActivity> timed = timedActivities(trip);
    if (!isCompletedWorkOrder(trip) || candidates.isEmpty() || timed.isEmpty() || hasGpsConfirmedEndpoints(trip))
        return false;
    // Coordinates aren't asked for here. Such a trip with two timed stops and no coordinates
    // expects a probe, probeStopWindow can't run one, and the outcome is missingGpsData.
    if (isOnOrAfterActualsCutover(trip) && timed.size() >= 2)
        return true;
    const auto firstLoading = std::find_if(timed.begin(), timed.end(),
        [](const TripActivity& stop) { return stop.type == TripActivityType::loading; });
    return firstLoading != timed.end() && firstLoading->lat && firstLoading->lng && timed.last().lat && timed.last().lng;
}

// Guards against storing a track that belongs to some other journey. With fewer than two located
// stops there is nothing to compare, so the track is accepted.
bool trackCoversStops(const Trip& trip, const QList<GpsHistoryPoint>& samples)
{
    QList<LatLng> stops;
    for (const TripActivity& stop : timedActivities(trip)) {
        if (stop.lat && stop.lng)
            stops.append(LatLng{*stop.lat, *stop.lng});
    }
    if (stops.size() <= 1)
        return true;
    if (samples.isEmpty())
        return false;
    // Rounded to whole metres before the comparison: 50000.4 m becomes 50000 and passes, 50000.5 m
    // becomes 50001 and fails.
    const auto within = [](LatLng a, LatLng b) { return std::round(vincentyDistanceMeters(a, b)) <= 50000; };
    // Only the two ends are compared. Stops in between may lie far from the samples without the
    // track being refused.
    return within(stops.first(), samples.first().position) && within(stops.last(), samples.last().position);
}

} // namespace

// Joins the inputs that can change the answer, so that an edited trip or a changed link misses the
// cache instead of finding an old result. The links are joined in the order given, so the same
// links in another order make another key.
QString tripActualsCacheKey(const Trip& trip, const QList<GpsTruckProviderLink>& links)
{
    const auto millis = [](const Instant& at) { return QString::number(at.toUtc().microsSinceEpoch() / 1000); };
    QStringList linkTexts;
    linkTexts.reserve(links.size());
    for (const GpsTruckProviderLink& link : links)
        linkTexts.append(link.id + u':' + link.accountId + u':' + link.vehicleId + u':'
            + (link.isActive ? QStringLiteral("true") : QStringLiteral("false")));
    // Seventeen significant digits tell any two different doubles apart. An absent value leaves an
    // empty field between the bars, so the later fields keep their places.
    return QStringList{trip.id, millis(trip.updatedAt),
        trip.actualDistance ? QString::number(*trip.actualDistance, 'g', 17) : QString(),
        trip.actualDistanceCapturedAt ? millis(*trip.actualDistanceCapturedAt) : QString(),
        trip.truckId ? trip.truckId->trimmed() : QString(), linkTexts.join(u',')}
        .join(u'|');
}

// An entry is no longer served from the exact moment it expires. It stays in the map, since this
// method is const; put removes it in a later sweep.
std::optional<TripActualDistanceResult> TripActualsMemoryCache::find(const QString& key, const Instant& now) const
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend() || !(now.toUtc() < found->expires))
        return std::nullopt;
    return found->result;
}

// Sweeps out expired entries once the map has grown to a threshold, so most calls cost one
// insertion and the map doesn't keep dead entries for good.
void TripActualsMemoryCache::put(const QString& key, TripActualDistanceResult result, const Instant& now)
{
    const Instant at = now.toUtc();
    m_entries.insert(key, Entry{std::move(result), at.addSecs(kKeepSeconds)});
    if (m_entries.size() < m_sweepAt)
        return;
    // The same test as in find, turned round, so an entry that find would still serve is kept.
    m_entries.removeIf([&at](const auto& entry) { return !(at < entry.value().expires); });
    // The next sweep waits until the survivors have doubled, but at least for 256 entries: 100
    // survivors give 256, 300 give 600. Without the doubling, a map full of live entries would be
    // swept at each insertion.
    m_sweepAt = std::max<qsizetype>(256, m_entries.size() * 2);
}

const Provider<TripActualsMemoryCache> tripActualsMemoryCacheProvider{"tripActualsMemoryCache", ProviderScope::account,
    [](Ref&) { return std::make_unique<TripActualsMemoryCache>(); }};

// The two pointers may be null: without a cache, results aren't kept in memory, and without an
// arrivals service, trips are measured as they were read. With lookBack set, windows longer than
// 62 days aren't requested from the providers.
TripGpsActualsResolver::TripGpsActualsResolver(BackendTripGpsTracks& store, GpsFleetLinkRepository& links,
    GpsAccountRegistry& accounts, TripsRepository& trips, Clock& clock, AsyncGuard::Ticket account,
    TripActualsMemoryCache* cache, TripArrivalSyncService* arrivals, bool lookBack)
    : m_store(store), m_links(links), m_accounts(accounts), m_trips(trips), m_clock(clock), m_account(std::move(account)),
      m_cache(cache), m_arrivals(arrivals), m_lookBack(lookBack)
{
}

namespace {

// Thrown by stopIfAccountEnded: no std::exception, so that the handlers that contain a
// provider's or a store's failure let it pass.
struct AccountEnded {};

// A request the application itself cut short (the view or window waiting for it went, its client
// or account ended): no failure to tell of, and no reason to go on with what it was for.
bool cutShort(const std::exception& error)
{
    return isAbortedRequestError(error) || dynamic_cast<const OwnerGoneError*>(&error) != nullptr;
}

// Rethrowing is how the type behind an exception_ptr can be examined. An empty pointer, or an
// exception that isn't a std::exception, counts as not cut short.
bool cutShort(const std::exception_ptr& error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return cutShort(e);
    } catch (...) {
    }
    return false;
}

} // namespace

// To be called after a wait, before the accounts or the store are touched. The exception passes
// the std::exception handlers on the way and ends the worker quietly; resolveTrips then reports
// the end of the account to its own caller as OwnerGoneError.
void TripGpsActualsResolver::stopIfAccountEnded() const
{
    if (!m_account)
        throw AccountEnded{};
}

// Keeps the order of the lookup, which is the order in which vehicles are tried later. Accounts
// without a client drop out, so an empty list can mean signed out as well as not linked.
QList<GpsLookupCandidate> TripGpsActualsResolver::candidatesOf(const QList<GpsTruckProviderLink>& links) const
{
    stopIfAccountEnded();
    QList<GpsLookupCandidate> candidates;
    for (const GpsLookupCandidate& candidate : tripGpsLookupCandidates(links, m_accounts.enabledAccounts())) {
        if (m_accounts.hasClientForAccount(candidate.providerAccountId))
            candidates.append(candidate);
    }
    return candidates;
}

// Looked up by account id at each use instead of being held across a wait, because the account can
// sign out while a request is running.
GpsProviderClient* TripGpsActualsResolver::signedInClient(const GpsLookupCandidate& candidate) const
{
    stopIfAccountEnded();
    GpsProviderClient* client = m_accounts.clientForAccount(candidate.providerAccountId);
    return client && client->isSignedIn() ? client : nullptr;
}

namespace {

// What a candidate answered for a period: for the whole of it, or, when RangeGPS refused it as
// longer than 32 days, for each of its pieces.
template <typename T>
struct PeriodAnswers {
    // Can be empty after a successful request too, when the provider had no value. Readers
    // therefore test pieces, not this field, to learn which form the answer took.
    std::optional<T> whole;
    std::optional<QList<std::optional<T>>> pieces;
};

// Asks `ask(client, from, to)` for the period, then in pieces after a refusal of its length; none
// when the candidate has no signed-in client (any more). Another failure of the whole request
// reaches the caller, or with `lenient` gives none; a failing piece always reaches the caller.
template <typename T, typename ClientOf, typename Ask>
QCoro::Task<std::optional<PeriodAnswers<T>>> askWholeOrInPieces(GpsLookupCandidate candidate, Instant start, Instant end,
    ClientOf clientOf, Ask ask, bool lenient, const char* what)
{
    // Stands outside the try block, so an ended account leaves at once and isn't treated as a
    // provider's failure.
    GpsProviderClient* client = clientOf();
    if (!client)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        auto reading = ask(*client, start, end);
        co_return PeriodAnswers<T>{co_await std::move(reading), std::nullopt};
    } catch (...) {
        // The failure is kept and dealt with below because C++ forbids co_await inside a catch
        // handler, and the requests for the pieces have to wait.
        failure = std::current_exception();
    }
    // Tested ahead of the lenient path. Otherwise a cancelled request would be logged as
    // unavailable and the caller would go on to further requests that nobody waits for.
    if (cutShort(failure))
        std::rethrow_exception(failure);
    const QString text = failureText(failure);
    if (!isRangeGps32DayLimitError(candidate, text)) {
        if (!lenient)
            std::rethrow_exception(failure);
        qCWarning(lcTripActuals).noquote() << what << "unavailable:" << text;
        co_return std::nullopt;
    }
    QList<std::optional<T>> pieces;
    for (const auto& [from, to] : gps32DayPieces(start, end)) {
        // Fetched anew for each piece, since the client may have signed out during the previous
        // one. In that case the pieces read so far are dropped: a sum over part of the period
        // would pass for the whole distance.
        client = clientOf();
        if (!client)
            co_return std::nullopt;
        auto reading = ask(*client, from, to);
        pieces.append(co_await std::move(reading));
    }
    co_return PeriodAnswers<T>{std::nullopt, std::move(pieces)};
}

} // namespace

// The end comes before the start in the parameters, here and in the sibling methods. Both are
// Instants, so a swapped call would still compile. This reading is strict: a failure other than
// the length refusal leaves computeActualDistance as well and becomes an empty result in the
// worker.
QCoro::Task<std::optional<GpsOdometerSummary>> TripGpsActualsResolver::fetchOdometerSummary(GpsLookupCandidate candidate,
    Instant end, Instant start)
{
    const QString vehicle = candidate.providerVehicleId;
    auto asking = askWholeOrInPieces<GpsOdometerSummary>(
        candidate, start, end, [this, candidate] { return signedInClient(candidate); },
        [vehicle](GpsProviderClient& client, Instant from, Instant to) { return client.odometerSummary(vehicle, from, to); },
        false, "GPS odometer summary");
    const std::optional<PeriodAnswers<GpsOdometerSummary>> answers = co_await std::move(asking);
    if (!answers)
        co_return std::nullopt;
    co_return answers->pieces ? joinedOdometerSummary(*answers->pieces) : answers->whole;
}

// Reads odometer and fuel in one request. No value sends computeActualDistance to the separate
// odometer and fuel requests, and so does a failure of the whole request, which is only logged.
QCoro::Task<std::optional<GpsPeriodTelemetry>> TripGpsActualsResolver::fetchPeriodTelemetry(GpsLookupCandidate candidate,
    Instant end, Instant start)
{
    // AdvanceGPS reads its odometer and fuel apart.
    const GpsProviderClient* client = signedInClient(candidate);
    if (!client || client->provider() == GpsProvider::advanceGps)
        co_return std::nullopt;
    const QString vehicle = candidate.providerVehicleId;
    auto asking = askWholeOrInPieces<GpsPeriodTelemetry>(
        candidate, start, end, [this, candidate] { return signedInClient(candidate); },
        [vehicle](GpsProviderClient& client, Instant from, Instant to) { return client.periodTelemetry(vehicle, from, to); },
        true, "GPS period telemetry");
    const std::optional<PeriodAnswers<GpsPeriodTelemetry>> answers = co_await std::move(asking);
    if (!answers)
        co_return std::nullopt;
    if (!answers->pieces)
        co_return answers->whole;
    QList<std::optional<GpsOdometerSummary>> odometers;
    QList<std::optional<GpsFuelSummary>> fuels;
    for (const std::optional<GpsPeriodTelemetry>& piece : *answers->pieces) {
        // A piece without an answer keeps its place as an empty entry in both lists, so the
        // joining functions see the gap instead of a shorter list.
        odometers.append(piece ? piece->odometer : std::nullopt);
        fuels.append(piece ? piece->fuel : std::nullopt);
    }
    GpsPeriodTelemetry joined{joinedFuelSummary(fuels), joinedOdometerSummary(odometers)};
    // Two empty joins are reported as no telemetry at all, which is the one case the caller needs
    // to tell apart.
    if (!joined.fuel && !joined.odometer)
        co_return std::nullopt;
    co_return joined;
}

// The metres are the distance that the fuel is checked against, so they must cover the same window
// as the request. A refused whole-period reading gives no fuel instead of an error, and the
// distance then stands without it.
QCoro::Task<std::optional<GpsFuelSummary>> TripGpsActualsResolver::fetchFuelSummary(std::optional<double> metres,
    GpsLookupCandidate candidate, Instant end, Instant start)
{
    const QString vehicle = candidate.providerVehicleId;
    auto asking = askWholeOrInPieces<GpsFuelSummary>(
        candidate, start, end, [this, candidate] { return signedInClient(candidate); },
        [vehicle](GpsProviderClient& client, Instant from, Instant to) { return client.fuelSummary(vehicle, from, to); },
        true, "GPS fuel summary");
    const std::optional<PeriodAnswers<GpsFuelSummary>> answers = co_await std::move(asking);
    if (!answers)
        co_return std::nullopt;
    co_return plausibleFuelSummary(answers->pieces ? joinedFuelSummary(*answers->pieces) : answers->whole, metres);
}

// Used when the distance is already known and only the fuel is wanted. The first candidate with a
// plausible summary wins, and an empty or reversed window ends before any request is made.
QCoro::Task<std::optional<GpsFuelSummary>> TripGpsActualsResolver::fuelSummaryForDistance(std::optional<double> metres,
    QList<GpsLookupCandidate> candidates, Instant end, Instant start)
{
    if (!(start < end))
        co_return std::nullopt;
    for (const GpsLookupCandidate& candidate : candidates) {
        auto reading = fetchFuelSummary(metres, candidate, end, start);
        if (std::optional<GpsFuelSummary> summary = co_await std::move(reading))
            co_return summary;
    }
    co_return std::nullopt;
}

// Hands back the stored result only while it can still be relied on. No value means that the later
// steps of resolveTrip have to find an answer; a stored failure, such as unlinked, is itself an
// answer.
std::optional<TripActualDistanceResult> TripGpsActualsResolver::resultFromSnapshot(const QString& fingerprint,
    const Instant& now, const std::optional<TripGpsSnapshot>& snapshot, const Trip& trip)
{
    if (!snapshot || !snapshot->matchesFingerprint(fingerprint))
        return std::nullopt;
    // A snapshot without an expiry stays valid for as long as its fingerprint matches. At the
    // exact moment of expiry it is already refused.
    if (snapshot->expiresAt && !(now < *snapshot->expiresAt))
        return std::nullopt;
    const Json& payload = snapshot->distancePayload;
    if (payload.empty())
        return std::nullopt;
    const TripActualDistanceResult result = records::fromJson<TripActualDistanceResult>(payload);
    const bool cutover = isOnOrAfterActualsCutover(trip);
    // For completed trips past the cutover, a stored "missing" counts only when it carries version
    // 2, which storeResultSnapshot writes. One without that number is measured again.
    if (cutover && isCompletedWorkOrder(trip) && result.status == TripActualDistanceStatus::missingGpsData
        && JsonReader(payload).number("missing_result_version") != 2.0)
        return std::nullopt;
    if (result.status != TripActualDistanceStatus::available)
        return result;
    // Past the cutover, an odometer distance also needs the mark that storeResultSnapshot sets,
    // which says that its window was measured here. Distances from other sources pass without it.
    if (cutover && isUsableSource(result.source) && !(payload.contains("verified_window") && payload["verified_window"] == true))
        return std::nullopt;
    const std::optional<double> plannedKm = snapshot->plannedKmFromFingerprint();
    // Plausibility is tested at each read, not just before storing, so a stored distance that no
    // longer fits the trip is measured again.
    if (!checkActualDistancePlausibility(result.actual_distance_meters, trip, plannedKm))
        return std::nullopt;
    return result;
}

// Keeps a result under the fingerprint of the inputs it was made from. A failure to store is
// logged and swallowed, since the caller already has its answer; a cut-short request and an ended
// account still go up.
QCoro::Task<void> TripGpsActualsResolver::storeResultSnapshot(QString fingerprint, Instant now,
    TripActualDistanceResult result, Trip trip)
{
    std::optional<Instant> expiry;
    const bool available = result.status == TripActualDistanceStatus::available;
    // A completed trip's distance is final and gets no expiry. Missing data and unlinked trucks
    // are tried again after 3600 seconds; the rest, such as a trip still on the road, after 900.
    if (!(available && isCompletedWorkOrder(trip))) {
        const bool missing = result.status == TripActualDistanceStatus::missingGpsData
            || result.status == TripActualDistanceStatus::unlinked;
        expiry = now.addSecs(missing ? 3600 : 900);
    }
    Json payload = records::toJson(result);
    if (result.status == TripActualDistanceStatus::missingGpsData && result.provider_label)
        payload["missing_result_version"] = 2;
    stopIfAccountEnded();
    // Measured here over a probed or confirmed window.
    if (available && isOnOrAfterActualsCutover(trip) && isUsableSource(result.source) && result.query_start_at)
        payload["verified_window"] = true;
    try {
        auto storing = m_store.upsertResult(statusName(result.status), std::move(payload), expiry, fingerprint, trip.id);
        co_await std::move(storing);
    } catch (const std::exception& error) {
        if (cutShort(error))
            throw;
        qCWarning(lcTripActuals) << "GPS actuals snapshot not stored:" << error.what();
    }
}

// Narrows the window to the time from the truck's arrival at the first loading stop to its arrival
// at the last timed stop. Candidates are tried in order, and the first whose track shows both
// arrivals in the right order is returned with its points. Trips whose end points GPS has already
// confirmed aren't probed.
QCoro::Task<std::optional<TripGpsActualsResolver::ProbeWindow>> TripGpsActualsResolver::probeStopWindow(
    QList<GpsLookupCandidate> candidates, Instant end, Instant start, Trip trip)
{
    const QList<TripActivity> timed = timedActivities(trip);
    if (!isCompletedWorkOrder(trip) || candidates.isEmpty() || timed.isEmpty() || !(start < end)
        || hasGpsConfirmedEndpoints(trip))
        co_return std::nullopt;
    const auto firstLoading = std::find_if(timed.begin(), timed.end(),
        [](const TripActivity& stop) { return stop.type == TripActivityType::loading; });
    if (firstLoading == timed.end() || !firstLoading->lat || !firstLoading->lng || !timed.last().lat || !timed.last().lng)
        co_return std::nullopt;
    const LatLng first{*firstLoading->lat, *firstLoading->lng};
    const LatLng last{*timed.last().lat, *timed.last().lng};
    const double settingsRadius = trip.arrivalGeofenceSettings ? trip.arrivalGeofenceSettings->radiusMeters : 2000.0;
    const double radius = std::max(settingsRadius, kLeastProbeRadiusMeters);
    for (const GpsLookupCandidate& candidate : candidates) {
        stopIfAccountEnded();
        QList<GpsHistoryPoint> points;
        try {
            auto reading = m_accounts.history(candidate.providerAccountId, candidate.providerVehicleId, start, end);
            points = co_await std::move(reading);
        } catch (const std::exception& error) {
            // Another failure costs this candidate alone: it is logged and the next vehicle is
            // tried.
            if (cutShort(error))
                throw;
            qCWarning(lcTripActuals) << "GPS history for the stop probe unavailable:" << error.what();
            continue;
        }
        QList<GpsHistoryPoint> inside;
        for (const GpsHistoryPoint& point : points) {
            const Instant at = actualsInstant(point.happens);
            // Both ends of the window are included, so a sample taken exactly at the start or the
            // end is kept.
            if (!(at < start) && !(end < at))
                inside.append(point);
        }
        // storeProbeRoute later takes the first and last of these points as the ends of the track,
        // so they must be in time order. Samples with the same time keep the order in which they
        // came.
        std::stable_sort(inside.begin(), inside.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
            return actualsInstant(a.happens) < actualsInstant(b.happens);
        });
        if (inside.isEmpty())
            continue;
        const std::optional<Instant> probeStart = detectArrivalAlongTrack(first, inside, radius).arrivedAt;
        // A confirmed stay near the last stop is preferred for the end. An arrival seen along the
        // track serves only when no stay was confirmed.
        std::optional<Instant> probeEnd = detectArrivalNearPoint(last, inside, radius).stayConfirmedAt;
        if (!probeEnd)
            probeEnd = detectArrivalAlongTrack(last, inside, radius).arrivedAt;
        // The start must lie strictly before the end. If the truck was seen at the last stop
        // first, or at both at once, the candidate is passed over.
        if (probeStart && probeEnd && actualsInstant(*probeStart) < actualsInstant(*probeEnd))
            co_return ProbeWindow{actualsInstant(*probeStart), actualsInstant(*probeEnd), candidate, inside};
    }
    co_return std::nullopt;
}

// Keeps the probed track in three steps: the points, the route, and the line drawn for the trip. A
// failed step skips those after it and is logged, so the measured distance is still returned.
QCoro::Task<void> TripGpsActualsResolver::storeProbeRoute(QList<GpsTruckProviderLink> links, Trip trip, ProbeWindow probe)
{
    QList<GpsHistoryPoint> samples;
    for (const GpsHistoryPoint& point : probe.points) {
        const Instant at = actualsInstant(point.happens);
        if (!(at < probe.start) && !(probe.end < at))
            samples.append(point);
    }
    // One point makes no line, and a track that ends far from the stops would draw a wrong one.
    if (samples.size() < 2 || !trackCoversStops(trip, samples))
        co_return;
    QList<QList<double>> pairs;
    pairs.reserve(samples.size());
    for (const GpsHistoryPoint& point : samples)
        pairs.append({point.position.latitude, point.position.longitude});
    try {
        const QString fingerprint = tripGpsInputFingerprint(trip, links);
        stopIfAccountEnded();
        auto storingHistory = m_store.storePoints(trip.id, probe.candidate.providerVehicleId, samples);
        co_await std::move(storingHistory);
        stopIfAccountEnded();
        auto storingRoute = m_store.storeRoute(m_clock.now(), fingerprint, pairs, probe.end, probe.start, trip.id);
        co_await std::move(storingRoute);
        stopIfAccountEnded();
        // The callback holds the pairs and the trip by reference. Both live in this coroutine's
        // frame, which lasts until the write has been awaited.
        auto savingRoute = writeOwnDerivedColumns(
            m_trips, [&](TripsRepository& trips) { return trips.saveActualRoutePolyline(pairs, trip.id); });
        co_await std::move(savingRoute);
    } catch (const std::exception& error) {
        if (cutShort(error))
            throw;
        qCWarning(lcTripActuals) << "GPS probe track not stored:" << error.what();
    }
}

// Gives back the trip to measure: the synced one, or the one passed in when the sync failed, so a
// failed sync doesn't stop the measurement. The caller must have made sure that m_arrivals is set.
QCoro::Task<Trip> TripGpsActualsResolver::withArrivalsSynced(Trip trip)
{
    try {
        auto syncing = m_arrivals->syncTripArrivalsFromGps(trip);
        co_return co_await std::move(syncing);
    } catch (const LinksLeftOnError& error) {
        // Written; only the completed stops' geofence links stayed on.
        qCWarning(lcTripActuals) << "Arrival links left on for" << trip.id << ":" << error.what();
        // Handled apart from other errors because the trip was written. The general handler would
        // go on with the trip as it was before the sync.
        co_return error.stored();
    } catch (const std::exception& error) {
        if (cutShort(error))
            throw;
        qCWarning(lcTripActuals) << "GPS arrivals not synced for" << trip.id << ":" << error.what();
    }
    co_return trip;
}

// Settles the time window first, then looks for a distance in it. The order matters: signing in
// comes before the candidates are listed, and the probe comes before any odometer or fuel request,
// since it replaces the window they use.
QCoro::Task<TripActualDistanceResult> TripGpsActualsResolver::computeActualDistance(Trip trip,
    QList<GpsTruckProviderLink> links)
{
    const Instant now = m_clock.now().toUtc();
    Instant start = actualsInstant(actualsWindowStart(trip));
    if (now < start)
        co_return withStatus(TripActualDistanceStatus::notStarted, std::nullopt, std::nullopt, std::nullopt);
    Instant end = actualsInstant(actualsWindowEnd(trip, now));
    const QList<TripActivity> timed = timedActivities(trip);
    const bool completed = isCompletedWorkOrder(trip);
    // The last stop has no arrival time, so the planned end closes the window when there is one.
    if (completed && isOnOrAfterActualsCutover(trip) && timed.size() >= 2 && !effectiveArrivalTime(timed.last())) {
        if (const std::optional<Instant> planned = plannedWindowEnd(trip))
            end = actualsInstant(*planned);
    }
    // The truck's links this work order is measured with; the first is the one shown.
    const QList<GpsTruckProviderLink> tripLinks = tripGpsLinksForTrip(links, completed);
    const std::optional<GpsTruckProviderLink> display = tripLinks.isEmpty() ? std::nullopt : std::optional(tripLinks.first());
    const bool storedUsable = trip.actualDistance && *trip.actualDistance >= 0 && canReuseStoredActualDistance(trip);
    // Compared in microseconds: 62 days are 5,356,800 seconds, and a window of exactly that length
    // is still measured. A longer one is answered from the trip, or as missing, without asking a
    // provider.
    if (m_lookBack && end.microsSinceEpoch() - start.microsSinceEpoch() > kLookBackSecs * 1000000) {
        if (storedUsable)
            co_return fromStoredDistance(trip, display, start, end);
        co_return withStatus(TripActualDistanceStatus::missingGpsData, display, start, end);
    }
    bool someSignedOut = false;
    for (const GpsTruckProviderLink& link : tripLinks)
        someSignedOut = someSignedOut || !m_accounts.hasClientForAccount(link.accountId);
    if (someSignedOut) {
        // One attempt for all remembered accounts, made only if some link has no client. An
        // account that stays signed out is simply absent from the candidates below.
        auto signingIn = m_accounts.signInRememberedAccounts();
        co_await std::move(signingIn);
    }
    const QList<GpsLookupCandidate> candidates = candidatesOf(tripLinks);
    const bool probeExpected = stopProbeExpected(candidates, trip);
    auto probing = probeStopWindow(candidates, end, start, trip);
    const std::optional<ProbeWindow> probe = co_await std::move(probing);
    if (probe) {
        start = probe->start;
        end = probe->end;
    } else if (probeExpected) {
        // Measuring the unprobed window would count driving before the first or after the last
        // stop, so the trip is reported as missing data instead.
        co_return withStatus(TripActualDistanceStatus::missingGpsData, display, start, end);
    }
    // The stored distance is kept and only the fuel is read, over the probed window if there is
    // one.
    if (storedUsable) {
        TripActualDistanceResult stored = fromStoredDistance(trip, display, start, end);
        auto fueling = fuelSummaryForDistance(trip.actualDistance, candidates, end, start);
        if (const std::optional<GpsFuelSummary> fuel = co_await std::move(fueling)) {
            stored.fuel_consumed_liters = fuel->fuelLiters;
            stored.fuel_distance_km = fuel->distanceKm;
            stored.fuel_consumption_l_per_100_km = fuel->consumptionLPer100;
        }
        co_return stored;
    }
    // Comes after the stored distance, which remains valid for a trip whose truck has no links any
    // more.
    if (tripLinks.isEmpty())
        co_return withStatus(TripActualDistanceStatus::unlinked, std::nullopt, start, end);
    if (!(start < end))
        co_return withStatus(TripActualDistanceStatus::notStarted, display, start, end);
    for (const GpsLookupCandidate& candidate : candidates) {
        // One read for both where the provider has it.
        auto askingTelemetry = fetchPeriodTelemetry(candidate, end, start);
        const std::optional<GpsPeriodTelemetry> telemetry = co_await std::move(askingTelemetry);
        std::optional<GpsOdometerSummary> odometer = telemetry ? telemetry->odometer : std::nullopt;
        if (!odometer) {
            auto reading = fetchOdometerSummary(candidate, end, start);
            odometer = co_await std::move(reading);
        }
        // Written as a negation so that a distance that is not a number is refused along with zero
        // and negative ones.
        if (!odometer || !(odometer->distanceKm > 0))
            continue;
        const double metres = odometer->distanceKm * 1000;
        if (!checkActualDistancePlausibility(metres, trip))
            continue;
        // Shows the link that was really measured, which may differ from the first link used for
        // the other outcomes.
        TripActualDistanceResult result = withStatus(TripActualDistanceStatus::available, candidate.link, start, end);
        result.actual_distance_meters = metres;
        result.source = kGpsStopProbeDistanceSource;
        result.first_reading_at = odometer->from;
        result.last_reading_at = odometer->to;
        result.start_odometer_km = odometer->startKm;
        result.end_odometer_km = odometer->endKm;
        result.lookup_source = candidate.lookupSource;
        // A trip still under way has no final reading, so its result carries no capture time.
        if (completed)
            result.captured_at = now;
        // Fuel from the joint reading has to pass the same check against the distance as fuel read
        // apart. If it fails, the separate request gets a chance.
        std::optional<GpsFuelSummary> fuel = plausibleFuelSummary(telemetry ? telemetry->fuel : std::nullopt, metres);
        if (!fuel) {
            auto fueling = fetchFuelSummary(metres, candidate, end, start);
            fuel = co_await std::move(fueling);
        }
        if (fuel) {
            result.fuel_consumed_liters = fuel->fuelLiters;
            result.fuel_distance_km = fuel->distanceKm;
            result.fuel_consumption_l_per_100_km = fuel->consumptionLPer100;
        }
        if (probe) {
            // Receives all links, not just those used for this trip, so that the route's
            // fingerprint is made from the same inputs as the one resolveTrip computes for the
            // result.
            auto storingRoute = storeProbeRoute(links, trip, *probe);
            co_await std::move(storingRoute);
        }
        const bool storedCurrent = trip.actualDistance && *trip.actualDistance >= 0 && hasCurrentActualDistance(trip);
        const bool storedDiffers = isOnOrAfterActualsCutover(trip) && isUsableSource(trip.actualDistanceSource)
            && std::abs(*trip.actualDistance - metres) >= 1;
        if (completed && (!storedCurrent || storedDiffers)) {
            stopIfAccountEnded();
            auto saving = writeOwnDerivedColumns(
                m_trips, [&](TripsRepository& trips) { return trips.saveActualDistance(now, trip.id, metres); });
            co_await std::move(saving);
        }
        co_return result;
    }
    // Reached when no candidate gave a plausible distance, and also when there were no candidates.
    // resolveTrip tells the two apart before it stores the result.
    co_return withStatus(TripActualDistanceStatus::missingGpsData, display, start, end);
}

// Tries the cheapest answers first. An available snapshot wins at once, but a stored failure has
// to wait until the trip's own distance has been considered, because that distance may have been
// written since.
QCoro::Task<TripActualDistanceResult> TripGpsActualsResolver::resolveTrip(Trip trip, QList<GpsTruckProviderLink> links,
    std::optional<TripGpsSnapshot> snapshot)
{
    const QString fingerprint = tripGpsInputFingerprint(trip, links);
    const Instant now = m_clock.now().toUtc();
    const std::optional<TripActualDistanceResult> reused = resultFromSnapshot(fingerprint, now, snapshot, trip);
    if (reused && reused->status == TripActualDistanceStatus::available)
        co_return *reused;
    if (canReuseStoredActualDistance(trip) && trip.actualDistance && *trip.actualDistance >= 0) {
        const TripActualDistanceResult stored = fromStoredDistance(trip, std::nullopt, actualsInstant(actualsWindowStart(trip)),
            actualsInstant(actualsWindowEnd(trip, now)));
        // Stored as a snapshot as well, so that the next resolution with the same inputs can end
        // at the first step.
        auto storing = storeResultSnapshot(fingerprint, now, stored, trip);
        co_await std::move(storing);
        stopIfAccountEnded();
        if (m_cache)
            m_cache->put(tripActualsCacheKey(trip, links), stored, now);
        co_return stored;
    }
    if (reused)
        co_return *reused;
    const QString cacheKey = tripActualsCacheKey(trip, links);
    std::optional<TripActualDistanceResult> cached;
    if (m_cache)
        cached = m_cache->find(cacheKey, now);
    if (cached)
        co_return *cached;
    // Measured as the arrivals' sync wrote the work order; its result belongs to those inputs.
    if (m_arrivals && needsArrivalSync(trip, now)) {
        auto syncing = withArrivalsSynced(trip);
        trip = co_await std::move(syncing);
        stopIfAccountEnded();
    }
    auto computing = computeActualDistance(trip, links);
    const TripActualDistanceResult computed = co_await std::move(computing);
    // Signed out of every account of the truck: asked again once an account is signed in.
    if (computed.status == TripActualDistanceStatus::missingGpsData && !links.isEmpty() && candidatesOf(links).isEmpty())
        co_return computed;
    // Fingerprint and cache key are made again here, because the ones above describe the trip
    // before the sync. Under those, the next lookup with the synced trip would find nothing.
    auto storing = storeResultSnapshot(tripGpsInputFingerprint(trip, links), now, computed, trip);
    co_await std::move(storing);
    stopIfAccountEnded();
    if (m_cache)
        m_cache->put(tripActualsCacheKey(trip, links), computed, now);
    co_return computed;
}

// Without the truck links nothing can be resolved, so a failure to fetch them ends the whole call.
// Snapshots only save work: if they can't be read, the trips are answered from the later steps.
QCoro::Task<QHash<QString, TripActualDistanceResult>> TripGpsActualsResolver::resolveTrips(QList<Trip> trips,
    TripActualsProgress progress)
{
    QHash<QString, TripActualDistanceResult> results;
    const auto stopped = [&progress] { return progress.stopped && progress.stopped(); };
    if (trips.isEmpty() || stopped())
        co_return results;
    auto fetchingLinks = m_links.fetchTruckProviderLinks();
    const QHash<QString, QList<GpsTruckProviderLink>> byTruck = groupTruckProviderLinks(co_await std::move(fetchingLinks));
    if (!m_account)
        throw OwnerGoneError();
    QList<QString> ids;
    for (const Trip& trip : trips)
        ids.append(trip.id);
    QHash<QString, TripGpsSnapshot> snapshots;
    try {
        auto reading = m_store.readSnapshots(ids);
        snapshots = co_await std::move(reading);
    } catch (const std::exception& error) {
        if (cutShort(error))
            throw;
        qCWarning(lcTripActuals) << "GPS actuals snapshots unavailable:" << error.what();
    }
    if (!m_account)
        throw OwnerGoneError();
    // Newest first, so that the rows on top fill first.
    std::stable_sort(trips.begin(), trips.end(), [](const Trip& a, const Trip& b) {
        // Orders by the earliest activity of a trip, or by its creation time when it has no
        // activities.
        const auto first = [](const Trip& trip) {
            std::optional<Instant> earliest;
            for (const TripActivity& stop : trip.activities) {
                if (!earliest || actualsInstant(stop.dateTime) < *earliest)
                    earliest = actualsInstant(stop.dateTime);
            }
            return earliest ? *earliest : actualsInstant(trip.createdAt);
        };
        return first(b) < first(a);
    });
    // Four workers take the next work order as each finishes. Once a request of one was cut short,
    // no further work order starts and the resolution ends as that request did.
    auto next = std::make_shared<qsizetype>(0);
    std::exception_ptr cut;
    // Captures by reference, and a coroutine made from a lambda reads its captures from the lambda
    // object. Both this object and the locals must therefore outlive the workers, which is why all
    // of them are awaited before the function returns.
    const auto worker = [&]() -> QCoro::Task<void> {
        while (*next < trips.size() && !stopped() && m_account && !cut) {
            // Reading and advancing the index happen with no wait in between, so two workers don't
            // take the same trip.
            const Trip trip = trips.at((*next)++);
            const QString truck = trip.truckId ? trip.truckId->trimmed() : QString();
            const QList<GpsTruckProviderLink> links = truck.isEmpty() ? QList<GpsTruckProviderLink>() : byTruck.value(truck);
            const std::optional<TripGpsSnapshot> snapshot =
                snapshots.contains(trip.id) ? std::optional(snapshots.value(trip.id)) : std::nullopt;
            TripActualDistanceResult result;
            try {
                auto resolving = resolveTrip(trip, links, snapshot);
                result = co_await std::move(resolving);
            } catch (const AccountEnded&) {
                co_return;
            } catch (const std::exception& error) {
                if (cutShort(error)) {
                    // The first cut-short request decides how the resolution ends; later ones are
                    // usually its consequence and aren't kept.
                    if (!cut)
                        cut = std::current_exception();
                    co_return;
                }
                qCWarning(lcTripActuals) << "GPS actual distance unavailable:" << error.what();
                // A failed trip still gets a default result and is still reported, so the view
                // waiting for it isn't left open. Nothing was stored for it, so a later call tries
                // again.
                result = TripActualDistanceResult{};
            }
            // The caller may have stopped while the trip was being measured. Its result is then
            // dropped without a callback.
            if (stopped())
                co_return;
            results.insert(trip.id, result);
            if (progress.each)
                progress.each(trip.id, result);
        }
    };
    std::vector<QCoro::Task<void>> running;
    // A QCoro task starts running as soon as it is created, so the workers run side by side
    // although they are awaited one after another below.
    for (int i = 0; i < kMostActualsResolutions; ++i)
        running.push_back(worker());
    for (QCoro::Task<void>& task : running)
        co_await std::move(task);
    // The end of the account takes precedence over a cut-short request, which it may itself have
    // caused.
    if (!m_account)
        throw OwnerGoneError();
    if (cut)
        std::rethrow_exception(cut);
    co_return results;
}

namespace {

// Shared body of the three entry functions. An account whose history store isn't the backend one,
// or an empty id list, gives an empty map instead of an error.
QCoro::Task<QHash<QString, TripActualDistanceResult>> resolveTripGpsActuals(ProviderContainer& account, QList<QString> tripIds,
    TripActualsProgress progress, TripActualsOptions options)
{
    auto* store = dynamic_cast<BackendTripGpsTracks*>(&account.read(tripGpsHistoryStoreProvider));
    if (!store || tripIds.isEmpty())
        co_return QHash<QString, TripActualDistanceResult>();
    const AsyncGuard::Ticket alive = account.lifetimeTicket();
    TripsRepository& trips = account.read(tripsRepositoryProvider);
    auto reading = trips.fetchTripsByIds(tripIds);
    QList<Trip> found = co_await std::move(reading);
    // The services below are read from the account, so this check has to come before them.
    if (!alive)
        throw OwnerGoneError();
    TripArrivalSyncService arrivals(account.read(backendClientProvider), trips, account.read(gpsAccountRegistryProvider),
        account.clock());
    arrivals.followOwner(alive);
    TripGpsActualsResolver resolver(*store, account.read(gpsFleetLinkRepositoryProvider), account.read(gpsAccountRegistryProvider),
        trips, account.clock(), alive, options.useCache ? &account.read(tripActualsMemoryCacheProvider) : nullptr, &arrivals,
        options.lookBack);
    auto resolving = resolver.resolveTrips(std::move(found), std::move(progress));
    // Awaited here instead of handing the task on: the resolver and the arrivals service are
    // locals of this coroutine and must live until the last trip is done.
    co_return co_await std::move(resolving);
}

} // namespace

QCoro::Task<QHash<QString, TripActualDistanceResult>> watchTripGpsActuals(ProviderContainer& account, QList<QString> tripIds)
{
    return resolveTripGpsActuals(account, std::move(tripIds), {}, {});
}

QCoro::Task<QHash<QString, TripActualDistanceResult>> watchTripGpsActualsWith(ProviderContainer& account, QList<QString> tripIds,
    TripActualsOptions options)
{
    return resolveTripGpsActuals(account, std::move(tripIds), {}, options);
}

// Reports each trip through the callback as soon as it is resolved, so the order is that of
// finishing, not that of the ids. The returned map holds the same results at the end.
QCoro::Task<QHash<QString, TripActualDistanceResult>> streamTripGpsActuals(ProviderContainer& account, QList<QString> tripIds,
    TripActualsProgress progress)
{
    return resolveTripGpsActuals(account, std::move(tripIds), std::move(progress), {});
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::TripActualDistanceResult)
