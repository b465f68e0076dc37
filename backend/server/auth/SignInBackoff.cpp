#include "auth/SignInBackoff.h"

#include <algorithm>

namespace quorvane::backend::auth {

SignInBackoff::SignInBackoff(Rule rule)
    : m_rule(rule)
{
}

void SignInBackoff::setRule(Rule rule)
{
    std::lock_guard lock(m_mutex);
    m_rule = rule;
    m_entries.clear();
}

SignInBackoff::Rule SignInBackoff::rule() const
{
    std::lock_guard lock(m_mutex);
    return m_rule;
}

qint64 SignInBackoff::waitMs(const QString &key, qint64 nowMs) const
{
    std::lock_guard lock(m_mutex);
    if (m_rule.freeFailures <= 0)
        return 0;
    const auto found = m_entries.constFind(key);
    if (found == m_entries.constEnd())
        return 0;
    // A clock set backwards by a test counts as "the lock is over".
    if (found->lockedUntilMs <= nowMs || found->lastFailureMs > nowMs)
        return 0;
    return found->lockedUntilMs - nowMs;
}

void SignInBackoff::sweep(qint64 nowMs)
{
    if (nowMs - m_lastSweepMs < m_rule.forgetMs && nowMs >= m_lastSweepMs)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        const qint64 quietSince = std::max(it->lastFailureMs, it->lockedUntilMs);
        it = (nowMs - quietSince > m_rule.forgetMs || it->lastFailureMs > nowMs) ? m_entries.erase(it) : std::next(it);
    }
    m_lastSweepMs = nowMs;
}

void SignInBackoff::recordFailure(const QString &key, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    if (m_rule.freeFailures <= 0)
        return;
    sweep(nowMs);
    Entry &entry = m_entries[key];
    const qint64 quietSince = std::max(entry.lastFailureMs, entry.lockedUntilMs);
    if (entry.failures > 0 && (nowMs - quietSince > m_rule.forgetMs || entry.lastFailureMs > nowMs))
        entry = Entry{};
    ++entry.failures;
    entry.lastFailureMs = nowMs;
    const int over = entry.failures - m_rule.freeFailures;
    if (over < 0)
        return;
    qint64 delay = m_rule.baseMs;
    for (int i = 0; i < over && delay < m_rule.maxMs; ++i)
        delay *= 2;
    entry.lockedUntilMs = nowMs + std::min(delay, m_rule.maxMs);
}

void SignInBackoff::recordSuccess(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_entries.remove(key);
}

void SignInBackoff::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace quorvane::backend::auth
