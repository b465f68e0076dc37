/*
 * Works out how long trucks stay at a loading address, from the tracks of past work orders.
 * statisticsFor picks the newest work orders that loaded there, reads their stored points, asks
 * the GPS providers for those that show no visit, and passes everything to
 * computeLoadingVisitStatistics. Results are cached by address and position. Failures of the track
 * store, the links or the providers only reduce the data, while a failure to read the work orders
 * reaches the caller. After each suspension the guard's ticket is tested before members are used
 * again.
 */
#include "partners/api/GpsLoadingVisitService.h"

#include "core/util/SofiaTime.h"
#include "core/util/TextHelpers.h"

#include <QHashFunctions>

#include <algorithm>
#include <limits>
#include <vector>

namespace quorvane {

namespace {

// A stop's zone-less planned time is Sofia's wall clock, whatever this computer's zone.
std::int64_t utcMicros(const Instant& instant)
{
    return sofiaToUtc(instant).microsSinceEpoch();
}

// Instants count in microseconds: 90 seconds adds 90,000,000. A negative duration moves back, as
// the start of the track window does.
Instant plus(const Instant& instant, std::chrono::seconds by)
{
    return instant.addMicros(std::int64_t(by.count()) * 1000000);
}

// The same test as in computeLoadingVisitStatistics. If the two differed, work orders would be
// chosen here whose stops are then not measured there.
bool isMatchingLoadingStop(const TripActivity& stop, const QString& address)
{
    return stop.type == TripActivityType::loading && looseNameMatch(address, stop.address);
}

// The most recent change of a link, or the earliest time when it names none.
std::int64_t changedAt(const GpsTruckProviderLink& link)
{
    if (link.updatedAt)
        return utcMicros(*link.updatedAt);
    if (link.createdAt)
        return utcMicros(*link.createdAt);
    // The smallest value puts undated links last among links with the same active flag.
    return std::numeric_limits<std::int64_t>::min();
}

} // namespace

// A work order without stored points gets an empty track, as value() returns an empty list for an
// unknown id.
TripWithTrack pairTripWithTrack(const Trip& trip, const QHash<QString, QList<GpsHistoryPoint>>& pointsByTrip)
{
    return TripWithTrack{trip, pointsByTrip.value(trip.id)};
}

// Sorts before grouping, so each truck's list keeps the order: active links first, then the most
// recently changed. An active link changed in March comes before an inactive one changed in May.
// fetchProviderTrack relies on this, as it stops at the first link that yields points.
QHash<QString, QList<GpsTruckProviderLink>> groupTruckProviderLinks(QList<GpsTruckProviderLink> links)
{
    std::stable_sort(links.begin(), links.end(), [](const GpsTruckProviderLink& a, const GpsTruckProviderLink& b) {
        if (a.isActive != b.isActive)
            return a.isActive;
        return changedAt(a) > changedAt(b);
    });
    QHash<QString, QList<GpsTruckProviderLink>> grouped;
    for (const GpsTruckProviderLink& link : std::as_const(links))
        grouped[link.truckId].append(link);
    return grouped;
}

// True when at least one link of the truck belongs to an account with no client yet. A work order
// without a truck, or a truck without links, needs no sign-in, since nothing can be fetched for
// it.
bool needsRememberedSignIn(const Trip& trip, const QHash<QString, QList<GpsTruckProviderLink>>& links,
    const GpsAccountRegistry& accounts)
{
    const QString truckId = trip.truckId.value_or(QString()).trimmed();
    if (truckId.isEmpty())
        return false;
    const QList<GpsTruckProviderLink> own = links.value(truckId);
    return std::any_of(own.cbegin(), own.cend(),
        [&](const GpsTruckProviderLink& link) { return !accounts.hasClientForAccount(link.accountId); });
}

// With matching loadings at 08:00 and 14:00 and now at 12:00 the answer is 08:00: a planned time
// still ahead can't have a visit to measure. No such stop gives nullopt, which drops the work
// order.
std::optional<Instant> latestMatchingLoadingTime(const Trip& trip, const QString& address, const Instant& now)
{
    std::optional<Instant> latest;
    for (const TripActivity& stop : trip.activities) {
        if (!isMatchingLoadingStop(stop, address) || utcMicros(stop.dateTime) > utcMicros(now))
            continue;
        if (!latest || utcMicros(stop.dateTime) > utcMicros(*latest))
            latest = stop.dateTime;
    }
    return latest;
}

// The time span to ask the providers for. Each matching stop gives its own window, and the result
// runs from the earliest start to the latest end, so one request covers several loadings of the
// same work order.
std::optional<std::pair<Instant, Instant>> providerTrackWindow(const Trip& trip, const QString& address, const Instant& now)
{
    std::optional<Instant> from;
    std::optional<Instant> to;
    const QList<TripActivity>& stops = trip.activities;
    for (qsizetype i = 0; i < stops.size(); ++i) {
        if (!isMatchingLoadingStop(stops[i], address))
            continue;
        // The window goes to the providers as UTC instants.
        const Instant planned = sofiaToUtc(stops[i].dateTime);
        const Instant start = plus(planned, -std::chrono::duration_cast<std::chrono::seconds>(LoadingVisitSettings::windowBefore));
        Instant end = plus(planned, LoadingVisitSettings::windowAfter);
        // The following stop can end the window early. For a loading at 08:00 and a next stop at
        // 09:00, the end is the earlier of 08:00 plus windowAfter and 09:00 plus
        // windowAfterNextStop.
        if (i + 1 < stops.size()) {
            const Instant afterNext = plus(sofiaToUtc(stops[i + 1].dateTime), LoadingVisitSettings::windowAfterNextStop);
            if (utcMicros(afterNext) < utcMicros(end))
                end = afterNext;
        }
        // There is no track beyond the present. For a loading whose window starts after now, this
        // puts the end before the start, and the last check then returns no window.
        if (utcMicros(now) < utcMicros(end))
            end = now;
        if (!from || utcMicros(start) < utcMicros(*from))
            from = start;
        if (!to || utcMicros(end) > utcMicros(*to))
            to = end;
    }
    if (!from || !to || utcMicros(*from) >= utcMicros(*to))
        return std::nullopt;
    return std::make_pair(*from, *to);
}

GpsLoadingVisitService::GpsLoadingVisitService(LoadingVisitTripSource trips, GpsFleetLinkRepository& links,
    GpsAccountRegistry& accounts, TripGpsHistoryStore& tracks, Clock& clock)
    : m_trips(std::move(trips)), m_links(links), m_accounts(accounts), m_tracks(tracks), m_clock(clock)
{
}

GpsLoadingVisitService::~GpsLoadingVisitService() = default;

// Answers from the cache, or computes in stages: choose work orders, read stored points, fetch
// what is lacking, measure. A result of default statistics after a failed ticket means the work
// was abandoned; it is not cached.
QCoro::Task<LoadingVisitStatistics> GpsLoadingVisitService::statisticsFor(QString address, std::optional<double> lat,
    std::optional<double> lng)
{
    const QString normalized = normalizeSearchText(address);
    // An address with nothing to search by would have no useful match, so it returns before the
    // cache and the work orders are touched.
    if (normalized.isEmpty())
        co_return computeLoadingVisitStatistics(address, {});
    const QString key = loadingVisitCacheKey(lat, lng, normalized);
    if (const auto it = m_cache.constFind(key); it != m_cache.cend()) {
        const auto age = std::chrono::microseconds(utcMicros(m_clock.now()) - utcMicros(it->computedAt));
        if (age <= LoadingVisitSettings::cacheLifetime)
            co_return it->statistics;
    }
    // Taken before the first suspension, so that it covers all the awaits below.
    const AsyncGuard::Ticket ticket = m_guard.ticket();
    const Instant now = m_clock.now();
    auto loadTrips = m_trips(address, now);
    const QList<Trip> trips = co_await std::move(loadTrips);
    if (!ticket)
        co_return LoadingVisitStatistics{};

    // The work orders with a matching loading stop planned by now, newest first.
    QList<std::pair<Instant, Trip>> matching;
    for (const Trip& trip : trips) {
        if (const std::optional<Instant> planned = latestMatchingLoadingTime(trip, address, now))
            matching.append({*planned, trip});
    }
    std::stable_sort(matching.begin(), matching.end(),
        [](const auto& a, const auto& b) { return utcMicros(a.first) > utcMicros(b.first); });
    // The cut must follow the sort: it keeps the newest work orders and drops the oldest.
    if (matching.size() > kMostWorkOrders)
        matching.resize(kMostWorkOrders);
    // The empty answer is cached too, so an address without loadings does not read the work orders
    // again on each look.
    if (matching.isEmpty()) {
        const LoadingVisitStatistics empty = computeLoadingVisitStatistics(address, {});
        m_cache.insert(key, Cached{now, empty});
        co_return empty;
    }

    QHash<QString, QList<GpsHistoryPoint>> stored;
    // Ids are read in chunks of kStoredReadChunk, the last one taking what is left. A chunk that
    // fails costs only its own tracks.
    for (qsizetype from = 0; from < matching.size(); from += kStoredReadChunk) {
        QList<QString> ids;
        for (qsizetype i = from; i < std::min<qsizetype>(from + kStoredReadChunk, matching.size()); ++i)
            ids.append(matching[i].second.id);
        try {
            auto read = m_tracks.readPoints(std::move(ids));
            const QHash<QString, QList<GpsHistoryPoint>> chunk = co_await std::move(read);
            for (auto it = chunk.cbegin(); it != chunk.cend(); ++it)
                stored.insert(it.key(), it.value());
        } catch (...) {
            // Without stored points the providers are asked instead.
        }
        if (!ticket)
            co_return LoadingVisitStatistics{};
    }

    std::vector<TripWithTrack> candidates;
    candidates.reserve(size_t(matching.size()));
    QList<qsizetype> queued;
    // Measures each work order alone to see whether its stored points are enough. A visit over the
    // limit is also a finding, so only tracks with neither a visit nor an excluded one are queued.
    // The list is newest first, so the newest get the limited provider requests.
    for (const auto& [planned, trip] : std::as_const(matching)) {
        candidates.push_back(pairTripWithTrack(trip, stored));
        const LoadingVisitStatistics own = computeLoadingVisitStatistics(address, {candidates.back()});
        if (own.visitMicros.isEmpty() && own.excludedOverLimit == 0 && queued.size() < kMostProviderFetches)
            queued.append(qsizetype(candidates.size()) - 1);
    }

    if (!queued.isEmpty()) {
        QList<GpsTruckProviderLink> links;
        try {
            auto fetchLinks = m_links.fetchTruckProviderLinks();
            links = co_await std::move(fetchLinks);
        } catch (...) {
            // No links: nothing to fetch.
        }
        if (!ticket)
            co_return LoadingVisitStatistics{};
        // Named here because the workers refer to it until they are all awaited.
        const QHash<QString, QList<GpsTruckProviderLink>> grouped = groupTruckProviderLinks(std::move(links));
        // Signs in once before the workers start, and only if a queued work order needs it, so
        // that they find the clients ready.
        const bool signIn = std::any_of(queued.cbegin(), queued.cend(),
            [&](qsizetype i) { return needsRememberedSignIn(candidates[size_t(i)].trip, grouped, m_accounts); });
        if (signIn) {
            try {
                auto signing = m_accounts.signInRememberedAccounts();
                co_await std::move(signing);
            } catch (...) {
                // The accounts that could not sign in are skipped below.
            }
            if (!ticket)
                co_return LoadingVisitStatistics{};
        }
        // Up to three workers take the queued work orders one after the other.
        auto next = std::make_shared<qsizetype>(0);
        // The workers share one counter. An index is read and raised with no suspension in
        // between, so workers resumed on the same thread don't take the same work order. With five
        // queued and three workers, 0, 1 and 2 start at once and whoever finishes first takes 3.
        // The captures live in this lambda object and not in the coroutine frames, so it must
        // outlive the tasks.
        const auto worker = [this, next, &queued, &candidates, &grouped, address, ticket]() -> QCoro::Task<void> {
            while (ticket && *next < queued.size()) {
                TripWithTrack& candidate = candidates[size_t(queued[(*next)++])];
                auto fetch = fetchProviderTrack(candidate, address, grouped, ticket);
                co_await std::move(fetch);
            }
        };
        std::vector<QCoro::Task<void>> workers;
        // A QCoro task starts running when it is called, so the workers are already under way
        // together before the loop below awaits the first.
        for (qsizetype i = 0; i < std::min<qsizetype>(kMostFetchWorkers, queued.size()); ++i)
            workers.push_back(worker());
        for (QCoro::Task<void>& running : workers)
            co_await running;
        if (!ticket)
            co_return LoadingVisitStatistics{};
    }

    // Measured again over all candidates, as the workers may have added points to some tracks.
    const LoadingVisitStatistics statistics =
        computeLoadingVisitStatistics(address, QList<TripWithTrack>(candidates.begin(), candidates.end()));
    m_cache.insert(key, Cached{m_clock.now(), statistics});
    co_return statistics;
}

// Fills one candidate's track from its truck's GPS links and stores the points for later looks.
// The candidate and the links are references, so the caller must keep both in place until the task
// ends; statisticsFor holds them in its frame and does not grow the vector meanwhile.
QCoro::Task<void> GpsLoadingVisitService::fetchProviderTrack(TripWithTrack& candidate, QString address,
    const QHash<QString, QList<GpsTruckProviderLink>>& links, AsyncGuard::Ticket ticket)
{
    const QString truckId = candidate.trip.truckId.value_or(QString()).trimmed();
    const QList<GpsTruckProviderLink> own = links.value(truckId);
    if (truckId.isEmpty() || own.isEmpty())
        co_return;
    const auto window = providerTrackWindow(candidate.trip, address, m_clock.now());
    if (!window)
        co_return;
    for (const GpsTruckProviderLink& link : own) {
        QList<GpsHistoryPoint> points;
        try {
            auto history = m_accounts.history(link.accountId, link.vehicleId, window->first, window->second);
            points = co_await std::move(history);
        } catch (...) {
            points.clear(); // this link failed: the next one is tried
        }
        if (!ticket)
            co_return;
        // A failed link and one without points end up here alike, and the next link gets its turn.
        if (points.isEmpty())
            continue;
        std::stable_sort(points.begin(), points.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
            return utcMicros(a.happens) < utcMicros(b.happens);
        });
        // Written in batches of kStoreBatch, with mid() shortening the last one. Were the batch
        // 500, then 1,200 points would go as 500, 500 and 200. A failed batch does not stop the
        // ones after it.
        for (qsizetype from = 0; from < points.size(); from += kStoreBatch) {
            try {
                auto store = m_tracks.storePoints(candidate.trip.id, link.vehicleId, points.mid(from, kStoreBatch));
                co_await std::move(store);
            } catch (...) {
                // Not stored: the next look asks the provider again.
            }
            if (!ticket)
                co_return;
        }
        // Uses the fetched points even if storing them failed. The return ends the search: points
        // of two links are not mixed.
        candidate.points = mergeTrackPoints(candidate.points, points);
        co_return;
    }
}

