/*
 * Decides whether the Advances entries are offered. The plain function holds the rule, company
 * first and role second, and needs no container; the account's provider takes the setting and the
 * membership and hands both to it.
 */
#include "domain/workers/AdvancesGate.h"
#include "core/runtime/EnvironmentSettings.h"

namespace quorvane {

bool advancesMenuVisible(const std::optional<QString>& memberCompanyId, const QString& memberRole,
                         const QString& advancesCompanyId)
{
    // The emptiness test counts on its own: a member whose company id is an empty text would
    // otherwise equal an unset setting.
    if (!memberCompanyId || advancesCompanyId.isEmpty() || *memberCompanyId != advancesCompanyId)
        return false;
    return memberRole != QLatin1String("driver");
}

} // namespace quorvane

namespace quorvane {

const Provider<QString> advancesCompanyIdProvider{"advancesCompanyId",
    [](Ref&) { return environmentText("QUORVANE_ADVANCES_COMPANY_ID"); }};

const Provider<bool> advancesMenuVisibleProvider{"advancesMenuVisible", ProviderScope::account, [](Ref& ref) {
    const QString& companyId = ref.watch(advancesCompanyIdProvider);
    const AsyncValue<std::optional<CompanyMember>>& member = ref.watch(currentCompanyMemberProvider);
    // Two layers are tested before the double dereference below: whether the membership has a
    // value at all, then whether that value holds a member.
    if (!member.hasValue() || !member.value())
        return false;
    return advancesMenuVisible(member.value()->companyId, member.value()->role, companyId);
}};

} // namespace quorvane
