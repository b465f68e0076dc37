#include "gps/EurowagRelay.h"

#include <QNetworkRequest>
#include <QUrlQuery>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;

QUrl relayUrl(const QUrl &host, const QString &path)
{
    QUrl url = host;
    QString base = url.path();
    while (base.endsWith(u'/'))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

EurowagRelayError relayError(int status, const char *code, const QString &message,
                             std::optional<int> retryAfter = std::nullopt)
{
    return EurowagRelayError{status, QString::fromLatin1(code), message, retryAfter};
}

// The failure of an exchange that did not end in a 2xx JSON answer; none when it did.
std::optional<EurowagRelayError> eurowagExchangeFailure(const RelayHttpResult &result)
{
    if (result.timedOut)
        return relayError(504, "EW_TIMEOUT", QStringLiteral("Eurowag did not answer in time"));
    if (result.tooLarge)
        return relayError(502, "EW_ANSWER_TOO_LARGE", QStringLiteral("Eurowag's answer is too large"));
    if (result.status == 0)
        return relayError(502, "EW_UNREACHABLE", QStringLiteral("Eurowag could not be reached"));
    if (result.status == 429)
        return relayError(429, "RATE_LIMITED", QStringLiteral("Eurowag asks to wait before the next request"),
                          result.retryAfterSeconds.value_or(60));
    if (result.status >= 500)
        return relayError(502, "EW_UPSTREAM_ERROR", QStringLiteral("Eurowag answered HTTP %1").arg(result.status));
    if (result.status < 200 || result.status > 299)
        return relayError(result.status, "EW_REQUEST_REFUSED",
                          QStringLiteral("Eurowag refused the request with HTTP %1").arg(result.status));
    return std::nullopt;
}

std::optional<Json> jsonAnswer(const RelayHttpResult &result)
{
    Json parsed = Json::parse(result.body.constBegin(), result.body.constEnd(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return std::nullopt;
    return parsed;
}

bool mentionsRejectedKey(const QByteArray &body)
{
    return body.contains("Desired api_key does not exist");
}

EurowagRelayOutcome failed(EurowagRelayError error)
{
    EurowagRelayOutcome outcome;
    outcome.error = std::move(error);
    return outcome;
}

QString queryValue(const Json &value)
{
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    return QString::fromStdString(value.dump());
}

} // namespace

RelayHttpResult relayExchange(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                              const EurowagSettings &settings)
{
    OutsideRequest call;
    call.method = method;
    call.url = request.url();
    for (const QByteArray &name : request.rawHeaderList())
        call.setHeader(name, request.rawHeader(name));
    call.body = body;
    call.deadline = settings.timeout;
    call.maxAnswerBytes = settings.maxAnswerBytes;
    return outsideCall(call);
}

const QStringList &EurowagRelay::customerEndpoints()
{
    static const QStringList names{QStringLiteral("vehicles-states"), QStringLiteral("drivers"), QStringLiteral("trips")};
    return names;
}

const QStringList &EurowagRelay::gatewayEndpoints()
{
    static const QStringList names{QStringLiteral("mobile-journey-history-day"), QStringLiteral("livemap-route-tail"),
        QStringLiteral("livemap-vehicle-detail"), QStringLiteral("driver-behavior-perfect-drive-score"),
        QStringLiteral("worktime-driver-availability"), QStringLiteral("worktime-driver-daily-chart"),
        QStringLiteral("worktime-driver-details"), QStringLiteral("worktime-drivers")};
    return names;
}

void EurowagRelay::dropToken(const QString &accountId)
{
    std::lock_guard lock(m_mutex);
    m_tokens.remove(accountId);
}

std::optional<EurowagRelayError> EurowagRelay::ensureToken(const GpsProviderLogin &login, QString *token)
{
    {
        std::lock_guard lock(m_mutex);
        const auto kept = m_tokens.constFind(login.accountId);
        if (kept != m_tokens.constEnd()) {
            *token = kept->value;
            return std::nullopt;
        }
    }
    QNetworkRequest request(relayUrl(m_settings.host, QStringLiteral("/auth/login")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    const Json credentials{{"username", login.username.toStdString()}, {"password", login.password->toStdString()}};
    const RelayHttpResult result = relayExchange("POST", request, QByteArray::fromStdString(credentials.dump()), m_settings);
    if (result.status == 401 || result.status == 403)
        return relayError(result.status, "EW_AUTH_FAILED", QStringLiteral("Eurowag auth failed with HTTP %1").arg(result.status));
    if (auto failure = eurowagExchangeFailure(result))
        return failure;
    const std::optional<Json> answer = jsonAnswer(result);
    const auto value = answer ? answer->find("token") : Json::const_iterator();
    if (!answer || value == answer->end() || !value->is_string() || value->get<std::string>().empty())
        return relayError(502, "EW_ANSWER_INVALID", QStringLiteral("Eurowag's sign-in answer has no token"));
    *token = QString::fromStdString(value->get<std::string>());
    std::lock_guard lock(m_mutex);
    m_tokens.insert(login.accountId, Token{*token});
    return std::nullopt;
}

// The login checks both calls share; none when the login may be used.
std::optional<EurowagRelayError> EurowagRelay::missingLogin(const GpsProviderLogin &login) const
{
    if (m_settings.host.isEmpty())
        return relayError(502, "EW_NOT_CONFIGURED", QStringLiteral("Eurowag is not configured on this server"));
    if (login.username.isEmpty() || hasControlCharacter(login.username))
        return relayError(422, "EW_USERNAME", QStringLiteral("EW_USERNAME is not set for this account"));
    if (!login.password || hasControlCharacter(*login.password))
        return relayError(422, "EW_PASSWORD", QStringLiteral("EW_PASSWORD is not set for this account"));
    return std::nullopt;
}

EurowagRelayOutcome EurowagRelay::withToken(const GpsProviderLogin &login,
                                            const std::function<EurowagRelayOutcome(const QString &token, bool *refused)> &send)
{
    // A kept token may have expired: refused once, it is dropped and the sign-in made anew.
    for (int round = 0; round < 2; ++round) {
        QString token;
        bool fresh = false;
        {
            std::lock_guard lock(m_mutex);
            fresh = !m_tokens.contains(login.accountId);
        }
        if (auto failure = ensureToken(login, &token))
            return failed(*failure);
        bool refused = false;
        EurowagRelayOutcome outcome = send(token, &refused);
        if (!refused)
            return outcome;
        dropToken(login.accountId);
        if (fresh)
            break;
    }
    return failed(relayError(401, "EW_AUTH_FAILED", QStringLiteral("Eurowag auth failed with HTTP 401")));
}

EurowagRelayOutcome EurowagRelay::customer(const GpsProviderLogin &login, const QString &endpoint, const Json &params)
{
    if (auto missing = missingLogin(login))
        return failed(*missing);
    // A key with a line break would end the header early and add lines of its own.
    if (!login.apiKey || hasControlCharacter(*login.apiKey))
        return failed(relayError(422, "EW_API_KEY", QStringLiteral("EW_API_KEY is not set for this account")));
    QUrl url = relayUrl(m_settings.host, QStringLiteral("/customer/") + endpoint);
    QUrlQuery query;
    for (auto it = params.begin(); it != params.end(); ++it)
        query.addQueryItem(QString::fromStdString(it.key()), queryValue(it.value()));
    url.setQuery(query);
    return withToken(login, [&](const QString &token, bool *refused) {
        QNetworkRequest request(url);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        request.setRawHeader("X-Api-Key", login.apiKey->toUtf8());
        const RelayHttpResult result = relayExchange("GET", request, {}, m_settings);
        if ((result.status == 401 || result.status == 403) && mentionsRejectedKey(result.body))
            return failed(relayError(403, "EW_API_KEY_REJECTED", QStringLiteral("Desired api_key does not exist")));
        if (result.status == 401) {
            *refused = true;
            return EurowagRelayOutcome{};
        }
        if (auto failure = eurowagExchangeFailure(result))
            return failed(*failure);
        const std::optional<Json> answer = jsonAnswer(result);
        if (!answer)
            return failed(relayError(502, "EW_ANSWER_INVALID", QStringLiteral("Eurowag's answer is not a JSON object")));
        EurowagRelayOutcome outcome;
        outcome.answer = Json{{"data", answer->contains("data") ? (*answer)["data"] : Json()}};
        return outcome;
    });
}

EurowagRelayOutcome EurowagRelay::gateway(const GpsProviderLogin &login, const EurowagGatewayCall &call)
{
    if (auto missing = missingLogin(login))
        return failed(*missing);
    Json forwarded{{"params", call.params}, {"body", call.body}, {"timezone", call.timezone.toStdString()}};
    if (call.driverId)
        forwarded["driverId"] = call.driverId->toStdString();
    if (call.monitoredObjectId)
        forwarded["monitoredObjectId"] = call.monitoredObjectId->toStdString();
    if (call.day)
        forwarded["day"] = call.day->toStdString();
    const QByteArray payload = QByteArray::fromStdString(forwarded.dump());
    return withToken(login, [&](const QString &token, bool *refused) {
        QNetworkRequest request(relayUrl(m_settings.host, QStringLiteral("/gateway/") + call.endpoint));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        const RelayHttpResult result = relayExchange("POST", request, payload, m_settings);
        if (result.status == 401) {
            *refused = true;
            return EurowagRelayOutcome{};
        }
        if (auto failure = eurowagExchangeFailure(result))
            return failed(*failure);
        std::optional<Json> answer = jsonAnswer(result);
        if (!answer || !answer->contains("ok"))
            return failed(relayError(502, "EW_ANSWER_INVALID", QStringLiteral("Eurowag's gateway answer is not an envelope")));
        EurowagRelayOutcome outcome;
        outcome.answer = Json{{"ok", (*answer)["ok"]}, {"status", answer->value("status", Json())},
            {"data", answer->value("data", Json())}};
        return outcome;
    });
}

} // namespace quorvane::backend
