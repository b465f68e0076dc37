#pragma once

// The scheduler and cache behind a provider client's history stream: the wanted range is cut
// against the chunks already held (kept 300 s, at most 128), identical running chunk requests are
// joined, the last 30 s of a range that ends now are read again, at most `limit` chunk requests
// run at once (one fewer for 30 s after the provider showed pressure), and whatever arrives after
// the account changed is thrown away. Events carry only cached points, so data of an older scope
// never shows.

#include "gps/history/GpsSharedResult.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "domain/gps/GpsProviderClient.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

// Raised inside the coordinator for a chunk request that nobody waits for any more; it never
// reaches a stream.
class HistoryRequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "History request cancelled"; }
};

class GpsHistoryCoordinator {
public:
    static constexpr std::chrono::seconds kCacheLife{300};
    static constexpr std::chrono::seconds kPressurePeriod{30};
    static constexpr std::chrono::seconds kLiveTail{30};
    static constexpr int kCacheLimit = 128;

    using ChunkFetch = std::function<QCoro::Task<QList<GpsHistoryPoint>>(GpsHistoryInterval)>;
    using ChunkSplitter = std::function<QList<GpsHistoryInterval>(Instant from, Instant to)>;

    struct Counters {
        int cacheHits = 0;
        int coalesced = 0;
        int externalRequests = 0;
        int retries = 0;
        int pressureEvents = 0;
        int failures = 0;
    };

    GpsHistoryCoordinator(QString providerWord, int limit, Clock& clock);
    ~GpsHistoryCoordinator();
    GpsHistoryCoordinator(const GpsHistoryCoordinator&) = delete;
    GpsHistoryCoordinator& operator=(const GpsHistoryCoordinator&) = delete;

    // Loads [from, to] to `listening` and ends with the last event. A failed chunk does not end the
    // stream; it shows in the events' failed ranges. The splitter's failure ends it, and so does a
    // chunk whose request the client aborted (no event follows that): the load was cut off, not
    // short of data.
    QCoro::Task<GpsHistoryProgress> streamHistory(Instant from, Instant to, QString operationKey, ChunkFetch fetch,
        ChunkSplitter split, GpsHistoryListening listening);

    void reset();
    // Another account: reset, then take it as the scope.
    void rescope(const QString& accountId);
    // A client's retry found the provider overloaded: one slot fewer for 30 s.
    void notePressure();
    // A client repeats a chunk request.
    void noteRetry();

    // The parts of [start, end] that `ranges` leave uncovered, with microsecond edges.
    static QList<GpsHistoryInterval> uncoveredRanges(Instant start, Instant end, QList<GpsHistoryInterval> ranges);

    const QString& scope() const { return m_scope; }
    int generation() const { return m_generation; }
    const Counters& counters() const { return m_counters; }
    qsizetype cacheEntries() const { return m_cache.size(); }

private:
    struct CacheEntry {
        QString key;
        GpsHistoryInterval range;
        QList<GpsHistoryPoint> points;
        Instant fetchedAt;
    };
    struct InFlight {
        QString key;
        GpsHistoryInterval range;
        std::shared_ptr<GpsSharedResult<QList<GpsHistoryPoint>>> result; // set once the request runs
        bool coalesced = false;
    };
    struct Waiter {
        bool fired = false;
        std::coroutine_handle<> handle;
    };
    struct WaiterAwaiter {
        explicit WaiterAwaiter(Waiter* w) : waiter(w) {}
        Waiter* waiter;
        bool await_ready() const noexcept { return waiter->fired; }
        void await_suspend(std::coroutine_handle<> h) { waiter->handle = h; }
        void await_resume() const noexcept {}
    };
    struct Load;

    QList<GpsHistoryPoint> cachedPoints(const QString& fullKey, Instant from, Instant to) const;
    GpsHistoryProgress progress(const Load& load, bool last) const;
    void pruneCache();
    void storeChunk(CacheEntry entry);
    void wakeWaiters();
    int slotLimit() const;
    void log(const QString& operation, const QString& event) const;
    std::shared_ptr<InFlight> requestChunk(ChunkFetch fetch, const QString& fullKey, GpsHistoryInterval range,
        std::shared_ptr<bool> cancelled);
    static QCoro::Task<QList<GpsHistoryPoint>> runChunk(GpsHistoryCoordinator* self, AsyncGuard::Ticket ticket,
        ChunkFetch fetch, QString fullKey, QString chunkKey, GpsHistoryInterval range, std::shared_ptr<bool> cancelled,
        std::weak_ptr<InFlight> entry, int generation);
    static QCoro::Task<void> await(std::shared_ptr<InFlight> entry, std::shared_ptr<Load> load, GpsHistoryCoordinator* self,
        AsyncGuard::Ticket ticket);

    QString m_provider;
    int m_limit;
    Clock& m_clock;
    QList<CacheEntry> m_cache; // oldest first
    QHash<QString, std::shared_ptr<InFlight>> m_inFlight;
    std::vector<std::shared_ptr<Waiter>> m_waiters;
    QString m_scope = QStringLiteral("unscoped");
    int m_generation = 0;
    int m_active = 0;
    std::optional<Instant> m_pressureUntil;
    Counters m_counters;
    AsyncGuard m_guard;
};

} // namespace quorvane
