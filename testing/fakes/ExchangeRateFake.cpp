/*
 * Answers exchange-rate requests from tables kept per base in one shared state. The request path
 * gives the base, a scripted scenario picks the kind of answer, and a base without a script gets
 * its stored rates or, lacking those, a 404. The setters change the state that the route reads, so
 * a test can alter an answer while the server runs, and the next request sees it.
 */
#include "testing/fakes/ExchangeRateFake.h"

namespace quorvane::testing {

struct ExchangeRateFake::State {
    QHash<QString, Scenario> scenarios;
    QHash<QString, Json> rates;
    QHash<QString, int> requests;
    std::chrono::milliseconds slowDelay{30000};
};

ExchangeRateFake::ExchangeRateFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    m_state->rates.insert(u"BGN"_qs, Json{{"EUR", 0.5113}, {"BGN", 1}, {"USD", "0.56"}, {"XAU", "n/a"}});
    m_state->rates.insert(u"USD"_qs, Json{{"EUR", 0.91}, {"GBP", 0.77}, {"BGN", 1.78}});
    m_state->rates.insert(u"GBP"_qs, Json{{"EUR", 1.18}, {"USD", 1.3}});
    m_state->rates.insert(u"PLN"_qs, Json{{"EUR", 0.23}});
    m_state->scenarios = {{u"NOK"_qs, Scenario::notFound}, {u"RON"_qs, Scenario::serverError},
        {u"SEK"_qs, Scenario::brokenJson}, {u"HUF"_qs, Scenario::noRates}, {u"CHF"_qs, Scenario::redirect},
        {u"PLN"_qs, Scenario::slow}};
    // The route holds its own reference to the state, so a request that comes after the fake is
    // destroyed still finds valid data.
    server.onPrefix("GET", QString::fromLatin1(kPrefix), [state = m_state](const HttpRequest& request) {
        // sizeof counts the closing zero, so 12 - 1 = 11 characters are cut: "/v6/latest/USD"
        // leaves "USD".
        const QString base = request.path.mid(qsizetype(sizeof(kPrefix) - 1));
        ++state->requests[base];
        // A scripted scenario wins over stored rates, which is how PLN can have rates and still be
        // slow.
        const Scenario scenario = state->scenarios.value(base, state->rates.contains(base) ? Scenario::rates : Scenario::notFound);
        switch (scenario) {
        case Scenario::notFound:
            return HttpAnswer::json(Json{{"result", "error"}, {"error-type", "unsupported-code"}}, 404);
        case Scenario::serverError:
            return HttpAnswer::text("internal error", 500);
        case Scenario::brokenJson:
            return HttpAnswer::text("{\"rates\": {", 200, "application/json");
        case Scenario::noRates:
            return HttpAnswer::json(Json{{"result", "success"}, {"base_code", base.toStdString()}});
        case Scenario::redirect:
            // EUR starts with neither rates nor a scenario, so a client that follows the redirect
            // gets a 404, counted under EUR.
            return HttpAnswer::redirect(QString::fromLatin1(kPrefix) + u"EUR"_qs);
        case Scenario::slow:
        case Scenario::rates:
            break;
        }
        HttpAnswer answer = HttpAnswer::json(Json{{"result", "success"}, {"base_code", base.toStdString()},
            {"rates", state->rates.value(base, Json::object())}});
        return scenario == Scenario::slow ? answer.after(state->slowDelay) : answer;
    });
}

ExchangeRateFake::~ExchangeRateFake() = default;

void ExchangeRateFake::setScenario(const QString& base, Scenario scenario)
{
    m_state->scenarios.insert(base, scenario);
}

void ExchangeRateFake::setRates(const QString& base, const Json& rates)
{
    m_state->rates.insert(base, rates);
    // The script has to go, or a base such as HUF would go on answering without the new rates.
    m_state->scenarios.remove(base);
}

void ExchangeRateFake::setSlowDelay(std::chrono::milliseconds delay)
{
    m_state->slowDelay = delay;
}

int ExchangeRateFake::requestsFor(const QString& base) const
{
    return m_state->requests.value(base);
}

int ExchangeRateFake::requests() const
{
    int total = 0;
    for (int n : m_state->requests)
        total += n;
    return total;
}

} // namespace quorvane::testing
