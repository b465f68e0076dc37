/*
 * Serves a window of GPS history as progress events, from cached chunks and external requests for
 * the rest. streamHistory() plans the ranges to fetch, requestChunk() starts or joins a request
 * for each, runChunk() waits for a slot, fetches and stores, and await() reports as each one ends.
 * Events take their points from the cache, not from a request's result, so a chunk is stored
 * before its waiters go on. Ranges include both ends, in microseconds. After a co_await the ticket
 * is checked before the coordinator is touched, as it may be gone.
 */
#include "gps/history/GpsHistoryCoordinator.h"

#include "core/backend/BackendErrorClassification.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMap>

#include <algorithm>

// Development aids: shown only when the category is turned on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcGpsHistory, "quorvane.gps.history", QtWarningMsg)

namespace quorvane {

namespace {

std::int64_t historyMicros(const Instant& instant)
{
    return instant.toUtc().microsSinceEpoch();
}

Instant historyInstant(std::int64_t micros)
{
    return Instant::fromUtcMicros(micros);
}

// Both ends count as inside: 0 to 10 and 10 to 20 overlap, 0 to 9 and 10 to 20 do not.
bool overlapsRange(const GpsHistoryInterval& range, std::int64_t from, std::int64_t to)
{
    return historyMicros(range.end) >= from && historyMicros(range.start) <= to;
}

GpsHistoryInterval historyInterval(std::int64_t start, std::int64_t end)
{
    GpsHistoryInterval range;
    range.start = historyInstant(start);
    range.end = historyInstant(end);
    return range;
}

// 17 significant digits tell any two different doubles apart, so cachedPoints() can use the text
// as a key; 0.1 becomes 0.10000000000000001.
QString shortestNumber(double value)
{
    return QString::number(value, 'g', 17);
}

constexpr std::int64_t kMicrosPerSecond = 1000000;

} // namespace

// The state of one streamHistory() call, shared with its await() watchers. `chunks` serves only to
// count progress; the requests are planned separately, and `pending` counts those not yet ended.
struct GpsHistoryCoordinator::Load {
    std::int64_t from = 0;
    std::int64_t to = 0;
    QString fullKey;
    QList<GpsHistoryInterval> chunks;
    QList<GpsHistoryInterval> failed;
    qsizetype pending = 0;
    GpsHistoryListening listening;
    // The latest event, which is also what the call returns; it stays at its defaults if no event
    // was made.
    GpsHistoryProgress last;
    // The first chunk's request that the client aborted (it was disposed or signed out): the
    // load ends with it.
    std::exception_ptr aborted;
};

GpsHistoryCoordinator::GpsHistoryCoordinator(QString providerWord, int limit, Clock& clock)
    : m_provider(std::move(providerWord))
    , m_limit(limit)
    , m_clock(clock)
{
}

GpsHistoryCoordinator::~GpsHistoryCoordinator()
{
    // Waiting requests end as cancelled rather than never.
    m_guard.advance();
    // Must follow advance(), because it resumes the waiters on the spot: with a ticket still valid
    // they could start a request on a coordinator that is being destroyed.
    wakeWaiters();
}

// Running requests are not stopped. They keep their slots until they end, which is why m_active is
// left alone, and the new generation keeps their points out of the cache.
void GpsHistoryCoordinator::reset()
{
    ++m_generation;
    m_cache.clear();
    m_inFlight.clear();
    m_pressureUntil.reset();
    wakeWaiters();
}

void GpsHistoryCoordinator::rescope(const QString& accountId)
{
    if (accountId == m_scope)
        return;
    reset();
    m_scope = accountId;
}

// Lowers slotLimit() for kPressurePeriod from now; another call during that time moves the end on.
// Woken waiters only check the limit again.
void GpsHistoryCoordinator::notePressure()
{
    m_pressureUntil = m_clock.now().toUtc().addSecs(kPressurePeriod.count());
    ++m_counters.retries;
    ++m_counters.pressureEvents;
    wakeWaiters();
    log(QStringLiteral("request"), QStringLiteral("retry"));
    log(QStringLiteral("scheduler"), QStringLiteral("provider_pressure"));
}

void GpsHistoryCoordinator::noteRetry()
{
    ++m_counters.retries;
    log(QStringLiteral("request"), QStringLiteral("retry"));
}

void GpsHistoryCoordinator::log(const QString& operation, const QString& event) const
{
    qCDebug(lcGpsHistory).noquote() << QLatin1String("GPS history coordinator: provider=") + m_provider
            + QLatin1String(" operation=") + operation + QLatin1String(" event=") + event;
}

// Clips the ranges to the window, sorts them by start and moves a cursor over them. For 0 to 100
// with 10 to 20, 15 to 40 and 90 to 120, the gaps are 0 to 9 and 41 to 89. As both ends are
// inclusive, a gap stops one microsecond before a range and the cursor goes on one after it. A
// start later than the end gives no gaps.
QList<GpsHistoryInterval> GpsHistoryCoordinator::uncoveredRanges(Instant start, Instant end, QList<GpsHistoryInterval> ranges)
{
    const std::int64_t from = historyMicros(start);
    const std::int64_t to = historyMicros(end);
    std::vector<std::pair<std::int64_t, std::int64_t>> clipped;
    for (const GpsHistoryInterval& range : ranges)
        clipped.emplace_back(std::max(from, historyMicros(range.start)), std::min(to, historyMicros(range.end)));
    std::stable_sort(clipped.begin(), clipped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<GpsHistoryInterval> gaps;
    std::int64_t cursor = from;
    for (const auto& [rangeStart, rangeEnd] : clipped) {
        if (cursor > to)
            break;
        if (rangeEnd < cursor)
            continue;
        if (rangeStart > cursor)
            gaps.append(historyInterval(cursor, rangeStart - 1));
        cursor = std::max(cursor, rangeEnd + 1);
    }
    if (cursor <= to)
        gaps.append(historyInterval(cursor, to));
    return gaps;
}

// Merges the overlapping entries of one key into a list sorted by time. Points outside the window
// are dropped, since an entry may reach beyond it.
QList<GpsHistoryPoint> GpsHistoryCoordinator::cachedPoints(const QString& fullKey, Instant from, Instant to) const
{
    const std::int64_t start = historyMicros(from);
    const std::int64_t end = historyMicros(to);
    QHash<QString, GpsHistoryPoint> byKey;
    QList<QString> order;
    for (const CacheEntry& entry : m_cache) {
        if (entry.key != fullKey || !overlapsRange(entry.range, start, end))
            continue;
        for (const GpsHistoryPoint& point : entry.points) {
            const std::int64_t at = historyMicros(point.happens);
            if (at < start || at > end)
                continue;
            const QString key = QString::number(at) + u':' + shortestNumber(point.position.latitude) + u':'
                + shortestNumber(point.position.longitude);
            if (!byKey.contains(key))
                order.append(key);
            // Same time and position means the same point: the copy from the later cache entry
            // replaces the earlier one. Two positions at one time both stay.
            byKey.insert(key, point);
        }
    }
    QList<GpsHistoryPoint> points;
    points.reserve(order.size());
    for (const QString& key : order)
        points.append(byKey.value(key));
    std::stable_sort(points.begin(), points.end(), [](const GpsHistoryPoint& a, const GpsHistoryPoint& b) {
        return historyMicros(a.happens) < historyMicros(b.happens);
    });
    return points;
}

GpsHistoryProgress GpsHistoryCoordinator::progress(const Load& load, bool last) const
{
    QList<GpsHistoryInterval> cachedRanges;
    for (const CacheEntry& entry : m_cache) {
        if (entry.key == load.fullKey)
            cachedRanges.append(entry.range);
    }
    int completed = 0;
    // A chunk is complete when cached ranges cover it together, whatever their cut: 0 to 49 and 50
    // to 99 complete a chunk of 0 to 99. Failed and running requests add nothing here.
    for (const GpsHistoryInterval& chunk : load.chunks) {
        if (uncoveredRanges(chunk.start, chunk.end, cachedRanges).isEmpty())
            ++completed;
    }
    GpsHistoryProgress event;
    event.points = cachedPoints(load.fullKey, historyInstant(load.from), historyInstant(load.to));
    event.totalChunks = int(load.chunks.size());
    event.completedChunks = std::min(completed, event.totalChunks);
    event.failedRanges = load.failed;
    // Complete means that no request is pending; failedRanges tells what could not be fetched.
    event.isComplete = last;
    return event;
}

// Age counts from the fetch, not from the last use, so a hit does not prolong an entry's life.
void GpsHistoryCoordinator::pruneCache()
{
    const std::int64_t oldest = historyMicros(m_clock.now()) - kCacheLife.count() * kMicrosPerSecond;
    m_cache.removeIf([oldest](const CacheEntry& entry) { return historyMicros(entry.fetchedAt) < oldest; });
}

// Replaces an entry only if key and both ends are equal; entries that merely overlap stay side by
// side, and cachedPoints() removes the duplicates.
void GpsHistoryCoordinator::storeChunk(CacheEntry entry)
{
    const std::int64_t start = historyMicros(entry.range.start);
    const std::int64_t end = historyMicros(entry.range.end);
    m_cache.removeIf([&](const CacheEntry& kept) {
        return kept.key == entry.key && historyMicros(kept.range.start) == start && historyMicros(kept.range.end) == end;
    });
    m_cache.append(std::move(entry));
    // The front holds the entries longest unused, because streamHistory() moves its hits to the
    // back.
    while (m_cache.size() > kCacheLimit)
        m_cache.removeFirst();
}

void GpsHistoryCoordinator::wakeWaiters()
{
    // The list is taken out first, since a resumed request that finds no slot adds a new waiter to
    // m_waiters during this loop.
    const auto waiting = std::move(m_waiters);
    m_waiters.clear();
    for (const auto& waiter : waiting) {
        if (waiter->fired)
            continue;
        waiter->fired = true;
        if (waiter->handle)
            waiter->handle.resume();
    }
}

// One slot fewer under pressure, but at least one: a limit of 3 becomes 2, a limit of 1 stays. A
// request waits only while others are active, and the end of one of those wakes it.
int GpsHistoryCoordinator::slotLimit() const
{
    if (m_pressureUntil && historyMicros(m_clock.now()) < historyMicros(*m_pressureUntil))
        return std::max(1, m_limit - 1);
    return m_limit;
}

std::shared_ptr<GpsHistoryCoordinator::InFlight> GpsHistoryCoordinator::requestChunk(ChunkFetch fetch,
    const QString& fullKey, GpsHistoryInterval range, std::shared_ptr<bool> cancelled)
{
    const QString chunkKey = fullKey + u':' + QString::number(historyMicros(range.start)) + u':'
        + QString::number(historyMicros(range.end));
    // An equal request that is still running is shared. Marking it coalesced keeps it alive in the
    // queue even if the listener that started it cancels.
    if (const auto found = m_inFlight.constFind(chunkKey); found != m_inFlight.cend() && (*found)->result) {
        (*found)->coalesced = true;
        ++m_counters.coalesced;
        log(chunkKey, QStringLiteral("coalesced"));
        return *found;
    }
    auto entry = std::make_shared<InFlight>();
    entry->key = fullKey;
    entry->range = range;
    // Registered before the start, because a QCoro task runs at once up to its first suspension,
    // and runChunk() may reach leave() and look for the entry before start() returns.
    m_inFlight.insert(chunkKey, entry);
    auto result = GpsSharedResult<QList<GpsHistoryPoint>>::start(m_guard.ticket(),
        runChunk(this, m_guard.ticket(), std::move(fetch), fullKey, chunkKey, range, std::move(cancelled), entry, m_generation));
    entry->result = result;
    return entry;
}

QCoro::Task<QList<GpsHistoryPoint>> GpsHistoryCoordinator::runChunk(GpsHistoryCoordinator* self,
    AsyncGuard::Ticket ticket, ChunkFetch fetch, QString fullKey, QString chunkKey, GpsHistoryInterval range,
    std::shared_ptr<bool> cancelled, std::weak_ptr<InFlight> entry, int generation)
{
    // The ticket stands for the coordinator, `cancelled` for the listener that asked first. The
    // latter ends the request only while nobody else has joined it, and only before it has a slot.
    const auto abandoned = [&] {
        const auto held = entry.lock();
        return !ticket || (*cancelled && !(held && held->coalesced));
    };
    const auto leave = [&] {
        if (!ticket)
            return;
        // After a reset() a newer request may stand under the same key, so the entry is removed
        // only if it is this request's own.
        const auto still = self->m_inFlight.constFind(chunkKey);
        if (still != self->m_inFlight.cend() && *still == entry.lock())
            self->m_inFlight.remove(chunkKey);
    };
    // A slot: wait while the active requests are at the limit.
    while (true) {
        if (abandoned()) {
            leave();
            throw HistoryRequestCancelled();
        }
        if (self->m_active < self->slotLimit())
            break;
        auto waiter = std::make_shared<Waiter>();
        self->m_waiters.push_back(waiter);
        WaiterAwaiter awaiter(waiter.get());
        co_await awaiter;
    }
    ++self->m_active;
    ++self->m_counters.externalRequests;
    self->log(chunkKey, QStringLiteral("external_request"));
    QElapsedTimer elapsed;
    elapsed.start();
    std::exception_ptr failure;
    QList<GpsHistoryPoint> points;
    try {
        auto fetching = fetch(range);
        points = co_await std::move(fetching);
    } catch (...) {
        // Kept rather than passed on at once, so that the slot is given back and the waiters are
        // woken on failure too.
        failure = std::current_exception();
    }
    if (ticket) {
        --self->m_active;
        const QString ms = QString::number(elapsed.elapsed()) + QLatin1String("ms");
        if (failure) {
            ++self->m_counters.failures;
            self->log(chunkKey, QLatin1String("failure_") + ms);
        } else {
            // Points fetched before a reset() still go to those who wait for them, but not into
            // the cache of the new scope.
            if (generation == self->m_generation)
                self->storeChunk(CacheEntry{fullKey, range, points, self->m_clock.now()});
            self->log(chunkKey, QLatin1String("success_") + ms);
        }
        leave();
        self->wakeWaiters();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return points;
}

// Waits for one request on behalf of one load. A cancelled request counts as neither failed nor
// aborted; any other error that is not the first abort marks the range as failed.
QCoro::Task<void> GpsHistoryCoordinator::await(std::shared_ptr<InFlight> entry, std::shared_ptr<Load> load,
    GpsHistoryCoordinator* self, AsyncGuard::Ticket ticket)
{
    bool failed = false;
    try {
        auto waiting = GpsSharedResult<QList<GpsHistoryPoint>>::wait(entry->result);
        co_await std::move(waiting);
    } catch (const HistoryRequestCancelled&) {
    } catch (...) {
        if (isAbortedRequestError(std::current_exception()) && !load->aborted)
            load->aborted = std::current_exception();
        else
            failed = true;
    }
    // Counted down before the early returns, so that `pending` is right for the other watchers
    // even when this one sends no event.
    --load->pending;
    if (!ticket || load->aborted)
        co_return;
    if (failed) {
        // Cut to the load's window, since a joined request may belong to a wider one.
        load->failed.append(historyInterval(std::max(load->from, historyMicros(entry->range.start)),
            std::min(load->to, historyMicros(entry->range.end))));
    }
    if (!load->listening.isCancelled()) {
        load->last = self->progress(*load, load->pending == 0);
        load->listening.deliver(load->last);
    }
}

QCoro::Task<GpsHistoryProgress> GpsHistoryCoordinator::streamHistory(Instant from, Instant to, QString operationKey,
    ChunkFetch fetch, ChunkSplitter split, GpsHistoryListening listening)
{
    auto load = std::make_shared<Load>();
    load->from = historyMicros(from);
    load->to = historyMicros(to);
    load->fullKey = m_scope + QLatin1String("::") + operationKey;
    load->listening = listening;
    const int generation = m_generation;
    const auto ticket = m_guard.ticket();

    pruneCache();
    load->chunks = split(historyInstant(load->from), historyInstant(load->to));

    std::vector<std::shared_ptr<InFlight>> joinable;
    for (const auto& running : std::as_const(m_inFlight)) {
        if (running->result && running->key == load->fullKey && overlapsRange(running->range, load->from, load->to))
            joinable.push_back(running);
    }
    QList<CacheEntry> hits;
    // Hits are taken out and appended again, which puts them last in line for removal by
    // storeChunk() and keeps their order among themselves.
    for (qsizetype i = 0; i < m_cache.size();) {
        if (m_cache[i].key == load->fullKey && overlapsRange(m_cache[i].range, load->from, load->to))
            hits.append(m_cache.takeAt(i));
        else
            ++i;
    }
    QList<GpsHistoryInterval> covered;
    if (!hits.isEmpty()) {
        for (const CacheEntry& hit : hits)
            covered.append(hit.range);
        m_cache.append(hits);
        ++m_counters.cacheHits;
        log(operationKey, QStringLiteral("cache_hit"));
    }
    for (const auto& running : joinable)
        covered.append(running->range);

    const std::int64_t now = historyMicros(m_clock.now());
    // Live means that the window reaches into the last kCacheLife before now, or beyond now. Only
    // then is the stretch next to covered data fetched again.
    const bool live = load->to >= now - kCacheLife.count() * kMicrosPerSecond;
    const std::int64_t tail = kLiveTail.count() * kMicrosPerSecond;
    QList<GpsHistoryInterval> planned;
    for (const GpsHistoryInterval& gap : uncoveredRanges(historyInstant(load->from), historyInstant(load->to), covered)) {
        std::int64_t start = historyMicros(gap.start);
        // The gap starts earlier by the tail, to pick up points that came late. If the tail were
        // 60 s, a gap from 10:00:00 would be fetched from 09:59:00, but never from before the
        // window.
        if (live && start > load->from)
            start = std::max(load->from, start - tail);
        planned.append(split(historyInstant(start), gap.end));
    }
    if (live) {
        // One range alone must contain the piece; two that meet inside it do not count.
        const auto coveredBy = [](const QList<GpsHistoryInterval>& ranges, const GpsHistoryInterval& piece) {
            return std::any_of(ranges.cbegin(), ranges.cend(), [&](const GpsHistoryInterval& range) {
                return historyMicros(range.start) <= historyMicros(piece.start)
                    && historyMicros(range.end) >= historyMicros(piece.end);
            });
        };
        QList<GpsHistoryInterval> running;
        for (const auto& entry : joinable)
            running.append(entry->range);
        // The end of a live window is fetched even when it is cached, unless a planned or running
        // request already contains it.
        for (const GpsHistoryInterval& piece :
            split(historyInstant(std::max(load->from, load->to - tail)), historyInstant(load->to))) {
            if (!coveredBy(planned, piece) && !coveredBy(running, piece))
                planned.append(piece);
        }
    }

    std::vector<std::shared_ptr<InFlight>> waits;
    for (const auto& entry : joinable) {
        entry->coalesced = true;
        ++m_counters.coalesced;
        waits.push_back(entry);
    }
    for (const GpsHistoryInterval& chunk : planned) {
        if (listening.isCancelled())
            break;
        waits.push_back(requestChunk(fetch, load->fullKey, chunk, listening.cancelled));
    }
    // Set before any watcher exists, because each one counts it down and takes 0 as the end of the
    // load.
    load->pending = qsizetype(waits.size());
    // Shows cached points before the first request ends. With nothing to wait for, this event is
    // the final one, even if it is empty.
    if (!cachedPoints(load->fullKey, historyInstant(load->from), historyInstant(load->to)).isEmpty() || waits.empty()) {
        load->last = progress(*load, waits.empty());
        listening.deliver(load->last);
    }
    if (waits.empty())
        co_return load->last;

    // All watchers are created, and so started, before the first is awaited; events then come as
    // requests end, not in the order of the list.
    std::vector<QCoro::Task<void>> watchers;
    for (const auto& entry : waits)
        watchers.push_back(await(entry, load, this, ticket));
    for (QCoro::Task<void>& watcher : watchers)
        co_await watcher;
    if (load->aborted)
        std::rethrow_exception(load->aborted);
    // The ticket is tested first, because m_generation may be read only while the coordinator
    // exists.
    if (ticket && generation != m_generation)
        log(QStringLiteral("load"), QStringLiteral("discarded_after_scope_change"));
    co_return load->last;
}

} // namespace quorvane
