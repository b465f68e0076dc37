/*
 * Counts failed and running checks per key and turns them into waiting times. A caller asks
 * begin() first and, when it returns 0, holds a Check, whose verdict or destructor reaches
 * finish(). Both meet in the key's Entry under one mutex; the private helpers take no lock and
 * rely on their caller holding it. The SignInBackoff must outlive its Checks.
 */
#include "auth/SignInBackoff.h"

#include <algorithm>

namespace quorvane::backend::auth {

SignInBackoff::Check::Check(SignInBackoff &backoff, QString key)
    : m_backoff(backoff)
    , m_key(std::move(key))
{
}

SignInBackoff::Check::~Check()
{
    // The time 0 is not used for Abandoned.
    if (m_open)
        m_backoff.finish(m_key, Outcome::Abandoned, 0);
}

void SignInBackoff::Check::failed(qint64 nowMs)
{
    m_open = false;
    m_backoff.finish(m_key, Outcome::Failed, nowMs);
}

void SignInBackoff::Check::succeeded(qint64 nowMs)
{
    m_open = false;
    m_backoff.finish(m_key, Outcome::Succeeded, nowMs);
}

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

// With the default rule, 4 failures give 0, the 5th gives 2000 ms and the 6th 4000. The 14th would
// give 1024000 and is cut to 900000. The loop stops once maxMs is reached, so a long run of
// failures cannot overflow the delay.
qint64 SignInBackoff::delayAfter(int failures) const
{
    const int over = failures - m_rule.freeFailures;
    if (over < 0)
        return 0;
    qint64 delay = m_rule.baseMs;
    for (int i = 0; i < over && delay < m_rule.maxMs; ++i)
        delay *= 2;
    return std::min(delay, m_rule.maxMs);
}

bool SignInBackoff::forgotten(const Entry &entry, qint64 nowMs) const
{
    // A clock set backwards by a test counts as "long ago".
    const qint64 quietSince = std::max(entry.lastFailureMs, entry.lockedUntilMs);
    // An entry with running checks must stay, or their verdicts would find nothing to count
    // against. Quiet time starts at the end of the lock when that is later than the last failure.
    return entry.running == 0 && (nowMs - quietSince > m_rule.forgetMs || entry.lastFailureMs > nowMs);
}

void SignInBackoff::sweep(qint64 nowMs)
{
    // Walks the table at most once per forgetMs, unless the clock went backwards.
    if (nowMs - m_lastSweepMs < m_rule.forgetMs && nowMs >= m_lastSweepMs)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = forgotten(*it, nowMs) ? m_entries.erase(it) : std::next(it);
    m_lastSweepMs = nowMs;
}

qint64 SignInBackoff::begin(const QString &key, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    if (m_rule.freeFailures <= 0)
        return 0;
    sweep(nowMs);
    // A new key gets an empty entry here. It passes the tests below and is admitted, so no unused
    // entry is left behind.
    Entry &entry = m_entries[key];
    if (entry.failures > 0 && forgotten(entry, nowMs))
        entry = Entry{};
    if (entry.lockedUntilMs > nowMs && entry.lastFailureMs <= nowMs)
        return entry.lockedUntilMs - nowMs;
    // Checks still running may all fail: when they could use up the free failures, this one
    // waits for their verdict rather than running beside them.
    if (entry.running > 0 && entry.failures + entry.running >= m_rule.freeFailures)
        return std::max<qint64>(1000, delayAfter(entry.failures + entry.running));
    ++entry.running;
    return 0;
}

void SignInBackoff::finish(const QString &key, Outcome outcome, qint64 nowMs)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return; // the rule changed meanwhile and the count started afresh
    Entry &entry = *it;
    // After setRule() or clear(), a check admitted earlier can end on an entry created since; the
    // floor keeps the count from going negative.
    entry.running = std::max(0, entry.running - 1);
    switch (outcome) {
    case Outcome::Failed:
        ++entry.failures;
        entry.lastFailureMs = nowMs;
        if (const qint64 delay = delayAfter(entry.failures); entry.failures >= m_rule.freeFailures)
            entry.lockedUntilMs = nowMs + delay;
        break;
    case Outcome::Succeeded:
        entry.failures = 0;
        entry.lockedUntilMs = 0;
        break;
    case Outcome::Abandoned:
        break;
    }
    // Nothing is left to remember, so the entry goes. The reference is dead after this.
    if (entry.failures == 0 && entry.running == 0)
        m_entries.erase(it);
}

void SignInBackoff::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

} // namespace quorvane::backend::auth
