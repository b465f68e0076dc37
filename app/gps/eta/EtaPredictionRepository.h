#pragma once

// Reads a truck's predicted arrival and asks the server to compute it afresh at most once every
// 300 s per target. The refresh times and the refreshes in flight live in the account's
// container (one EtaRefreshState per account), and entries older than 300 s are dropped.

#include "core/runtime/AsyncGuard.h"
#include "gps/eta/EtaPrediction.h"
#include "gps/history/GpsSharedResult.h"

#include <QHash>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class Clock;

class EtaRefreshState {
public:
    static constexpr std::int64_t kRefreshSeconds = 300;

    // The last successful refresh of a key, while younger than 300 s.
    std::optional<Instant> lastRefresh(const QString& key, Instant now);
    void recordRefresh(const QString& key, Instant now);
    std::shared_ptr<GpsSharedResult<bool>> inFlight(const QString& key) const { return m_inFlight.value(key); }
    void setInFlight(const QString& key, std::shared_ptr<GpsSharedResult<bool>> refresh);
    // Only when it is still this refresh.
    void clearInFlight(const QString& key, const std::shared_ptr<GpsSharedResult<bool>>& refresh);
    qsizetype keptRefreshes() const { return m_lastRefresh.size(); }

private:
    void prune(Instant now);
    QHash<QString, Instant> m_lastRefresh;
    QHash<QString, std::shared_ptr<GpsSharedResult<bool>>> m_inFlight;
};

class EtaPredictionRepository {
public:
    // `backend`, `clock` and `state` must outlive the repository.
    EtaPredictionRepository(BackendClient& backend, Clock& clock, std::shared_ptr<EtaRefreshState> state);

    QCoro::Task<std::optional<EtaPrediction>> loadPrediction(EtaPredictionKey key);
    // For a truck a screen follows: the server is asked at every call (it keeps a young prediction
    // and takes the truck's position into its live route each time), a request under way for the
    // key shared; then the stored prediction is read.
    QCoro::Task<std::optional<EtaPrediction>> followPrediction(EtaPredictionKey key);
    // The server function's answer read as success or failure; nothing is thrown.
    QCoro::Task<bool> refreshPrediction(int targetActivityIndex, QString tripId, QString truckId);

private:
    // Asks the server for the key (joining a request under way); `always` asks even after a young
    // refresh.
    QCoro::Task<void> refreshKey(EtaPredictionKey key, bool always);
    // The key refreshed as `always` says, then its stored prediction.
    QCoro::Task<std::optional<EtaPrediction>> refreshedPrediction(EtaPredictionKey key, bool always);

    BackendClient& m_backend;
    Clock& m_clock;
    std::shared_ptr<EtaRefreshState> m_state;
    AsyncGuard m_guard;
};

// Whether a refresh answer (status and data) counts as a fresh or reused prediction.
bool etaRefreshSucceeded(int status, const Json& data);

} // namespace quorvane
