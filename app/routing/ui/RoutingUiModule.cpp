#include "routing/ui/RoutingUiModule.h"

#include "core/shell/AppModules.h"
#include "core/runtime/FutureProvider.h"
#include "core/ui/MaterialIcons.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/TrafficBanOutlookCard.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/ui/RouteComparisonCard.h"
#include "routing/ui/RouteOptionWidgets.h"
#include "routing/ui/TrafficBansScreen.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "work_orders/api/WorkOrdersExtensions.h"

#include <QPointer>

namespace quorvane {

void registerRoutingUiModule(AppModules& modules)
{
    modules.addRoute(pageRoute(QStringLiteral("/traffic-bans"), QStringLiteral("trafficBans"), RouteAccess::signedIn));
    modules.navigation().add(NavigationPlace::side, 40, {"sideNavTrafficBans", {"Traffic bans", "Забрани за движение"},
        materialIcon::warning, materialIcon::warning, QStringLiteral("/traffic-bans")});
    // The bans belong with the transport on the compact bar.
    modules.navigation().selectTabFor(QStringLiteral("/traffic-bans"), "navTabTransport");
    modules.addPage(
        QStringLiteral("/traffic-bans"),
        [](const PageContext& context, const RouterState&) -> QWidget* {
            if (!context.account)
                return nullptr;
            TrafficBansScreen::Dependencies deps;
            deps.account = context.account;
            deps.opener = context.opener;
            auto* screen = new TrafficBansScreen(std::move(deps));
            QObject::connect(screen, &TrafficBansScreen::navigationRequested, screen, [navigate = context.navigate](const QString& location) {
                if (navigate)
                    navigate(location, false);
            });
            return screen;
        },
        AppModules::PageFrame::navigation);
    modules.extend(workOrdersExtensionsProvider, [](WorkOrdersExtensions& extensions) {
        // Stored data only: the detail opens without asking the telematics provider or the
        // routing engine; "Refresh from GPS" fetches.
        extensions.routeComparisonCard = [](ProviderContainer& account, QWidget* parent) {
            RouteComparisonCard::Dependencies deps;
            deps.map = routeMapDependencies(account, nullptr);
            deps.compare = routeComparisonLoader(account, RouteComparisonFetchPolicy::cachedOnly);
            auto* card = new RouteComparisonCard(std::move(deps), parent);
            WorkOrdersExtensions::RouteComparisonEmbed embed;
            embed.card = card;
            embed.setInputs = [card = QPointer<RouteComparisonCard>(card)](const Trip& workOrder,
                                  const std::optional<TripActualDistanceResult>& gps) {
                if (card)
                    card->setInputs(workOrder, gps);
            };
            return embed;
        };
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
        extensions.invalidateTrafficBans = [](ProviderContainer& account) {
            account.invalidate(trafficBanCalendarProvider);
            account.invalidate(trafficBanTripAlertsProvider);
        };
        extensions.editorRouteMap = [](const PageContext& context, bool compact, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            return new EditorRouteMapSection(*context.account, routeMapDependencies(*context.account, context.opener),
                compact ? EditorRouteMapPlace::compact : EditorRouteMapPlace::rail, parent);
        };
        extensions.editorRouteStatus = [](const PageContext& context, bool compact, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            return new EditorRouteStatusPanel(*context.account, compact, parent);
        };
        extensions.editorTruckAccess = [](const PageContext& context,
                                           std::function<QCoro::Task<std::optional<AddressSelection>>(QWidget*)> chooseEntrance,
                                           std::function<void(int, const AddressSelection&)> entranceChosen, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            return new TruckAccessPanel(*context.account, {std::move(chooseEntrance), std::move(entranceChosen)}, parent);
        };
        extensions.editorPassThroughPlaces = [](const PageContext& context, PassThroughPlacesSection::ChoosePlace choosePlace,
                                                 QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            return new PassThroughPlacesSection(*context.account, std::move(choosePlace), parent);
        };
        extensions.editorRoutingMode = [](const PageContext& context, QWidget* parent) -> QWidget* {
            return context.account ? new RoutingModeCards(*context.account, parent) : nullptr;
        };
        extensions.editorAvoidCountries = [](const PageContext& context, std::function<void(QWidget*)> pickCountries, QWidget* parent) -> QWidget* {
            return context.account ? new AvoidCountriesField(*context.account, std::move(pickCountries), parent) : nullptr;
        };
        extensions.editorRouteRestrictions = [](const PageContext& context, QWidget* parent) -> QWidget* {
            return context.account ? new RouteRestrictionsSection(*context.account, parent) : nullptr;
        };
        extensions.chooseAvoidedCountries = [](QWidget* context, QList<QString> current) { return chooseAvoidedCountries(context, std::move(current)); };
        extensions.editorRoutingProvider = [](const PageContext& context, QWidget* parent) -> QWidget* {
            if (!context.account)
                return nullptr;
            const auto navigate = context.navigate;
            return new RoutingProviderPanel(
                *context.account,
                [navigate](const QString& location) {
                    if (navigate)
                        navigate(location, true);
                },
                parent);
        };
    });
}

} // namespace quorvane
