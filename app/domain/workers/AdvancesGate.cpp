#include "domain/workers/AdvancesGate.h"

namespace quorvane {

bool advancesMenuVisible(const std::optional<QString>& memberCompanyId, const QString& memberRole,
                         const QString& advancesCompanyId)
{
    if (!memberCompanyId || advancesCompanyId.isEmpty() || *memberCompanyId != advancesCompanyId)
        return false;
    return memberRole != QLatin1String("driver");
}

} // namespace quorvane

namespace quorvane {

const Provider<QString> advancesCompanyIdProvider{"advancesCompanyId", [](Ref&) { return QString(); }};

const Provider<bool> advancesMenuVisibleProvider{"advancesMenuVisible", ProviderScope::account, [](Ref& ref) {
    const QString& companyId = ref.watch(advancesCompanyIdProvider);
    const AsyncValue<std::optional<CompanyMember>>& member = ref.watch(currentCompanyMemberProvider);
    if (!member.hasValue() || !member.value())
        return false;
    return advancesMenuVisible(member.value()->companyId, member.value()->role, companyId);
}};

} // namespace quorvane
