/*
 * Answers a request for a prediction in two steps: it has the server refresh the key where that is
 * due, then reads the stored row. EtaRefreshState carries what the callers share, namely when a
 * key was last refreshed and which refresh is still running. A refresh that reports failure does
 * not stop the read, so an earlier stored row can still be returned. The coroutines copy what they
 * need from the repository before they first wait, as it may be gone when they resume.
 */
#include "gps/eta/EtaPredictionRepository.h"

#include "core/backend/BackendClient.h"
#include "core/backend/FunctionsClient.h"
#include "core/backend/RestQuery.h"
#include "core/models/RecordJson.h"
#include "core/runtime/Clock.h"

#include <cmath>

namespace quorvane {

namespace {

// Missing and non-numeric counters are 0, and fractions are cut, so 0.5 does not pass a "more than
// 0" test.
double numberOr(const Json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number())
        return 0;
    return std::trunc(found->get<double>());
}

} // namespace

// Pruning comes first, so an entry that is found is young enough and its age needs no further
// test.
std::optional<Instant> EtaRefreshState::lastRefresh(const QString& key, Instant now)
{
    prune(now);
    const auto found = m_lastRefresh.constFind(key);
    return found == m_lastRefresh.cend() ? std::nullopt : std::optional(*found);
}

void EtaRefreshState::recordRefresh(const QString& key, Instant now)
{
    prune(now);
    m_lastRefresh.insert(key, now);
}

void EtaRefreshState::setInFlight(const QString& key, std::shared_ptr<GpsSharedResult<bool>> refresh)
{
    m_inFlight.insert(key, std::move(refresh));
}

// Compares the refresh itself and not just the key: a finished refresh must not remove a newer one
// that has since taken its place.
void EtaRefreshState::clearInFlight(const QString& key, const std::shared_ptr<GpsSharedResult<bool>>& refresh)
{
    const auto found = m_inFlight.find(key);
    if (found != m_inFlight.end() && found->get() == refresh.get())
        m_inFlight.erase(found);
}

void EtaRefreshState::prune(Instant now)
{
    // An entry of exactly 300 s is dropped: one recorded at second 1000 is still there at 1299 and
    // gone at 1300.
    const std::int64_t limit = now.toUtc().microsSinceEpoch() - kRefreshSeconds * 1000000;
    m_lastRefresh.removeIf([limit](const auto& entry) { return entry.value().toUtc().microsSinceEpoch() <= limit; });
}

bool etaRefreshSucceeded(int status, const Json& data)
{
    if (status < 200 || status > 299)
        return false;
    // A 2xx answer without an object carries nothing that speaks against it and counts as success;
    // so does one without stats further down.
    if (!data.is_object())
        return true;
    // Just an explicit false fails; a missing ok, or one that is no boolean, leaves the decision
    // to the stats.
    if (const auto ok = data.find("ok"); ok != data.end() && ok->is_boolean() && !ok->get<bool>())
        return false;
    const auto stats = data.find("stats");
    if (stats == data.end() || !stats->is_object())
        return true;
    if (numberOr(*stats, "predictionsUpdated") > 0)
        return true;
    // With no prediction updated, the refresh still succeeded if the server reused a cached one.
    // Stats that show neither count as failure.
    const auto skipped = stats->find("skippedReasons");
    return skipped != stats->end() && skipped->is_object() && numberOr(*skipped, "reused_cached_prediction") > 0;
}

EtaPredictionRepository::EtaPredictionRepository(BackendClient& backend, Clock& clock, std::shared_ptr<EtaRefreshState> state)
    : m_backend(backend), m_clock(clock), m_state(std::move(state))
{
}

