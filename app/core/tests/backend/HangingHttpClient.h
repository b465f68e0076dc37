#pragma once

// A base client that never answers: the request ends only when its abort trigger fires, with the
// aborted form of the HTTP client error, as the network client does.

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/runtime/Clock.h"

#include <qcoro/qcorosignal.h>

namespace quorvane::testing {

class HangingHttpClient final : public BackendHttpClient {
public:
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        requests.append(request);
        if (clock)
            sentAt.append(clock->now());
        const std::shared_ptr<AbortTrigger> trigger = request.abortTrigger ? request.abortTrigger : release;
        if (!trigger->isFired()) {
            auto fired = qCoro(trigger.get(), &AbortTrigger::fired);
            co_await std::move(fired);
        }
        throw HttpClientException(HttpClientException::Kind::Aborted,
            QStringLiteral("Request aborted by `abortTrigger`"), request.url);
    }

    QList<BackendRequest> requests;
    // Ends the requests that came without an abort trigger of their own.
    std::shared_ptr<AbortTrigger> release = std::make_shared<AbortTrigger>();
    // With a clock, when each request was sent.
    Clock* clock = nullptr;
    QList<Instant> sentAt;
};

} // namespace quorvane::testing
