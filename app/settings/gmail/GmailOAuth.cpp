#include "settings/api/GmailOAuth.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendErrors.h"
#include "core/backend/BackendHttp.h"
#include "core/runtime/FailureText.h"
#include "core/runtime/Json.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "domain/catalogue/DomainErrors.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <coroutine>

namespace quorvane {

namespace {

QString portsText(const QList<int>& ports)
{
    QStringList texts;
    for (int port : ports)
        texts << QString::number(port);
    return texts.join(QStringLiteral(", "));
}

QString redirectUrisText(const QList<int>& ports)
{
    QStringList uris;
    for (int port : ports)
        uris << loopbackRedirectUri(port);
    return uris.join(QStringLiteral(", "));
}

QString redirectMismatchMessage(const QList<int>& ports)
{
    return QStringLiteral("Google OAuth redirect URI mismatch for desktop Gmail connection. Configure these redirect URIs in "
                          "Google Cloud and retry: ") +
        redirectUrisText(ports);
}

QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray randomToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return base64Url(bytes);
}

// Every name and value percent-encoded, so that "+" and "&" in a secret stay what they are.
QByteArray formEncoded(const QList<std::pair<QString, QString>>& fields)
{
    QByteArrayList parts;
    for (const auto& [name, value] : fields)
        parts << QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    return parts.join('&');
}

// The browser's return to the loopback port, awaited once.
struct RedirectWait {
    std::optional<QUrlQuery> query;
    bool done = false;
    std::coroutine_handle<> waiter;
    TimerHandle limit;

