// Sign-up and the e-mail links of the auth service: the confirmation, recovery and invitation
// links, mailed with the e-mail rate and followed through verify, which confirms the address and
// signs the user in or hands a PKCE code on.

#include "auth/AuthService.h"

#include "auth/AuthError.h"
#include "auth/AuthServiceInternal.h"
#include "auth/Pkce.h"
#include "auth/SecureToken.h"
#include "core/ServerServices.h"
#include "db/CallerTransaction.h"
#include "http/RequestContext.h"

#include <QDateTime>
#include <QUrl>
#include <QUrlQuery>

namespace quorvane::backend::auth {

namespace {

// Issues one-time e-mail links and redeems them. signUp, resend, recover and mailInviteLink find
// or create the account and pass it to mailLink, which stores the token's digest in
// auth.one_time_tokens and mails the plain token inside a verify URL. verify looks the digest up,
// deletes the row and ends in a redirect or a small HTML page. The request handlers lend their
// transaction to the helpers and commit it themselves, so an exception on the way leaves nothing
// committed. Redirect addresses pass through allowedRedirect both when a link is made and when it
// is followed.
QString requireEmail(const Json &body)
{
    const QString raw = text(body, "email");
    // Blank input is told apart from malformed input so that the two get different messages: three
    // spaces are a missing address, while "a@b" reaches normalizedEmail and fails there, because
    // the pattern wants a dot after the @.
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

QString htmlEscaped(const QString &s)
{
    return s.toHtmlEscaped();
}

// Both texts are escaped here, so callers pass plain text. The two-argument arg() fills the
// placeholders in one pass, so a "%2" inside the title would stay as it is instead of being
// replaced by the message.
HttpResponse htmlPage(int status, const QString &title, const QString &message)
{
    const QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>%1</title>"
        "<style>body{font-family:sans-serif;max-width:32rem;margin:4rem auto;padding:0 1rem;color:#222}</style>"
        "</head><body><h1>%1</h1><p>%2</p></body></html>\n")
                             .arg(htmlEscaped(title), htmlEscaped(message));
    return HttpResponse::text(status, page.toUtf8(), "text/html; charset=utf-8");
}

// 303 makes the browser fetch the target with GET. The target can carry a one-time code or session
// tokens, hence no-store, which keeps the answer out of caches.
HttpResponse redirect(const QUrl &target)
{
    HttpResponse response = HttpResponse::empty(303);
    response.setHeader("Location", target.toString(QUrl::FullyEncoded).toUtf8());
    response.setHeader("Cache-Control", "no-store");
    return response;
}

// Maps the type in a link to the token_type stored with its token. "signup" and "email" share
// "confirmation", so a token mailed as signup is also accepted when the link says type=email. An
// unknown type gives null, which verify treats like a token that was not found.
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

// Spends one mail from the allowance of this address or throws 429. Callers run it before
// mailLink, which does no rate check of its own.
void AuthService::checkEmailRate(const QString &email)
{
    const qint64 now = m_services.clock().nowMs();
    if (!m_emailLimiter.tryAcquire(email, now)) {
        // The wait is raised to at least 1, so that a remainder of 0 seconds is not announced as
        // "after 0 seconds" in the same answer that refuses the request.
        const qint64 wait = std::max<qint64>(1, m_emailLimiter.retryAfterSeconds(email, now));
        throw authError(429, "over_email_send_rate_limit",
                        QStringLiteral("For security purposes, you can only request this after %1 seconds.").arg(wait));
    }
}

// Limits sign-ups per address and per network peer. The address is asked first and || stops at its
// refusal, so a request refused for its address does not reach the peer's limiter.
void AuthService::checkSignupRate(RequestContext &ctx, const QString &email)
{
    const qint64 now = m_services.clock().nowMs();
    if (!m_signupEmailLimiter.tryAcquire(email, now) ||
        !m_signupPeerLimiter.tryAcquire(ctx.request().peer.toString(), now))
        throw authError(429, "over_request_rate_limit", QStringLiteral("Request rate limit reached"));
}

// Returns the address unchanged when it may be redirected to, and nothing otherwise. A refused
// address is no error for the request: callers carry on as if none had been given.
std::optional<QString> AuthService::allowedRedirect(const QString &redirect) const
{
    if (redirect.isEmpty())
        return std::nullopt;
    // A relative address such as "/home" parses but has no scheme, so it is dropped here before
    // the prefixes are compared.
    const QUrl url(redirect, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    QStringList prefixes = settings().redirectPrefixes;
    // The service's own pages are allowed without configuration. The closing slash ends the prefix
    // at the host and port: a base URL on port 80 written out does not also match port 8000.
    prefixes.append(m_services.baseUrl() + QLatin1Char('/'));
    for (const QString &prefix : prefixes)
        if (!prefix.isEmpty() && redirect.startsWith(prefix, Qt::CaseInsensitive))
            return redirect;
    // Links never lead to an address outside the list: a code or token must not reach a
    // stranger's site.
    return std::nullopt;
}

// Starts a PKCE flow when the request brings a code_challenge and returns the id of its row, which
// mailLink stores with the token and verify later completes with a code. No challenge means no
// flow and no error; a malformed challenge or an unknown method is refused with 400 before
// anything is inserted.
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
    // add() returns the text that stands for the value in the SQL, so one added value can be used
    // in several places, as the timestamp is for both columns below.
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    const QByteArray sql = "insert into auth.flow_state (user_id, code_challenge, code_challenge_method, "
                           "authentication_method, created_at, updated_at) values (" + p.add(userId, PgOid::Uuid) + ", " +
                           p.add(challenge) + ", " + p.add(QByteArray(parsed == Pkce::Method::S256 ? "s256" : "plain")) + ", " +
                           p.add(QByteArray(method)) + ", " + now + ", " + now + ") returning id";
    return tx.exec(sql, p).text(0, 0);
}

// Stores a fresh token for the user, stamps the matching sent column, mails the link and returns
// its URL. It works in the caller's transaction and does not commit, so the caller must commit
// before the link can be followed. The type must be one that tokenTypeOf knows.
QString AuthService::mailLink(CallerTransaction &tx, const QString &userId, const QString &email, const char *type,
                              const std::optional<QString> &redirectTo, const std::optional<QString> &flowStateId,
                              const QByteArray &context)
{
    const QString linkType = QString::fromLatin1(type);
    const char *tokenType = tokenTypeOf(linkType);
    // The column name is spliced into the SQL as text, which works only because it is one of these
    // three literals and not a value from the request.
    const char *sentColumn = linkType == QLatin1String("recovery") ? "recovery_sent_at"
                             : linkType == QLatin1String("invite") ? "invited_at"
                                                                   : "confirmation_sent_at";
    const QString token = SecureToken::generate();
    PgParams p;
    const QByteArray user = p.add(userId, PgOid::Uuid);
    const QByteArray kind = p.add(QByteArray(tokenType));
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // An empty context becomes SQL NULL. The delete below compares with "is not distinct from",
    // under which NULL equals NULL; with a plain "=" confirmation and recovery links, which have
    // no context, would not replace their predecessors.
    const QByteArray linkContext = p.add(context.isEmpty() ? std::nullopt : std::optional<QByteArray>(context), PgOid::Jsonb);
    // A new link replaces the older ones of its kind and context: one company's invitation to
    // an address leaves another company's pending invitation to it alone.
    const QByteArray sql = "with d as (delete from auth.one_time_tokens where user_id = " + user + " and token_type = " + kind +
                           " and context is not distinct from " + linkContext +
                           "), i as (insert into auth.one_time_tokens (user_id, token_type, token_hash, relates_to, "
                           "redirect_to, flow_state_id, context, created_at, expires_at) values (" + user + ", " + kind + ", " +
                           p.add(SecureToken::digest(token)) + ", " + p.add(email) + ", " + p.add(redirectTo ? std::optional<QByteArray>(utf8(*redirectTo)) : std::nullopt) +
                           ", " + p.add(flowStateId ? std::optional<QByteArray>(utf8(*flowStateId)) : std::nullopt, PgOid::Uuid) +
                           ", " + linkContext + ", " + now + ", " + now + " + make_interval(secs => " +
                           p.add(QByteArray::number(settings().emailLinkSeconds), PgOid::Int8) + "))) "
                           "update auth.users set " + QByteArray(sentColumn) + " = " + now + " where id = " + user;
    tx.exec(sql, p);

    QUrl link(m_services.baseUrl() + QStringLiteral("/auth/v1/verify"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("token"), token);
    query.addQueryItem(QStringLiteral("type"), linkType);
    // Encoded first because addQueryItem leaves separators alone: an address ending in "?a=1&b=2"
    // goes in as "%3Fa%3D1%26b%3D2", otherwise "b" would become a parameter of the verify link
    // itself.
    if (redirectTo)
        query.addQueryItem(QStringLiteral("redirect_to"), QString::fromLatin1(QUrl::toPercentEncoding(*redirectTo)));
    link.setQuery(query);
    const QString url = link.toString(QUrl::FullyEncoded);

    QString subject;
    QString body;
    if (linkType == QLatin1String("recovery")) {
        subject = QStringLiteral("Reset your password");
        // Address and URL are filled in by one arg() call, so a percent sequence in the address is
        // not mistaken for the placeholder of the URL.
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

// Three outcomes: a confirmed address is refused with 422, a new account under autoConfirm is
// answered with a session, and the rest get a confirmation link and a user object. An unconfirmed
// account takes the link path even under autoConfirm.
HttpResponse AuthService::signUp(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const Settings settings = this->settings();
    const QString email = requireEmail(body);
    const QString password = text(body, "password");
    checkPasswordStrength(password, settings);
    // Runs after the address and password checks, so a request with a typing mistake does not use
    // up the allowance, and before the costly password hash.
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
    // The lock on an existing row holds until the transaction ends, so verify cannot confirm the
    // account between the check below and the new link.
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
        // The address was stored as confirmed just above, so no mail is sent, the mail rate stays
        // untouched and a code_challenge in the body is not used.
        if (settings.autoConfirm) {
            const OJson session = openSession(ctx, tx, userId, "password");
            tx.commit();
            return HttpResponse::json(200, session);
        }
    }
    // Checked only now because the mail allowance should be spent only when a mail follows. A
    // refusal throws before the commit, so a newly inserted account is not kept.
    checkEmailRate(email);
    const auto flow = createFlowState(tx, userId, body, "signup");
    mailLink(tx, userId, email, "signup", redirectTo, flow);
    OJson user = existing.rows() > 0 ? unsavedUserJson(tx, email, metadata) : userJson(tx, userId);
    tx.commit();
    return HttpResponse::json(200, user);
}

// Sends a new confirmation link to an account that still waits for one. Other link types are
// refused with 400.
HttpResponse AuthService::resend(RequestContext &ctx)
{
    const Json body = parseBody(ctx);
    const QString type = text(body, "type");
    if (type != QLatin1String("signup"))
        throw authError(400, "validation_failed", QStringLiteral("Unsupported resend type"));
    const QString email = requireEmail(body);
    const std::optional<QString> redirectTo = allowedRedirect(queryValue(ctx, "redirect_to"));
    // Counted before the account is looked up, so the limit answers the same way for an address
    // without an account. recover keeps the same order.
    checkEmailRate(email);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const PgResult r = tx.exec("select id from auth.users where lower(email) = " + p.add(email) +
                                   " and email_confirmed_at is null for update",
                               p);
    // The same answer whether or not an unconfirmed account exists.
    if (r.rows() > 0) {
        // This link has no PKCE flow, even if the sign-up had one, and mailLink deletes the
        // earlier confirmation token. Following it with an allowed redirect therefore hands over a
        // session in the fragment instead of a code.
        mailLink(tx, r.text(0, 0), email, "signup", redirectTo, std::nullopt);
        tx.commit();
    }
    return HttpResponse::json(200, QByteArray("{}"));
}

// Unlike resend, this also serves accounts that are not confirmed yet: following the recovery link
// confirms the address in verify.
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

// Redeems a link in one transaction: the token is deleted, the address confirmed, the database
// hook run, and then a code or session issued if there is an address to send it to. The success
// paths commit before they answer, so the browser does not arrive with a code or token that is not
// stored yet.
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
        // Deleting and reading in one statement makes the link single-use: of two simultaneous
        // requests only one gets the row. The result columns are used by number below: 0 user, 1
        // redirect, 2 flow, 3 expired, 4 context. With a lifetime of 3600 seconds, a link made at
        // 12:00:00 still works at 13:00:00 and is expired one second later.
        r = tx.exec("delete from auth.one_time_tokens where token_hash = " + p.add(SecureToken::digest(token)) +
                        " and token_type = " + p.add(QByteArray(tokenType)) +
                        " returning user_id, redirect_to, flow_state_id, expires_at < " + now + ", context::text",
                    p);
    }
    // The first two conditions repeat the test above because r holds no result when the query was
    // skipped.
    const bool found = tokenType && !token.isEmpty() && r.rows() > 0;

    // Where to send the browser: the address given with the link when it is allowed, else the
    // one remembered when the link was made.
    std::optional<QString> target = allowedRedirect(queryValue(ctx, "redirect_to"));
    // The remembered address is checked again, so a prefix taken out of the settings since the
    // mail was sent no longer counts.
    if (!target && found && !r.isNull(0, 1))
        target = allowedRedirect(r.text(0, 1));

    // Ends a failed request: with a target the error goes back to the application in its query,
    // without one a 403 page is shown. Nothing has been written when no token was found, so there
    // is nothing to commit then.
    const auto refuse = [&](const char *errorCode, const QString &description) {
        if (found)
            tx.commit(); // a used or expired link is gone either way
        if (!target)
            return htmlPage(403, QStringLiteral("Link invalid"), description);
        QUrl url(*target);
        // Built from the target's own query, so parameters the application put there survive
        // beside the added ones.
        QUrlQuery query(url);
        query.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
        query.addQueryItem(QStringLiteral("error_code"), QString::fromLatin1(errorCode));
        query.addQueryItem(QStringLiteral("error_description"), QString::fromLatin1(QUrl::toPercentEncoding(description)));
        url.setQuery(query);
        return redirect(url);
    };

    // The expiry is read only when a row was found. Unknown, used and expired tokens get the same
    // answer.
    if (!found || r.toBool(0, 3))
        return refuse("otp_expired", QStringLiteral("Email link is invalid or has expired"));

    const QString userId = r.text(0, 0);
    PgParams u;
    // coalesce keeps the time of the first confirmation when a later link is followed. A user
    // without banned_until would compare as NULL, which the outer coalesce turns into "not
    // banned".
    const PgResult user = tx.exec("update auth.users set email_confirmed_at = coalesce(email_confirmed_at, " +
                                      u.add(nowIso(), PgOid::Timestamptz) + ") where id = " + u.add(userId, PgOid::Uuid) +
                                      " returning coalesce(banned_until > " + u.add(nowIso(), PgOid::Timestamptz) + ", false)",
                                  u);
    if (user.rows() == 0 || user.toBool(0, 0))
        return refuse("user_banned", QStringLiteral("User is banned"));
    // What the database attaches to a followed link (an invited driver's worker is linked), when
    // the migrations define it.
    const PgResult hook = tx.exec("select to_regprocedure('app.after_email_link(uuid,text,timestamptz,jsonb)') is not null");
    if (hook.toBool(0, 0)) {
        PgParams h;
        // Runs inside the transaction: if the hook raises an error, nothing is committed, the
        // token's row stays and the link can be tried again.
        tx.exec("select app.after_email_link(" + h.add(userId, PgOid::Uuid) + ", " + h.add(type) + ", " +
                    h.add(nowIso(), PgOid::Timestamptz) + ", " +
                    h.add(r.isNull(0, 4) ? std::nullopt : std::optional<QByteArray>(r.bytes(0, 4)), PgOid::Jsonb) + ")",
                h);
    }

    const bool recovery = type == QLatin1String("recovery");
    // A code needs both a flow and a target to carry it. A flow without an allowed target falls
    // through to the pages at the end, and its row gets no code.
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
        // openSession must supply all four fields with these types, since they are read here
        // without a check.
        fragment.addQueryItem(QStringLiteral("access_token"), QString::fromStdString(session["access_token"].get<std::string>()));
        fragment.addQueryItem(QStringLiteral("expires_at"), QString::number(session["expires_at"].get<qint64>()));
        fragment.addQueryItem(QStringLiteral("expires_in"), QString::number(session["expires_in"].get<qint64>()));
        fragment.addQueryItem(QStringLiteral("refresh_token"), QString::fromStdString(session["refresh_token"].get<std::string>()));
        fragment.addQueryItem(QStringLiteral("token_type"), QStringLiteral("bearer"));
        fragment.addQueryItem(QStringLiteral("type"), type);
        QUrl url(*target);
        // Replaces a fragment the target may already have; its query is kept.
        url.setFragment(fragment.toString(QUrl::FullyEncoded), QUrl::StrictMode);
        return redirect(url);
    }
    tx.commit();
    // Without a target there is nowhere to hand a session, so none is opened. The token is spent
    // all the same, which is why the page asks for a new link.
    if (recovery)
        return htmlPage(200, QStringLiteral("Open Quorvane"),
                        QStringLiteral("Your e-mail address is confirmed. Ask for the password reset link from the "
                                       "Quorvane application and open it on the computer where Quorvane runs."));
    return htmlPage(200, QStringLiteral("E-mail address confirmed"),
                    QStringLiteral("Your e-mail address is confirmed. You can now sign in to Quorvane."));
}

// Mails an invitation and returns the account's id with the link's expiry. The caller owns the
// transaction and must commit it. The address must already be normalized, because it is compared
// with lower(email) and stored as given: "Ann@..." would miss an existing "ann@...".
AuthService::InviteLink AuthService::mailInviteLink(CallerTransaction &tx, const QString &email, const Json &context)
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
    mailLink(tx, userId, email, "invite", std::nullopt, std::nullopt, QByteArray::fromStdString(context.dump()));
    // Computed here instead of read back from the token's row, with the same lifetime mailLink
    // uses. The setting is in seconds and the clock in milliseconds: 3600 becomes 3600000.
    const QString expiresAt = QDateTime::fromMSecsSinceEpoch(m_services.clock().nowMs() + settings().emailLinkSeconds * 1000, Qt::UTC)
                                  .toString(Qt::ISODateWithMs);
    return {userId, expiresAt};
}

} // namespace quorvane::backend::auth
