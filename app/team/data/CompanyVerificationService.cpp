/*
 * Calls the administrators' VAT claim procedures on the backend and turns the replies into values
 * or exceptions. Listing, approving and rejecting share one success check, which runs before the
 * reply is used for anything else. The administrator query answers with a bare boolean and does
 * not go through that check.
 */
#include "team/api/CompanyVerificationService.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/models/RecordLists.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

void CompanyVerificationClaim::jsonNotAnObject(const Json&)
{
    // Same text as the fallback for a refused action, so both failures read alike to the user.
    throw AccountError(QStringLiteral("Verification action failed"));
}

void ensureVerificationActionSucceeded(const Json& reply)
{
    const JsonReader answer(reply);
    // Comparing with true makes a missing flag fail just as false does.
    if (answer.flag("success") == true)
        return;
    throw AccountError(answer.textOr("error", QStringLiteral("Verification action failed")));
}

QCoro::Task<bool> CompanyVerificationService::isPlatformAdmin()
{
    const Json reply = co_await m_client.rpc(QStringLiteral("is_platform_admin")).execute();
    // Only the JSON boolean true counts; null, an object or the text "true" gives false instead of
    // throwing.
    co_return reply == Json(true);
}

QCoro::Task<QList<CompanyVerificationClaim>> CompanyVerificationService::listPendingClaims()
{
    const Json reply = co_await m_client.rpc(QStringLiteral("list_pending_company_verifications")).execute();
    ensureVerificationActionSucceeded(reply);
    QList<CompanyVerificationClaim> claims;
    // A successful reply in which no "claims" array is found gives an empty list, not an error.
    if (const Json* list = JsonReader(reply).array("claims"))
        claims = records::listFromJson<CompanyVerificationClaim>(*list);
    co_return claims;
}

QCoro::Task<void> CompanyVerificationService::approveClaim(QString companyId)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    // A refusal comes inside an ordinary reply, so without this check it would pass for an
    // approval.
    ensureVerificationActionSucceeded(
        co_await m_client.rpc(QStringLiteral("approve_company_vat_claim"), std::move(arguments)).execute());
}

QCoro::Task<void> CompanyVerificationService::rejectClaim(QString companyId, QString reason)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_reason"] = reason.toStdString();
    ensureVerificationActionSucceeded(
        co_await m_client.rpc(QStringLiteral("reject_company_vat_claim"), std::move(arguments)).execute());
}

} // namespace quorvane

QUORVANE_RECORD_JSON_INSTANTIATE(quorvane::CompanyVerificationClaim)
