#pragma once

// The desktop OAuth 2.0 sign-in of a Google account for Gmail: the deployment's settings, the
// choice of the local callback port, the authorization-code flow with a loopback redirect (state
// and PKCE checked), and the readable texts of its failures.

#include "core/backend/ServiceClient.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendHttpClient;

// Where the OAuth client and Google's endpoints come from: a deployment's settings, never
// compiled in. The client secret is a secret: it is never logged or shown.
struct GmailOAuthSettings {
    QString clientId;
    QString clientSecret;
    // GMAIL_DESKTOP_REDIRECT_PORT and GMAIL_DESKTOP_REDIRECT_PORTS as configured.
    QString redirectPort;
    QString redirectPorts;
    // The consent page lies under accountsHost ("/o/oauth2/v2/auth"), the token and revocation
    // endpoints under oauthHost ("/token", "/revoke"), the user info under apiHost
    // ("/oauth2/v2/userinfo"); a host may carry a path prefix.
    QUrl accountsHost{QStringLiteral("https://accounts.google.com")};
    QUrl oauthHost{QStringLiteral("https://oauth2.googleapis.com")};
    QUrl apiHost{QStringLiteral("https://www.googleapis.com")};
    // How long the sign-in waits for the browser to come back before it counts as abandoned.
    Clock::Duration signInWait{std::chrono::minutes(5)};
    // How long one message upload may take before the send counts as unconfirmed.
    Clock::Duration uploadWait{std::chrono::minutes(10)};

    // GMAIL_DESKTOP_CLIENT_ID, GMAIL_DESKTOP_CLIENT_SECRET, GMAIL_DESKTOP_REDIRECT_PORT,
    // GMAIL_DESKTOP_REDIRECT_PORTS, and QUORVANE_GOOGLE_HOST (all three hosts at once, for the
    // local fake).
    static GmailOAuthSettings fromEnvironment();
};

// `host` joined with an endpoint path, keeping the host's own path prefix.
QUrl googleEndpoint(const QUrl& host, const QString& path);

// Google's token, revocation or user-info host as an outside service: each call sent once, ended
// by a deadline.
ServiceEndpoint googleServiceEndpoint(const QUrl& host);

// The configured port, then the listed ports, then 8080, 8000, 8765, 8888 and 3000; blanks
// trimmed, entries that are no whole number from 1 to 65535 and repeats skipped.
QList<int> desktopCallbackPortCandidates(const QString& redirectPort, const QString& redirectPorts);
// True when a failure's text says that a port is taken.
bool isCallbackPortInUse(const QString& failureText);
// "http://127.0.0.1:<port>/": where the browser comes back to.
QString loopbackRedirectUri(int port);

// Throws GmailDesktopConfigMissingException naming GMAIL_DESKTOP_CLIENT_ID and/or
// GMAIL_DESKTOP_CLIENT_SECRET when blank.

void ensureDesktopOAuthConfigured(const GmailOAuthSettings& settings);

// No callback port could be used.
class DesktopCallbackPortError : public std::exception {
public:
    DesktopCallbackPortError(QList<int> attempted, QList<int> unavailable, QList<int> redirectMismatch);
    QList<int> attemptedPorts;
    QList<int> unavailablePorts;
    QList<int> redirectMismatchPorts;
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QByteArray m_text;
};

// A failure of the sign-in itself, with the text Google or the flow gave.
class GmailSignInError : public std::exception {
public:
    explicit GmailSignInError(QString text) : m_text(text.toUtf8()) {}
    const char* what() const noexcept override { return m_text.constData(); }

private:
    QByteArray m_text;
};

// The message a failed connect ends with (configuration, redirect mismatch, occupied ports, an
// OAuth app blocked for the account, or "Failed to connect to Gmail: " + the text). `clientId` is
// the sign-in client the blocked-app message names.
QString describeConnectError(std::exception_ptr failure, const QList<int>& candidates, const QString& clientId = {});

// The project number of a Google OAuth client id: what precedes its first "-" when something does,
// else "unknown".
QString oauthClientProjectNumber(const QString& clientId);

// Binds and releases each candidate on the loopback interface in turn; the first that binds wins.
// A port in use (by `isInUse` of the failure's text) is skipped; any other failure ends the probe.
// DesktopCallbackPortError when none is left.
int probeDesktopOAuthCallbackPort(const QList<int>& candidates, const std::function<bool(const QString&)>& isInUse,
    const std::function<void(const QString&)>& log);

// What a finished sign-in gives.
struct DesktopSignInTokens {
    QString accessToken;
    QString refreshToken;
    QString scope;
    QString tokenType;
    QString idToken;
};

// Opens an address in the system's browser; tests follow it themselves.
using BrowserOpener = std::function<void(const QUrl&)>;

// The authorization-code flow with a loopback redirect on one port: the consent page opens in the
// browser, the redirect comes back to a listening socket, its state must be the one sent, and the
// code is exchanged with the PKCE verifier.
class DesktopSignInFlow {
public:
    // `http` carries the code exchange; none: the thread's shared network manager.
    DesktopSignInFlow(GmailOAuthSettings settings, QStringList scopes, int port, std::shared_ptr<BackendHttpClient> http,
        BrowserOpener openBrowser, Clock& clock);

    int port() const { return m_port; }
    // Forgets the stored sign-in; this flow stores none, so the next sign-in always asks.
    void signOut() { m_signedOut = true; }
    // The tokens, or none when the browser never came back. GmailSignInError for an error
    // redirect, a state that is not the one sent, or a refused code exchange.
    QCoro::Task<std::optional<DesktopSignInTokens>> signIn();

private:
    GmailOAuthSettings m_settings;
    QStringList m_scopes;
    int m_port;
    BrowserOpener m_openBrowser;
    Clock& m_clock;
    bool m_signedOut = true;
    ServiceClient m_tokens;
    // Ends with the flow (the service replaced it, or ended with the account): a sign-in whose
    // browser answered, or whose wait ran out, afterwards stops without touching it.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
