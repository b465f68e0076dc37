#include "tachograph/TachoSync.h"

#include "db/PgError.h"
#include "functions/FunctionRegistry.h"

#include <nlohmann/json.hpp>

namespace quorvane::backend {

HttpResponse syncTachograph(FunctionContext &ctx)
{
    const auto &body = ctx.body();
    const auto reason = body.is_object() ? body.find("runReason") : body.end();
    if (body.is_object() && reason != body.end() && !(reason->is_string() && reason->get<std::string>() == "on_demand"))
        return FunctionRegistry::errorAnswer(400, QStringLiteral("Unknown run reason"));
    // The caller's role and company are the backend's: asked as the caller.
    try {
        auto asCaller = ctx.asCaller();
        asCaller.execAndCommit("select app.require_tacho_manager()");
    } catch (const PgError &error) {
        if (error.sqlState() == "42501")
            return FunctionRegistry::errorAnswer(403, QStringLiteral("Only owners and admins can sync tachograph data"));
        throw;
    }
    // No provider account of the company delivers tachograph data yet: the GPS provider accounts
    // are not kept by this backend, so a run finds none and records none.
    nlohmann::json answer{{"accountsProcessed", 0}, {"recordsUpserted", 0}, {"apiCalls", 0}, {"skippedAccounts", 0},
        {"failedAccounts", 0}};
    return HttpResponse::json(200, QByteArray::fromStdString(answer.dump()));
}

} // namespace quorvane::backend
