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
//
// A check is admitted before the password is hashed and counts as a failure until it ends, so
// guesses sent in parallel get no more checks than guesses sent one after another.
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

    enum class Outcome { Failed, Succeeded, Abandoned };

    // One admitted check of an account. Ended without a verdict (an error on the way), it
    // gives its place back without counting.
    class Check
    {
    public:
        Check(SignInBackoff &backoff, QString key);
        ~Check();
        Check(const Check &) = delete;
        Check &operator=(const Check &) = delete;

        void failed(qint64 nowMs);
        void succeeded(qint64 nowMs);

    private:
        SignInBackoff &m_backoff;
        QString m_key;
        bool m_open = true;
    };

    SignInBackoff() = default;
    explicit SignInBackoff(Rule rule);

    void setRule(Rule rule);
    Rule rule() const;

    // Admits one check of the key (0) or says how many milliseconds it must wait. An admitted
    // check must be ended with finish(); Check does that.
    qint64 begin(const QString &key, qint64 nowMs);
    void finish(const QString &key, Outcome outcome, qint64 nowMs);
    void clear();

private:
    struct Entry
    {
        int failures = 0;
        int running = 0; // admitted checks that have not ended yet
        qint64 lastFailureMs = 0;
        qint64 lockedUntilMs = 0;
    };

    qint64 delayAfter(int failures) const;
    bool forgotten(const Entry &entry, qint64 nowMs) const;
    void sweep(qint64 nowMs);

    mutable std::mutex m_mutex;
    Rule m_rule;
    QHash<QString, Entry> m_entries;
    qint64 m_lastSweepMs = 0;
};

} // namespace quorvane::backend::auth
