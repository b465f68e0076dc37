#pragma once

// The authentication interface (/auth/v1) and the session it hands out: sign-up, password
// sign-in, refresh, local sign-out, confirmation re-send, password recovery with PKCE, code
// exchange, user update. The client keeps the current session, persists it through its session
// storage, refreshes it before it expires and emits an event for every change.

#include "core/backend/AuthSession.h"
#include "core/backend/BackendHttp.h"
#include "core/backend/SharedFlight.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"

#include <QObject>
#include <QUrl>
#include <chrono>
#include <optional>

namespace quorvane {

class AuthException;
class AuthPkceStorage;
class AuthSessionStorage;
class BackendClient;

// The answer of a sign-up: a session when the address needs no confirmation, else only the user.
struct AuthSignUpResult {
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
};

// A refresh failure after which the refresh token is dead: its code, trimmed and lower-cased, is
// "refresh_token_not_found", "refresh_token_already_used", "session_not_found", "invalid_grant" or
// "bad_jwt".
bool isFatalRefreshError(const AuthException& error);

class AuthClient : public QObject {
    Q_OBJECT
public:
    // A session whose expiry is this close counts as expired and is refreshed.
    static constexpr std::chrono::seconds kExpiryMargin{30};
    // Pause before the next automatic attempt after a refresh that failed for a passing reason.
    static constexpr std::chrono::seconds kRefreshRetryPause{10};

    // The storages may be null: the session then lives in memory only. They must outlive the client.
    AuthClient(BackendClient& backend, AuthSessionStorage* sessionStorage,
        AuthPkceStorage* pkceStorage, bool autoRefreshToken, QObject* parent = nullptr);
    ~AuthClient() override;

    // Restores the stored session, if any, and emits the initial-session event. A stored text
    // that is not a session is removed. A restored session that has expired is refreshed later,
    // by the automatic refresh or the next request.
    QCoro::Task<void> initialize();

    const std::optional<AuthSession>& currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;

    QCoro::Task<AuthSignUpResult> signUp(QString email, QString password, Json data = Json::object());
    QCoro::Task<AuthSession> signInWithPassword(QString email, QString password);
    // Callers that ask at the same time share one refresh.
    QCoro::Task<AuthSession> refreshSession();
    // Local scope: drops the stored session and verifier, emits the signed-out event, then revokes
    // the session on the server (401, 403 and 404 count as done).
    QCoro::Task<void> signOut();
    // Sends the e-mail of `type` ("signup") again.
    QCoro::Task<void> resend(QString type, QString email);
    // Requests a recovery e-mail whose link comes back with a one-time code (PKCE).
    QCoro::Task<void> resetPasswordForEmail(QString email, QString redirectTo);
    // Turns the code of a link into a session with the stored verifier; emits the
    // password-recovery event when the verifier came from a recovery request.
    QCoro::Task<AuthSession> exchangeCodeForSession(QString authCode);
    // Reads "code" (or an error) from a link's query or fragment and exchanges it.
    QCoro::Task<AuthSession> getSessionFromUrl(QUrl link);
    // PUT /user with the attributes ({"password": ...}); needs a session.
    QCoro::Task<AuthUser> updateUser(Json attributes);
    QCoro::Task<AuthUser> getUser();

    // The bearer for a request: the session's access token (refreshed first when about to
    // expire), or the anonymous key without a session.
    QCoro::Task<QString> accessTokenForRequest();

signals:
    void authStateChanged(quorvane::AuthChangeEvent event,
        const std::optional<quorvane::AuthSession>& session);

private:
    QCoro::Task<Json> call(QByteArray method, QByteArray path, QByteArray query, Json body,
        std::optional<QString> bearer = std::nullopt);
    QCoro::Task<AuthSession> runRefresh();
    QCoro::Task<void> saveSession(AuthSession session);
    QCoro::Task<void> dropSession();
    static AuthSession sessionFromAnswer(const Json& answer, Instant now);
    // Stores the session and emits the event.
    QCoro::Task<AuthSession> adoptSession(AuthSession session, AuthChangeEvent event);
    enum class RefreshOutcome { refreshed, failed, dropped };
    // Refreshes; a dead refresh token drops the session (signed-out event).
    QCoro::Task<RefreshOutcome> refreshOrDrop();
    void scheduleAutoRefresh();
    QCoro::Task<void> autoRefresh();
    // Stores a fresh verifier (with the flow's suffix) and returns its S256 challenge.
    QCoro::Task<QString> startPkce(const QString& suffix);

    BackendClient& m_backend;
    AuthSessionStorage* m_sessionStorage;
    AuthPkceStorage* m_pkceStorage;
    bool m_autoRefreshToken;
    std::optional<AuthSession> m_session;
    std::optional<QString> m_memoryVerifier; // without a PKCE storage
    SharedFlight<AuthSession> m_refresh;
    TimerHandle m_refreshTimer;
    AsyncGuard m_guard;
};

} // namespace quorvane
