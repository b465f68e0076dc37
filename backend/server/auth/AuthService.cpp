#include "auth/AuthService.h"

#include "auth/AuthError.h"
#include "auth/Pkce.h"
#include "auth/SecureToken.h"
#include "core/Caller.h"
#include "core/Jwt.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/CallerTransaction.h"
#include "db/PgError.h"
#include "http/RequestContext.h"
#include "http/RequestValues.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include <map>

namespace quorvane::backend::auth {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// The auth schema is reached as service_role; the callers' own roles have no rights there.
const Caller &serviceCaller()
{
    return serviceRoleCaller();
}

constexpr int maxPasswordLength = 1024;

Json parseBody(const RequestContext &ctx)
{
    auto body = jsonObjectBody(ctx.request(), JsonLimits::of(ctx.services().config()));
    if (!body)
        throw authError(400, "validation_failed", QStringLiteral("Could not parse request body as JSON"));
    return std::move(*body);
}

QString text(const Json &body, const char *key)
{
    return textMember(body, key);
}

QString queryValue(const RequestContext &ctx, const char *name)
{
    return backend::queryValue(ctx.request(), QLatin1String(name));
}

// The address as the service stores and compares it; empty when it is not plausibly an address.
QString normalizedEmail(const QString &raw)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)"));
    const QString email = raw.trimmed().toLower();
    if (email.size() > 255 || !pattern.match(email).hasMatch())
        return {};
    return email;
}

