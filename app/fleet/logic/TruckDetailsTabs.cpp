/*
 * Maps a page's section query to a tab and defines the account-scoped providers that hold each
 * truck's selected tab, separately for the wide and the narrow page.
 */
#include "fleet/logic/TruckDetailsTabs.h"

namespace quorvane {

TruckDetailsTab truckDetailsTabOfQuery(const std::optional<QString>& section)
{
    if (!section)
        return TruckDetailsTab::overview;
    // An unknown name falls back to overview instead of failing.
    return enumFromName<TruckDetailsTab>(*section).value_or(TruckDetailsTab::overview);
}

const ProviderFamily<TruckDetailsTab, QString> truckDetailsTabProvider{"truckDetailsTab", ProviderScope::account,
    [](Ref&, const QString&) { return TruckDetailsTab::overview; }};

const ProviderFamily<MobileTruckDetailsTab, QString> mobileTruckDetailsTabProvider{"mobileTruckDetailsTab",
    ProviderScope::account, [](Ref&, const QString&) { return MobileTruckDetailsTab::overview; }};

} // namespace quorvane
