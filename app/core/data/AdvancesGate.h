#pragma once

// Who is offered the Advances entries of the navigation: the members of the one configured
// company, drivers excepted.

#include "core/data/CompanyMemberProviders.h"
#include "core/data/DataProviders.h"
#include "core/models/catalogue/CompanyRecords.h"

#include <QString>

#include <optional>

namespace quorvane {

// True only for a non-driver member of the one configured company ("owner", "admin", "driver";
// any other role text is a member). An empty setting hides the entries.
bool advancesMenuVisible(const std::optional<QString>& memberCompanyId, const QString& memberRole,
                         const QString& advancesCompanyId);

// The configured company (a deployment setting); the start-up overrides it, empty hides the
// entries.
inline const Provider<QString> advancesCompanyIdProvider{"advancesCompanyId", [](Ref&) { return QString(); }};

// The gate over the membership: closed while it loads, when it fails and without one.
inline const Provider<bool> advancesMenuVisibleProvider{"advancesMenuVisible", ProviderScope::account, [](Ref& ref) {
    const QString& companyId = ref.watch(advancesCompanyIdProvider);
    const AsyncValue<std::optional<CompanyMember>>& member = ref.watch(currentCompanyMemberProvider);
    if (!member.hasValue() || !member.value())
        return false;
    return advancesMenuVisible(member.value()->companyId, member.value()->role, companyId);
}};

} // namespace quorvane
