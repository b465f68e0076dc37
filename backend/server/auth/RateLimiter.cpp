#include "RateLimiter.h"

namespace quorvane::backend::auth {

RateLimiter::RateLimiter(Rule rule)
    : m_rule(rule)
{
}

void RateLimiter::setRule(Rule rule)
{
    std::lock_guard lock(m_mutex);
    m_rule = rule;
    m_events.clear();
}

RateLimiter::Rule RateLimiter::rule() const
{
    std::lock_guard lock(m_mutex);
    return m_rule;
}

void RateLimiter::prune(std::deque<qint64> &events, qint64 nowMs) const
{
    // A clock set backwards by a test makes every later event look fresh: drop those too.
    while (!events.empty() && (events.front() <= nowMs - m_rule.windowMs || events.front() > nowMs))
        events.pop_front();
}

bool RateLimiter::tryAcquire(const QString &key, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    if (m_rule.limit <= 0)
        return true;
    // Drop idle keys now and then, so that a stream of distinct keys does not grow the table.
    if (nowMs - m_lastSweepMs > m_rule.windowMs || nowMs < m_lastSweepMs) {
        for (auto it = m_events.begin(); it != m_events.end();) {
            prune(it.value(), nowMs);
            it = it.value().empty() ? m_events.erase(it) : std::next(it);
        }
        m_lastSweepMs = nowMs;
    }
    auto &events = m_events[key];
    prune(events, nowMs);
    if (static_cast<int>(events.size()) >= m_rule.limit)
        return false;
    events.push_back(nowMs);
    return true;
}

qint64 RateLimiter::retryAfterSeconds(const QString &key, qint64 nowMs) const
{
    std::lock_guard lock(m_mutex);
    if (m_rule.limit <= 0)
        return 0;
    const auto it = m_events.constFind(key);
    if (it == m_events.constEnd())
        return 0;
    std::deque<qint64> events = it.value();
    prune(events, nowMs);
    if (static_cast<int>(events.size()) < m_rule.limit)
        return 0;
    const qint64 waitMs = events.front() + m_rule.windowMs - nowMs;
    return (waitMs + 999) / 1000;
}

void RateLimiter::clear()
{
    std::lock_guard lock(m_mutex);
    m_events.clear();
}

} // namespace quorvane::backend::auth
