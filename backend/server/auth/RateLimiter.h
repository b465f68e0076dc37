#pragma once

#include <QHash>
#include <QString>

#include <deque>
#include <mutex>

namespace quorvane::backend::auth {

// A sliding-window limit per key (an e-mail address, a client address): at most `limit` events in
// any `windowMs`. Times come from the caller, so the server clock (and the tests' clock hook) drive it.
class RateLimiter
{
public:
    struct Rule
    {
        int limit = 0; // 0 switches the limit off
        qint64 windowMs = 0;
    };

    RateLimiter() = default;
    explicit RateLimiter(Rule rule);

    void setRule(Rule rule);
    Rule rule() const;

    // Counts the event and returns true when it is within the limit; returns false (and counts
    // nothing) when the key is over it.
    bool tryAcquire(const QString &key, qint64 nowMs);
    // Seconds (rounded up) until the key may act again; 0 when it may now.
    qint64 retryAfterSeconds(const QString &key, qint64 nowMs) const;
    // Forgets every key.
    void clear();

private:
    void prune(std::deque<qint64> &events, qint64 nowMs) const;

    mutable std::mutex m_mutex;
    Rule m_rule;
    QHash<QString, std::deque<qint64>> m_events;
    qint64 m_lastSweepMs = 0;
};

} // namespace quorvane::backend::auth
