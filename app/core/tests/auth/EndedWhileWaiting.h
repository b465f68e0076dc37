#pragma once

// For the tests that end an account's object (its container, a repository, a service) while one
// of its reads or writes waits for the backend's answer, then let the answer come: the backend
// chain with a hold on the request a case names, and how the awaiting caller's task ended.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// How a call ended, as the tests compare it: what it answered, "gone" for OwnerGoneError and
// "failed: <what>" for any other failure.
inline QCoro::Task<void> noteEnd(QCoro::Task<QString> task, std::optional<QString>* ended)
{
    try {
        *ended = co_await std::move(task);
    } catch (const OwnerGoneError&) {
        *ended = QStringLiteral("gone");
    } catch (const std::exception& error) {
        *ended = QStringLiteral("failed: ") + QString::fromUtf8(error.what());
    }
}

// The call's answer, left unread: "answered" once it came.
template<typename T>
QCoro::Task<QString> awaited(QCoro::Task<T> task)
{
    co_await std::move(task);
    co_return QStringLiteral("answered");
}

// A request by its path, by its method unless that is empty, and unless `query` is empty by a
// parameter of its query that starts with it ("id=eq.", "order=name"): an account's own jobs send
// to the same table with other filters.
struct HeldRequest {
    QByteArray method;
    QString path;
    QString query = {};

    bool matches(const BackendRequest& request) const
    {
        if (request.url.path() != path || (!method.isEmpty() && request.method != method))
            return false;
        return query.isEmpty() || (u'&' + request.url.query(QUrl::FullyDecoded)).contains(u'&' + query);
    }
};

// One case of a table of calls: the request whose answer is held, and the call on the account's
// `Owner` (the repository, or the account's container) with how it is to end (see noteEnd).
template<typename Owner>
struct HeldCallCase {
    const char* what;
    HeldRequest held;
    std::function<QCoro::Task<QString>(Owner&)> call;
    QString ended;
};

// The backend chain of a test's client. It holds nothing (a sign-in, a key's load pass) until a
// step names the request whose answers it holds, or a test arms it with hold() to drive the
// answers itself through http().
class HeldRequests {
public:
    explicit HeldRequests(std::shared_ptr<BackendHttpClient> next = buildBackendHttpClient(nullptr, systemClock()))
        : m_http(std::make_shared<HeldHttpClient>(std::move(next),
              [this](const BackendRequest& request) { return m_holding && m_holding->matches(request); }))
    {
    }
    HeldRequests(const HeldRequests&) = delete;
    HeldRequests& operator=(const HeldRequests&) = delete;

    const std::shared_ptr<HeldHttpClient>& http() const { return m_http; }

    // From now on the answers of `request` are held (until the test lets them go through http()).
    void hold(HeldRequest request) { m_holding = std::move(request); }
    void holdNothing() { m_holding.reset(); }

    // Holds the answers of `request` and starts `call`; once the first answer is held, `end` ends
    // the owner, and then every held answer goes on. How the caller's task ended (see noteEnd),
    // led by "not held: " when no answer of `request` came, and by "ended before its owner: " when
    // the call did not wait for the answer held.
    QString endWhileHeld(const HeldRequest& request, const std::function<QCoro::Task<QString>()>& call,
        const std::function<void()>& end)
    {
        const int turn = m_http->sent;
        hold(request);
        std::optional<QString> ended;
        auto waiting = noteEnd(call(), &ended);
        const bool held = waitUntil([&] { return m_http->answered.contains(turn); }, 30000);
        const bool endedEarly = ended.has_value();
        if (held)
            end();
        holdNothing();
        m_http->releaseBelow(m_http->sent);
        runTask(std::move(waiting), std::chrono::seconds(30));
        inFlightWhenEnded = m_http->inFlight;
        waitUntil([&] { return m_http->inFlight == 0; }, 30000);
        const QString named = ended.value_or(QStringLiteral("never ended"));
        if (!held)
            return QStringLiteral("not held: ") + named;
        if (endedEarly)
            return QStringLiteral("ended before its owner: ") + named;
        return named;
    }

    // How many held requests had not yet been handed on when the last step's call ended: one the
    // call did not wait for.
    int inFlightWhenEnded = 0;

private:
    std::optional<HeldRequest> m_holding;
    std::shared_ptr<HeldHttpClient> m_http;
};

} // namespace quorvane::testing
