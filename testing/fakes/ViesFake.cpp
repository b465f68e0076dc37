/*
 * Answers VAT number checks on one POST route, choosing a scenario for each request and turning it
 * into a reply. A queued scenario is used first, then one set for the number with setScenario(),
 * then the built-in table, which falls back to a valid company. The fake and its route share one
 * State, which outlives the fake for as long as the route is held. That State has no lock, so the
 * test's calls and the route handler must run on the same thread.
 */
#include "testing/fakes/ViesFake.h"

#include <QDateTime>

namespace quorvane::testing {

struct ViesFake::State {
    // Keyed by the number without its country code, so an entry applies to that number in every
    // country.
    QHash<QString, Scenario> table;
    QList<Scenario> queued;
    std::chrono::milliseconds slowDelay{30000};
    int requests = 0;
    int slowRequests = 0;
};

namespace {

// Gives a null QString when the key is absent or its value is not a string, so a vatNumber sent as
// a JSON number counts as missing.
QString text(const Json& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Json::array() is spelled out so that errorWrappers stays a list holding one object, and is not
// read as an object itself.
HttpAnswer errorAnswer(const char* code, int status)
{
    Json body = {{"actionSucceed", false},
                 {"errorWrappers", Json::array({{{"error", code}, {"message", "Fake VIES error"}}})}};
    return HttpAnswer::json(body, status);
}

// The numbers choose the outcome without any setup. rateLimitedFor7s has no number here, so it is
// reached only through setScenario() or queue().
ViesFake::Scenario defaultScenario(const QString& number)
{
    using S = ViesFake::Scenario;
    static const QHash<QString, S> table = {
        {QStringLiteral("123456789"), S::validWithDetails},
        {QStringLiteral("111111111"), S::validWithoutDetails},
        {QStringLiteral("000000000"), S::invalid},
        {QStringLiteral("400000000"), S::invalidInput},
        {QStringLiteral("500000001"), S::msUnavailable},
        {QStringLiteral("500000002"), S::serviceUnavailable},
        {QStringLiteral("500000003"), S::msMaxConcurrentRequests},
        {QStringLiteral("500000004"), S::timeoutCode},
        {QStringLiteral("429000000"), S::rateLimited},
        {QStringLiteral("503000000"), S::htmlUnavailable},
        {QStringLiteral("302000000"), S::redirect},
        {QStringLiteral("777777777"), S::echoOtherNumber},
        {QStringLiteral("888888888"), S::brokenJson},
        {QStringLiteral("999999999"), S::slowerThanTimeout},
    };
    return table.value(number, S::validWithDetails);
}

} // namespace

ViesFake::ViesFake(FakeHttpServer& server) : m_state(std::make_shared<State>())
{
    server.onRequest("POST", QString::fromLatin1(kPath), [state = m_state](const HttpRequest& request) {
        // Counted before the body is parsed, so requests rejected as INVALID_INPUT are included.
        ++state->requests;
        Json body;
        try {
            body = request.json();
        } catch (const Json::exception&) {
            return errorAnswer("INVALID_INPUT", 400);
        }
        // Both body checks come before the queue is read, so a body that is not a JSON object does
        // not use up a queued scenario. An object without a vatNumber does use one.
        if (!body.is_object())
            return errorAnswer("INVALID_INPUT", 400);
        Scenario scenario;
        // With serviceUnavailable queued once, the first check of 123456789 gets HTTP 500 and the
        // second gets the valid reply from the table.
        if (!state->queued.isEmpty()) {
            scenario = state->queued.takeFirst();
        } else {
            const QString number = text(body, "vatNumber");
            scenario = state->table.contains(number) ? state->table.value(number) : defaultScenario(number);
        }
        // Counted on arrival, not when the reply goes out, so a test can see the request while the
        // delay is still running.
        if (scenario == Scenario::slowerThanTimeout)
            ++state->slowRequests;
        return answer(body, scenario, state->slowDelay);
    });
}

ViesFake::~ViesFake() = default;

void ViesFake::setScenario(const QString& vatNumber, Scenario scenario)
{
    m_state->table.insert(vatNumber, scenario);
}

// Appends, so scenarios still waiting from an earlier call are served first.
void ViesFake::queue(QList<Scenario> scenarios)
{
    m_state->queued.append(std::move(scenarios));
}

// The handler reads the delay as each request arrives; a reply already under way keeps its old
// one.
void ViesFake::setSlowDelay(std::chrono::milliseconds delay)
{
    m_state->slowDelay = delay;
}

int ViesFake::requestCount() const
{
    return m_state->requests;
}

int ViesFake::slowRequestCount() const
{
    return m_state->slowRequests;
}

// Depends only on its arguments and the clock, so a reply can be built without a server or a
// ViesFake object.
HttpAnswer ViesFake::answer(const Json& body, Scenario scenario, std::chrono::milliseconds slowDelay)
{
    const QString country = text(body, "countryCode");
    const QString number = text(body, "vatNumber");
    // Takes precedence over the scenario: a body lacking either field gets INVALID_INPUT even
    // where a redirect or a 503 page was asked for.
    if (country.isEmpty() || number.isEmpty())
        return errorAnswer("INVALID_INPUT", 400);

    // echoed is separate from number so that a reply can name a different VAT number. For
    // 777777777 the body says vatNumber 987654321, while requestIdentifier still ends in
    // 777777777.
    const auto reply = [&](bool valid, const QString& name, const QString& address, const QString& echoed) {
        Json out;
        out["countryCode"] = country.toStdString();
        out["vatNumber"] = echoed.toStdString();
        out["requestDate"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        out["valid"] = valid;
        out["requestIdentifier"] = "WAPIAAAAW" + number.toStdString();
        out["name"] = name.toStdString();
        out["address"] = address.toStdString();
        // The trader fields hold "---" in every reply, even with full details; the company data is
        // only in name and address.
        out["traderName"] = "---";
        out["traderStreet"] = "---";
        out["traderPostalCode"] = "---";
        out["traderCity"] = "---";
        out["traderCompanyType"] = "---";
        return HttpAnswer::json(out);
    };

    switch (scenario) {
    case Scenario::validWithDetails:
        // The address is one JSON string of three lines, so a client has to cope with line breaks
        // inside the value.
        return reply(true, QStringLiteral("ТРАНСПОРТ ДЕМО ЕООД"),
                     QStringLiteral("ул. Шипка 12\nет. 3\n1504 София"), number);
    case Scenario::validWithoutDetails:
        return reply(true, QStringLiteral("---"), QStringLiteral("---"), number);
    case Scenario::invalid:
        // Differs from validWithoutDetails only in the valid flag, so a client cannot tell the two
        // apart by the name or address.
        return reply(false, QStringLiteral("---"), QStringLiteral("---"), number);
    case Scenario::invalidInput:
        return errorAnswer("INVALID_INPUT", 400);
    case Scenario::msUnavailable:
        return errorAnswer("MS_UNAVAILABLE", 500);
    case Scenario::serviceUnavailable:
        return errorAnswer("SERVICE_UNAVAILABLE", 500);
    case Scenario::msMaxConcurrentRequests:
        return errorAnswer("MS_MAX_CONCURRENT_REQ", 500);
    // An immediate error reply that carries the code TIMEOUT; slowerThanTimeout is the case where
    // the client's own time limit is tested.
    case Scenario::timeoutCode:
        return errorAnswer("TIMEOUT", 500);
    // Sends no Retry-After, so the client must choose its own wait; the next case asks for 7
    // seconds.
    case Scenario::rateLimited:
        return HttpAnswer::text("Too Many Requests", 429);
    case Scenario::rateLimitedFor7s:
        return HttpAnswer::text("Too Many Requests", 429).withHeader("Retry-After", "7");
    case Scenario::htmlUnavailable:
        return HttpAnswer::text("<html><body><h1>Service Unavailable</h1></body></html>", 503,
                                "text/html; charset=utf-8");
    case Scenario::redirect:
        return HttpAnswer::redirect(QStringLiteral("https://127.0.0.1:9/maintenance"));
    case Scenario::echoOtherNumber:
        return reply(true, QStringLiteral("OTHER COMPANY"), QStringLiteral("Street 1\n1000 Sofia"),
                     QStringLiteral("987654321"));
    case Scenario::brokenJson:
        // Cut off in the middle of true, under status 200 and a JSON content type, so only parsing
        // reveals the fault.
        return HttpAnswer::text("{\"valid\": tru", 200, "application/json");
    case Scenario::slowerThanTimeout:
        return reply(true, QStringLiteral("SLOW LTD"), QStringLiteral("Street 1\n1000 Sofia"), number)
            .after(slowDelay);
    }
    // Every enumerator returns above; this covers a value cast from outside the enum, which would
    // otherwise run off the end of a non-void function.
    return errorAnswer("SERVICE_UNAVAILABLE", 500);
}

} // namespace quorvane::testing
