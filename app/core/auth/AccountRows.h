#pragma once

// The backend rows of the account records: companies, memberships, invitations. Reading fails as
// a whole (RecordJsonException) when a required field is missing, null or of the wrong type;
// instants are written in UTC with a zone designator.

#include "core/models/CompanyRecords.h"
#include "core/runtime/Json.h"

namespace quorvane {

// `driver_app_enabled` missing or null reads as false.
Company companyFromRow(const Json& row);

// `name` and `avatar_url` are not columns of company_members: team lists copy them in from the
// member's profile; a plain row reads with both absent and writes both as null.
CompanyMember companyMemberFromRow(const Json& row);

// The invitation look-up's row: the inviting company's name arrives under "company_name".
CompanyInvitation companyInvitationFromRow(const Json& row);

} // namespace quorvane
