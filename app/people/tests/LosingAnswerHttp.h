#pragma once

// A backend transport for the payroll tests that passes every request on and, once armed, receives
// the answer of the named procedure and then loses it, as when the connection drops after the
// server committed.

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttpChain.h"

#include <QString>
#include <QUrl>

#include <memory>

#include <qcoro/qcorotask.h>

namespace quorvane::testing {

class LosingAnswerHttp final : public BackendHttpClient {
public:
    explicit LosingAnswerHttp(std::shared_ptr<BackendHttpClient> next) : m_next(std::move(next)) {}
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        const bool lose = !losing.isEmpty() && request.url.path().endsWith(QStringLiteral("/rpc/") + losing);
        const QUrl url = request.url;
        auto sent = m_next->send(std::move(request));
        BackendResponse response = co_await std::move(sent);
        if (lose)
            throw HttpClientException(HttpClientException::Kind::Socket, QStringLiteral("connection lost"), url);
        co_return response;
    }
    // The procedure whose answer is lost; empty: none.
    QString losing;

private:
    std::shared_ptr<BackendHttpClient> m_next;
};

} // namespace quorvane::testing
