#pragma once

// A base client that never answers: the request ends only when its abort trigger fires, with the
// aborted form of the HTTP client error, as the network client does.

#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"

#include <qcoro/qcorosignal.h>

namespace quorvane::testing {

class HangingHttpClient final : public BackendHttpClient {
public:
    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        requests.append(request);
        const std::shared_ptr<AbortTrigger> trigger = request.abortTrigger;
        if (trigger && !trigger->isFired())
            co_await qCoro(trigger.get(), &AbortTrigger::fired);
        if (!trigger)
            throw std::logic_error("a hanging request needs an abort trigger to end");
        throw HttpClientException(HttpClientException::Kind::Aborted,
            QStringLiteral("Request aborted by `abortTrigger`"), request.url);
    }

    QList<BackendRequest> requests;
};

} // namespace quorvane::testing
