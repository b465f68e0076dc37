/*
 * Gives a worker access to the driver app by mailed link, or takes it away. inviteDriver checks
 * the request, then reads the worker in a transaction as the caller to learn the caller's role,
 * the company's app switch and the company id. Only after those checks does it pass control to
 * invite or revoke, which work in a service-role transaction and make no permission checks of
 * their own. Both must therefore stay behind inviteDriver, and both keep their changes by an
 * explicit commit at the end.
 */
#include "functions/DriverInvitations.h"

#include "auth/AuthService.h"
#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/ServerServices.h"
#include "db/PgParams.h"
#include "functions/FunctionRegistry.h"
#include "http/RequestContext.h"

#include <QDateTime>
#include <QUuid>

namespace quorvane::backend {

namespace {

using Json = nlohmann::json;
using OJson = nlohmann::ordered_json;

// A missing member and one of another type both give nullopt. A body that is an array or a plain
// value does too, since find() on a JSON value that is not an object returns end().
std::optional<QString> textMember(const Json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

HttpResponse invite(FunctionContext &ctx, const QString &workerId, const QString &companyId, const QString &inviter)
{
    const QString email = auth::AuthService::normalizeEmail(textMember(ctx.body(), "email").value_or(QString()));
    if (email.isEmpty())
        return FunctionRegistry::errorAnswer(400, QStringLiteral("A valid email address is required"));
    auto service = ctx.asService();
    // An account of another company cannot be a driver here: one company per account.
    PgParams m;
    // The comparison is with the company on the worker's row. An account that already belongs to
    // that company gives no row and may be invited, even repeatedly; a membership in a different
    // company gives a row and the 409.
    const PgResult elsewhere = service.exec(
        "select 1 from auth.users u join public.company_members cm on cm.user_id = u.id "
        "join public.workers w on w.id = " + m.add(workerId, PgOid::Uuid) +
            " where lower(u.email) = " + m.add(email) + " and cm.company_id <> w.company_id",
        m);
    if (elsewhere.rows() > 0)
        return FunctionRegistry::errorAnswer(409, QStringLiteral("This email belongs to an account of another company"));
    auth::AuthService::InviteLink link;
    try {
        // The link names its company and worker: following it links this worker and no other.
        const Json invitation = {{"company_id", companyId.toStdString()}, {"worker_id", workerId.toStdString()}};
        // This comes before the update because the update stores link.expiresAt. If it throws,
        // neither the update nor the commit below is reached.
        link = auth::AuthService::of(ctx.request().services())->mailInviteLink(service, email, invitation);
    } catch (const ApiError &error) {
        // Only the rate limit gets wording of its own. Other ApiErrors go on to
        // FunctionRegistry::invoke, which rethrows them unchanged.
        if (error.response().status == 429)
            return FunctionRegistry::errorAnswer(429, QStringLiteral("Too many invitations to this address. Try again later."));
        throw;
    }
    PgParams p;
    // One parameter serves both driver_invited_at and updated_at, so the two hold the same
    // instant, taken from the server's clock.
    const QByteArray now = p.add(QDateTime::fromMSecsSinceEpoch(ctx.request().services().clock().nowMs(), Qt::UTC)
                                     .toString(Qt::ISODateWithMs),
        PgOid::Timestamptz);
    // A repeated invitation overwrites the address, expiry and inviter of the one before. user_id
    // and driver_linked_at are not touched here.
    service.exec("update public.workers set driver_account_email = " + p.add(email) + ", driver_invited_at = " + now +
                     ", driver_invite_expires_at = " + p.add(link.expiresAt, PgOid::Timestamptz) +
                     ", driver_invited_by = " + p.add(inviter, PgOid::Uuid) + ", updated_at = " + now + " where id = " +
                     p.add(workerId, PgOid::Uuid),
                 p);
    service.commit();
    OJson answer;
    answer["status"] = "invited";
    answer["email"] = email.toStdString();
    answer["expires_at"] = link.expiresAt.toStdString();
    return HttpResponse::json(200, answer);
}

HttpResponse revoke(FunctionContext &ctx, const QString &workerId)
{
    auto service = ctx.asService();
    PgParams p;
    // Used three times below: twice as a uuid and once cast to text, to match the worker_id kept
    // in the link's JSON context.
    const QByteArray worker = p.add(workerId, PgOid::Uuid);
    // The link and the invitation go; the account stays, without its driver membership, its
    // sessions (their refresh tokens go with them) or this worker's pending invitation links.
    // Links another company mailed to the same address are not this worker's and stay.
    const QByteArray sql =
        "with old as (select user_id, company_id from public.workers where id = " +
        worker + "), cleared as (update public.workers set user_id = null, driver_linked_at = null, "
                 "driver_account_email = null, driver_invited_at = null, driver_invite_expires_at = null, "
                 "driver_invited_by = null, updated_at = now() where id = " + worker + " returning id), "
        "members as (delete from public.company_members cm using old where cm.user_id = old.user_id "
        "and cm.company_id = old.company_id and cm.role = 'driver' returning cm.id), "
        "sessions as (delete from auth.sessions s using old where s.user_id = old.user_id returning s.id), "
        "links as (delete from auth.one_time_tokens t where t.token_type = 'invite' and t.context is not null "
        "and (t.context ->> 'worker_id') = " + worker + "::text returning t.id) "
        "select (select count(*) from cleared)";
    // PostgreSQL runs all parts of this statement on one snapshot, so "old" still yields the
    // user_id that "cleared" sets to null. Split into separate statements, the account would have
    // to be read first. With no linked account user_id is null and matches no membership or
    // session, while the invitation fields and pending links are still cleared.
    service.exec(sql, p);
    service.commit();
    OJson answer;
    answer["status"] = "revoked";
    return HttpResponse::json(200, answer);
}

} // namespace

HttpResponse inviteDriver(FunctionContext &ctx)
{
    const QString action = textMember(ctx.body(), "action").value_or(QString());
    // Text that is not a UUID parses to a null QUuid, so a missing id and a malformed one share
    // the 400 below.
    const QUuid workerUuid = QUuid::fromString(textMember(ctx.body(), "worker_id").value_or(QString()));
    if (action != QLatin1String("invite") && action != QLatin1String("revoke"))
        return FunctionRegistry::errorAnswer(400, QStringLiteral("Unknown action"));
    if (workerUuid.isNull())
        return FunctionRegistry::errorAnswer(400, QStringLiteral("A worker id is required"));
    // In the database's own text form: the invitation links store and match it as text.
    const QString workerId = workerUuid.toString(QUuid::WithoutBraces);
    const QString caller = ctx.caller().userId;
    // The registry also admits the service role, without asking for a user id. Such a call ends
    // here if it has none, because invite records the inviter as a user.
    if (caller.isEmpty())
        return FunctionRegistry::errorAnswer(403, QStringLiteral("Only the company owner or an admin can manage driver app access"));
    // Read as the caller: a worker of another company is not visible at all.
    auto asCaller = ctx.asCaller();
    PgParams p;
    // The columns are read by position below: role, app switch, company id. A null role becomes an
    // empty string and so fails the owner or admin test.
    const PgResult r = asCaller.execAndCommit(
        "select coalesce(app.current_member_role(), ''), c.driver_app_enabled, w.company_id from public.workers w "
        "join public.companies c on c.id = w.company_id where w.id = " + p.add(workerId, PgOid::Uuid) +
            " and w.company_id = app.current_company_id()",
        p);
    // The answer is the same as for a wrong role, so the caller cannot tell whether the worker
    // exists.
    if (r.rows() == 0)
        return FunctionRegistry::errorAnswer(403, QStringLiteral("Only the company owner or an admin can manage driver app access"));
    const QString role = r.text(0, 0);
    if (role != QLatin1String("owner") && role != QLatin1String("admin"))
        return FunctionRegistry::errorAnswer(403, QStringLiteral("Only the company owner or an admin can manage driver app access"));
    // This holds for revoke as well as invite.
    if (!r.toBool(0, 1))
        return FunctionRegistry::errorAnswer(403, QStringLiteral("The driver app is not enabled for this company"));
    // The action was limited to two values above, so whatever is not an invite is a revoke.
    return action == QLatin1String("invite") ? invite(ctx, workerId, r.text(0, 2), caller) : revoke(ctx, workerId);
}

} // namespace quorvane::backend