// Unless a subclass says otherwise, each account's stored login id is its own id.
QCoro::Task<QHash<QString, QString>> GpsFleetLinkRepository::storedLoginIdsOf(QList<GpsAccount> enabledAccounts)
{
    QHash<QString, QString> same;
    for (const GpsAccount& account : enabledAccounts)
        same.insert(account.id, account.id);
    co_return same;
}

// Without links fetchProviderTrack returns at once, so statistics rest on stored points alone.
QCoro::Task<QList<GpsTruckProviderLink>> NoGpsFleetLinks::fetchTruckProviderLinks()
{
    co_return QList<GpsTruckProviderLink>();
}

// No id has an entry in the answer, so each work order starts with an empty track.
QCoro::Task<QHash<QString, QList<GpsHistoryPoint>>> NoTripGpsHistory::readPoints(QList<QString>)
{
    co_return QHash<QString, QList<GpsHistoryPoint>>();
}

QCoro::Task<void> NoTripGpsHistory::storePoints(QString, QString, QList<GpsHistoryPoint>)
{
    co_return;
}

// A store that keeps no routes answers that there is none; storeRoute below likewise drops what it
// gets.
QCoro::Task<std::optional<TripGpsStoredRoute>> TripGpsHistoryStore::readSnapshotRoute(QString, QString)
{
    co_return std::nullopt;
}

