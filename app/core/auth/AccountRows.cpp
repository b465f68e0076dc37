#include "core/auth/AccountRows.h"

#include "core/models/RecordJson.h"

namespace quorvane {

Company companyFromRow(const Json& row)
{
    if (!row.is_object())
        return records::fromJson<Company>(row);
    Json copy = row;
    if (const auto it = copy.find("driver_app_enabled"); it == copy.end() || it->is_null())
        copy["driver_app_enabled"] = false;
    return records::fromJson<Company>(copy);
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