    void finish(std::optional<QUrlQuery> result, std::shared_ptr<RedirectWait> self)
    {
        if (done)
            return;
        done = true;
        query = std::move(result);
        limit.cancel();
        // Resumed on the next turn: the socket that delivered the redirect is still in its handler.
        QTimer::singleShot(0, [self] {
            if (auto waiting = std::exchange(self->waiter, {}))
                waiting.resume();
        });
    }
};

struct RedirectAwaiter {
    std::shared_ptr<RedirectWait> wait;
    bool await_ready() const noexcept { return wait->done && !wait->waiter; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        wait->waiter = waiting;
        if (wait->done)
            QTimer::singleShot(0, [w = wait] {
                if (auto resumed = std::exchange(w->waiter, {}))
                    resumed.resume();
            });
    }
    void await_resume() const noexcept {}
};

QByteArray pageAnswer(int status, const QString& text)
{
    const QByteArray body = "<!doctype html><html><body><p>" + text.toHtmlEscaped().toUtf8() + "</p></body></html>";
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request") +
        "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

GmailOAuthSettings GmailOAuthSettings::fromEnvironment()
{
    GmailOAuthSettings settings;
    settings.clientId = qEnvironmentVariable("GMAIL_DESKTOP_CLIENT_ID");
    settings.clientSecret = qEnvironmentVariable("GMAIL_DESKTOP_CLIENT_SECRET");
    settings.redirectPort = qEnvironmentVariable("GMAIL_DESKTOP_REDIRECT_PORT");
    settings.redirectPorts = qEnvironmentVariable("GMAIL_DESKTOP_REDIRECT_PORTS");
    if (qEnvironmentVariableIsSet("QUORVANE_GOOGLE_HOST")) {
        const QUrl host(qEnvironmentVariable("QUORVANE_GOOGLE_HOST"));
        settings.accountsHost = host;
        settings.oauthHost = host;
        settings.apiHost = host;
    }
    return settings;
}

QUrl googleEndpoint(const QUrl& host, const QString& path)
{
    QUrl url = host;
    QString prefix = url.path();
    while (prefix.endsWith(u'/'))
        prefix.chop(1);
    url.setPath(prefix + path);
    return url;
}

ServiceEndpoint googleServiceEndpoint(const QUrl& host)
{
    ServiceEndpoint endpoint;
    endpoint.baseUrl = host;
    // Google answers in well under a second: a connect must not stay busy on one that never does.
    endpoint.deadline = std::chrono::seconds(30);
    // A code is exchanged once, a token revoked once; the user retries a failed connect.
    endpoint.retry = ServiceRetryPolicy::never();
    return endpoint;
}

QList<int> desktopCallbackPortCandidates(const QString& redirectPort, const QString& redirectPorts)
{
    QStringList entries{redirectPort.trimmed()};
    for (const QString& entry : redirectPorts.split(u','))
        entries << entry.trimmed();
    for (int fallback : {8080, 8000, 8765, 8888, 3000})
        entries << QString::number(fallback);
    QList<int> ports;
    for (const QString& entry : entries) {
        bool ok = false;
        const int port = entry.toInt(&ok);
        if (ok && port >= 1 && port <= 65535 && !ports.contains(port))
            ports << port;
    }
    return ports;
}

bool isCallbackPortInUse(const QString& failureText)
{
    const QString text = failureText.toLower();
    for (const char* sign : {"address already in use", "failed to create server socket", "eaddrinuse", "errno = 48",
             "errno = 98", "errno = 10048"})
        if (text.contains(QLatin1String(sign)))
            return true;
    return false;
}

QString loopbackRedirectUri(int port)
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

void ensureDesktopOAuthConfigured(const GmailOAuthSettings& settings)
{
    QStringList missing;
    if (settings.clientId.trimmed().isEmpty())
        missing << QStringLiteral("GMAIL_DESKTOP_CLIENT_ID");
    if (settings.clientSecret.trimmed().isEmpty())
        missing << QStringLiteral("GMAIL_DESKTOP_CLIENT_SECRET");
    if (!missing.isEmpty())
        throw GmailDesktopConfigMissingException(missing);
}

DesktopCallbackPortError::DesktopCallbackPortError(QList<int> attempted, QList<int> unavailable, QList<int> redirectMismatch)
    : attemptedPorts(std::move(attempted)), unavailablePorts(std::move(unavailable)),
      redirectMismatchPorts(std::move(redirectMismatch)),
      m_text(("DesktopCallbackPortError: attempted ports " + portsText(attemptedPorts)).toUtf8())
{
}

QString oauthClientProjectNumber(const QString& clientId)
{
    const qsizetype dash = clientId.indexOf(u'-');
    return dash >= 1 ? clientId.left(dash) : QStringLiteral("unknown");
}

QString describeConnectError(std::exception_ptr failure, const QList<int>& candidates, const QString& clientId)
{
    try {
        std::rethrow_exception(failure);
    } catch (const GmailDesktopConfigMissingException& missing) {
        return QStringLiteral("Gmail desktop OAuth is not configured in this build. Missing: ") + missing.missingSettings().join(QStringLiteral(", ")) +
            QStringLiteral(". Set them in the deployment's settings (environment variables of the same names) and start the "
                           "application again.");
    } catch (const DesktopCallbackPortError& ports) {
        if (!ports.redirectMismatchPorts.isEmpty())
            return redirectMismatchMessage(ports.attemptedPorts) + QStringLiteral(". Affected ports: ") +
                portsText(ports.redirectMismatchPorts) + QLatin1Char('.');
        QList<int> attempted = ports.attemptedPorts;
        QList<int> unavailable = ports.unavailablePorts;
        std::sort(attempted.begin(), attempted.end());
        std::sort(unavailable.begin(), unavailable.end());
        if (!attempted.isEmpty() && attempted == unavailable)
            return QStringLiteral("Failed to connect to Gmail because local OAuth callback ports are already occupied. "
                                  "Attempted ports: ") +
                portsText(ports.attemptedPorts) +
                QStringLiteral(". Close local apps using those ports or set GMAIL_DESKTOP_REDIRECT_PORT / "
                               "GMAIL_DESKTOP_REDIRECT_PORTS to free ports.");
    } catch (...) {
    }
    const QString text = failureText(failure);
    const QString lower = text.toLower();
    if (isCallbackPortInUse(text))
        return QStringLiteral("Failed to connect to Gmail because the local OAuth callback port is occupied. Attempted ports: ") +
            portsText(candidates) +
            QStringLiteral(". Close the conflicting local process or set GMAIL_DESKTOP_REDIRECT_PORT / GMAIL_DESKTOP_REDIRECT_PORTS.");
    if (lower.contains(QLatin1String("redirect_uri_mismatch")))
        return redirectMismatchMessage(candidates) + QLatin1Char('.');
    if (lower.contains(QLatin1String("access_denied")) || lower.contains(QLatin1String("has not completed the google verification")) ||
        lower.contains(QLatin1String("app is currently being tested")))
        return QStringLiteral("Google blocked authorization because this OAuth app is still in Testing for your account. Add "
                              "this user as a Test User in Google Cloud OAuth consent screen, or publish the app to Production "
                              "after verification. Verify the exact OAuth client in use: ") +
            clientId + QStringLiteral(" (project: ") + oauthClientProjectNumber(clientId) + QStringLiteral(").");
    return QStringLiteral("Failed to connect to Gmail: ") + text;
}

int probeDesktopOAuthCallbackPort(const QList<int>& candidates, const std::function<bool(const QString&)>& isInUse,
    const std::function<void(const QString&)>& log)
{
    QList<int> unavailable;
    for (int port : candidates) {
        log(QStringLiteral("[GmailService] Probing desktop OAuth callback port: %1").arg(port));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, quint16(port))) {
            probe.close();
            log(QStringLiteral("[GmailService] Selected desktop OAuth callback port: %1").arg(port));
            return port;
        }
        // Qt words a taken port its own way; the socket layer's wording is what the test knows.
        const QString failure = probe.serverError() == QAbstractSocket::AddressInUseError
            ? QStringLiteral("Address already in use (") + probe.errorString() + u')'
            : probe.errorString();
        if (!isInUse(failure))
            throw GmailSignInError(failure);
        unavailable << port;
        log(QStringLiteral("[GmailService] Port unavailable for desktop OAuth port %1: %2").arg(port).arg(failure));
    }
    throw DesktopCallbackPortError(candidates, unavailable, {});
}

