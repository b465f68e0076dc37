#pragma once

// A base client for unit tests of the layers above the network: answers each request with the
// next scripted response (or failure) at once and keeps every request it saw.

#include "core/backend/BackendHttp.h"
#include "core/runtime/Clock.h"

#include <QList>
#include <deque>
#include <exception>
#include <functional>
#include <variant>

namespace quorvane::testing {

class ScriptedHttpClient final : public BackendHttpClient {
public:
    using Answer = std::variant<BackendResponse, std::exception_ptr>;

    void answer(int status, QByteArray body = {}, HttpHeaders headers = {})
    {
        BackendResponse response;
        response.statusCode = status;
        response.body = std::move(body);
        response.headers = std::move(headers);
        m_answers.push_back(std::move(response));
    }
    template<typename Exception>
    void fail(Exception error)
    {
        m_answers.push_back(std::make_exception_ptr(std::move(error)));
    }

    QCoro::Task<BackendResponse> send(BackendRequest request) override
    {
        requests.append(request);
        if (clock)
            sentAt.append(clock->now());
        if (m_answers.empty())
            throw std::runtime_error("no scripted answer left");
        Answer next = std::move(m_answers.front());
        m_answers.pop_front();
        if (auto* error = std::get_if<std::exception_ptr>(&next))
            std::rethrow_exception(*error);
        BackendResponse response = std::get<BackendResponse>(std::move(next));
        response.url = request.url;
        co_return response;
    }

    QList<BackendRequest> requests;
    // With a clock, when each request was sent.
    Clock* clock = nullptr;
    QList<Instant> sentAt;

private:
    std::deque<Answer> m_answers;
};

} // namespace quorvane::testing
