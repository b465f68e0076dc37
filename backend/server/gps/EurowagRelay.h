#pragma once

#include "core/OutsideCall.h"
#include "gps/GpsProviderAccounts.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace quorvane::backend {

// Where Eurowag answers and how long one answer may take.
struct EurowagSettings
{
    QUrl host; // empty: not configured
    std::chrono::milliseconds timeout{30000};
    // The largest answer relayed; a larger one is a failure, not a cut answer.
    qint64 maxAnswerBytes = 8 * 1024 * 1024;
};

// One HTTP exchange of the server with a GPS provider, cut at the settings' time and size, on the
// server's outside-call base.
using RelayHttpResult = OutsideAnswer;
RelayHttpResult relayExchange(const QByteArray &method, QNetworkRequest request, const QByteArray &body,
                              const EurowagSettings &settings);

// A failure of a relayed call as its error body {code, message, retry_after_seconds} with the
// status the function answers. The message never carries a login, a key or an address.
struct EurowagRelayError
{
    int status = 502;
    QString code;
    QString message;
    std::optional<int> retryAfterSeconds;
};

// What one relayed call gives: the upstream JSON answer, or the error.
struct EurowagRelayOutcome
{
    std::optional<nlohmann::json> answer;
    std::optional<EurowagRelayError> error;
};

// One gateway call's arguments as the relay forwards them (checked before).
struct EurowagGatewayCall
{
    QString endpoint;
    nlohmann::json params = nlohmann::json::object();
    nlohmann::json body = nlohmann::json::object();
    std::optional<QString> driverId;
    std::optional<QString> monitoredObjectId;
    std::optional<QString> day;
    QString timezone = QStringLiteral("Europe/Amsterdam");
};

// The server's one way to Eurowag with a company's stored login: signs in (the token kept per
// account in memory), then calls the Customer API (with the account's key) or the gateway. No
// call is repeated: a refused token is forgotten and the caller backs off. Blocks the calling
// thread on a local event loop. Thread-safe.
class EurowagRelay
{
public:
    explicit EurowagRelay(EurowagSettings settings) : m_settings(std::move(settings)) {}

    static const QStringList &customerEndpoints();
    static const QStringList &gatewayEndpoints();

    EurowagRelayOutcome customer(const GpsProviderLogin &login, const QString &endpoint, const nlohmann::json &params);
    EurowagRelayOutcome gateway(const GpsProviderLogin &login, const EurowagGatewayCall &call);

    // Drops the account's token (its login changed or was removed).
    void dropToken(const QString &accountId);

private:
    struct Token
    {
        QString value;
    };
    // The account's token, signing in when none is kept.
    std::optional<EurowagRelayError> ensureToken(const GpsProviderLogin &login, QString *token);
    std::optional<EurowagRelayError> missingLogin(const GpsProviderLogin &login) const;
    // `send` with the account's token; a token it finds refused is dropped and, when it was a
    // kept one, a fresh sign-in tried once.
    EurowagRelayOutcome withToken(const GpsProviderLogin &login,
                                  const std::function<EurowagRelayOutcome(const QString &token, bool *refused)> &send);

    EurowagSettings m_settings;
    std::mutex m_mutex;
    QHash<QString, Token> m_tokens;
};

} // namespace quorvane::backend
