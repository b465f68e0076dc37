/*
 * Connects the routing widgets to the application through three extension points, the traffic-ban
 * page with its route, and the navigation entries. The factories given to the module registry make
 * small view objects, which build a fresh widget on each call. Where a method takes a PageContext,
 * it returns null if the context has no account, so a caller has to check the result before
 * placing it. The comparison card is the one part with shared state: the card and its embed hold
 * the same source, and the embed sets that source's fetch policy before it hands the card new
 * inputs.
 */
#include "routing/ui/RoutingUiModule.h"

#include "core/runtime/FutureProvider.h"
#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "routing/planning/RouteComparisonProviders.h"
#include "routing/traffic_bans/TrafficBanProviders.h"
#include "routing/ui/AvoidCountriesField.h"
#include "routing/ui/EditorRoutePanels.h"
#include "routing/ui/PassThroughPlacesSection.h"
#include "routing/ui/RouteComparisonCard.h"
#include "routing/ui/RouteOptionWidgets.h"
#include "routing/ui/RoutingProviderPanel.h"
#include "routing/ui/TrafficBanOutlookCard.h"
#include "routing/ui/TrafficBansScreen.h"
#include "routing/ui/WorkOrderRouteMapPanel.h"
#include "routing/ui/WorkOrderRoutePageDialog.h"
#include "work_orders/api/WorkOrderRouteViews.h"

#include <QPointer>

namespace quorvane {

namespace {

// Each panel follows the account's route draft by itself.
class EditorRouteViews : public WorkOrderEditorRouteViews {
public:
    QWidget* routeMap(const PageContext& context, bool compact, QWidget* parent) const override
    {
        if (!context.account)
            return nullptr;
        return new EditorRouteMapSection(*context.account, routeMapDependencies(*context.account, context.opener),
            compact ? EditorRouteMapPlace::compact : EditorRouteMapPlace::rail, parent);
    }
    QWidget* routeStatus(const PageContext& context, bool compact, QWidget* parent) const override
    {
        if (!context.account)
            return nullptr;
        return new EditorRouteStatusPanel(*context.account, compact, parent);
    }
    QWidget* routingProvider(const PageContext& context, QWidget* parent) const override
    {
        if (!context.account)
            return nullptr;
        // The callback is copied because the lambda runs after this method has returned, when the
        // context reference may no longer be valid. An unset callback makes the request do
        // nothing.
        const auto navigate = context.navigate;
        return new RoutingProviderPanel(
            *context.account,
            [navigate](const QString& location) {
                if (navigate)
                    navigate(location, true);
            },
            parent);
    }
    QWidget* routingMode(const PageContext& context, QWidget* parent) const override
    {
        return context.account ? new RoutingModeCards(*context.account, parent) : nullptr;
    }
    QWidget* avoidCountries(const PageContext& context, std::function<void(QWidget* context)> pickCountries, QWidget* parent) const override
    {
        return context.account ? new AvoidCountriesField(*context.account, std::move(pickCountries), parent) : nullptr;
    }
    QCoro::Task<std::optional<QList<QString>>> chooseAvoidedCountries(QWidget* context, QList<QString> current) const override
    {
        // The qualified name reaches the free function of the namespace. Without it, the call
        // would find this member, which has the same name and parameters, and recurse.
        return quorvane::chooseAvoidedCountries(context, std::move(current));
    }
    QWidget* routeRestrictions(const PageContext& context, QWidget* parent) const override
    {
        return context.account ? new RouteRestrictionsSection(*context.account, parent) : nullptr;
    }
    QWidget* truckAccess(const PageContext& context, ChooseEntrance chooseEntrance, EntranceChosen entranceChosen,
        QWidget* parent) const override
    {
        if (!context.account)
            return nullptr;
        // The braces fill TruckAccessPanel::Actions by position, so the two callbacks must stay in
        // the order in which that struct declares them.
        return new TruckAccessPanel(*context.account, {std::move(chooseEntrance), std::move(entranceChosen)}, parent);
    }
    QWidget* passThroughPlaces(const PageContext& context, ChoosePlace choosePlace, QWidget* parent) const override
    {
        if (!context.account)
            return nullptr;
        return new PassThroughPlacesSection(*context.account, std::move(choosePlace), parent);
    }
};

// The comparison loaded by the policy of the order it was last given.
class PolicyComparisonSource final : public RouteComparisonSource {
public:
    // Both loaders are made up front, so a change of policy only selects between them and does not
    // build a new one.
    explicit PolicyComparisonSource(ProviderContainer& account)
        : m_cached(routeComparisonLoader(account, RouteComparisonFetchPolicy::cachedOnly)),
          m_backfill(routeComparisonLoader(account, RouteComparisonFetchPolicy::allowBackfill))
    {
    }
    void setPolicy(RouteComparisonFetchPolicy policy) { m_policy = policy; }
    QCoro::Task<std::optional<RouteComparison>> compare(Trip trip, std::optional<Instant> windowStart,
        std::optional<Instant> windowEnd, bool refresh) override
    {
        // The policy is read once, before the wait, so a setPolicy call during a running
        // comparison affects only the next one. The local pointer lives in the coroutine frame and
        // keeps the chosen loader alive until its task finishes, even if this object goes first.
        const std::shared_ptr<RouteComparisonSource> source =
            m_policy == RouteComparisonFetchPolicy::allowBackfill ? m_backfill : m_cached;
        co_return co_await source->compare(std::move(trip), windowStart, windowEnd, refresh);
    }

private:
    std::shared_ptr<RouteComparisonSource> m_cached;
    std::shared_ptr<RouteComparisonSource> m_backfill;
    // Until setPolicy is called, a comparison goes to the cached-only loader and triggers no
    // backfill.
    RouteComparisonFetchPolicy m_policy = RouteComparisonFetchPolicy::cachedOnly;
};

// Does not own the card, which belongs to its Qt parent; it shares ownership of the source.
class ComparisonCardEmbed : public RouteComparisonEmbed {
public:
    ComparisonCardEmbed(RouteComparisonCard* card, std::shared_ptr<PolicyComparisonSource> source)
        : m_card(card), m_source(std::move(source))
    {
    }
    QWidget* card() const override { return m_card; }
    void setInputs(const Trip& workOrder, const std::optional<TripActualDistanceResult>& gps, bool fullscreen,
        std::function<void()> onToggleFullscreen) override
    {
        // The policy goes first: if the card starts a comparison from setInputs, it would
        // otherwise be loaded by the policy of the previous order.
        m_source->setPolicy(varianceComparisonFetchPolicy(workOrder, gps));
        if (m_card)
            m_card->setInputs(workOrder, gps, fullscreen, std::move(onToggleFullscreen));
    }

private:
    // Becomes null when the parent deletes the card before this embed. card() then returns null
    // and setInputs only updates the policy.
    QPointer<RouteComparisonCard> m_card;
    std::shared_ptr<PolicyComparisonSource> m_source;
};

class HubRouteViews : public TransportHubRouteViews {
public:
    QWidget* trafficBans(const PageContext& context, QWidget* parent) const override
    {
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
                // The id is appended to the path as it is, so trip "t7" opens
                // "/transport/work-orders/edit-trip/t7".
                if (navigate)
                    navigate(QStringLiteral("/transport/work-orders/edit-trip/") + tripId, true);
            },
            parent);
    }
    void invalidateTrafficBans(ProviderContainer& account) const override
    {
        // Calendar and trip alerts are separate providers, so both are invalidated; otherwise one
        // could still show data from before the refresh.
        account.invalidate(trafficBanCalendarProvider);
        account.invalidate(trafficBanTripAlertsProvider);
    }
    // Stored data only unless the order is measured by the stop probe and complete or measured
    // over a known window: then what is missing is fetched; "Refresh from GPS" always fetches.
    std::unique_ptr<RouteComparisonEmbed> routeComparison(ProviderContainer& account, QWidget* parent) const override
    {
        auto source = std::make_shared<PolicyComparisonSource>(account);
        RouteComparisonCard::Dependencies deps;
        deps.map = routeMapDependencies(account, nullptr);
        deps.compare = source;
        // The dependencies already hold their own reference to the source, so moving the local one
        // into the embed leaves both sides on the same object. That is how setPolicy on the embed
        // reaches the comparisons the card asks for.
        return std::make_unique<ComparisonCardEmbed>(new RouteComparisonCard(std::move(deps), parent), std::move(source));
    }
};

