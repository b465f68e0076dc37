/*
 * Keeps the server functions by name and runs one call from lookup to answer. invoke finds the
 * entry, checks the caller against its access level, parses the body and hands the handler a
 * FunctionContext, through which the handler opens its transactions. Exceptions from the handler
 * become answers here, except ApiError, which passes through. The function map is the shared
 * state, and a mutex guards it.
 */
#include "functions/FunctionRegistry.h"

#include "core/ApiError.h"
#include "core/Caller.h"
#include "core/JsonLimits.h"
#include "core/ServerServices.h"
#include "core/ServiceRoleCaller.h"
#include "db/PgError.h"
#include "http/RequestContext.h"

#include <QDebug>

namespace quorvane::backend {

// The request and the caller are held by reference and only the body is owned, so a context must
// not outlive the call it was made for.
FunctionContext::FunctionContext(RequestContext &request, const Caller &caller, nlohmann::json body)
    : m_request(request)
    , m_caller(caller)
    , m_body(std::move(body))
{
}

CallerTransaction FunctionContext::asCaller()
{
    return m_request.transaction(m_caller);
}

CallerTransaction FunctionContext::asService()
{
    return m_request.transaction(serviceRoleCaller());
}

// Runs in a transaction of its own, apart from any the handler has open. A caller without a user
// id gets none without a query.
std::optional<QString> FunctionContext::callerCompanyId()
{
    if (m_caller.userId.isEmpty())
        return std::nullopt;
    auto tx = asCaller();
    const PgResult r = tx.execAndCommit("select app.current_company_id()");
    if (r.rows() == 0 || r.isNull(0, 0))
        return std::nullopt;
    return r.text(0, 0);
}

FunctionRegistry &FunctionRegistry::of(const ServerServices &services)
{
    return *services.moduleObject<FunctionRegistry>();
}

void FunctionRegistry::add(const QString &name, Access access, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Adding a name again replaces the earlier entry.
    m_functions[name] = {access, std::move(handler)};
}

QStringList FunctionRegistry::names() const
{
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto &[name, entry] : m_functions)
        out.append(name);
    return out;
}

HttpResponse FunctionRegistry::errorAnswer(int status, const QString &message)
{
    nlohmann::ordered_json body;
    body["error"] = message.toStdString();
    return HttpResponse::json(status, body);
}

HttpResponse FunctionRegistry::invoke(RequestContext &ctx) const
{
    const QString name = QString::fromUtf8(QByteArray::fromPercentEncoding(ctx.pathTail()));
    // The entry is copied under the lock and the handler runs after its release. Slow handlers
    // thus do not block other calls, and a handler may itself use the registry without deadlock.
    std::optional<Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        if (const auto it = m_functions.find(name); it != m_functions.end())
            entry = it->second;
    }
    // The name is checked before the caller, so an unknown name gives 404 even without a valid
    // token.
    if (!entry)
        return HttpResponse::json(404, QByteArray(R"({"code":"NOT_FOUND","message":"Requested function was not found"})"));

    const auto &resolved = ctx.callerResult();
    if (!resolved.caller)
        return HttpResponse::json(401, QByteArray(R"({"code":401,"message":"Invalid JWT"})"));
    const Caller &caller = *resolved.caller;
    // A Service function takes the service role alone. A User function also takes an authenticated
    // caller, but only one with a user id.
    const bool accepted = entry->access == Access::Service
        ? caller.isServiceRole()
        : (caller.isServiceRole() || (caller.role == Caller::Role::Authenticated && !caller.userId.isEmpty()));
    if (!accepted)
        return HttpResponse::json(401, QByteArray(R"({"code":401,"message":"Invalid JWT"})"));

    const QByteArray &raw = ctx.request().body;
    // An empty or blank body counts as {}. A body that parses may still be an array or a plain
    // value, so handlers check its shape themselves.
    nlohmann::json body = nlohmann::json::object();
    if (!raw.trimmed().isEmpty()) {
        auto parsed = parseJsonWithin(raw, JsonLimits::of(ctx.services().config()));
        if (!parsed)
            return errorAnswer(400, QStringLiteral("The request body must be JSON"));
        body = std::move(*parsed);
    }

    FunctionContext context(ctx, caller, std::move(body));
    // The order of the clauses matters: ApiError and PgError come before the general
    // std::exception, which would otherwise answer 500 for those derived from it. Failure details
    // go to the log, while the client gets a fixed text.
    try {
        return entry->handler(context);
    } catch (const ApiError &) {
        throw;
    } catch (const PgError &error) {
        if (error.isConnectionFailure())
            return errorAnswer(503, QStringLiteral("The database is not reachable"));
        qWarning().noquote() << "function" << name << "failed:" << error.sqlState() << error.message();
        return errorAnswer(500, QStringLiteral("The function failed"));
    } catch (const std::exception &error) {
        qWarning().noquote() << "function" << name << "failed:" << error.what();
        return errorAnswer(500, QStringLiteral("The function failed"));
    }
}

} // namespace quorvane::backend
