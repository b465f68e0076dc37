#pragma once

// Identical provider requests that overlap in time reach the provider once, and results marked as
// cacheable are served again for a while. One coordinator belongs to one provider client; it knows
// nothing of the requests: a caller gives an operation key and the function that makes the
// request. Requests are keyed "<scope>::<operation>", the scope being the bound account.

#include "gps/history/GpsSharedResult.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/BackgroundTask.h"
#include "core/runtime/Clock.h"

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <typeindex>

#include <qcoro/qcorotask.h>

namespace quorvane {

class GpsRequestCoordinator {
public:
    static constexpr int kResultCacheLimit = 96;

    struct Counters {
        int cacheHits = 0;
        int staleHits = 0;
        int coalesced = 0;
        int sent = 0;
        int failed = 0;
    };

    GpsRequestCoordinator(QString providerWord, Clock& clock);

    // The request's result; a request of the same key in flight is joined instead of sent again.
    // With `keepResult` the value is kept for runCached unless a reset came meanwhile.
    template<typename T>
    QCoro::Task<T> run(QString operation, std::function<QCoro::Task<T>()> request, bool keepResult = false);
    // A kept value younger than `maxAge` at once; else with `serveStale` the kept value at once and
    // a refresh behind it, else a fresh kept run.
    template<typename T>
    QCoro::Task<T> runCached(QString operation, std::function<QCoro::Task<T>()> request,
        std::chrono::milliseconds maxAge, bool serveStale = false);

    // Another account: reset, then take it as the scope.
    void rescope(const QString& accountId);
    // Empties the result cache and the requests in flight; those still running end for their
    // callers but are not kept.
    void reset();

    const QString& scope() const { return m_scope; }
    int generation() const { return m_generation; }
    const Counters& counters() const { return m_counters; }
    qsizetype keptResults() const { return qsizetype(m_order.size()); }

private:
    struct Kept {
        std::type_index type;
        std::shared_ptr<void> value;
        Instant storedAt;
    };
    struct Flying {
        std::type_index type;
        std::shared_ptr<int> token;
        std::shared_ptr<void> result; // a GpsSharedResult<type>, set once the request runs
    };
    QString requestKey(const QString& operation) const { return m_scope + QLatin1String("::") + operation; }
    void keep(const QString& key, Kept kept);
    template<typename T>
    static QCoro::Task<T> sendAndSettle(GpsRequestCoordinator* self, AsyncGuard::Ticket ticket, QString key,
        int generation, bool keepResult, std::function<QCoro::Task<T>()> request, std::shared_ptr<int> token);

    QString m_provider;
    Clock& m_clock;
    QHash<QString, Kept> m_kept;
    std::list<QString> m_order; // oldest first
    QHash<QString, Flying> m_inFlight;
    QString m_scope = QStringLiteral("unscoped");
    int m_generation = 0;
    Counters m_counters;
    AsyncGuard m_guard;
};

template<typename T>
QCoro::Task<T> GpsRequestCoordinator::sendAndSettle(GpsRequestCoordinator* self, AsyncGuard::Ticket ticket, QString key,
    int generation, bool keepResult, std::function<QCoro::Task<T>()> request, std::shared_ptr<int> token)
{
    std::exception_ptr failure;
    std::optional<T> value;
    try {
        auto sending = request();
        value.emplace(co_await std::move(sending));
    } catch (...) {
        failure = std::current_exception();
    }
    if (ticket) {
        const auto still = self->m_inFlight.constFind(key);
        if (still != self->m_inFlight.cend() && still->token == token)
            self->m_inFlight.remove(key);
        if (failure)
            ++self->m_counters.failed;
        else if (keepResult && generation == self->m_generation)
            self->keep(key, Kept{std::type_index(typeid(T)), std::make_shared<T>(*value), self->m_clock.now()});
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*value);
}

template<typename T>
QCoro::Task<T> GpsRequestCoordinator::run(QString operation, std::function<QCoro::Task<T>()> request, bool keepResult)
{
    const QString key = requestKey(operation);
    const auto found = m_inFlight.constFind(key);
    if (found != m_inFlight.cend() && found->type == std::type_index(typeid(T)) && found->result) {
        ++m_counters.coalesced;
        return GpsSharedResult<T>::wait(std::static_pointer_cast<GpsSharedResult<T>>(found->result));
    }
    const int generation = m_generation;
    ++m_counters.sent;
    auto token = std::make_shared<int>(0);
    m_inFlight.insert(key, Flying{std::type_index(typeid(T)), token, nullptr});
    auto result = GpsSharedResult<T>::start(
        m_guard.ticket(), sendAndSettle<T>(this, m_guard.ticket(), key, generation, keepResult, std::move(request), token));
    // A request that ended at once has left the map already.
    const auto entry = m_inFlight.find(key);
    if (entry != m_inFlight.end() && entry->token == token)
        entry->result = result;
    return GpsSharedResult<T>::wait(result);
}

template<typename T>
QCoro::Task<T> GpsRequestCoordinator::runCached(QString operation, std::function<QCoro::Task<T>()> request,
    std::chrono::milliseconds maxAge, bool serveStale)
{
    const QString key = requestKey(operation);
    const auto found = m_kept.constFind(key);
    if (found == m_kept.cend() || found->type != std::type_index(typeid(T))) {
        auto running = run<T>(operation, std::move(request), true);
        co_return co_await std::move(running);
    }
    const Kept kept = *found;
    keep(key, kept);
    const T value = *std::static_pointer_cast<T>(kept.value);
    const auto age = std::chrono::microseconds(
        m_clock.now().toUtc().microsSinceEpoch() - kept.storedAt.toUtc().microsSinceEpoch());
    if (age < maxAge) {
        ++m_counters.cacheHits;
        co_return value;
    }
    if (!serveStale) {
        auto running = run<T>(operation, std::move(request), true);
        co_return co_await std::move(running);
    }
    ++m_counters.staleHits;
    auto refreshing = run<T>(operation, std::move(request), true);
    startOwnedTask(m_guard.ticket(), QStringLiteral("gpsStaleRefresh"),
        [refreshing = std::move(refreshing)]() mutable -> QCoro::Task<void> {
            try {
                co_await std::move(refreshing);
            } catch (...) {
                // The stale value was served; the refresh's failure is the next caller's.
            }
        });
    co_return value;
}

} // namespace quorvane
