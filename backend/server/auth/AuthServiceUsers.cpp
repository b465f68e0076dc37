// The user object of the auth service: as the API answers it, read and changed by its signed-in
// user, and made directly for seeding tests; with the rules and hashing of passwords.

#include "auth/AuthService.h"

#include "auth/AuthError.h"
#include "auth/AuthServiceInternal.h"
#include "db/CallerTransaction.h"
#include "db/PgError.h"
#include "http/RequestContext.h"

namespace quorvane::backend::auth {

void AuthService::checkPasswordStrength(const QString &password, const Settings &settings) const
{
    // size() counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts
    // as two. The extra object gives clients the reason in a form they can read without parsing
    // the message.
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

// A failed hash ends the request with 500, so no account is written with a missing or empty hash
// in its place.
QString AuthService::hashPassword(const QString &password) const
{
    const auto hash = m_hasher.hash(password.toStdString());
    if (!hash)
        throw authError(500, "unexpected_failure", QStringLiteral("The password could not be stored"));
    return QString::fromStdString(*hash);
}

// Reads through the caller's transaction and so sees changes not committed yet; signUp and
// updateUser rely on that to answer with the new state before they commit.
OJson AuthService::userJson(CallerTransaction &tx, const QString &userId)
{
    PgParams p;
    const PgResult r = tx.exec("select auth.user_json(u) from auth.users u where u.id = " + p.add(userId, PgOid::Uuid), p);
    if (r.rows() == 0)
        throw authError(404, "user_not_found", QStringLiteral("User not found"));
    return OJson::parse(r.view(0, 0));
}

OJson AuthService::unsavedUserJson(CallerTransaction &tx, const QString &email, const Json &metadata)
{
    // The user object a first sign-up with this request would have answered: a fresh id, the
    // metadata just sent, the columns' defaults. Signing up again with an address that waits for
    // its confirmation must not hand out that account's id or details.
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // No row is written. populate_record leaves columns that are not named here NULL instead of
    // applying the table's defaults, so a column that a sign-up would fill by default has to be
    // listed, or this answer would differ from that of a real sign-up.
    const PgResult r = tx.exec(
        "select auth.user_json(pg_catalog.jsonb_populate_record(null::auth.users, pg_catalog.jsonb_build_object("
        "'id', gen_random_uuid(), 'aud', 'authenticated', 'role', 'authenticated', 'email', " + p.add(email) +
            "::text, 'raw_app_meta_data', '{\"provider\":\"email\",\"providers\":[\"email\"]}'::jsonb, "
            "'raw_user_meta_data', " + p.add(dump(metadata), PgOid::Jsonb) + ", 'is_anonymous', false, "
            "'confirmation_sent_at', " + now + ", 'created_at', " + now + ", 'updated_at', " + now + ")))",
        p);
    return OJson::parse(r.view(0, 0));
}

HttpResponse AuthService::getUser(RequestContext &ctx)
{
    const Bearer bearer = requireBearer(ctx);
    auto tx = ctx.transaction(serviceCaller());
    // A token without a session id skips this check. Otherwise the session must exist and belong
    // to the same user, so a token stops working here once its session row is gone.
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

// Changes the password, the metadata or both, and answers with the resulting user. All checks come
// before the single update, so a refused field means that nothing is changed.
HttpResponse AuthService::updateUser(RequestContext &ctx)
{
    const Bearer bearer = requireBearer(ctx);
    const Json body = parseBody(ctx);
    const Settings settings = this->settings();

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    // The row lock makes concurrent updates of one user take turns, so neither merges into
    // metadata the other has just replaced. Without a session id the count compares with NULL and
    // is 0, which is why the check below tests the id first.
    const PgResult r = tx.exec("select u.email, coalesce(u.encrypted_password, ''), u.raw_user_meta_data, "
                               "(select count(*) from auth.sessions s where s.id = " + (bearer.sessionId.isEmpty() ? p.addNull(PgOid::Uuid) : p.add(bearer.sessionId, PgOid::Uuid)) +
                                   " and s.user_id = u.id) from auth.users u where u.id = " + p.add(bearer.userId, PgOid::Uuid) +
                                   " for update of u",
                               p);
    if (r.rows() == 0)
        throw authError(404, "user_not_found", QStringLiteral("User from sub claim in JWT does not exist"));
    if (!bearer.sessionId.isEmpty() && r.toInt(0, 3) == 0)
        throw authError(403, "session_not_found", QStringLiteral("Session from session_id claim in JWT does not exist"));

    // Clients may send the whole user back: the current address passes, also with other capitals
    // or outer spaces. An implausible address normalizes to empty and is refused as a change. A
    // value that is not a string is ignored.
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
        // The stored hash cannot be compared with a new one as text, so the hasher tests the new
        // password against it. An account without a password has an empty string here, from the
        // coalesce in the query.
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
        // The parser was told not to throw, so unreadable text arrives as a discarded value. That
        // and a stored JSON null both start over from an empty object.
        if (!merged.is_object())
            merged = Json::object();
        // Stored {"a":1,"b":2} and sent {"b":null,"c":3} give {"a":1,"c":3}. Only the top level is
        // merged: a nested object replaces the stored one whole.
        for (const auto &[key, value] : it->items()) {
            if (value.is_null())
                merged.erase(key);
            else
                merged[key] = value;
        }
        metadata = dump(merged);
    }

    // A request without changes writes nothing and leaves updated_at alone. An empty "data" object
    // still counts as a change and moves it.
    if (newHash || metadata) {
        PgParams w;
        // updated_at always opens the list, so the optional parts can each begin with a comma.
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

OJson AuthService::createUser(RequestContext &ctx, const NewUser &newUser)
{
    const QString email = normalizedEmail(newUser.email);
    if (email.isEmpty())
        throw authError(400, "validation_failed", QStringLiteral("Unable to validate email address: invalid format"));
    checkPasswordStrength(newUser.password, settings());
    if (!newUser.userMetadata.is_object())
        throw authError(400, "validation_failed", QStringLiteral("User metadata must be an object"));
    // Hashed before the transaction is opened, so the slow work does not keep one waiting.
    const QString hash = hashPassword(newUser.password);

    auto tx = ctx.transaction(serviceCaller());
    PgParams p;
    const QByteArray now = p.add(nowIso(), PgOid::Timestamptz);
    // Either a bound value or a literal written into the SQL; both are pasted into the statement
    // in the same way. The literal is the default also used for invited accounts.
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
        // 23505 is PostgreSQL's unique violation. Letting the insert find the duplicate also
        // covers two calls racing for one address, which a lookup beforehand would miss. Other
        // database errors are passed on.
        if (error.sqlState() == "23505")
            throw authError(422, "user_already_exists", QStringLiteral("User already registered"));
        throw;
    }
    OJson user = OJson::parse(r.view(0, 0));
    tx.commit();
    return user;
}

// Gives callers outside the service the same form of an address that it stores and compares, with
// an empty string for an implausible one.
QString AuthService::normalizeEmail(const QString &raw)
{
    return normalizedEmail(raw);
}

} // namespace quorvane::backend::auth
