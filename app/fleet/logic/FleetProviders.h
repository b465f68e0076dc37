#pragma once

// The fleet screens' shared state: the filters of the signed-in account and company, and the
// search text, which both start again when the account or company changes.

#include "core/data/FleetLiveLists.h"
#include "fleet/logic/FleetFiltersController.h"

namespace quorvane {

// "<user>_<company>" of the profile, none without a company.
inline const Provider<std::optional<QString>> fleetAccountKeyProvider{"fleetAccountKey", ProviderScope::account,
    [](Ref& ref) -> std::optional<QString> {
        const std::optional<QString> company = ref.watch(profileCompanyIdProvider);
        if (!company || company->isEmpty())
            return std::nullopt;
        return ref.watch(accountUserIdProvider) + u'_' + *company;
    }};

inline const Provider<FleetFiltersController> fleetFiltersProvider{"fleetFilters", ProviderScope::account, [](Ref& ref) {
    auto controller = std::make_unique<FleetFiltersController>(ref.watch(localPreferenceStoreProvider),
        ref.watch(fleetAccountKeyProvider));
    FleetFiltersController* loading = controller.get();
    startOwnedTask(loading, QStringLiteral("fleetFiltersLoad"), [loading] { return loading->load(); });
    return controller;
}};

inline const Provider<QString> fleetSearchQueryProvider{"fleetSearchQuery", ProviderScope::account, [](Ref& ref) {
    ref.watch(fleetAccountKeyProvider);
    return QString();
}};

} // namespace quorvane