// Takes the ids by value, so that they live in the coroutine while it waits. An exception derived
// from std::exception becomes false, like a refused answer.
QCoro::Task<bool> EtaPredictionRepository::refreshPrediction(int targetActivityIndex, QString tripId, QString truckId)
{
    const Json body{{"runReason", "on_demand"}, {"tripId", tripId.toStdString()}, {"truckId", truckId.toStdString()},
        {"targetActivityIndex", targetActivityIndex}};
    try {
        const FunctionResponse answer = co_await m_backend.functions().invoke(QStringLiteral("refresh-predictive-eta"), body);
        co_return etaRefreshSucceeded(answer.status, answer.data);
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<void> EtaPredictionRepository::refreshKey(EtaPredictionKey key, bool always)
{
    Clock& clock = m_clock;
    const QString refreshKey = etaRefreshKey(key);
    const std::shared_ptr<EtaRefreshState> state = m_state;
    // `always` passes over the age test alone; a refresh already running for the key is still
    // joined below.
    if (!always && state->lastRefresh(refreshKey, clock.now()))
        co_return;
    if (auto running = state->inFlight(refreshKey)) {
        // The result is left unused here: the caller that started the refresh records it, and the
        // stored row is read next in either case.
        co_await GpsSharedResult<bool>::wait(std::move(running));
        co_return;
    }
    auto refresh = GpsSharedResult<bool>::start(
        m_guard.ticket(), refreshPrediction(key.targetActivityIndex, key.tripId, key.truckId));
    // Nothing is awaited between the lookup above and this line, so a second caller on the same
    // thread finds this refresh and does not start its own.
    state->setInFlight(refreshKey, refresh);
    // The exception is held back so that the entry is cleared on both paths. An entry left behind
    // would make later calls join a refresh that has already ended.
    std::exception_ptr failure;
    bool refreshed = false;
    try {
        refreshed = co_await GpsSharedResult<bool>::wait(refresh);
    } catch (...) {
        failure = std::current_exception();
    }
    state->clearInFlight(refreshKey, refresh);
    if (failure)
        std::rethrow_exception(failure);
    // A failed refresh leaves no time behind, so the next load asks the server again without
    // waiting out the 300 s.
    if (refreshed)
        state->recordRefresh(refreshKey, clock.now());
}

namespace {

// The stored prediction of the key; the client and the clock outlive the repository, which may
// end while this waits.
QCoro::Task<std::optional<EtaPrediction>> readStoredPrediction(BackendClient& backend, Clock& clock, EtaPredictionKey key)
{
    const Json row = co_await backend.from(QStringLiteral("gps_eta_predictions"))
                         .select(QStringLiteral("*"))
                         .eq(QStringLiteral("trip_id"), key.tripId)
                         .eq(QStringLiteral("truck_id"), key.truckId)
                         .eq(QStringLiteral("target_activity_index"), key.targetActivityIndex)
                         .maybeSingle()
                         .execute();
    if (!row.is_object())
        co_return std::nullopt;
    EtaPrediction prediction = records::fromJson<EtaPrediction>(row);
    prediction.readAt = clock.now();
    // A row computed for another time of the stop counts as none: with 14:00 expected, a row
    // stored for 13:00 is not returned. A key without a deadline takes the row as it is.
    if (key.expectedDeadline && !prediction.matchesDeadline(*key.expectedDeadline))
        co_return std::nullopt;
    co_return prediction;
}

} // namespace

QCoro::Task<std::optional<EtaPrediction>> EtaPredictionRepository::refreshedPrediction(EtaPredictionKey key, bool always)
{
    // Taken before the first wait, because members must not be touched after it.
    BackendClient& backend = m_backend;
    Clock& clock = m_clock;
    auto refreshing = refreshKey(key, always);
    co_await std::move(refreshing);
    auto reading = readStoredPrediction(backend, clock, std::move(key));
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<EtaPrediction>> EtaPredictionRepository::loadPrediction(EtaPredictionKey key)
{
    return refreshedPrediction(std::move(key), false);
}

QCoro::Task<std::optional<EtaPrediction>> EtaPredictionRepository::followPrediction(EtaPredictionKey key)
{
    return refreshedPrediction(std::move(key), true);
}

} // namespace quorvane
