#include "team/data/CompanyVerificationService.h"

#include "core/auth/AccountError.h"
#include "core/backend/BackendClient.h"

namespace quorvane {

namespace {

std::optional<QString> text(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

CompanyVerificationClaim companyVerificationClaimFromJson(const Json& element)
{
    if (!element.is_object())
        throw AccountError(QStringLiteral("Verification action failed"));
    CompanyVerificationClaim claim;
    claim.companyId = text(element, "company_id").value_or(QString());
    claim.companyName = text(element, "company_name").value_or(QStringLiteral("Unknown company"));
    claim.claimedVatNumber = text(element, "claimed_vat_number").value_or(QString());
    claim.address = text(element, "address");
    claim.verificationStatus = text(element, "verification_status").value_or(QStringLiteral("pending_vat_verification"));
    if (const auto created = text(element, "created_at"))
        claim.createdAt = Instant::parseIso(*created);
    claim.ownerName = text(element, "owner_name");
    claim.ownerEmail = text(element, "owner_email");
    return claim;
}

void ensureVerificationActionSucceeded(const Json& reply)
{
    if (reply.is_object() && reply.value("success", Json()) == Json(true))
        return;
    throw AccountError(
        (reply.is_object() ? text(reply, "error") : std::nullopt).value_or(QStringLiteral("Verification action failed")));
}

QCoro::Task<bool> CompanyVerificationService::isPlatformAdmin()
{
    const Json reply = co_await m_client.rpc(QStringLiteral("is_platform_admin")).execute();
    co_return reply == Json(true);
}

QCoro::Task<QList<CompanyVerificationClaim>> CompanyVerificationService::listPendingClaims()
{
    const Json reply = co_await m_client.rpc(QStringLiteral("list_pending_company_verifications")).execute();
    ensureVerificationActionSucceeded(reply);
    QList<CompanyVerificationClaim> claims;
    if (const auto list = reply.find("claims"); list != reply.end() && list->is_array())
        for (const Json& element : *list)
            claims << companyVerificationClaimFromJson(element);
    co_return claims;
}

QCoro::Task<void> CompanyVerificationService::approveClaim(QString companyId)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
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
