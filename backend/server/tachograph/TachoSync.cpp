/*
 * Answers a user's request to sync tachograph data now. It checks the body, has the database
 * confirm the caller's role and name the company, and runs the provider sync for that company. The
 * subjects the sync touched, plus one the caller may name, then go through the compliance check,
 * and the counters of both steps form the answer.
 */
#include "tachograph/TachoSync.h"

#include "core/ServerServices.h"
#include "db/PgError.h"
#include "db/PgParams.h"
#include "db/PgResult.h"
#include "functions/FunctionRegistry.h"
#include "http/RequestContext.h"
#include "tachograph/TachoCompliance.h"
#include "tachograph/TachoProviderSync.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

namespace quorvane::backend {

HttpResponse syncTachograph(FunctionContext &ctx, const GeofenceAccountFunctionsSetup &providers, qint64 nextScheduledMs)
{
    const auto &body = ctx.body();
    // A body that is not an object counts as having no fields, and a missing reason is accepted.
    const auto reason = body.is_object() ? body.find("runReason") : body.end();
    if (body.is_object() && reason != body.end() && !(reason->is_string() && reason->get<std::string>() == "on_demand"))
        return FunctionRegistry::errorAnswer(400, QStringLiteral("Unknown run reason"));
    // A saved download's subject, checked again after its import.
    QStringList touched;
    if (const auto subject = body.is_object() ? body.find("subjectId") : body.end(); subject != body.end()) {
        static const QRegularExpression uuid(
            QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
        // A value that is not a string becomes empty and fails the pattern. The pattern also
        // matters further down, where the ids are joined into a Postgres array literal that a
        // comma or brace would break.
        const QString id = subject->is_string() ? QString::fromStdString(subject->get<std::string>()) : QString();
        if (!uuid.match(id).hasMatch())
            return FunctionRegistry::errorAnswer(400, QStringLiteral("Unknown tachograph subject"));
        touched.append(id);
    }
    // The caller's role and company are the backend's: asked as the caller.
    QString companyId;
    try {
        auto asCaller = ctx.asCaller();
        companyId = asCaller.execAndCommit("select app.require_tacho_manager()").text(0, 0);
    } catch (const PgError &error) {
        // 42501 is Postgres's "insufficient privilege"; other database errors are passed on.
        if (error.sqlState() == "42501")
            return FunctionRegistry::errorAnswer(403, QStringLiteral("Only owners and admins can sync tachograph data"));
        throw;
    }
    // Each provider account of the company, as one run of its own.
    ServerServices &services = ctx.request().services();
    const TachoProviderSyncCounts counts = syncTachoProviderAccounts(
        services, providers, [&ctx] { return ctx.asService(); }, companyId, QStringLiteral("on_demand"), nextScheduledMs);

    for (const QString &subject : counts.touchedSubjects)
        if (!touched.contains(subject))
            touched.append(subject);
    // The findings step over the subjects this run touched, of the caller's company only.
    int findings = 0;
    if (!touched.isEmpty()) {
        auto tx = ctx.asService();
        PgParams p;
        // The subject id in the body is the caller's claim, so only ids that belong to the
        // caller's company remain.
        const QByteArray own = "select s.id::text from public.tacho_subjects s where s.company_id = " +
            p.add(companyId, PgOid::Uuid) + " and s.id = any(" + p.add(QByteArray("{") + touched.join(u',').toLatin1() + "}", PgOid::TextArray) +
            "::uuid[])";
        const PgResult rows = tx.exec(own, p);
        QStringList subjects;
        for (int row = 0; row < rows.rows(); ++row)
            subjects.append(rows.text(row, 0));
        // The clock gives milliseconds and the check is handed seconds.
        findings = checkTachoCompliance(tx, companyId, subjects, ctx.request().services().clock().nowMs() / 1000)
                       .findingsWritten;
        tx.commit();
    }
    nlohmann::json answer{{"accountsProcessed", counts.accountsProcessed}, {"recordsUpserted", counts.recordsUpserted},
        {"apiCalls", counts.apiCalls}, {"skippedAccounts", counts.skippedAccounts}, {"failedAccounts", counts.failedAccounts},
        {"findingsUpserted", findings}};
    // Every account asked failed: the run as a whole failed.
    if (counts.failedAccounts > 0 && counts.accountsProcessed == 0 && counts.skippedAccounts == 0) {
        // Two failed accounts and nothing else give 502; one failed and one cooling down give 200,
        // with the failure visible only in the counters.
        answer["error"] = counts.firstError.toStdString();
        return HttpResponse::json(502, QByteArray::fromStdString(answer.dump()));
    }
    return HttpResponse::json(200, QByteArray::fromStdString(answer.dump()));
}

} // namespace quorvane::backend
