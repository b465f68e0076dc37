#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>

namespace quorvane::backend {

class ServerServices;

// Faults that the test hooks arm and the request path springs: a forced error answer, a delay,
// a dropped socket (before the request runs, or after it ran and committed), a refused realtime
// join. Each rule matches a method (empty: any) and a path
// prefix (for realtime joins: a topic prefix) and fires a number of times, or until cleared.
// The admin module serves HTTP requests from it through a Router interceptor; the realtime
// module asks it on every join. Thread-safe.
class FaultInjector
{
public:
    enum class Kind { Error, Delay, Drop, DropAfterCommit, RealtimeJoinError };

    struct Rule
    {
        int id = 0;
        Kind kind = Kind::Error;
        QByteArray method;      // empty: any method
        QByteArray pathPrefix;  // or topic prefix for RealtimeJoinError
        QByteArray code;        // Error: a SQLSTATE or PGRST code
        int status = 0;         // Error: 0 = the status of the code
        QString message;        // Error / RealtimeJoinError: the text; empty = the usual one
        int delayMs = 0;        // Delay (and an Error answered late)
        int remaining = 1;      // uses left; negative = until cleared
    };


    int add(Rule rule); // returns the rule's id
    bool remove(int id);
    void clear();
    QList<Rule> rules() const;

    // The first rule of one of `kinds` that matches, with one use consumed; none when no rule
    // matches.
    std::optional<Rule> take(const QByteArray &method, const QByteArray &path, std::initializer_list<Kind> kinds);

    // Holds the calling thread for `delayMs`, or until the rules are cleared: a test that ends
    // (and clears its faults) releases the requests it delayed, so that a worker it held does not
    // stall the connections of the tests that follow.
    void hold(int delayMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cleared;
    std::uint64_t m_clears = 0;
    QList<Rule> m_rules;
    int m_nextId = 1;
};

} // namespace quorvane::backend
