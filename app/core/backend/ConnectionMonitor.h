#pragma once

// The application-wide picture of the connection to the backend. It learns from the outcome of
// every request (as the chain's connection reporter) and from the reachability probe, which runs
// when a request failed, on demand, and on a back-off schedule (2, 4, 8, 15, 30 s, then every
// 30 s) while the backend is unreachable.

#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionProbe.h"
#include "core/backend/SharedFlight.h"
// moc cannot expand the enumeration macros; it needs no more than the names here.
#ifndef Q_MOC_RUN
#include "core/enums/StartupEnums.h"
#endif
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <QObject>
#include <array>
#include <memory>
#include <optional>

namespace quorvane {

struct ConnectionSnapshot {
    AppConnectionStatus status = AppConnectionStatus::connected;
    // When the last probe ended, or when the last recovery was recorded.
    std::optional<Instant> lastCheckedAt;
    // When the next automatic probe runs.
    std::optional<Instant> nextRetryAt;
    // Back-off probes scheduled since the connection was last seen working.
    int attempt = 0;

    friend bool operator==(const ConnectionSnapshot&, const ConnectionSnapshot&) = default;
};

class ConnectionMonitor : public QObject, public ConnectionReporter {
    Q_OBJECT
public:
    static constexpr std::array<std::chrono::seconds, 5> kBackoff{
        std::chrono::seconds(2), std::chrono::seconds(4), std::chrono::seconds(8),
        std::chrono::seconds(15), std::chrono::seconds(30)};
    static constexpr std::chrono::seconds kRestoredShownFor{4};
    static constexpr std::chrono::seconds kRecentCheck{5};

    ConnectionMonitor(std::shared_ptr<ConnectionProbe> probe, Clock& clock, QObject* parent = nullptr);
    ~ConnectionMonitor() override;

    const ConnectionSnapshot& snapshot() const { return m_snapshot; }

    // Probes now unless a probe is scheduled or one ended less than 5 s ago while the connection
    // looked fine; `force` skips both tests and shows `checking` meanwhile. Callers that ask while
    // a check runs share it.
    QCoro::Task<void> checkNow(bool force = false);

    void recordResponse(int statusCode) override;
    void recordTransportFailure() override;

    // Stops the timers and drops the listeners; every later call does nothing.
    void dispose();

signals:
    // Every new snapshot.
    void snapshotChanged(const quorvane::ConnectionSnapshot& snapshot);

private:
    QCoro::Task<void> runCheck(bool force);
    void scheduleRetry(Instant now, AppConnectionStatus status);
    void markConnected(Instant now, bool restored);
    void publish(ConnectionSnapshot snapshot);
    bool isDown() const;

    std::shared_ptr<ConnectionProbe> m_probe;
    Clock& m_clock;
    ConnectionSnapshot m_snapshot;
    int m_consecutiveFailures = 0;
    quint64 m_successCount = 0;
    TimerHandle m_retryTimer;
    TimerHandle m_restoreTimer;
    SharedFlight<void> m_check;
    bool m_disposed = false;
    AsyncGuard m_guard;
};

} // namespace quorvane
