#include "fleet/FleetModule.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppModules.h"
#include "domain/catalogue/CustomerRecords.h"
#include "fleet/logic/MaintenanceLabels.h"
#include "fleet/ui/CompactFleetScreen.h"
#include "insights/api/HomeActionRunner.h"
#include "fleet/ui/TruckAssignmentPanel.h"
#include "fleet/ui/TruckDetailsScreen.h"
#include "fleet/ui/VehicleFormPage.h"
#include "fleet/ui/WorkOrderListParts.h"
#include "partners/api/PartnersExtensions.h"
#include "work_orders/api/WorkOrdersExtensions.h"

namespace quorvane {

void registerFleetModule(AppModules& modules)
{
    modules.addPage(QStringLiteral("/transport/fleet"),
        [](const PageContext& context, const RouterState&) -> QWidget* { return new FleetScreenHost(context); },
        AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/transport/fleet/add"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        // A screen that pushes the page hands its prefill and result receiver along.
        const auto* given = std::any_cast<VehicleFormOptions>(&state.extra);
        VehicleFormOptions options = given ? *given : VehicleFormOptions{};
        options.truckId.reset();
        return new VehicleFormPage(context, std::move(options));
    });
    modules.addPage(QStringLiteral("/transport/fleet/edit/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        VehicleFormOptions options;
        options.truckId = state.pathParameter(QStringLiteral("id"));
        return new VehicleFormPage(context, std::move(options));
    });
    modules.addPage(QStringLiteral("/transport/fleet/trucks/:id"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        return new TruckDetailsScreen(context, state.pathParameter(QStringLiteral("id")), state.query(QStringLiteral("section")));
    }, AppModules::PageFrame::navigation);
    // The dashboard's maintenance rows name the service the way the fleet's own views do.
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.hubLoadErrorCard = [](std::function<void()> retry, QWidget* parent) -> QWidget* {
            auto* card = new ListLoadErrorCard(parent);
            QObject::connect(card, &ListLoadErrorCard::retryRequested, card, [retry = std::move(retry)] {
                if (retry)
                    retry();
            });
            return card;
        };
    });
    modules.extend(homeActionRunnerProvider, [](HomeActionRunner& runner) {
        runner.maintenanceTypeLabel = [](Language language, MaintenanceType type, const std::optional<QString>& custom) {
            return maintenanceTypeLabel(language, type, custom);
        };
    });
    modules.extend(partnersExtensionsProvider, [](PartnersExtensions& extensions) {
        extensions.openTruckAssignment = [](QWidget* context, ProviderContainer& account, const CustomerTruck& truck) {
            if (!truck.truckId)
                return;
            startOwnedTask(context, QStringLiteral("truckConnections"), [&account, context, truck] {
                return TruckAssignmentPanel::open(account, *truck.truckId, truck.plateNumber, context);
            });
        };
    });
}

} // namespace quorvane
