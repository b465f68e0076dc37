#include "core/auth/AccountRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

Company companyFromRow(const Json& row)
{
    return records::fromJson<Company>(row);
}

CompanyMember companyMemberFromRow(const Json& row)
{
    return records::fromJson<CompanyMember>(row);
}

CompanyInvitation companyInvitationFromRow(const Json& row)
{
    return records::fromJson<CompanyInvitation>(row);
}

} // namespace quorvane
