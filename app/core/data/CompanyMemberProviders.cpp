/*
 * Tells an owner by exact role text; no member, no owner.
 */
#include "core/data/CompanyMemberProviders.h"

namespace quorvane {

bool isCompanyOwnerRole(const std::optional<CompanyMember>& member)
{
    return member && member->role == QLatin1String("owner");
}

} // namespace quorvane
