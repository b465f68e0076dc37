#pragma once

#include <QByteArray>

#include <atomic>

namespace quorvane::backend {

// The server's notion of "now": the wall clock plus an offset that the test hooks may set. Token
// expiry, rate limits and app.now() in the database all read it.
class ServerClock
{
public:
    qint64 nowMs() const;
    qint64 nowSeconds() const { return nowMs() / 1000; }
    qint64 offsetMs() const { return m_offsetMs.load(std::memory_order_relaxed); }
    void setOffsetMs(qint64 offset) { m_offsetMs.store(offset, std::memory_order_relaxed); }

    // The ISO instant handed to app.now(); empty while the clock is not shifted, so that the
    // database uses its own transaction time.
    QByteArray databaseNow() const;

private:
    std::atomic<qint64> m_offsetMs{0};
};

} // namespace quorvane::backend
