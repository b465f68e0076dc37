#pragma once

#include <QHash>
#include <QString>

#include <mutex>

namespace quorvane::backend::auth {

// Failed sign-ins per account: after `freeFailures` failures in a row, each further failure locks
// the account's password sign-in for a delay that doubles from `baseMs` up to `maxMs`. A steady
// guesser thus gets a handful of tries and then one try per growing delay, however slowly it
// goes; the owner's next success clears the count. An account quiet for `forgetMs` past its
// lock starts afresh. Times come from the caller (the server clock).
class SignInBackoff
{
public:
    struct Rule
    {
        int freeFailures = 5; // 0 switches the back-off off
        qint64 baseMs = 2'000;
        qint64 maxMs = 15 * 60'000;
        qint64 forgetMs = 60 * 60'000;
    };

    SignInBackoff() = default;
    explicit SignInBackoff(Rule rule);

    void setRule(Rule rule);
    Rule rule() const;

    // Milliseconds until the key may try again; 0 when it may now.
    qint64 waitMs(const QString &key, qint64 nowMs) const;
    void recordFailure(const QString &key, qint64 nowMs);
    void recordSuccess(const QString &key);
    void clear();

private:
    struct Entry
    {
        int failures = 0;
        qint64 lastFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };

    void sweep(qint64 nowMs);

    mutable std::mutex m_mutex;
    Rule m_rule;
    QHash<QString, Entry> m_entries;
    qint64 m_lastSweepMs = 0;
};

} // namespace quorvane::backend::auth
