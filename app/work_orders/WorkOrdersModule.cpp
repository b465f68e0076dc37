#include "work_orders/WorkOrdersModule.h"

#include "core/shell/AppModules.h"
#include "people/api/PeopleExtensions.h"
#include "work_orders/repository/CustomerTripsOverride.h"
#include "work_orders/repository/LoadingVisitTrips.h"
#include "work_orders/ui/DispatchBoardBody.h"
#include "work_orders/ui/DriverDocumentPreviewDialog.h"

namespace quorvane {

void registerWorkOrdersModule(AppModules& modules)
{
    // The board reads the signed-in account's work orders; without an account the shell shows
    // its not-found page.
    modules.addPage(QStringLiteral("/transport/dispatch"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new DispatchPage(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    // The partners' libraries sit below this area's, so the work orders reach them from here.
    modules.overrideApp(overrideLoadingVisitTrips());
    modules.overrideApp(overrideCustomerTripsService());
    modules.extend(peopleExtensionsProvider, [](PeopleExtensions& extensions) {
        extensions.driverDocumentFrame = [](DriverDocument document, QString companyId, DriverDocumentHooks hooks,
                                             QWidget* parent) -> DriverDocumentFrame* {
            return new DriverDocumentPreviewDialog(std::move(document), std::move(companyId), std::move(hooks), parent);
        };
    });
}

} // namespace quorvane
