#include "routing/ui/RoutingUiModule.h"

#include "core/shell/AppModules.h"
#include "core/runtime/FutureProvider.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/TrafficBanOutlookCard.h"
#include "routing/ui/TrafficBansScreen.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapTileSource.h"
#include "routing/planning/MapOverlays.h"
#include "routing/planning/RouteLegs.h"
#include "work_orders/api/RouteDraft.h"
#include "work_orders/api/WorkOrdersExtensions.h"

namespace quorvane {

void registerRoutingUiModule(AppModules& modules)
{
    modules.addPage(
        QStringLiteral("/traffic-bans"),
        [](const PageContext& context, const RouterState&) -> QWidget* {
            if (!context.account)
                return nullptr;
            TrafficBansScreen::Dependencies deps;
            deps.account = context.account;
            deps.opener = context.opener;
            deps.navigate = [navigate = context.navigate](const QString& location) {
                if (navigate)
                    navigate(location, false);
            };
            return new TrafficBansScreen(std::move(deps));
        },
        AppModules::PageFrame::navigation);
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        extensions.transportHubTrafficBans = [](const PageContext& context, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            // "View All" is pushed over the hub, so that Back returns to it.
            const auto navigate = context.navigate;
            return new TrafficBanOutlookSection(
                *context.account,
                [navigate] {
                    if (navigate)
                        navigate(QStringLiteral("/traffic-bans"), true);
                },
                [navigate](const QString& tripId) {
                    if (navigate)
                        navigate(QStringLiteral("/transport/work-orders/edit-trip/") + tripId, true);
                },
                parent);
        };
        extensions.editorRouteMapPanel = [](const PageContext& context, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            ProviderContainer& account = *context.account;
            RouteMapView::Dependencies deps;
            deps.tiles = &account.read(mapTileSourceProvider);
            deps.overlays = &account.read(mapOverlayProvider);
            deps.opener = context.opener;
            auto* panel = new WorkOrderRouteMapPanel(account.read(routeDraftProvider), account.read(routeLegsProvider), deps, true, parent);
            // The editor's draft and legs live while somebody listens: the panel is one of them.
            auto keep = std::make_shared<std::vector<std::unique_ptr<ProviderSubscription>>>();
            keep->push_back(account.listen(routeDraftProvider));
            keep->push_back(account.listen(routeLegsProvider));
            QObject::connect(panel, &QObject::destroyed, [keep] { keep->clear(); });
            return panel;
        };
        extensions.invalidateTrafficBans = [](ProviderContainer& account) {
            account.invalidate(trafficBanCalendarProvider);
            account.invalidate(trafficBanTripAlertsProvider);
        };
    });
}

} // namespace quorvane
