/*
 * Reads and changes company data through the backend client: table queries for the company, the
 * membership and invitations, and remote procedures for the two settings. The company methods put
 * a fixed prefix before the text of a failure, while the membership methods let failures through
 * as they are. A row that may legitimately be absent is read with maybeSingle and comes back as
 * none; a required one is read with single, where absence is a failure.
 */
#include "core/auth/CompanyRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/auth/AccountRows.h"
#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/models/RecordJson.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"

namespace quorvane {

QCoro::Task<Company> CompanyRepository::loadCurrentCompany()
{
    // The client outlives the account; this repository may end with it (a sign-out) while the
    // profile is read, so nothing of it is read after the first wait.
    BackendClient& client = m_client;
    // Called before the try, so a missing session keeps its own message and does not get the
    // prefix added at the end.
    const QString userId = requireCurrentUserId(client);
    std::exception_ptr failure;
    try {
        const Json profile = co_await client.from(QStringLiteral("profiles"))
                                 .select(QStringLiteral("company_id"))
                                 .eq(QStringLiteral("id"), userId)
                                 .single()
                                 .execute();
        const auto companyId = profile.find("company_id");
        // The order matters: a null company_id fails the string test, and only a real string may
        // reach get_ref, which throws for other types.
        if (companyId == profile.end() || !companyId->is_string() || companyId->get_ref<const std::string&>().empty())
            throw AccountError(QStringLiteral("User is not assigned to a company"));
        const Json row = co_await client.from(QStringLiteral("companies"))
                             .select(QStringLiteral("*"))
                             .eq(QStringLiteral("id"), QString::fromStdString(companyId->get<std::string>()))
                             .single()
                             .execute();
        co_return records::fromJson<Company>(row);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reached only by failure, including the unassigned-company error thrown above, which gets the
    // prefix too.
    throw AccountError(QStringLiteral("Failed to fetch company: ") + failureText(failure));
}

QCoro::Task<std::optional<CompanyMember>> CompanyMembershipRepository::fetchCurrentCompanyMember()
{
    // Being signed out is an ordinary answer here, none, unlike in loadCurrentCompany, where it is
    // an error.
    const std::optional<QString> userId = signedInUserId(m_client);
    if (!userId)
        co_return std::nullopt;
    const Json row = co_await m_client.from(QStringLiteral("company_members"))
                         .select(QStringLiteral("*"))
                         .eq(QStringLiteral("user_id"), *userId)
                         .maybeSingle()
                         .execute();
    if (row.is_null())
        co_return std::nullopt;
    co_return records::fromJson<CompanyMember>(row);
}

QCoro::Task<std::optional<CompanyInvitation>> CompanyMembershipRepository::findPendingInvitationByCode(QString code)
{
    // A typed " ab12 " is looked up as "AB12". Input of blanks only becomes empty and is answered
    // without asking the backend.
    const QString normalized = code.trimmed().toUpper();
    if (normalized.isEmpty())
        co_return std::nullopt;
    // The comparison with the expiry is strict, so an invitation expiring at this very moment is
    // no longer found. limit(1) leaves maybeSingle at most one row even if several match.
    Json row = co_await m_client.from(QStringLiteral("company_invitations"))
                   .select(QStringLiteral("*,companies!company_invitations_company_id_fkey(name)"))
                   .eq(QStringLiteral("invite_code"), normalized)
                   .eq(QStringLiteral("status"), QStringLiteral("pending"))
                   .gt(QStringLiteral("expires_at"), m_client.clock().now().toUtc())
                   .limit(1)
                   .maybeSingle()
                   .execute();
    if (!row.is_object())
        co_return std::nullopt;
    // The joined company arrives as a nested object, while the record is read from a flat row, so
    // its name is moved to company_name. It stays null when the join gives no object or no name.
    Json companyName = nullptr;
    if (const auto company = row.find("companies"); company != row.end()) {
        if (company->is_object() && company->contains("name"))
            companyName = (*company)["name"];
        // Only after the name has been copied out, as erasing invalidates the iterator.
        row.erase(company);
    }
    row["company_name"] = companyName;
    co_return records::fromJson<CompanyInvitation>(row);
}

QCoro::Task<void> CompanyMembershipRepository::setCompanyRoutingProvider(QString companyId, QString provider)
{
    Json arguments = Json::object();
    arguments["p_company_id"] = companyId.toStdString();
    arguments["p_provider"] = provider.toStdString();
    // The reply is dropped; completing without an exception is the only sign of success.
    co_await m_client.rpc(QStringLiteral("set_company_routing_provider"), std::move(arguments)).execute();
}

QCoro::Task<bool> CompanyRepository::setDriverAppEnabled(bool enabled)
{
    Json reply;
    Json arguments = Json::object();
    arguments["p_enabled"] = enabled;
    try {
        reply = co_await m_client.rpc(QString::fromLatin1("set_driver_app_enabled"), std::move(arguments)).execute();
        // Checked inside the try, so that a reply of the wrong type gets the same prefix as a
        // failed call, and get<bool>() below cannot throw.
        if (!reply.is_boolean())
            throw StateError(QString::fromLatin1("Unexpected driver app setting response"));
    } catch (...) {
        throw StateError(QString::fromLatin1("Failed to update driver app access: ") + failureText(std::current_exception()));
    }
    co_return reply.get<bool>();
}

} // namespace quorvane
