#include "work_orders/WorkOrdersModule.h"

#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "domain/common/RouteArguments.h"
#include "people/api/PeopleExtensions.h"
#include "work_orders/api/WorkOrderFollowUps.h"
#include "work_orders/services/TripActualDistanceService.h"
#include "work_orders/detail/ui/TripDetailPanel.h"
#include "work_orders/editor/ui/TripEditorPage.h"
#include "partners/api/CustomerProviders.h"
#include "work_orders/repository/CustomerTripsOverride.h"
#include "work_orders/repository/LoadingVisitTrips.h"
#include "work_orders/dispatch/ui/DispatchBoardBody.h"
#include "work_orders/ui/DriverDocumentPreviewDialog.h"
#include "work_orders/ui/GpsPlannerAddressInput.h"
#include "work_orders/ui/ImportedOrderVehiclePanels.h"
#include "work_orders/hub/ui/TransportHubScreen.h"
#include "work_orders/lists/ui/WorkOrderListPanel.h"

namespace quorvane {

namespace {

// A work order completed from a list measures its GPS distance and keeps its route.
class ActualDistanceCapture : public WorkOrderCompletionCapture {
public:
    QCoro::Task<void> afterCompletion(ProviderContainer& account, Trip completed) const override
    {
        return captureActualDistanceAfterCompletion(account, std::move(completed));
    }
};

// The scan review's frame and a work order's read-only detail on the people screens.
class WorkOrderPeopleViews final : public PeopleExtensions {
public:
    DriverDocumentFrame* driverDocumentFrame(DriverDocument document, QString companyId, DriverDocumentHooks hooks,
        QWidget* parent) const override
    {
        return new DriverDocumentPreviewDialog(std::move(document), std::move(companyId), std::move(hooks), parent);
    }
    QDialog* workOrderDetailDialog(const PageContext& context, Trip trip, std::function<void()> onEdit, QWidget* parent) const override
    {
        return makeReadOnlyTripDetailDialog(context, std::move(trip), std::move(onEdit), parent);
    }
};

} // namespace

void registerWorkOrdersModule(AppModules& modules)
{
    // The board reads the signed-in account's work orders; without an account the shell shows
    // its not-found page.
    for (const auto& [path, name] : {std::pair{"/transport", "transport"}, std::pair{"/transport/dispatch", "dispatch"},
             std::pair{"/transport/work-orders", "workOrders"}, std::pair{"/transport/work-orders/add-trip", "addTrip"},
             std::pair{"/transport/work-orders/import-trip", "importTrip"},
             std::pair{"/transport/work-orders/edit-trip/:id", "editTrip"}}) {
        RouteDefinition route = pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::signedIn);
        // The import slides in as the platform's pages do.
        if (route.name == u"importTrip")
            route.transition = PageTransition::platformDefault;
        modules.addRoute(std::move(route));
    }
    modules.addRoute(redirectRoute(QStringLiteral("/transport/analytics"), QStringLiteral("transportAnalytics"),
                                   [](const RouterState&) { return QStringLiteral("/transport"); }));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::bottomBar, 30, {"navTabTransport", {"Transport", "Транспорт"}, materialIcon::localShipping,
        materialIcon::localShipping, QStringLiteral("/transport")});
    navigation.add(NavigationPlace::side, 30, {"sideNavTransport", {"Transport", "Транспорт"}, materialIcon::localShipping,
        materialIcon::localShipping, QStringLiteral("/transport")});
    navigation.selectTabFor(QStringLiteral("/transport"), "navTabTransport");
    modules.addPage(QStringLiteral("/transport/dispatch"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new DispatchPage(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    // The transport area's entry: its sections and the figures of a period.
    modules.addPage(QStringLiteral("/transport"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        // A link's period (the fleet's cost analysis sends its days); a malformed one is ignored.
        return new TransportHubScreen(context, nullptr, parseTransportRange(state.location.query));
    }, AppModules::PageFrame::navigation);
    // The company's work orders as one list; it follows the account's list query.
    modules.addPage(QStringLiteral("/transport/work-orders"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new WorkOrderListPanel(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    // The work-order editor: a new work order, one prepared from a document, a saved one.
    modules.addPage(QStringLiteral("/transport/work-orders/add-trip"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        TripEditorPageParams params{std::nullopt, state.extra.has_value(), state.extra.has_value()};
        if (const auto* imported = std::any_cast<QueuedDocumentImport>(&state.extra))
            params.importResult = *imported;
        return new TripEditorPage(context, std::move(params));
    });
    modules.addPage(QStringLiteral("/transport/work-orders/import-trip"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return context.account ? new TripEditorPage(context, {std::nullopt, true, state.extra.has_value()}) : nullptr;
    });
    modules.addPage(QStringLiteral("/transport/work-orders/edit-trip/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        const QString id = state.pathParameter(QStringLiteral("id"));
        return context.account && !id.isEmpty() ? new TripEditorPage(context, {id, false, false}) : nullptr;
    });
    // The partners' libraries sit below this area's, so the work orders reach them from here.
    modules.overrideApp(overrideLoadingVisitTrips());
    modules.implement(customerTripsServiceProvider, [](Ref& ref) { return makeCustomerTripsService(ref); });
    modules.implement(workOrderCompletionCapturePoint, [](Ref&) { return std::make_unique<ActualDistanceCapture>(); });
    registerGpsPlannerAddressInput(modules);
    registerImportedOrderVehiclePanels(modules);
    modules.implement(peopleExtensionsPoint, [](Ref&) { return std::make_unique<WorkOrderPeopleViews>(); });
}

} // namespace quorvane
