/*
 * Answers whether the caller may see the trip named in the body, by looking it up in a transaction
 * as the caller: 204 if a row comes back, 404 otherwise.
 */
#include "functions/SharedTrackingChange.h"

#include "db/PgParams.h"

#include <QUuid>

namespace quorvane::backend {

HttpResponse notifySharedTrackingChange(FunctionContext &ctx)
{
    const nlohmann::json &body = ctx.body();
    const auto tripId = body.find("tripId");
    // A missing, non-string or malformed tripId all end as a null id, and so get the same 404 as a
    // trip that is not visible.
    const QUuid id = tripId != body.end() && tripId->is_string()
        ? QUuid::fromString(QString::fromStdString(tripId->get<std::string>()))
        : QUuid();
    if (id.isNull())
        return FunctionRegistry::errorAnswer(404, QStringLiteral("Trip not found"));
    // Read as the caller: row-level security decides which work orders exist for it.
    auto asCaller = ctx.asCaller();
    PgParams p;
    const PgResult found = asCaller.execAndCommit(
        "select 1 from public.trips where id = " + p.add(id.toString(QUuid::WithoutBraces), PgOid::Uuid), p);
    if (found.rows() == 0)
        return FunctionRegistry::errorAnswer(404, QStringLiteral("Trip not found"));
    return HttpResponse::empty(204);
}

} // namespace quorvane::backend
