#pragma once

#include "testing/FakeHttpServer.h"

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

namespace quorvane::testing {

// The EU VIES REST service: POST /taxation_customs/vies/rest-api/check-vat-number with the
// official body, answered by what the number asks for. Numbers (any country prefix):
//
//   123456789  valid, with a name and a two-line address
//   111111111  valid, name and address "---"
//   000000000  not valid
//   400000000  INVALID_INPUT (HTTP 400)
//   500000001  MS_UNAVAILABLE            500000002  SERVICE_UNAVAILABLE
//   500000003  MS_MAX_CONCURRENT_REQ     500000004  TIMEOUT (all HTTP 500 with errorWrappers)
//   429000000  HTTP 429                  503000000  an HTML 503 page
//   302000000  a 302 redirect            777777777  the reply echoes another number
//   888888888  broken JSON               999999999  answers after slowDelay()
//
// Every other number is valid with details. Tests script more with setScenario() and queue().
class ViesFake {
public:
    static constexpr char kPath[] = "/taxation_customs/vies/rest-api/check-vat-number";

    enum class Scenario {
        validWithDetails,
        validWithoutDetails,
        invalid,
        invalidInput,
        msUnavailable,
        serviceUnavailable,
        msMaxConcurrentRequests,
        timeoutCode,
        rateLimited,
        rateLimitedFor7s, // 429 with Retry-After: 7
        htmlUnavailable,
        redirect,
        echoOtherNumber,
        brokenJson,
        slowerThanTimeout,
    };

    // Installs the route on `server`, which must outlive this object's scripts (it keeps none of
    // its own state outside the route).
    explicit ViesFake(FakeHttpServer& server);
    ~ViesFake();
    ViesFake(const ViesFake&) = delete;
    ViesFake& operator=(const ViesFake&) = delete;

    // What this number (without its country prefix) gets from now on.
    void setScenario(const QString& vatNumber, Scenario scenario);
    // The next requests get these, in order, whatever their number; then the table applies again.
    void queue(QList<Scenario> scenarios);
    void setSlowDelay(std::chrono::milliseconds delay);
    // Requests to the check endpoint so far, and those of them answered only after slowDelay().
    int requestCount() const;
    int slowRequestCount() const;

    // The answer to one request body in one scenario.
    static HttpAnswer answer(const Json& body, Scenario scenario, std::chrono::milliseconds slowDelay);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
