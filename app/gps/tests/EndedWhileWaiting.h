#pragma once

// For the tests that end an account's object while one of its reads or writes waits for the
// backend's answer, then let the answer come: the backend chain with a hold on the request a case
// names, and how the awaiting caller's task ended.

#include "core/backend/BackendHttpChain.h"
#include "core/runtime/WorkerThread.h"
#include "core/tests/auth/HeldHttpClient.h"
#include "testing/RunTask.h"
#include "testing/TestSupport.h"
#include "testing/WaitUntil.h"

#include <QByteArray>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

// "gone" for OwnerGoneError, "failed: <what>" for any other failure, else what the task answered.
inline QCoro::Task<void> noteEnd(QCoro::Task<QString> task, QString* ended)
{
    try {
        *ended = co_await std::move(task);
    } catch (const OwnerGoneError&) {
        *ended = QStringLiteral("gone");
    } catch (const std::exception& error) {
        *ended = QStringLiteral("failed: ") + QString::fromUtf8(error.what());
    }
}

// A request by its path, and by its method unless that is empty.
struct HeldRequest {
    QByteArray method;
    QString path;

    bool matches(const BackendRequest& request) const
    {
        return request.url.path() == path && (method.isEmpty() || request.method == method);
    }
};

// The backend chain of a test's client, holding the answers of the request a case names.
class HeldRequests {
public:
    HeldRequests()
        : m_http(std::make_shared<HeldHttpClient>(buildBackendHttpClient(nullptr, systemClock()),
              [this](const BackendRequest& request) { return m_holding && m_holding->matches(request); }))
    {
    }
    HeldRequests(const HeldRequests&) = delete;
    HeldRequests& operator=(const HeldRequests&) = delete;

    const std::shared_ptr<HeldHttpClient>& http() const { return m_http; }

    // Holds the answers of `request` and starts `call`; once the first answer is held, `end` ends
    // the owner, and then every held answer goes on. What the caller's task ended with (see
    // noteEnd), led by "not held: " when no answer of `request` came.
    QString endWhileHeld(const HeldRequest& request, const std::function<QCoro::Task<QString>()>& call,
        const std::function<void()>& end)
    {
        const int turn = m_http->sent;
        m_holding = request;
        QString ended;
        auto waiting = noteEnd(call(), &ended);
        const bool held = waitUntil([&] { return m_http->answered.contains(turn); }, 30000);
        if (held)
            end();
        m_holding.reset();
        m_http->releasedBelow = m_http->sent;
        runTask(std::move(waiting), std::chrono::seconds(30));
        waitUntil([&] { return m_http->inFlight == 0; }, 30000);
        return held ? ended : QStringLiteral("not held: ") + ended;
    }

private:
    std::optional<HeldRequest> m_holding;
    std::shared_ptr<HeldHttpClient> m_http;
};

} // namespace quorvane::testing