class RoutePage final : public WorkOrderRoutePage {
public:
    QDialog* open(const PageContext& context, QWidget* parent, const Trip& workOrder,
        const std::optional<TripActualDistanceResult>& gps, bool openOnVariance) const override
    {
        if (!context.account)
            return nullptr;
        auto* page = new WorkOrderRoutePageDialog(context, workOrder, gps, openOnVariance, parent);
        // The dialog deletes itself when closed, so the returned pointer is valid only until then
        // and a caller that keeps it has to guard it. open() returns at once, without waiting for
        // the dialog to finish.
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->open();
        return page;
    }
};

} // namespace

void registerRoutingUiModule(AppModules& modules)
{
    modules.implement(workOrderRoutePagePoint, [](Ref&) { return std::make_unique<RoutePage>(); });
    // The same path is used for the route, the side entry, the compact bar's tab and the page. A
    // change to it has to be made in all of them and in the hub's "View All" link.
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
            // The screen is also the receiver context, so the connection ends with it. Links from
            // this page pass false where the hub's links pass true, and so are not pushed over the
            // page.
            QObject::connect(screen, &TrafficBansScreen::navigationRequested, screen, [navigate = context.navigate](const QString& location) {
                if (navigate)
                    navigate(location, false);
            });
            // The screen is created without a parent, so the caller has to take ownership of it.
            return screen;
        },
        AppModules::PageFrame::navigation);
    modules.implement(workOrderEditorRouteViewsPoint, [](Ref&) { return std::make_unique<EditorRouteViews>(); });
    modules.implement(transportHubRouteViewsPoint, [](Ref&) { return std::make_unique<HubRouteViews>(); });
}

} // namespace quorvane
