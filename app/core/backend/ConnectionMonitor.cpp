/*
 * Keeps one connection snapshot up to date from two sources: request outcomes reported by the
 * client chain and probes it runs itself. A failed probe schedules the next through m_retryTimer,
 * whose callback re-enters checkNow; a success from either source clears the failure count and
 * that timer. Each state change goes through publish, which stores the snapshot and then signals
 * it. After dispose, entry points and timer callbacks return early.
 */
#include "core/backend/ConnectionMonitor.h"

#include "core/runtime/BackgroundTask.h"

namespace quorvane {

namespace {
QCoro::Task<void> nothing()
{
    co_return;
}
} // namespace

ConnectionMonitor::ConnectionMonitor(std::shared_ptr<ConnectionProbe> probe, Clock& clock, QObject* parent)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_clock(clock)
{
}

ConnectionMonitor::~ConnectionMonitor() = default;

bool ConnectionMonitor::isDown() const
{
    return m_snapshot.status == AppConnectionStatus::noConnection
        || m_snapshot.status == AppConnectionStatus::serverUnavailable;
}

QCoro::Task<void> ConnectionMonitor::checkNow(bool force)
{
    if (m_disposed)
        return nothing();
    if (m_check.isRunning())
        return m_check.join({});
    // The retry callback passes this test too, so a timer that has fired must no longer count as
    // pending.
    if (!force && m_retryTimer.isPending())
        return nothing();
    if (!force && !isDown() && m_snapshot.lastCheckedAt
        && m_clock.now() < m_snapshot.lastCheckedAt->addSecs(kRecentCheck.count()))
        return nothing();
    return m_check.join([this, force] { return runCheck(force); });
}

QCoro::Task<void> ConnectionMonitor::runCheck(bool force)
{
    if (m_disposed)
        co_return;
    const auto ticket = m_guard.ticket();
    m_retryTimer.cancel();
    const quint64 successesBefore = m_successCount;
    // Read before `checking` is published below; read later, a forced check of a healthy
    // connection would end as `restored`.
    const bool wasDown = isDown() || m_snapshot.status == AppConnectionStatus::checking;
    if (force) {
        ConnectionSnapshot checking = m_snapshot;
        checking.status = AppConnectionStatus::checking;
        checking.nextRetryAt.reset();
        publish(checking);
    }

    const ConnectionProbeResult result = co_await m_probe->check();
    // The ticket comes first, because m_disposed can be read only while the monitor still exists.
    if (!ticket || m_disposed)
        co_return;
    const Instant now = m_clock.now();
    if (result == ConnectionProbeResult::connected) {
        markConnected(now, wasDown);
        co_return;
    }
    // A request that succeeded while the probe ran knows better than the probe.
    if (m_successCount != successesBefore)
        co_return;
    scheduleRetry(now, result == ConnectionProbeResult::noConnection
            ? AppConnectionStatus::noConnection
            : AppConnectionStatus::serverUnavailable);
}

void ConnectionMonitor::scheduleRetry(Instant now, AppConnectionStatus status)
{
    // The last entry repeats once the list runs out. On the third failure in a row the count is 2,
    // so the delay is 8 s and the snapshot shows attempt 3.
    const auto index = std::min<std::size_t>(std::size_t(m_consecutiveFailures), kBackoff.size() - 1);
    const std::chrono::seconds delay = kBackoff[index];
    ++m_consecutiveFailures;
    publish({status, now, now.addSecs(delay.count()), m_consecutiveFailures});
    m_retryTimer = m_clock.startTimer(delay, [this] {
        if (!m_disposed)
            startOwnedTask(this, QStringLiteral("connectionRetry"), [this] { return checkNow(false); });
    });
}

void ConnectionMonitor::markConnected(Instant now, bool restored)
{
    m_consecutiveFailures = 0;
    m_retryTimer.cancel();
    m_restoreTimer.cancel();
    publish({restored ? AppConnectionStatus::restored : AppConnectionStatus::connected, now,
        std::nullopt, 0});
    if (restored) {
        m_restoreTimer = m_clock.startTimer(kRestoredShownFor, [this] {
            // A failed or forced check may have replaced `restored` during the 4 s; its status
            // must not be overwritten with `connected`.
            if (m_disposed || m_snapshot.status != AppConnectionStatus::restored)
                return;
            ConnectionSnapshot connected = m_snapshot;
            connected.status = AppConnectionStatus::connected;
            publish(connected);
        });
    }
}

void ConnectionMonitor::recordResponse(int statusCode)
{
    if (m_disposed || isRetryableHttpStatus(statusCode))
        return;
    ++m_successCount;
    m_consecutiveFailures = 0;
    m_retryTimer.cancel();
    // While the status is already fine nothing is published, so ordinary traffic raises no
    // signals.
    if (isDown() || m_snapshot.status == AppConnectionStatus::checking)
        markConnected(m_clock.now(), true);
}

void ConnectionMonitor::recordTransportFailure()
{
    if (m_disposed)
        return;
    // The scheduled probe will answer, so a burst of failures neither adds probes nor shortens the
    // back-off.
    if (isDown() && m_retryTimer.isPending())
        return;
    startOwnedTask(this, QStringLiteral("connectionCheck"), [this] { return checkNow(false); });
}

void ConnectionMonitor::dispose()
{
    m_disposed = true;
    m_retryTimer.cancel();
    m_restoreTimer.cancel();
    disconnect(this, nullptr, nullptr, nullptr);
}

void ConnectionMonitor::publish(ConnectionSnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    emit snapshotChanged(m_snapshot);
}

} // namespace quorvane
