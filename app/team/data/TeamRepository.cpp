/*
 * Reads the team's rows and runs its procedures through the backend client. A list takes two
 * steps: the rows first, then one request for the profiles they name, joined in memory by the free
 * functions. A procedure packs its arguments into a JSON object and sends them by `rpc`.
 * Invitation replies become result values, creating a company returns an id or throws, and the
 * other procedures ignore the reply's content.
 */
#include "team/api/TeamRepository.h"

#include "core/auth/AccountContext.h"
#include "core/auth/AccountError.h"
#include "core/auth/AccountRows.h"
#include "core/backend/BackendClient.h"
#include "core/models/RecordJson.h"
#include "core/runtime/JsonReader.h"

#include <QHash>
#include <QSet>

namespace quorvane {

namespace {

// Indexes the profiles so that each row finds its own by one lookup. A profile without a text id
// is skipped, and of two with the same id the later one wins. Anything but an array gives an empty
// index, so the names become null.
QHash<QString, Json> profilesById(const Json& profileRows)
{
    QHash<QString, Json> byId;
    if (profileRows.is_array())
        for (const Json& profile : profileRows)
            if (const auto id = JsonReader(profile).text("id"))
                byId.insert(*id, profile);
    return byId;
}

// A profile's value to copy into a row, null when the profile has none.
Json profileValue(const Json& profile, const char* key)
{
    // Callers pass an empty object for a person without a profile, which ends in the same null as
    // a profile lacking the key.
    const Json* value = JsonReader(profile).find(key);
    return value ? *value : Json(nullptr);
}

// The distinct non-empty texts under `key`, for one `in` filter.
QList<RestValue> distinctIds(const Json& rows, const char* key)
{
    // The list keeps the order of first appearance and the set only answers whether an id was
    // taken: rows naming "a", "b", "a" and "" give "a", "b".
    QList<RestValue> ids;
    QSet<QString> seen;
    for (const Json& row : rows)
        if (const auto id = JsonReader(row).text(key); id && !id->isEmpty() && !seen.contains(*id)) {
            seen.insert(*id);
            ids << *id;
        }
    return ids;
}

// The profiles of the people the rows name under `key`, with `columns`; none asked for when the
// rows name nobody.
QCoro::Task<Json> profilesNamedIn(BackendClient& client, const Json& rows, const char* key, const char* columns)
{
    // `rows` and `client` are references and `key` and `columns` bare pointers, all of which must
    // outlive the waits below. The callers ensure it by awaiting this task at once, with `rows` in
    // their own frame and literals for the texts.
    const QList<RestValue> ids = distinctIds(rows, key);
    // The empty array saves a request and is read by `profilesById` as nobody having a profile.
    if (ids.isEmpty())
        co_return Json::array();
    co_return co_await client.from(QStringLiteral("profiles"))
        .select(QString::fromLatin1(columns))
        .in(QStringLiteral("id"), ids)
        .execute();
}

} // namespace

QList<CompanyMember> teamMembersFromRows(const Json& memberRows, const Json& profileRows)
{
    const QHash<QString, Json> profiles = profilesById(profileRows);
    QList<CompanyMember> members;
    // Each row is copied because the profile's values are written into it; the caller's JSON stays
    // as it was.
    for (Json row : memberRows) {
        const std::optional<QString> userId = JsonReader(row).text("user_id");
        if (!userId)
            continue;
        const Json profile = profiles.value(*userId, Json::object());
        // Both keys are set before the conversion, since the record is read from this one object.
        row["name"] = profileValue(profile, "name");
        row["avatar_url"] = profileValue(profile, "avatar_url");
        members << records::fromJson<CompanyMember>(row);
    }
    return members;
}

QList<CompanyInvitation> pendingInvitationsFromRows(const Json& invitationRows, const Json& profileRows)
{
    const QHash<QString, Json> profiles = profilesById(profileRows);
    QList<CompanyInvitation> invitations;
    for (Json row : invitationRows) {
        const std::optional<QString> inviter = JsonReader(row).text("invited_by");
        // An invitation is kept even when nobody is named as its inviter, unlike a member row
        // without a user.
        row["inviter_name"] = inviter ? profileValue(profiles.value(*inviter, Json::object()), "name") : Json(nullptr);
        invitations << records::fromJson<CompanyInvitation>(row);
    }
    return invitations;
}

InvitationResult invitationResultFromReply(const Json& reply)
{
    // Two kinds of failure are kept apart: a refusal by the server is returned as an error value,
    // while a reply of the wrong shape throws.
    if (!reply.is_object())
        throw AccountError(QStringLiteral("Unexpected reply of create_company_invitation"));
    const JsonReader answer(reply);
    if (answer.flag("success") == true) {
        const auto id = answer.text("invitation_id");
        const auto code = answer.text("invite_code");
        const std::optional<Instant> expiresAt = answer.instant("expires_at");
        // All three are dereferenced below, so one missing value must stop here. A success without
        // a code, for example, throws instead of becoming an InvitationResultError.
        if (!id || !code || !expiresAt)
            throw AccountError(QStringLiteral("Malformed reply of create_company_invitation"));
        return InvitationResultSuccess{*id, *code, *expiresAt};
    }
    return InvitationResultError{answer.textOr("error", QStringLiteral("Unknown error"))};
}

AcceptInvitationResult acceptInvitationResultFromReply(const Json& reply)
{
    // The same split as for a created invitation: a reply that is no object throws, and one
    // without a true "success" is returned as an error value.
    if (!reply.is_object())
        throw AccountError(QStringLiteral("Unexpected reply of accept_invitation"));
    const JsonReader answer(reply);
    if (answer.flag("success") == true) {
        const auto companyId = answer.text("company_id");
        const auto role = answer.text("role");
        if (!companyId || !role)
            throw AccountError(QStringLiteral("Malformed reply of accept_invitation"));
        return AcceptInvitationResultSuccess{*companyId, *role};
    }
    return AcceptInvitationResultError{answer.textOr("error", QStringLiteral("Unknown error"))};
}

QCoro::Task<QList<CompanyMember>> TeamRepository::fetchTeamMembers()
{
    // The repository may end with its account while this waits: only the client is used after.
    BackendClient& client = m_client;
    // Comes before the first request, so without a session nothing is sent.
    requireCurrentUserId(client);
    // Which rows come back is the backend's access rules' choice (the caller's company).
    const Json rows = co_await client.from(QStringLiteral("company_members"))
                          .select(QStringLiteral("*"))
                          .order(QStringLiteral("joined_at"), RestOrder::asc().nullsLast())
                          .execute();
    // Has to follow the first request, because the ids to ask for come from its rows.
    const Json profiles = co_await profilesNamedIn(client, rows, "user_id", "id,name,avatar_url");
    co_return teamMembersFromRows(rows, profiles);
}

QCoro::Task<QList<CompanyInvitation>> TeamRepository::fetchPendingInvitations(QString companyId, Instant cutOff)
{
    // Taken before the first wait, so that the second request does not reach through `this`, which
    // may be gone by then.
    BackendClient& client = m_client;
    const Json rows = co_await client.from(QStringLiteral("company_invitations"))
                          .select(QStringLiteral("*"))
                          .eq(QStringLiteral("company_id"), companyId)
                          .eq(QStringLiteral("status"), QStringLiteral("pending"))
                          .gt(QStringLiteral("expires_at"), cutOff.toUtc())
                          .order(QStringLiteral("created_at"), RestOrder::desc().nullsLast())
                          .execute();
    // Only the name is needed here, so the avatar is not asked for.
    const Json profiles = co_await profilesNamedIn(client, rows, "invited_by", "id,name");
    co_return pendingInvitationsFromRows(rows, profiles);
}

QCoro::Task<InvitationResult> TeamRepository::createInvitation(QString email, QString role)
{
    Json arguments = Json::object();
    arguments["p_email"] = email.toStdString();
    arguments["p_role"] = role.toStdString();
    // The lifetime is fixed here at 7 days; callers cannot choose another.
    arguments["p_expires_in_days"] = 7;
    const Json reply = co_await m_client.rpc(QStringLiteral("create_company_invitation"), std::move(arguments)).execute();
    // After the wait only the reply is used and no member, so the repository may have ended
    // meanwhile.
    co_return invitationResultFromReply(reply);
}

QCoro::Task<void> TeamRepository::revokeInvitation(QString invitationId)
{
    Json arguments = Json::object();
    arguments["p_invitation_id"] = invitationId.toStdString();
    // The reply is dropped, so a normal return means only that `execute` did not throw. Removing a
    // member and changing a role work the same way.
    co_await m_client.rpc(QStringLiteral("revoke_company_invitation"), std::move(arguments)).execute();
}

QCoro::Task<void> TeamRepository::removeMember(QString memberId)
{
    Json arguments = Json::object();
    arguments["p_member_id"] = memberId.toStdString();
    co_await m_client.rpc(QStringLiteral("remove_company_member"), std::move(arguments)).execute();
}

QCoro::Task<void> TeamRepository::updateMemberRole(QString memberId, QString role)
{
    Json arguments = Json::object();
    arguments["p_member_id"] = memberId.toStdString();
    arguments["p_role"] = role.toStdString();
    co_await m_client.rpc(QStringLiteral("update_company_member_role"), std::move(arguments)).execute();
}

QCoro::Task<AcceptInvitationResult> TeamRepository::acceptInvitation(QString code)
{
    Json arguments = Json::object();
    // "ab12" and "AB12" reach the server as the same code.
    arguments["p_invite_code"] = code.toUpper().toStdString();
    const Json reply = co_await m_client.rpc(QStringLiteral("accept_invitation"), std::move(arguments)).execute();
    co_return acceptInvitationResultFromReply(reply);
}

QCoro::Task<QString> TeamRepository::createCompanyFromVat(QString address, QString companyName, QString vatNumber)
{
    // Cleaned before the length test, so that spaces do not count: " bg " becomes "BG" with 2
    // characters and is refused, while "bg1" becomes "BG1" and passes.
    const QString vat = vatNumber.trimmed().toUpper();
    const QString name = companyName.trimmed();
    // This is a length test only; the form of the number is not examined here. It comes before the
    // name's test, so when both are missing the VAT message is the one thrown.
    if (vat.size() < 3)
        throw AccountError(QStringLiteral("VAT number is required"));
    if (name.isEmpty())
        throw AccountError(QStringLiteral("Company name could not be resolved from VAT"));
    Json arguments = Json::object();
    arguments["p_vat_number"] = vat.toStdString();
    arguments["p_company_name"] = name.toStdString();
    // The address is sent as given, neither trimmed nor required.
    arguments["p_address"] = address.toStdString();
    const Json reply = co_await m_client.rpc(QStringLiteral("create_company_with_owner_from_vat"), std::move(arguments)).execute();
    const JsonReader answer(reply);
    // The task can only return an id, so a refusal has to throw here, where the invitation calls
    // return an error value.
    if (answer.flag("success") == true) {
        if (const auto id = answer.text("company_id"))
            co_return *id;
        // The server reported success but named no company, so there is no id to return.
        throw AccountError(QStringLiteral("Malformed reply of create_company_with_owner_from_vat"));
    }
    throw AccountError(answer.textOr("error", QStringLiteral("Failed to create company")));
}

} // namespace quorvane
