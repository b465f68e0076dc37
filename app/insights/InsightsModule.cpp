#include "insights/InsightsModule.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/ui/MaterialIcons.h"
#include "domain/catalogue/HomeEnums.h"
#include "finance/api/FinanceDashboardSources.h"
#include "finance/api/FinanceReportEntry.h"
#include "insights/TransportStatisticsProviders.h"
#include "insights/api/HomeActionRunner.h"
#include "work_orders/api/TransportHubParts.h"
#include "work_orders/api/TransportReports.h"
#include "insights/ui/FinanceScreen.h"
#include "insights/ui/HomeDashboardScreen.h"
#include "insights/ui/HomeQueueListPage.h"
#include "insights/ui/TransportReportFlow.h"

#include <QPointer>

namespace quorvane {

namespace {

class StatisticsRefresh : public TransportStatisticsRefresh {
public:
    void invalidate(ProviderContainer& account) const override { invalidateTransportStatistics(account); }
};

// The dashboard's actions and records that open a page of their own.
class InsightsHomePages final : public HomeDashboardPages {
public:
    QString actionLocation(HomeAction action) const override
    {
        switch (action) {
        case HomeAction::invoicing:
            return QStringLiteral("/finance/invoicing");
        case HomeAction::workOrder:
            return QStringLiteral("/transport/work-orders");
        default:
            return {};
        }
    }
    QString recordLocationPrefix(HomeRecordType type) const override
    {
        return type == HomeRecordType::workOrder ? QStringLiteral("/transport/work-orders/edit-trip/") : QString();
    }
};

} // namespace

void registerInsightsModule(AppModules& modules)
{
    // The transport statistics are dropped with the other dashboards whenever work orders change.
    modules.implement(transportStatisticsRefreshPoint, [](Ref&) { return std::make_unique<StatisticsRefresh>(); });
    modules.implement(transportReportsPoint, [](Ref&) { return makeTransportReports(); });
    modules.addRoute(pageRoute(QStringLiteral("/dashboard"), QStringLiteral("dashboard"), RouteAccess::signedIn));
    modules.addRoute(pageRoute(QStringLiteral("/dashboard/queue/:category"), QStringLiteral("homeQueue"), RouteAccess::signedIn));
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::bottomBar, 10, {"navTabDashboard", {"Dashboard", "Табло"}, materialIcon::dashboard,
        materialIcon::dashboard, QStringLiteral("/dashboard")});
    navigation.add(NavigationPlace::side, 10, {"sideNavDashboard", {"Dashboard", "Табло"}, materialIcon::dashboard,
        materialIcon::dashboard, QStringLiteral("/dashboard")});
    navigation.selectTabFor(QStringLiteral("/dashboard"), "navTabDashboard");
    navigation.setHomePath(QStringLiteral("/dashboard"));
    // The landing page of a signed-in member; it follows the account's container, which may open
    // just after the sign-in that led here.
    modules.addPage(QStringLiteral("/dashboard"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account || context.session ? new HomeDashboardScreen(context) : nullptr;
    });
    // "View All" of a queue card: the whole queue, its records opened as the dashboard opens them.
    modules.addPage(QStringLiteral("/dashboard/queue/:category"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        const std::optional<HomeQueueCategory> category =
            enumFromStored<HomeQueueCategory>(state.pathParameter(QStringLiteral("category")));
        if (!context.account || !category)
            return nullptr;
        auto open = [context](HomeRecordSummary record) -> QCoro::Task<void> {
            if (!context.account)
                throw StateError(QStringLiteral("No account is open"));
            const HomeActionRunner runner = context.account->read(homeActionRunnerProvider);
            QCoro::Task<void> opening = runner.openHomeRecord(std::move(record), context, nullptr);
            co_await std::move(opening);
        };
        HomeQueueListPage::Dependencies dependencies = homeQueuePageDependencies(*context.account, *category, std::move(open));
        dependencies.canGoBack = context.router && context.router->canPop();
        auto* page = new HomeQueueListPage(std::move(dependencies));
        QPointer<AppRouter> router(context.router);
        QObject::connect(page, &HomeQueueListPage::backRequested, page, [router] {
            if (router)
                router->pop();
        });
        return page;
    }, AppModules::PageFrame::navigation);
    // The Finance tab: the figures of the period over the account's finance documents; its route
    // and navigation entries are the finance area's.
    modules.require(financeDashboardSourcesPoint);
    // Its Reports link asks the finance area for the options and the documents of a report.
    modules.require(financeReportEntryPoint);
    modules.addPage(QStringLiteral("/finance"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account || context.session ? new FinanceScreen(context) : nullptr;
    });
    modules.implement(homeDashboardPagesPoint, [](Ref&) { return std::make_unique<InsightsHomePages>(); });
}

} // namespace quorvane
