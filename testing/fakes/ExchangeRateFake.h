#pragma once

#include "testing/FakeHttpServer.h"

#include <QHash>
#include <QString>

#include <chrono>

namespace quorvane::testing {

// The exchange-rate web service: GET /v6/latest/<BASE> answers {"result": "success",
// "base_code": BASE, "rates": {...}}. By base:
//
//   BGN  EUR 0.5113 (real), BGN 1 (integer), USD "0.56" (text), XAU "n/a" (a bad text)
//   USD  EUR 0.91, GBP 0.77, BGN 1.78
//   GBP  EUR 1.18, USD 1.3
//   NOK  404                 RON  500              SEK  broken JSON
//   HUF  an object without "rates"                 CHF  a 302 redirect to /v6/latest/EUR
//   PLN  answers after slowDelay()
//
// Every other base answers 404. Tests change a base's answer with setScenario().
class ExchangeRateFake {
public:
    static constexpr char kPrefix[] = "/v6/latest/";

    enum class Scenario { rates, notFound, serverError, brokenJson, noRates, redirect, slow };

    explicit ExchangeRateFake(FakeHttpServer& server);
    ~ExchangeRateFake();
    ExchangeRateFake(const ExchangeRateFake&) = delete;
    ExchangeRateFake& operator=(const ExchangeRateFake&) = delete;

    void setScenario(const QString& base, Scenario scenario);
    // The rates a base answers with under Scenario::rates.
    void setRates(const QString& base, const Json& rates);
    void setSlowDelay(std::chrono::milliseconds delay);
    // Requests per base so far.
    int requestsFor(const QString& base) const;
    int requests() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace quorvane::testing