QString requireEmail(const Json &body)
{
    const QString raw = text(body, "email");
    if (raw.trimmed().isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("An email address is required"));
    const QString email = normalizedEmail(raw);
    if (email.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("Unable to validate email address: invalid format"));
    return email;
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

QByteArray dump(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

QString htmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

HttpResponse htmlPage(int status, const QString &title, const QString &message)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{font-family:sans-serif;max-width:32rem;margin:4rem auto;padding:0 1rem;color:#222}</style>"
        "</head><body><h1>%1</h1><p>%2</p></body></html>\n")
                             .arg(htmlEscaped(title), htmlEscaped(message));
    return HttpResponse::text(status, page.toUtf8(), "text/html; charset=utf-8");
}

HttpResponse redirect(const QUrl &target)
{
    HttpResponse response = HttpResponse::empty(303);
    response.setHeader("Location", target.toString(QUrl::FullyEncoded).toUtf8());
    response.setHeader("Cache-Control", "no-store");
    return response;
}

// The refresh token a presented token rotates into. Deriving it (rather than drawing it) lets
// a client that lost the answer of a refresh get the same token again within the grace window,
// while the database still keeps digests only. Only the holder of the presented token and the
// server's secret can compute it.
QString childRefreshToken(const QByteArray &secret, const QString &parent)
{
    const QByteArray mac = QMessageAuthenticationCode::hash("refresh-token-rotation:" + parent.toUtf8(), secret,
                                                            QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

const char *tokenTypeOf(const QString &linkType)
{
    if (linkType == QLatin1String("signup") || linkType == QLatin1String("email"))
        return "confirmation";
    if (linkType == QLatin1String("recovery"))
        return "recovery";
    if (linkType == QLatin1String("invite"))
        return "invite";
    return nullptr;
}

} // namespace

std::shared_ptr<AuthService> AuthService::of(ServerServices &services)
{
    return services.moduleObject<AuthService>(services, Settings{});
}

AuthService::AuthService(ServerServices &services, Settings settings)
    : m_services(services)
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
    std::lock_guard lock(m_mutex);
    return m_settings;
}

void AuthService::setSettings(const Settings &settings)
{
    {
        std::lock_guard lock(m_mutex);
        m_settings = settings;
    }
    m_emailLimiter.setRule(settings.emailRate);
    m_tokenLimiter.setRule(settings.tokenRate);
    m_signupEmailLimiter.setRule(settings.signupEmailRate);
    m_signupPeerLimiter.setRule(settings.signupPeerRate);
    m_signInBackoff.setRule(settings.signInBackoff);
}

QString AuthService::nowIso() const
{
    return QDateTime::fromMSecsSinceEpoch(m_services.clock().nowMs(), Qt::UTC).toString(Qt::ISODateWithMs);
}

qint64 AuthService::nowSeconds() const
{
    return m_services.clock().nowSeconds();
}

void AuthService::checkTokenRate(RequestContext &ctx)
{
    if (!m_tokenLimiter.tryAcquire(ctx.request().peer.toString(), m_services.clock().nowMs()))
        throw authError(429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"));
}

void AuthService::checkEmailRate(const QString &email)
{
    const qint64 now = m_services.clock().nowMs();
    if (!m_emailLimiter.tryAcquire(email, now)) {
        const qint64 wait = std::max<qint64>(1, m_emailLimiter.retryAfterSeconds(email, now));
        throw authError(429, "over_email_send_rate_limit",
                        QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait));
    }
}

void AuthService::checkSignupRate(RequestContext &ctx, const QString &email)
{
    const qint64 now = m_services.clock().nowMs();
    if (!m_signupEmailLimiter.tryAcquire(email, now) ||
        !m_signupPeerLimiter.tryAcquire(ctx.request().peer.toString(), now))
        throw authError(429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"));
}

void AuthService::checkPasswordStrength(const QString &password, const Settings &settings) const
{
    if (password.size() < settings.minPasswordLength) {
        OJson extra;
        extra["weak_password"] = OJson{{"reasons", OJson::array({"length"})}};
        throw authError(422, "weak_password",
                        QStringLiteral("Password should be at least %1 characters.").arg(settings.minPasswordLength),
                        extra);
    }
    if (password.size() > maxPasswordLength)
        throw authError(400, "validation_failed",
                        QStringLiteral("Password cannot be longer than %1 characters").arg(maxPasswordLength));
}

QString AuthService::hashPassword(const QString &password) const
{
    const auto hash = m_hasher.hash(password.toStdString());
    if (!hash)
        throw authError(500, "unexpected_failure", QStringLiteral("The password could not be stored"));
    return QString::fromStdString(*hash);
}

std::optional<QString> AuthService::allowedRedirect(const QString &redirect) const
{
    if (redirect.isEmpty())
        return std::nullopt;
    const QUrl url(redirect, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QStringList prefixes = settings().redirectPrefixes;
    prefixes.append(m_services.baseUrl() + QLatin1Char('/'));
    for (const QString &prefix : prefixes)
        if (!prefix.isEmpty() && redirect.startsWith(prefix, Qt::CaseInsensitive))
            return redirect;
    // Links never lead to an address outside the list: a code or token must not reach a
    // stranger's site.
    return std::nullopt;
}

OJson AuthService::userJson(CallerTransaction &tx, const QString &userId)
{
    PgParams p;
    const PgResult r = tx.exec("select auth.user_json(u) from auth.users u where u.id = " + p.add(userId, PgOid::Uuid), p);
    if (r.rows() == 0)
        throw authError(404, "user_not_found", QStringLiteral("User not found"));
    return OJson::parse(r.view(0, 0));
}

OJson AuthService::sessionJson(CallerTransaction &tx, const QString &userId, const QString &sessionId,
                               const QString &refreshToken, const QString &method)
{
    OJson user = userJson(tx, userId);
    const qint64 iat = nowSeconds();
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
    session["user"] = std::move(user);
    return session;
}

OJson AuthService::openSession(RequestContext &ctx, CallerTransaction &tx, const QString &userId, const char *method)
{
    const QString refreshToken = SecureToken::generate();
    PgParams p;
    const QByteArray user = p.add(userId, PgOid::Uuid);
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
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

std::optional<QString> AuthService::createFlowState(CallerTransaction &tx, const QString &userId, const Json &body,
                                                    const char *method)
{
    const QString challenge = text(body, "code_challenge");
    if (challenge.isEmpty())
        return std::nullopt;
    Pkce::Method parsed = Pkce::Method::S256;
    if (!Pkce::parseMethod(text(body, "code_challenge_method"), parsed))
        throw authError(400, "validation_failed", QStringLiteral("Invalid code challenge method"));
    if (!Pkce::isWellFormed(challenge))
        throw authError(400, "validation_failed", QStringLiteral("Invalid code challenge"));
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const QByteArray sql = "insert into auth.flow_state (user_id, code_challenge, code_challenge_method, "
                           "authentication_method, created_at, updated_at) values (" + p.add(userId, PgOid::Uuid) + ", " +
                           p.add(challenge) + ", " + p.add(QByteArray(parsed == Pkce::Method::S256 ? "s256" : "plain")) + ", " +
                           p.add(QByteArray(method)) + ", " + now + ", " + now + ") returning id";
    return tx.exec(sql, p).text(0, 0);
}

QString AuthService::mailLink(CallerTransaction &tx, const QString &userId, const QString &email, const char *type,
                              const std::optional<QString> &redirectTo, const std::optional<QString> &flowStateId)
{
    const QString linkType = QString::fromLatin1(type);
    const char *tokenType = tokenTypeOf(linkType);
    const char *sentColumn = linkType == QLatin1String("recovery") ? "recovery_sent_at"
                             : linkType == QLatin1String("invite") ? "invited_at"
                                                                   : "confirmation_sent_at";
    const QString token = SecureToken::generate();
    PgParams p;
    const QByteArray user = p.add(userId, PgOid::Uuid);
    const QByteArray kind = p.add(QByteArray(tokenType));
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // A new link replaces the older ones of its kind.
    const QByteArray sql = "with d as (delete from auth.one_time_tokens where user_id = " + user + " and token_type = " + kind +
                           "), i as (insert into auth.one_time_tokens (user_id, token_type, token_hash, relates_to, "
                           "redirect_to, flow_state_id, created_at, expires_at) values (" + user + ", " + kind + ", " +
                           p.add(SecureToken::digest(token)) + ", " + p.add(email) + ", " + p.add(redirectTo ? std::optional<QByteArray>(utf8(*redirectTo)) : std::nullopt) +
                           ", " + p.add(flowStateId ? std::optional<QByteArray>(utf8(*flowStateId)) : std::nullopt, PgOid::Uuid) +
                           ", " + now + ", " + now + " + make_interval(secs => " +
                           p.add(QByteArray::number(settings().emailLinkSeconds), PgOid::Int8) + "))) "
                           "update auth.users set " + QByteArray(sentColumn) + " = " + now + " where id = " + user;
    tx.exec(sql, p);

    QUrl link(m_services.baseUrl() + QStringLiteral("/auth/v1/verify"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), token);
    query.addQueryItem(QStringLiteral("type"), linkType);
    if (redirectTo)
        query.addQueryItem(QStringLiteral("redirect_to"), QString::fromLatin1(QUrl::toPercentEncoding(*redirectTo)));
    link.setQuery(query);
    const QString url = link.toString(QUrl::FullyEncoded);

    QString subject;
    QString body;
    if (linkType == QLatin1String("recovery")) {
        subject = QStringLiteral("Reset your password");
        body = QStringLiteral("Someone asked to reset the password of the Quorvane account of %1.\n\n"
                              "Follow this link to choose a new password:\n\n%2\n\n"
                              "If you did not ask for this, ignore this e-mail.\n")
                   .arg(email, url);
    } else if (linkType == QLatin1String("invite")) {
        subject = QStringLiteral("You have been invited");
        body = QStringLiteral("You have been invited to Quorvane.\n\nFollow this link to accept the invitation:\n\n%1\n")
                   .arg(url);
    } else {
        subject = QStringLiteral("Confirm your signup");
        body = QStringLiteral("Follow this link to confirm the e-mail address %1 of your Quorvane account:\n\n%2\n")
                   .arg(email, url);
    }
    // Written before the transaction commits: when the outbox fails, no account waits for a
    // link that was never sent.
    m_outbox.send(linkType, email, subject, body, {url}, m_services.clock().nowMs());
    return url;
}

HttpResponse AuthService::signUp(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const Settings settings = this->settings();
    const QString email = requireEmail(body);
    const QString password = text(body, "password");
    checkPasswordStrength(password, settings);
    checkSignupRate(ctx, email);
    Json metadata = Json::object();
    if (const auto it = body.find("data"); it != body.end() && !it->is_null()) {
        if (!it->is_object())
            throw authError(400, "validation_failed", QStringLiteral("User metadata must be an object"));
        metadata = *it;
    }
    const std::optional<QString> redirectTo = allowedRedirect(queryValue(ctx, "redirect_to"));

    auto tx = ctx.transaction(serviceCaller());
    PgParams find;
    const PgResult existing = tx.exec("select id, email_confirmed_at is not null from auth.users where lower(email) = " +
                                          find.add(email) + " for update",
                                      find);
    QString userId;
    if (existing.rows() > 0) {
        if (existing.toBool(0, 1))
            throw authError(422, "user_already_exists", QStringLiteral("User already registered"));
        // An unconfirmed account keeps its password and metadata: whoever knows the address
        // must not set the password of an account its owner is about to confirm. It gets a
        // fresh confirmation link instead.
        userId = existing.text(0, 0);
    } else {
        const QString hash = hashPassword(password);
        PgParams p;
        const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
        const QByteArray sql = "insert into auth.users (email, encrypted_password, raw_user_meta_data, email_confirmed_at, "
                               "created_at, updated_at) values (" + p.add(email) + ", " + p.add(hash) + ", " +
                               p.add(dump(metadata), PgOid::Jsonb) + ", " +
                               (settings.autoConfirm ? now : p.addNull(PgOid::Timestamptz)) + ", " + now + ", " + now +
                               ") returning id";
        userId = tx.exec(sql, p).text(0, 0);
        if (settings.autoConfirm) {
            const OJson session = openSession(ctx, tx, userId, "password");
            tx.commit();
            return HttpResponse::json(200, session);
        }
    }
    checkEmailRate(email);
    const auto flow = createFlowState(tx, userId, body, "signup");
    mailLink(tx, userId, email, "signup", redirectTo, flow);
    OJson user = existing.rows() > 0 ? unsavedUserJson(tx, email, metadata) : userJson(tx, userId);
    tx.commit();
    return HttpResponse::json(200, user);
}

OJson AuthService::unsavedUserJson(CallerTransaction &tx, const QString &email, const Json &metadata)
{
    // The user object a first sign-up with this request would have answered: a fresh id, the
    // metadata just sent, the columns' defaults. Signing up again with an address that waits for
    // its confirmation must not hand out that account's id or details.
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const PgResult r = tx.exec(
        "select auth.user_json(pg_catalog.jsonb_populate_record(null::auth.users, pg_catalog.jsonb_build_object("
        "'id', gen_random_uuid(), 'aud', 'authenticated', 'role', 'authenticated', 'email', " + p.add(email) +
            "::text, 'raw_app_meta_data', '{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, "
            "'raw_user_meta_data', " + p.add(dump(metadata), PgOid::Jsonb) + ", 'is_anonymous', false, "
            "'confirmation_sent_at', " + now + ", 'created_at', " + now + ", 'updated_at', " + now + ")))",
        p);
    return OJson::parse(r.view(0, 0));
}

HttpResponse AuthService::token(RequestContext &ctx)
{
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
    if (text(body, "email").trimmed().isEmpty() || password.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("An email address and a password are required"));
    // No password longer than sign-up accepts can be right, and hashing one costs the server.
    if (password.size() > maxPasswordLength)
        throw authError(400, "validation_failed",
                        QStringLiteral("Password cannot be longer than %1 characters").arg(maxPasswordLength));
    // Counted per address whether or not it has an account, so the lock tells nothing either.
    const QString account = email.isEmpty() ? text(body, "email").trimmed().toLower().left(255) : email;
    const qint64 nowMs = m_services.clock().nowMs();
    if (const qint64 wait = m_signInBackoff.waitMs(account, nowMs); wait > 0)
        throw authError(429, "over_request_rate_limit",
                        QStringLiteral("Too many failed sign-in attempts. Try again in %1 seconds.").arg((wait + 999) / 1000));

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const PgResult r = tx.exec("select id, coalesce(encrypted_password, ''), email_confirmed_at is not null, "
                               "coalesce(banned_until > " + now + ", false) from auth.users where lower(email) = " +
                                   p.add(email),
                               p);
    const bool found = !email.isEmpty() && r.rows() > 0;
    const std::string stored = found ? std::string(r.view(0, 1)) : m_dummyHash;
    const bool passwordOk = m_hasher.verify(stored, password.toStdString()) && found;
    if (!passwordOk) {
        m_signInBackoff.recordFailure(account, nowMs);
        throw authError(400, "invalid_credentials", QStringLiteral("Invalid login credentials"));
    }
    m_signInBackoff.recordSuccess(account);
    if (r.toBool(0, 3))
        throw authError(400, "user_banned", QStringLiteral("User is banned"));
    if (!r.toBool(0, 2))
        throw authError(400, "email_not_confirmed", QStringLiteral("Email not confirmed"));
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
    if (r.rows() == 0)
        throw authError(400, "refresh_token_not_found", QStringLiteral("Invalid Refresh Token: Refresh Token Not Found"));
    const QString tokenId = r.text(0, 0);
    const QString sessionId = r.text(0, 2);
    const QString userId = r.text(0, 3);
    const QString method = r.text(0, 6);
    if (r.toBool(0, 5))
        throw authError(400, "user_banned", QStringLiteral("Invalid Refresh Token: User Banned"));

    const QString child = childRefreshToken(m_services.config().jwtSecret, presented);
    if (r.toBool(0, 1)) {
        const double since = QString::fromUtf8(r.bytes(0, 4)).toDouble();
        PgParams c;
        const PgResult active = tx.exec("select 1 from auth.refresh_tokens where parent_id = " + c.add(tokenId, PgOid::Int8) +
                                            " and token_hash = " + c.add(SecureToken::digest(child)) + " and not revoked",
                                        c);
        if (since < static_cast<double>(settings().refreshReuseSeconds) && active.rows() > 0) {
            const OJson session = sessionJson(tx, userId, sessionId, child, method);
            tx.commit();
            return HttpResponse::json(200, session);
        }
        // A rotated token came back: someone else may hold the session. End it.
        PgParams d;
        tx.exec("delete from auth.sessions where id = " + d.add(sessionId, PgOid::Uuid), d);
        tx.commit();
        throw authError(400, "refresh_token_already_used", QStringLiteral("Invalid Refresh Token: Already Used"));
    }

    PgParams w;
    const QByteArray wnow = w.add(nowIso(), PgOid::Timestamptz);
    const QByteArray parent = w.add(tokenId, PgOid::Int8);
    const QByteArray session = w.add(sessionId, PgOid::Uuid);
    tx.exec("with t as (update auth.refresh_tokens set revoked = true, updated_at = " + wnow + " where id = " + parent +
                "), s as (update auth.sessions set refreshed_at = " + wnow + ", updated_at = " + wnow + " where id = " + session +
                ") insert into auth.refresh_tokens (token_hash, user_id, session_id, parent_id, created_at, updated_at) "
                "values (" + w.add(SecureToken::digest(child)) + ", " + w.add(userId, PgOid::Uuid) + ", " + session + ", " +
                parent + ", " + wnow + ", " + wnow + ")",
            w);
    const OJson result = sessionJson(tx, userId, sessionId, child, method);
    tx.commit();
    return HttpResponse::json(200, result);
}

HttpResponse AuthService::pkceGrant(RequestContext &ctx, const Json &body)
{
    checkTokenRate(ctx);
    const QString code = text(body, "auth_code");
    const QString verifier = text(body, "code_verifier");
    if (code.isEmpty() || verifier.isEmpty())
        throw authError(400, "validation_failed",
                        QStringLiteral("invalid request: both auth code and code verifier should be non-empty"));

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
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
    PgParams d;
    const QByteArray deleteFlow = "delete from auth.flow_state where id = " + d.add(flowId, PgOid::Uuid);
    if (r.toBool(0, 4)) {
        tx.exec(deleteFlow, d);
        tx.commit();
        throw authError(400, "flow_state_expired", QStringLiteral("invalid flow state, flow state has expired"));
    }
    Pkce::Method method = Pkce::Method::S256;
    Pkce::parseMethod(r.text(0, 3), method);
    if (!Pkce::verify(r.text(0, 2), method, verifier))
        throw authError(403, "bad_code_verifier",
                        QStringLiteral("code challenge does not match previously saved code verifier"));
    if (r.toBool(0, 5))
        throw authError(400, "user_banned", QStringLiteral("User is banned"));
    // Each code works once.
    tx.exec(deleteFlow, d);
    const OJson session = openSession(ctx, tx, userId, "otp");
    tx.commit();
    return HttpResponse::json(200, session);
}

HttpResponse AuthService::resend(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const QString type = text(body, "type");
    if (type != QLatin1String("signup"))
        throw authError(400, "validation_failed", QStringLiteral("Unsupported resend type"));
    const QString email = requireEmail(body);
    const std::optional<QString> redirectTo = allowedRedirect(queryValue(ctx, "redirect_to"));
    checkEmailRate(email);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const PgResult r = tx.exec("select id from auth.users where lower(email) = " + p.add(email) +
                                   " and email_confirmed_at is null for update",
                               p);
    // The same answer whether or not an unconfirmed account exists.
    if (r.rows() > 0) {
        mailLink(tx, r.text(0, 0), email, "signup", redirectTo, std::nullopt);
        tx.commit();
    }
    return HttpResponse::json(200, QByteArray("{}"));
}

HttpResponse AuthService::recover(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const QString email = requireEmail(body);
    const std::optional<QString> redirectTo = allowedRedirect(queryValue(ctx, "redirect_to"));
    checkEmailRate(email);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const PgResult r = tx.exec("select id from auth.users where lower(email) = " + p.add(email) + " for update", p);
    // The same answer whether or not the address has an account.
    if (r.rows() > 0) {
        const QString userId = r.text(0, 0);
        const auto flow = createFlowState(tx, userId, body, "recovery");
        mailLink(tx, userId, email, "recovery", redirectTo, flow);
        tx.commit();
    }
    return HttpResponse::json(200, QByteArray("{}"));
}

HttpResponse AuthService::verify(RequestContext &ctx)
{
    const QString token = queryValue(ctx, "token");
    const QString type = queryValue(ctx, "type");
    const char *tokenType = tokenTypeOf(type);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    PgResult r;
    if (tokenType && !token.isEmpty()) {
        r = tx.exec("delete from auth.one_time_tokens where token_hash = " + p.add(SecureToken::digest(token)) +
                        " and token_type = " + p.add(QByteArray(tokenType)) +
                        " returning user_id, redirect_to, flow_state_id, expires_at < " + now,
                    p);
    }
    const bool found = tokenType && !token.isEmpty() && r.rows() > 0;

    // Where to send the browser: the address given with the link when it is allowed, else the
    // one remembered when the link was made.
    std::optional<QString> target = allowedRedirect(queryValue(ctx, "redirect_to"));
    if (!target && found && !r.isNull(0, 1))
        target = allowedRedirect(r.text(0, 1));

    const auto refuse = [&](const char *errorCode, const QString &description) {
        if (found)
            tx.commit(); // a used or expired link is gone either way
        if (!target)
            return htmlPage(403, QStringLiteral("Link invalid"), description);
        QUrl url(*target);
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        query.addQueryItem(QStringLiteral("error_code"), QString::fromLatin1(errorCode));
        query.addQueryItem(QStringLiteral("error_description"), QString::fromLatin1(QUrl::toPercentEncoding(description)));
        url.setQuery(query);
        return redirect(url);
    };

    if (!found || r.toBool(0, 3))
        return refuse("otp_expired", QStringLiteral("Email link is invalid or has expired"));

    const QString userId = r.text(0, 0);
    PgParams u;
    const PgResult user = tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, " +
                                      u.add(nowIso(), PgOid::Timestamptz) + ") where id = " + u.add(userId, PgOid::Uuid) +
                                      " returning coalesce(banned_until > " + u.add(nowIso(), PgOid::Timestamptz) + ", false)",
                                  u);
    if (user.rows() == 0 || user.toBool(0, 0))
        return refuse("user_banned", QStringLiteral("User is banned"));
    // What the database attaches to a followed link (an invited driver's worker is linked), when
    // the migrations define it.
    const PgResult hook = tx.exec("select to_regprocedure('app.after_email_link(uuid,text,timestamptz)') is not null");
    if (hook.toBool(0, 0)) {
        PgParams h;
        tx.exec("select app.after_email_link(" + h.add(userId, PgOid::Uuid) + ", " + h.add(type) + ", " +
                    h.add(nowIso(), PgOid::Timestamptz) + ")",
                h);
    }

    const bool recovery = type == QLatin1String("recovery");
    if (!r.isNull(0, 2) && target) {
        // PKCE: the browser carries only a one-time code; the application redeems it with its
        // verifier.
        const QString code = SecureToken::generate();
        PgParams f;
        tx.exec("update auth.flow_state set auth_code_hash = " + f.add(SecureToken::digest(code)) +
                    ", auth_code_issued_at = " + f.add(nowIso(), PgOid::Timestamptz) +
                    ", updated_at = " + f.add(nowIso(), PgOid::Timestamptz) + " where id = " + f.add(r.text(0, 2), PgOid::Uuid),
                f);
        tx.commit();
        QUrl url(*target);
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("code"), code);
        url.setQuery(query);
        return redirect(url);
    }
    if (target) {
        // Without PKCE the session travels in the fragment, which browsers never send to a server.
        const OJson session = openSession(ctx, tx, userId, "otp");
        tx.commit();
        QUrlQuery fragment;
        fragment.addQueryItem(QStringLiteral("access_token"), QString::fromStdString(session["access_token"].get<std::string>()));
        fragment.addQueryItem(QStringLiteral("expires_at"), QString::number(session["expires_at"].get<qint64>()));
        fragment.addQueryItem(QStringLiteral("expires_in"), QString::number(session["expires_in"].get<qint64>()));
        fragment.addQueryItem(QStringLiteral("refresh_token"), QString::fromStdString(session["refresh_token"].get<std::string>()));
        fragment.addQueryItem(QStringLiteral("token_type"), QStringLiteral("bearer"));
        fragment.addQueryItem(QStringLiteral("type"), type);
        QUrl url(*target);
        url.setFragment(fragment.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        return redirect(url);
    }
    tx.commit();
    if (recovery)
        return htmlPage(200, QStringLiteral("Open Quorvane"),
                        QStringLiteral("Your e-mail address is confirmed. Ask for the password reset link from the "
                                       "Quorvane application and open it on the computer where Quorvane runs."));
    return htmlPage(200, QStringLiteral("E-mail address confirmed"),
                    QStringLiteral("Your e-mail address is confirmed. You can now sign in to Quorvane."));
}

AuthService::Bearer AuthService::requireBearer(RequestContext &ctx)
{
    const QByteArray authorization = ctx.request().header("authorization");
    if (authorization.size() <= 7 || authorization.first(7).compare("bearer ", Qt::CaseInsensitive) != 0)
        throw authError(401, "no_authorization", QStringLiteral("This endpoint requires a valid Bearer token"));
    const auto resolved =
        CallerResolver::resolveToken(authorization.mid(7).trimmed(), m_services.config(), nowSeconds());
    if (resolved.failure == CallerResolver::Failure::TokenExpired)
        throw authError(403, "bad_jwt",
                        QStringLiteral("invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"));
    if (!resolved.caller)
        throw authError(403, "bad_jwt", QStringLiteral("invalid JWT: unable to parse or verify signature, signature is invalid"));
    const Caller &caller = *resolved.caller;
    if (caller.role != Caller::Role::Authenticated || caller.userId.isEmpty())
        throw authError(403, "bad_jwt", QStringLiteral("invalid claim: missing sub claim"));
    return {caller.userId, caller.claimText("session_id")};
}

HttpResponse AuthService::getUser(RequestContext &ctx)
{
    const Bearer bearer = requireBearer(ctx);
    auto tx = ctx.transaction(serviceCaller());
    if (!bearer.sessionId.isEmpty()) {
        PgParams p;
        if (tx.exec("select 1 from auth.sessions where id = " + p.add(bearer.sessionId, PgOid::Uuid) + " and user_id = " +
                        p.add(bearer.userId, PgOid::Uuid),
                    p)
                .rows()
            == 0)
            throw authError(403, "session_not_found", QStringLiteral("Session from session_id claim in JWT does not exist"));
    }
    PgParams p;
    const PgResult r = tx.exec("select auth.user_json(u) from auth.users u where u.id = " + p.add(bearer.userId, PgOid::Uuid), p);
    if (r.rows() == 0)
        throw authError(404, "user_not_found", QStringLiteral("User from sub claim in JWT does not exist"));
    const OJson user = OJson::parse(r.view(0, 0));
    tx.commit();
    return HttpResponse::json(200, user);
}

HttpResponse AuthService::updateUser(RequestContext &ctx)
{
    const Bearer bearer = requireBearer(ctx);
    const Json body = parseBody(ctx);
    const Settings settings = this->settings();

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const PgResult r = tx.exec("select u.email, coalesce(u.encrypted_password, ''), u.raw_user_meta_data, "
                               "(select count(*) from auth.sessions s where s.id = " + (bearer.sessionId.isEmpty() ? p.addNull(PgOid::Uuid) : p.add(bearer.sessionId, PgOid::Uuid)) +
                                   " and s.user_id = u.id) from auth.users u where u.id = " + p.add(bearer.userId, PgOid::Uuid) +
                                   " for update of u",
                               p);
    if (r.rows() == 0)
        throw authError(404, "user_not_found", QStringLiteral("User from sub claim in JWT does not exist"));
    if (!bearer.sessionId.isEmpty() && r.toInt(0, 3) == 0)
        throw authError(403, "session_not_found", QStringLiteral("Session from session_id claim in JWT does not exist"));

    if (const auto it = body.find("email"); it != body.end() && it->is_string()) {
        if (normalizedEmail(QString::fromStdString(it->get<std::string>())) != r.text(0, 0))
            throw authError(400, "validation_failed", QStringLiteral("Changing the email address is not supported"));
    }

    std::optional<QString> newHash;
    if (const auto it = body.find("password"); it != body.end() && !it->is_null()) {
        if (!it->is_string())
            throw authError(400, "validation_failed", QStringLiteral("The password must be text"));
        const QString password = QString::fromStdString(it->get<std::string>());
        checkPasswordStrength(password, settings);
        if (m_hasher.verify(r.view(0, 1), password.toStdString()))
            throw authError(422, "same_password", QStringLiteral("New password should be different from the old password."));
        newHash = hashPassword(password);
    }

    std::optional<QByteArray> metadata;
    if (const auto it = body.find("data"); it != body.end() && !it->is_null()) {
        if (!it->is_object())
            throw authError(400, "validation_failed", QStringLiteral("User metadata must be an object"));
        // Keys are merged into the stored metadata; a null value removes its key. The stored text is
        // read by the ordered parser, as every user object of the service is, and converted.
        Json merged = Json(OJson::parse(r.view(0, 2), nullptr, false));
        if (!merged.is_object())
            merged = Json::object();
        for (const auto &[key, value] : it->items()) {
            if (value.is_null())
                merged.erase(key);
            else
                merged[key] = value;
        }
        metadata = dump(merged);
    }

    if (newHash || metadata) {
        PgParams w;
        QByteArray sets = "updated_at = " + w.add(nowIso(), PgOid::Timestamptz);
        if (newHash)
            sets += ", encrypted_password = " + w.add(*newHash);
        if (metadata)
            sets += ", raw_user_meta_data = " + w.add(*metadata, PgOid::Jsonb);
        tx.exec("update auth.users set " + sets + " where id = " + w.add(bearer.userId, PgOid::Uuid), w);
    }
    const OJson user = userJson(tx, bearer.userId);
    tx.commit();
    return HttpResponse::json(200, user);
}

HttpResponse AuthService::logout(RequestContext &ctx)
{
    const QString scope = queryValue(ctx, "scope");
    if (!scope.isEmpty() && scope != QLatin1String("local"))
        throw authError(400, "validation_failed", QStringLiteral("Only the local sign-out scope is supported"));
    const Bearer bearer = requireBearer(ctx);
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

OJson AuthService::createUser(RequestContext &ctx, const NewUser &newUser)
{
    const QString email = normalizedEmail(newUser.email);
    if (email.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("Unable to validate email address: invalid format"));
    checkPasswordStrength(newUser.password, settings());
    if (!newUser.userMetadata.is_object())
        throw authError(400, "validation_failed", QStringLiteral("User metadata must be an object"));
    const QString hash = hashPassword(newUser.password);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const QByteArray appMetadata = newUser.appMetadata.is_object()
        ? p.add(dump(newUser.appMetadata), PgOid::Jsonb)
        : QByteArray("'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb");
    const QByteArray sql = "insert into auth.users (email, encrypted_password, raw_user_meta_data, raw_app_meta_data, "
                           "email_confirmed_at, banned_until, created_at, updated_at) values (" + p.add(email) + ", " +
                           p.add(hash) + ", " + p.add(dump(newUser.userMetadata), PgOid::Jsonb) + ", " + appMetadata + ", " +
                           (newUser.confirmed ? now : p.addNull(PgOid::Timestamptz)) + ", " +
                           (newUser.bannedUntil ? p.add(*newUser.bannedUntil, PgOid::Timestamptz) : p.addNull(PgOid::Timestamptz)) +
                           ", " + now + ", " + now + ") returning auth.user_json(users)";
    PgResult r;
    try {
        r = tx.exec(sql, p);
    } catch (const PgError &error) {
        if (error.sqlState() == "23505")
            throw authError(422, "user_already_exists", QStringLiteral("User already registered"));
        throw;
    }
    OJson user = OJson::parse(r.view(0, 0));
    tx.commit();
    return user;
}

QString AuthService::normalizeEmail(const QString &raw)
{
    return normalizedEmail(raw);
}

AuthService::InviteLink AuthService::mailInviteLink(CallerTransaction &tx, const QString &email)
{
    checkEmailRate(email);
    PgParams p;
    const QByteArray address = p.add(email);
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // The existing account of the address, or a new one without a password.
    const PgResult r = tx.exec("with found as (select id from auth.users where lower(email) = " + address +
                                   "), made as (insert into auth.users (email, raw_user_meta_data, raw_app_meta_data, "
                                   "created_at, updated_at) select " + address + ", '{}'::jsonb, "
                                   "'{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, " + now + ", " + now +
                                   " where not exists (select 1 from found) returning id) "
                                   "select id from found union all select id from made",
                               p);
    const QString userId = r.text(0, 0);
    mailLink(tx, userId, email, "invite", std::nullopt, std::nullopt);
    const QString expiresAt = QDateTime::fromMSecsSinceEpoch(m_services.clock().nowMs() + settings().emailLinkSeconds * 1000, Qt::UTC)
                                  .toString(Qt::ISODateWithMs);
    return {userId, expiresAt};
}

} // namespace quorvane::backend::auth
