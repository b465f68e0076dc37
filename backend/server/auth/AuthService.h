#pragma once

#include "auth/Outbox.h"
#include "auth/PasswordHasher.h"
#include "auth/RateLimiter.h"
#include "auth/SignInBackoff.h"
#include "http/HttpResponse.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <optional>

namespace quorvane::backend {
class CallerTransaction;
class RequestContext;
class ServerServices;
} // namespace quorvane::backend

namespace quorvane::backend::auth {

// The e-mail and password accounts of the auth API: sign-up with e-mail confirmation, the
// password, refresh-token and PKCE grants, recovery, the user object and sign-out. Sessions and
// tokens live in the auth schema; the service works there as service_role. Thread-safe: the
// server's workers call it concurrently.
class AuthService
{
public:
    struct Settings
    {
        qint64 accessTokenSeconds = 3600;
        // A refresh token presented again within this window after it was rotated gets the
        // token it was rotated into (a client that lost the answer); later it is a reuse.
        qint64 refreshReuseSeconds = 10;
        qint64 emailLinkSeconds = 24 * 3600;
        qint64 authCodeSeconds = 300;
        int minPasswordLength = 6;
        // Sign-up signs the user in at once instead of mailing a confirmation link.
        bool autoConfirm = false;
        // One e-mail per address per minute; a burst limit on /token per client address.
        RateLimiter::Rule emailRate{1, 60'000};
        RateLimiter::Rule tokenRate{100, 10'000};
        // Password sign-in per account: a few failures, then a doubling lock (see SignInBackoff).
        SignInBackoff::Rule signInBackoff;
        // Sign-ups per address and per client address, whether or not they create an account.
        RateLimiter::Rule signupEmailRate{5, 3'600'000};
        RateLimiter::Rule signupPeerRate{30, 3'600'000};
        // Addresses that e-mail links may lead back to; the server's own address is allowed too.
        QStringList redirectPrefixes{QStringLiteral("quorvane://")};
    };

    // One per server process, created on first use and shared by the auth and admin modules.
    static std::shared_ptr<AuthService> of(ServerServices &services);

    AuthService(ServerServices &services, Settings settings);

    Settings settings() const;
    void setSettings(const Settings &settings);

    Outbox &outbox() { return m_outbox; }
    SignInBackoff &signInBackoff() { return m_signInBackoff; }

    HttpResponse signUp(RequestContext &ctx);
    HttpResponse token(RequestContext &ctx);
    HttpResponse resend(RequestContext &ctx);
    HttpResponse recover(RequestContext &ctx);
    HttpResponse verify(RequestContext &ctx);
    HttpResponse getUser(RequestContext &ctx);
    HttpResponse updateUser(RequestContext &ctx);
    HttpResponse logout(RequestContext &ctx);

    // A user made directly, for seeding tests: confirmed or not, banned until a time or not.
    struct NewUser
    {
        QString email;
        QString password;
        bool confirmed = true;
        std::optional<QString> bannedUntil; // ISO instant
        nlohmann::json userMetadata = nlohmann::json::object();
        nlohmann::json appMetadata; // null keeps the default
    };
    // Returns the user object; throws ApiError (validation, duplicate address).
    nlohmann::ordered_json createUser(RequestContext &ctx, const NewUser &user);

    // An invitation sign-in link for `email` (already normalized), mailed to the outbox with the
    // e-mail rate (ApiError 429): the address's account is made without a password when it has
    // none, and following the link confirms it and signs it in. `context` (a JSON object) says
    // what the invitation is for; it stays with the link, replaces only the earlier links of the
    // same context, and reaches app.after_email_link when the link is followed. The user id and
    // the link's end.
    struct InviteLink
    {
        QString userId;
        QString expiresAt; // ISO instant
    };
    InviteLink mailInviteLink(CallerTransaction &tx, const QString &email, const nlohmann::json &context);
    // The address as the auth API accepts it (trimmed, lower-cased, checked), or empty.
    static QString normalizeEmail(const QString &raw);

private:
    struct Bearer
    {
        QString userId;
        QString sessionId;
    };

    HttpResponse passwordGrant(RequestContext &ctx, const nlohmann::json &body);
    HttpResponse refreshGrant(RequestContext &ctx, const nlohmann::json &body);
    HttpResponse pkceGrant(RequestContext &ctx, const nlohmann::json &body);

    void checkTokenRate(RequestContext &ctx);
    void checkEmailRate(const QString &email);
    void checkSignupRate(RequestContext &ctx, const QString &email);
    QString hashPassword(const QString &password) const;
    void checkPasswordStrength(const QString &password, const Settings &settings) const;
    Bearer requireBearer(RequestContext &ctx);

    nlohmann::ordered_json userJson(CallerTransaction &tx, const QString &userId);
    nlohmann::ordered_json unsavedUserJson(CallerTransaction &tx, const QString &email, const nlohmann::json &metadata);
    // Opens a session for the user and returns the session object of the API.
    nlohmann::ordered_json openSession(RequestContext &ctx, CallerTransaction &tx, const QString &userId, const char *method);
    nlohmann::ordered_json sessionJson(CallerTransaction &tx, const QString &userId, const QString &sessionId,
                                       const QString &refreshToken, const QString &method);
    // Mails a confirmation, recovery or invitation link; returns the link. A new link replaces
    // the user's earlier links of its type and context (JSON text, empty for none).
    QString mailLink(CallerTransaction &tx, const QString &userId, const QString &email, const char *type,
                     const std::optional<QString> &redirectTo, const std::optional<QString> &flowStateId,
                     const QByteArray &context = {});
    std::optional<QString> createFlowState(CallerTransaction &tx, const QString &userId, const nlohmann::json &body,
                                           const char *method);
    std::optional<QString> allowedRedirect(const QString &redirect) const;
    QString nowIso() const;
    qint64 nowSeconds() const;

    ServerServices &m_services;
    PasswordHasher m_hasher;
    Outbox m_outbox;
    RateLimiter m_emailLimiter;
    RateLimiter m_tokenLimiter;
    RateLimiter m_signupEmailLimiter;
    RateLimiter m_signupPeerLimiter;
    SignInBackoff m_signInBackoff;
    mutable std::mutex m_mutex;
    Settings m_settings;
    std::string m_dummyHash;
};

} // namespace quorvane::backend::auth