DesktopSignInFlow::DesktopSignInFlow(GmailOAuthSettings settings, QStringList scopes, int port,
    std::shared_ptr<BackendHttpClient> http, BrowserOpener openBrowser, Clock& clock)
    : m_settings(std::move(settings)), m_scopes(std::move(scopes)), m_port(port), m_openBrowser(std::move(openBrowser)),
      m_clock(clock), m_tokens(googleServiceEndpoint(m_settings.oauthHost), clock, ServiceClientOptions{{}, std::move(http), nullptr})
{
}

QCoro::Task<std::optional<DesktopSignInTokens>> DesktopSignInFlow::signIn()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    m_signedOut = false;
    const QByteArray state = randomToken();
    const QByteArray verifier = randomToken();
    const QByteArray challenge = base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256));
    const QString redirectUri = loopbackRedirectUri(m_port);

    auto wait = std::make_shared<RedirectWait>();
    auto server = std::make_shared<QTcpServer>();
    if (!server->listen(QHostAddress::LocalHost, quint16(m_port))) {
        throw GmailSignInError(server->serverError() == QAbstractSocket::AddressInUseError
                ? QStringLiteral("Address already in use (") + server->errorString() + u')'
                : server->errorString());
    }
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(), [server = server.get(), wait, state] {
        while (QTcpSocket* socket = server->nextPendingConnection()) {
            // The answer must reach the browser whole before the socket goes: a socket deleted with
            // the server as the sign-in ends drops its unsent answer, and an HTTP client then sends
            // its request again, to whichever sign-in listens on the port next. So the socket lives
            // until its connection ends; one the browser never asked anything on ends with the server.
            socket->setParent(nullptr);
            QObject::connect(server, &QObject::destroyed, socket, [socket] {
                if (!socket->property("answered").toBool())
                    socket->abort();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, wait, state] {
                if (!socket->canReadLine() || socket->property("answered").toBool())
                    return;
                const QList<QByteArray> requestLine = socket->readLine(8192).trimmed().split(' ');
                socket->setProperty("answered", true);
                const QUrl target(QStringLiteral("http://127.0.0.1") +
                    QString::fromLatin1(requestLine.size() >= 2 ? requestLine.at(1) : QByteArray("/")));
                const QUrlQuery query(target);
                if (wait->done || (!query.hasQueryItem(QStringLiteral("code")) && !query.hasQueryItem(QStringLiteral("error")))) {
                    // Not the redirect (a browser asking for its icon, a late second tab).
                    socket->write(pageAnswer(400, QStringLiteral("Nothing to do here.")));
                } else if (query.queryItemValue(QStringLiteral("state")) != QString::fromLatin1(state)) {
                    socket->write(pageAnswer(400, QStringLiteral("Sign-in refused: this answer does not belong to the request. "
                                                                 "Close this window and try again.")));
                    wait->finish(query, wait);
                } else {
                    socket->write(pageAnswer(200, QStringLiteral("Sign-in complete. You can close this window.")));
                    wait->finish(query, wait);
                }
                socket->disconnectFromHost();
            });
        }
    });
    wait->limit = m_clock.startTimer(m_settings.signInWait, [wait] { wait->finish(std::nullopt, wait); });

    QUrl consent = googleEndpoint(m_settings.accountsHost, QStringLiteral("/o/oauth2/v2/auth"));
    consent.setQuery(QString::fromLatin1(formEncoded({{QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), m_settings.clientId}, {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("scope"), m_scopes.join(u' ')}, {QStringLiteral("state"), QString::fromLatin1(state)},
        {QStringLiteral("code_challenge"), QString::fromLatin1(challenge)}, {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")}, {QStringLiteral("prompt"), QStringLiteral("consent")}})),
        QUrl::StrictMode);
    m_openBrowser(consent);
    RedirectAwaiter redirected{wait};
    co_await redirected;
    server->close();
    if (!alive)
        throw OwnerGoneError();
    if (!wait->query)
        co_return std::nullopt;
    const QUrlQuery& answer = *wait->query;
    if (answer.queryItemValue(QStringLiteral("state")) != QString::fromLatin1(state))
        throw GmailSignInError(QStringLiteral("OAuth state mismatch: the redirect does not answer this sign-in"));
    if (answer.hasQueryItem(QStringLiteral("error")))
        throw GmailSignInError(QStringLiteral("Authorization failed: ") + answer.queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded));

    ServiceCall request;
    request.method = "POST";
    request.url = googleEndpoint(m_settings.oauthHost, QStringLiteral("/token"));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    request.body = formEncoded({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code"), answer.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded)},
        {QStringLiteral("redirect_uri"), redirectUri}, {QStringLiteral("client_id"), m_settings.clientId},
        {QStringLiteral("client_secret"), m_settings.clientSecret}, {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}});
    auto exchange = m_tokens.call(std::move(request), [](const BackendResponse& response) {
        Json body;
        try {
            body = parseJson(response.body);
        } catch (...) {
            body = Json::object();
        }
        if (response.statusCode != 200 || !body.is_object() || !body.value("access_token", Json()).is_string()) {
            const QString error = body.is_object() && body.value("error", Json()).is_string()
                ? QString::fromStdString(body["error"].get<std::string>())
                : QString::fromUtf8(response.body.left(200));
            throw GmailSignInError(QStringLiteral("Token exchange failed (%1): %2").arg(response.statusCode).arg(error));
        }
        const JsonReader tokens(body);
        return DesktopSignInTokens{tokens.textOr("access_token"), tokens.textOr("refresh_token"), tokens.textOr("scope"),
            tokens.textOr("token_type"), tokens.textOr("id_token")};
    });
    std::optional<DesktopSignInTokens> tokens = co_await std::move(exchange);
    co_return tokens;
}

} // namespace quorvane