QCoro::Task<void> TripGpsHistoryStore::storeRoute(Instant, QString, QList<QList<double>>, Instant, Instant, QString)
{
    co_return;
}

// An absent coordinate is hashed as -1000, outside the range of degrees, and the two flags also
// set it apart from a present one.
size_t qHash(const LoadingVisitQuery& query, size_t seed)
{
    return qHashMulti(seed, query.address, query.lat.value_or(-1000.0), query.lng.value_or(-1000.0), bool(query.lat),
        bool(query.lng));
}

// ref and query are taken by value and so live in the frame while the service works.
QCoro::Task<LoadingVisitStatistics> loadLoadingVisitStatistics(Ref ref, LoadingVisitQuery query)
{
    GpsLoadingVisitService& service = ref.watch(gpsLoadingVisitServiceProvider);
    auto statistics = service.statisticsFor(query.address, query.lat, query.lng);
    co_return co_await std::move(statistics);
}

} // namespace quorvane

namespace quorvane {

const Provider<GpsFleetLinkRepository> gpsFleetLinkRepositoryProvider{"gpsFleetLinkRepository",
    ProviderScope::account, [](Ref&) { return std::make_shared<NoGpsFleetLinks>(); }};

const Provider<TripGpsHistoryStore> tripGpsHistoryStoreProvider{"tripGpsHistoryStore", ProviderScope::account,
    [](Ref&) { return std::make_shared<NoTripGpsHistory>(); }};

// This source yields no work orders, so statisticsFor ends with the cached empty answer.
const Provider<LoadingVisitTripSource> loadingVisitTripsProvider{"loadingVisitTrips", ProviderScope::account,
    [](Ref&) { return LoadingVisitTripSource([](QString, Instant) -> QCoro::Task<QList<Trip>> { co_return QList<Trip>(); }); }};

// The service gets its collaborators by reference, and watching them here ties it to the providers
// that own them.
const Provider<GpsLoadingVisitService> gpsLoadingVisitServiceProvider{"gpsLoadingVisitService",
    ProviderScope::account, [](Ref& ref) {
        return std::make_unique<GpsLoadingVisitService>(ref.watch(loadingVisitTripsProvider),
            ref.watch(gpsFleetLinkRepositoryProvider), ref.watch(gpsAccountRegistryProvider),
            ref.watch(tripGpsHistoryStoreProvider), ref.clock());
    }};

const FutureProviderFamily<LoadingVisitStatistics, LoadingVisitQuery> loadingVisitStatisticsProvider{
    "loadingVisitStatistics", ProviderScope::account, loadLoadingVisitStatistics};

} // namespace quorvane
