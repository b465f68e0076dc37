#include "partners/PartnersModule.h"

#include "core/shell/AppModules.h"
#include "partners/ui/AddressBookScreen.h"
#include "partners/ui/CustomersScreen.h"
#include "partners/ui/GpsLoadingVisitBadge.h"
#include "work_orders/api/WorkOrdersExtensions.h"

namespace quorvane {

void registerPartnersModule(AppModules& modules)
{
    // Both pages read the signed-in account's container when they are built; without one the
    // shell shows its not-found page.
    modules.addPage(QStringLiteral("/people/addresses"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new AddressBookScreen(context) : nullptr;
    });
    modules.addPage(QStringLiteral("/people/customers"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new CustomersScreen(context) : nullptr;
    });
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.loadingVisitBadge = [](ProviderContainer& account, const QString& address, double lat, double lng,
                                           QWidget* parent) -> QWidget* {
            return new GpsLoadingVisitBadge(account, address, lat, lng, true, parent);
        };
    });
}

} // namespace quorvane
