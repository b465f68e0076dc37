#pragma once

// The team's data on the backend: members with their profile names, pending invitations with
// their inviters' names, and the procedures that create companies, invite, accept, revoke, change
// roles and remove members. The server decides who may call each procedure; a refusal of revoke,
// remove or a role change arrives as a backend failure with the server's text.

#include "core/models/CompanyRecords.h"
#include "core/models/InvitationResults.h"
#include "core/runtime/Instant.h"
#include "core/runtime/Json.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;

// Members from `company_members` rows and the `profiles` rows (id, name, avatar_url) read for them:
// the profile's name and avatar replace whatever the row held (nulls without a profile). A row
// without a user cannot be a member and is left out; the others are kept in their order.
QList<CompanyMember> teamMembersFromRows(const Json& memberRows, const Json& profileRows);

// Invitations from `company_invitations` rows, each with its inviter's profile name (null without
// an inviter or a profile).
QList<CompanyInvitation> pendingInvitationsFromRows(const Json& invitationRows, const Json& profileRows);

// The reply of `create_company_invitation`: success only for the boolean true with the three
// values; any other reply an error with its text or "Unknown error".
InvitationResult invitationResultFromReply(const Json& reply);
// The reply of `accept_invitation`; a success without the texts company_id and role throws.
AcceptInvitationResult acceptInvitationResultFromReply(const Json& reply);

class TeamRepository {
public:
    explicit TeamRepository(BackendClient& client) : m_client(client) {}

    // Every membership row the caller may see, earliest joined first, with names and avatars from
    // the members' profiles, read in one request. AccountError "User not authenticated" without a
    // session.
    QCoro::Task<QList<CompanyMember>> fetchTeamMembers();
    // The company's pending invitations that expire strictly after `cutOff`, newest first, with
    // their inviters' names read in one request.
    QCoro::Task<QList<CompanyInvitation>> fetchPendingInvitations(QString companyId, Instant cutOff);

    QCoro::Task<InvitationResult> createInvitation(QString email, QString role);
    QCoro::Task<void> revokeInvitation(QString invitationId);
    // `memberId` is the membership row's id, never the user's.
    QCoro::Task<void> removeMember(QString memberId);
    QCoro::Task<void> updateMemberRole(QString memberId, QString role);

    // Joins the company of the invitation with this code (upper-cased).
    QCoro::Task<AcceptInvitationResult> acceptInvitation(QString code);
    // Creates a company pending VAT verification with the caller as owner; returns its id. Fails
    // with "VAT number is required", "Company name could not be resolved from VAT", the server's
    // error or "Failed to create company".
    QCoro::Task<QString> createCompanyFromVat(QString address, QString companyName, QString vatNumber);

private:
    BackendClient& m_client;
};

} // namespace quorvane
