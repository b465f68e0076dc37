#include "partners/PartnersModule.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "insights/api/HomeActionRunner.h"
#include "partners/ui/CustomerFormDialog.h"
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
    // The dashboard's "Add Customer": the form in create mode; it ends when the form closes.
    modules.extend(homeActionRunnerProvider, [](HomeActionRunner& runner) {
        runner.action(HomeAction::customer).run = [](const PageContext& context, QWidget* host) -> QCoro::Task<void> {
            if (!context.account)
                throw StateError(QStringLiteral("No account is open"));
            co_await openCustomerForm(host, *context.account, std::nullopt);
        };
    });
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.loadingVisitBadge = [](ProviderContainer& account, const QString& address, double lat, double lng,
                                           QWidget* parent) -> QWidget* {
            return new GpsLoadingVisitBadge(account, address, lat, lng, true, parent);
        };
    });
}

} // namespace quorvane
