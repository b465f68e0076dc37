#include "core/auth/AccountRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

Company companyFromRow(const Json& row)
{
    return records::fromJson<Company>(row);
}

Json companyToRow(const Company& company)
{
    return records::toJson(company);
}

CompanyMember companyMemberFromRow(const Json& row)
{
    return records::fromJson<CompanyMember>(row);
}

Json companyMemberToRow(const CompanyMember& member)
{
    return records::toJson(member);
}

CompanyInvitation companyInvitationFromRow(const Json& row)
{
    return records::fromJson<CompanyInvitation>(row);
}

} // namespace quorvane
