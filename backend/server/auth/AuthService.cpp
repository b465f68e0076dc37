// The auth service itself (its settings, clock and token rate) and the sign-in: the password,
// refresh-token and PKCE grants, the sessions they open, the bearer token and sign-out. Sign-up
// and the e-mail links are in AuthServiceEmailLinks.cpp, the user object in AuthServiceUsers.cpp.

#include "auth/AuthService.h"

#include "auth/AuthError.h"
#include "auth/AuthServiceInternal.h"
#include "auth/Pkce.h"
#include "auth/SecureToken.h"
#include "core/Caller.h"
#include "core/Jwt.h"
#include "core/ServerServices.h"
#include "db/CallerTransaction.h"
#include "http/RequestContext.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>

namespace quorvane::backend::auth {

namespace {

// The refresh token a presented token rotates into. Deriving it (rather than drawing it) lets
// a client that lost the answer of a refresh get the same token again within the grace window,
// while the database still keeps digests only. Only the holder of the presented token and the
// server's secret can compute it.
QString childRefreshToken(const QByteArray &secret, const QString &parent)
{
    // The secret is the MAC key and the parent token the message, so the same pair gives the same
    // child. The same jwtSecret also signs access tokens, and the prefix keeps the two uses apart.
    // After a change of prefix or secret, a repeated refresh would derive a child that matches no
    // stored digest, and refreshGrant would end the session.
    const QByteArray mac = QMessageAuthenticationCode::hash("refresh-token-rotation:" + parent.toUtf8(), secret,
                                                            QCryptographicHash::Sha256);
    // The 32 bytes of the MAC become 43 URL-safe characters without padding.
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

std::shared_ptr<AuthService> AuthService::of(ServerServices &services)
{
    // The default settings count only when the object is first made; later changes go through
    // setSettings.
    return services.moduleObject<AuthService>(services, Settings{});
}

// Members are initialized in the order the class declares them. The limiters and the backoff come
// before m_settings there, so they read their rules before the settings are moved from. Keep that
// order when adding a member that needs a setting.
AuthService::AuthService(ServerServices &services, Settings settings)
    : m_services(services)
    , m_hasher(PasswordHasher::interactive(), services.config().maxPasswordChecks)
    , m_outbox(services.config().dataDir + QStringLiteral("/outbox"))
    , m_emailLimiter(settings.emailRate)
    , m_tokenLimiter(settings.tokenRate)
    , m_signupEmailLimiter(settings.signupEmailRate)
    , m_signupPeerLimiter(settings.signupPeerRate)
    , m_signInBackoff(settings.signInBackoff)
    , m_settings(std::move(settings))
{
    // Compared against when an address is unknown, so that a sign-in takes as long either way.
    m_dummyHash = m_hasher.hash("not a password of anyone").value_or(std::string());
}

AuthService::Settings AuthService::settings() const
{
    // Returns a copy, so a caller that needs several values that belong together should call this
    // once and keep the result.
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void AuthService::setSettings(const Settings &settings)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }
    // The limiters got their rules by constructor argument, so a change to m_settings alone would
    // not reach them. This happens after the lock is released, so a concurrent request may see the
    // new settings and still meet an old rule for a moment.
    m_emailLimiter.setRule(settings.emailRate);
    m_tokenLimiter.setRule(settings.tokenRate);
    m_signupEmailLimiter.setRule(settings.signupEmailRate);
    m_signupPeerLimiter.setRule(settings.signupPeerRate);
    m_signInBackoff.setRule(settings.signInBackoff);
}

QString AuthService::nowIso() const
{
    // Takes the server clock, not the database's now(), and is passed to the SQL as a parameter,
    // so that rows and tokens follow the same time. Zero milliseconds gives
    // 1970-01-01T00:00:00.000Z.
    return QDateTime::fromMSecsSinceEpoch(m_services.clock().nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 AuthService::nowSeconds() const
{
    // Same clock as nowIso, in the unit of the JWT claims; sessionJson signs with it and
    // requireBearer checks expiry against it.
    return m_services.clock().nowSeconds();
}

void AuthService::checkTokenRate(RequestContext &ctx)
{
    // The three grants call this before any other work and share one count per peer address. With
    // the default rule that is 100 requests in 10 seconds, whatever mix of grants they are.
    if (!m_tokenLimiter.tryAcquire(ctx.request().peer.toString(), m_services.clock().nowMs()))
        throw authError(429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"));
}

OJson AuthService::sessionJson(CallerTransaction &tx, const QString &userId, const QString &sessionId,
                               const QString &refreshToken, const QString &method)
{
    // Read through the caller's transaction, so the object reflects what that transaction has
    // already written, such as the last_sign_in_at set by openSession.
    OJson user = userJson(tx, userId);
    const qint64 iat = nowSeconds();
    // Read once, so that the exp claim, expires_in and expires_at agree even if the settings
    // change meanwhile. With iat 1000000 and the default 3600, both exp and expires_at are
    // 1003600.
    const qint64 ttl = settings().accessTokenSeconds;
    Json claims;
    claims["aud"] = "authenticated";
    claims["exp"] = iat + ttl;
    claims["iat"] = iat;
    claims["iss"] = (m_services.baseUrl() + QStringLiteral("/auth/v1")).toStdString();
    claims["sub"] = userId.toStdString();
    claims["email"] = user.value("email", std::string());
    claims["phone"] = user.value("phone", std::string());
    // Converted from the ordered user object directly, without writing it out and parsing it again.
    claims["app_metadata"] = Json(user["app_metadata"]);
    claims["user_metadata"] = Json(user["user_metadata"]);
    // requireBearer accepts only tokens of this role with a user id, and logout finds the session
    // to delete through the session_id claim below.
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = Json::array({Json{{"method", method.toStdString()}, {"timestamp", iat}}});
    claims["session_id"] = sessionId.toStdString();
    claims["is_anonymous"] = false;

    OJson session;
    session["access_token"] = Jwt::sign(claims, m_services.config().jwtSecret).toStdString();
    session["token_type"] = "bearer";
    session["expires_in"] = ttl;
    session["expires_at"] = iat + ttl;
    session["refresh_token"] = refreshToken.toStdString();
    // Moved last, because the claims above still read from the user object.
    session["user"] = std::move(user);
    return session;
}

OJson AuthService::openSession(RequestContext &ctx, CallerTransaction &tx, const QString &userId, const char *method)
{
    // The first token of a session is drawn, not derived, as it has no parent. The plain text goes
    // to the client only; the table gets its digest.
    const QString refreshToken = SecureToken::generate();
    PgParams p;
    const QByteArray user = p.add(userId, PgOid::Uuid);
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // One statement makes the session, its first refresh token and the sign-in time. The token
    // insert takes the session id from s, and PostgreSQL runs the update in u although nothing
    // selects from it. All the timestamps share one parameter and so are equal.
    const QByteArray sql = "with s as (insert into auth.sessions (user_id, auth_method, created_at, updated_at, "
                           "user_agent, ip) values (" + user + ", " + p.add(QByteArray(method)) + ", " + now + ", " + now +
                           ", " + p.add(ctx.request().header("user-agent").left(512)) + ", " + p.add(ctx.request().peer.toString()) + ") returning id), "
                           "r as (insert into auth.refresh_tokens (token_hash, user_id, session_id, created_at, updated_at) "
                           "select " + p.add(SecureToken::digest(refreshToken)) + ", " + user + ", s.id, " + now + ", " + now +
                           " from s returning session_id), "
                           "u as (update auth.users set last_sign_in_at = " + now + " where id = " + user + ") "
                           "select session_id from r";
    const PgResult r = tx.exec(sql, p);
    return sessionJson(tx, userId, r.text(0, 0), refreshToken, QString::fromLatin1(method));
}

HttpResponse AuthService::token(RequestContext &ctx)
{
    // The grant comes from the query string, as in /auth/v1/token?grant_type=password, while the
    // credentials come from the body.
    const QString grant = queryValue(ctx, "grant_type");
    const Json body = parseBody(ctx);
    if (grant == QLatin1String("password"))
        return passwordGrant(ctx, body);
    if (grant == QLatin1String("refresh_token"))
        return refreshGrant(ctx, body);
    if (grant == QLatin1String("pkce"))
        return pkceGrant(ctx, body);
    throw authError(400, "validation_failed", QStringLiteral("unsupported_grant_type"));
}

HttpResponse AuthService::passwordGrant(RequestContext &ctx, const Json &body)
{
    checkTokenRate(ctx);
    const QString email = normalizedEmail(text(body, "email"));
    const QString password = text(body, "password");
    // Tests the address as it was sent. One that normalizes to nothing still goes on, and ends as
    // invalid_credentials like an unknown account.
    if (text(body, "email").trimmed().isEmpty() || password.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("An email address and a password are required"));
    // No password longer than sign-up accepts can be right, and hashing one costs the server.
    if (password.size() > maxPasswordLength)
        throw authError(400, "validation_failed",
                        QStringLiteral("Password cannot be longer than %1 characters").arg(maxPasswordLength));
    // Counted per address whether or not it has an account, so the lock tells nothing either.
    const QString account = email.isEmpty() ? text(body, "email").trimmed().toLower().left(255) : email;
    const qint64 nowMs = m_services.clock().nowMs();
    // A positive result is the remaining lock in milliseconds, and the request stops before any
    // query or hashing. The message rounds up to whole seconds, so 1 gives 1 and 1500 gives 2, and
    // a locked client is never told 0.
    if (const qint64 wait = m_signInBackoff.begin(account, nowMs); wait > 0)
        throw authError(429, "over_request_rate_limit",
                        QStringLiteral("Too many failed sign-in attempts. Try again in %1 seconds.").arg((wait + 999) / 1000));
    SignInBackoff::Check check(m_signInBackoff, account);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const PgResult r = tx.exec("select id, coalesce(encrypted_password, ''), email_confirmed_at is not null, "
                               "coalesce(banned_until > " + now + ", false) from auth.users where lower(email) = " +
                                   p.add(email),
                               p);
    // Without a match the dummy hash stands in for the stored one.
    const bool found = !email.isEmpty() && r.rows() > 0;
    const std::string stored = found ? std::string(r.view(0, 1)) : m_dummyHash;
    // verify must stay on the left of the &&. With found first, an unknown address would skip the
    // hashing and answer faster than a known one. The final && found refuses the sign-in even if
    // the dummy hash matched.
    const bool passwordOk = m_hasher.verify(stored, password.toStdString()) && found;
    if (!passwordOk) {
        check.failed(m_services.clock().nowMs());
        throw authError(400, "invalid_credentials", QStringLiteral("Invalid login credentials"));
    }
    // Recorded before the ban and confirmation checks, so a right password on such an account is
    // not a failed attempt. Those two answers also come only after the password has matched, and
    // so do not tell a stranger about the account.
    check.succeeded(m_services.clock().nowMs());
    if (r.toBool(0, 3))
        throw authError(400, "user_banned", QStringLiteral("User is banned"));
    if (!r.toBool(0, 2))
        throw authError(400, "email_not_confirmed", QStringLiteral("Email not confirmed"));
    // The session rows and the answer are made in one transaction, and the commit comes before the
    // tokens are sent.
    const OJson session = openSession(ctx, tx, r.text(0, 0), "password");
    tx.commit();
    return HttpResponse::json(200, session);
}

HttpResponse AuthService::refreshGrant(RequestContext &ctx, const Json &body)
{
    checkTokenRate(ctx);
    const QString presented = text(body, "refresh_token");
    if (presented.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("A refresh token is required"));

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // Locking the session serialises concurrent refreshes of one session.
    const PgResult r = tx.exec(
        "select t.id, t.revoked, t.session_id, t.user_id, extract(epoch from " + now + " - t.updated_at), "
        "coalesce(u.banned_until > " + now + ", false), s.auth_method "
        "from auth.refresh_tokens t join auth.users u on u.id = t.user_id join auth.sessions s on s.id = t.session_id "
        "where t.token_hash = " + p.add(SecureToken::digest(presented)) + " for update of t, s",
        p);
    // A token whose session was signed out ends here too, since deleting the session deletes its
    // tokens.
    if (r.rows() == 0)
        throw authError(400, "refresh_token_not_found", QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QString tokenId = r.text(0, 0);
    const QString sessionId = r.text(0, 2);
    const QString userId = r.text(0, 3);
    const QString method = r.text(0, 6);
    if (r.toBool(0, 5))
        throw authError(400, "user_banned", QStringLiteral("Invalid Refresh Token: User Banned"));

    // Needed on both paths below: a repeated refresh looks this token up, and a first refresh
    // stores it.
    const QString child = childRefreshToken(m_services.config().jwtSecret, presented);
    // A revoked token was already rotated. It is forgiven only if its child is still unused: when
    // A became B and B became C, presenting A again finds B revoked and ends the session, even
    // inside the window.
    if (r.toBool(0, 1)) {
        // Seconds since the rotation, with fractions, because the rotation sets updated_at.
        const double since = QString::fromUtf8(r.bytes(0, 4)).toDouble();
        PgParams c;
        const PgResult active = tx.exec("select 1 from auth.refresh_tokens where parent_id = " + c.add(tokenId, PgOid::Int8) +
                                            " and token_hash = " + c.add(SecureToken::digest(child)) + " and not revoked",
                                        c);
        // The comparison is strict. With the default of 10, a repeat after 9.9 seconds gets the
        // same child again and one after exactly 10 does not. No row is written here; only a new
        // access token is signed.
        if (since < static_cast<double>(settings().refreshReuseSeconds) && active.rows() > 0) {
            const OJson session = sessionJson(tx, userId, sessionId, child, method);
            tx.commit();
            return HttpResponse::json(200, session);
        }
        // A rotated token came back: someone else may hold the session. End it.
        PgParams d;
        tx.exec("delete from auth.sessions where id = " + d.add(sessionId, PgOid::Uuid), d);
        // Commits before throwing, so that the deletion outlasts the error answer.
        tx.commit();
        throw authError(400, "refresh_token_already_used", QStringLiteral("Invalid Refresh Token: Already Used"));
    }

    PgParams w;
    const QByteArray wnow = w.add(nowIso(), PgOid::Timestamptz);
    const QByteArray parent = w.add(tokenId, PgOid::Int8);
    const QByteArray session = w.add(sessionId, PgOid::Uuid);
    // Revokes the old token and stores its child in one statement, so neither happens without the
    // other. The updated_at written here starts the reuse window, and parent_id is what a repeated
    // refresh searches by.
    tx.exec("with t as (update auth.refresh_tokens set revoked = true, updated_at = " + wnow + " where id = " + parent +
                "), s as (update auth.sessions set refreshed_at = " + wnow + ", updated_at = " + wnow + " where id = " + session +
                ") insert into auth.refresh_tokens (token_hash, user_id, session_id, parent_id, created_at, updated_at) "
                "values (" + w.add(SecureToken::digest(child)) + ", " + w.add(userId, PgOid::Uuid) + ", " + session + ", " +
                parent + ", " + wnow + ", " + wnow + ")",
            w);
    // The session id and sign-in method stay those of the original sign-in; only the tokens are
    // new.
    const OJson result = sessionJson(tx, userId, sessionId, child, method);
    tx.commit();
    return HttpResponse::json(200, result);
}

HttpResponse AuthService::pkceGrant(RequestContext &ctx, const Json &body)
{
    checkTokenRate(ctx);
    // The code names the stored flow, and the verifier shows that the caller is the client that
    // began it.
    const QString code = text(body, "auth_code");
    const QString verifier = text(body, "code_verifier");
    if (code.isEmpty() || verifier.isEmpty())
        throw authError(400, "validation_failed",
                        QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // The database compares the expiry with the server clock's time. With the default 300 seconds,
    // a code issued at 12:00:00 still works at 12:05:00 and is expired a second later. The row
    // lock makes a second exchange of the same code wait for the first.
    const PgResult r = tx.exec(
        "select f.id, f.user_id, f.code_challenge, f.code_challenge_method, "
        "f.auth_code_issued_at + make_interval(secs => " + p.add(QByteArray::number(settings().authCodeSeconds), PgOid::Int8) +
        ") < " + now + ", coalesce(u.banned_until > " + now + ", false) "
        "from auth.flow_state f join auth.users u on u.id = f.user_id where f.auth_code_hash = " +
            p.add(SecureToken::digest(code)) + " for update of f",
        p);
    if (r.rows() == 0)
        throw authError(404, "flow_state_not_found", QStringLiteral("invalid flow state, no valid flow state found"));
    const QString flowId = r.text(0, 0);
    const QString userId = r.text(0, 1);
    // The delete and its parameters are built once, because both the expired path and the
    // successful one run it.
    PgParams d;
    const QByteArray deleteFlow = "delete from auth.flow_state where id = " + d.add(flowId, PgOid::Uuid);
    if (r.toBool(0, 4)) {
        tx.exec(deleteFlow, d);
        // Without this commit before the throw, the expired row would not stay deleted.
        tx.commit();
        throw authError(400, "flow_state_expired", QStringLiteral("invalid flow state, flow state has expired"));
    }
    Pkce::Method method = Pkce::Method::S256;
    Pkce::parseMethod(r.text(0, 3), method);
    if (!Pkce::verify(r.text(0, 2), method, verifier))
        throw authError(403, "bad_code_verifier",
                        QStringLiteral("code challenge does not match previously saved code verifier"));
    // Comes after the verifier check, so only the client that began the flow learns of the ban.
    if (r.toBool(0, 5))
        throw authError(400, "user_banned", QStringLiteral("User is banned"));
    // Each code works once.
    tx.exec(deleteFlow, d);
    // The method is stored with the session as auth_method, and refreshGrant reads it back, so
    // later access tokens carry otp in their amr claim as well.
    const OJson session = openSession(ctx, tx, userId, "otp");
    tx.commit();
    return HttpResponse::json(200, session);
}

AuthService::Bearer AuthService::requireBearer(RequestContext &ctx)
{
    const QByteArray authorization = ctx.request().header("authorization");
    // The scheme and its space are 7 characters. The size test comes first because first(7) needs
    // that many bytes, and it also refuses a header with nothing after the scheme.
    if (authorization.size() <= 7 || authorization.first(7).compare("bearer ", Qt::CaseInsensitive) != 0)
        throw authError(401, "no_authorization", QStringLiteral("This endpoint requires a valid Bearer token"));
    const auto resolved =
        CallerResolver::resolveToken(authorization.mid(7).trimmed(), m_services.config(), nowSeconds());
    // Tested before the general case, so that an expired token gets its own message and the client
    // can tell that a refresh is due.
    if (resolved.failure == CallerResolver::Failure::TokenExpired)
        throw authError(403, "bad_jwt",
                        QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"));
    if (!resolved.caller)
        throw authError(403, "bad_jwt", QStringLiteral("invalid JWT: unable to parse or verify signature, signature is invalid"));
    const Caller &caller = *resolved.caller;
    // A token may resolve to a caller and still not stand for a user; one with another role or
    // without a user id is refused here.
    if (caller.role != Caller::Role::Authenticated || caller.userId.isEmpty())
        throw authError(403, "bad_jwt", QStringLiteral("invalid claim: missing sub claim"));
    return {caller.userId, caller.claimText("session_id")};
}

HttpResponse AuthService::logout(RequestContext &ctx)
{
    const QString scope = queryValue(ctx, "scope");
    // A missing scope counts as local. Other scopes are refused before the token is looked at, so
    // that a client is not told it signed out more than this one session.
    if (!scope.isEmpty() && scope != QLatin1String("local"))
        throw authError(400, "validation_failed", QStringLiteral("Only the local sign-out scope is supported"));
    const Bearer bearer = requireBearer(ctx);
    // A token without a session_id claim has no session to delete and still gets 204. The delete
    // matches the user id as well as the session id, so a token can end only a session of its own
    // user. Signing out twice deletes nothing the second time and is no error.
    if (!bearer.sessionId.isEmpty()) {
        auto tx = ctx.transaction(serviceCaller());
        PgParams p;
        // The session's refresh tokens go with it (on delete cascade).
        tx.execAndCommit("delete from auth.sessions where id = " + p.add(bearer.sessionId, PgOid::Uuid) + " and user_id = " +
                             p.add(bearer.userId, PgOid::Uuid),
                         p);
    }
    return HttpResponse::empty(204);
}

} // namespace quorvane::backend::auth
