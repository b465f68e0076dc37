/*
 * Plugs the tachograph area into the app: its routes and pages, the extensions that work orders
 * and people call, and its navigation entries. registerTachographModule only records factories and
 * callbacks; widgets are built later, when a page is opened or another area asks for a card. The
 * page factories turn the router state and page context into constructor arguments, and the
 * extension classes keep no state, working from the account or context passed to each call.
 */
#include "tachograph/TachographModule.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/shell/AppRouter.h"
#include "core/shell/ExternalOpening.h"
#include "core/spreadsheet/WorkbookFiles.h"
#include "people/api/PeopleExtensions.h"
#include "tachograph/data/TachoRepository.h"
#include "core/ui/MaterialIcons.h"
#include "domain/common/RouteArguments.h"
#include "tachograph/ui/TachoImportDetailPage.h"
#include "tachograph/ui/TachoScreen.h"
#include "tachograph/ui/WorkOrderTachoCard.h"
#include "tachograph/ui/WorkerDriverHoursCard.h"
#include "work_orders/api/WorkOrderTachoExtensions.h"

namespace quorvane {

namespace {

// Stateless, so one object can serve different accounts: each call uses the container it is given.
class TachographWorkOrderExtensions final : public WorkOrderTachoExtensions {
public:
    QWidget* workOrderTachoCard(ProviderContainer& account, const Trip& workOrder, QWidget* parent) const override
    {
        return new WorkOrderTachoCard(account, workOrder, parent);
    }
    QCoro::Task<QList<DriverDrivingStatus>> driverDrivingStatuses(ProviderContainer& account) const override
    {
        // Read once, so all the drivers' remaining times are worked out against the same instant.
        const Instant now = account.clock().now();
        const QList<TachoDriverHours> hours = co_await account.read(tachoRepositoryProvider).fetchDriverHours(now);
        QList<DriverDrivingStatus> statuses;
        // Gives one status per driver, in the order the repository returned them. Braces refuse an
        // implicit narrowing, hence the explicit casts to int.
        for (const TachoDriverHours& h : hours)
            statuses.append(DriverDrivingStatus{.workerId = h.workerId,
                .status = h.status,
                .minutesUntilBreak = int(h.minutesUntilBreak),
                .dailyMinutesLeft = int(h.dailyRemainingMinutes),
                .weeklyMinutesLeft = int(h.weeklyRemainingMinutes),
                .fortnightMinutesLeft = int(h.fortnightRemainingMinutes)});
        co_return statuses;
    }
};

// The worker's driver-hours card on their details.
class TachographPeopleViews final : public PeopleTachoExtensions {
public:
    QWidget* workerDriverHoursCard(const PageContext& context, QString workerId, QWidget* parent) const override
    {
        // The id arrives by value and is moved on, which spares a second copy.
        return new WorkerDriverHoursCard(context, std::move(workerId), parent);
    }
};

} // namespace

void registerTachographModule(AppModules& modules)
{
    modules.addRoute(pageRoute(QStringLiteral("/tacho"), QStringLiteral("tacho"), RouteAccess::signedIn));
    modules.addRoute(redirectRoute(QStringLiteral("/tachograph"), QStringLiteral("tachograph"),
                                   [](const RouterState&) { return QStringLiteral("/tacho"); }));
    modules.addRoute(pageRoute(QStringLiteral("/tacho/detail/:importId"), QStringLiteral("tachoDetail"), RouteAccess::signedIn));
    // Carries the id across: "/tachograph/detail/abc" leads to "/tacho/detail/abc".
    modules.addRoute(redirectRoute(QStringLiteral("/tachograph/detail/:importId"), QStringLiteral("tachographDetail"),
                                   [](const RouterState& state) {
                                       return QStringLiteral("/tacho/detail/") + state.pathParameter(QStringLiteral("importId"));
                                   }));
    // The path has to be the same text as in the route above, since that text is what ties a page
    // to its route.
    modules.addPage(
        QStringLiteral("/tacho"),
        [](const PageContext& context, const RouterState& state) -> QWidget* {
            // The screen needs an account, so without one no widget is built.
            if (!context.account)
                return nullptr;
            TachoExportTarget exportTarget;
            // A callback rather than a value: the folder is looked up when the export asks for it,
            // not when the page opens.
            exportTarget.documentsFolder = [] { return standardDocumentsFolder(); };
            // The opener is captured by copy because `context` is only a reference for the length
            // of this call. A missing opener and a failed opening end in the same StateError, so
            // the export has one failure to handle.
            exportTarget.openFile = [opener = context.opener](const QString& path) {
                if (!opener || !opener->openFile(path).success)
                    throw StateError(QStringLiteral("The exported workbook could not be opened"));
            };
            // The narrow layout's back arrow: the page below, else the dashboard.
            auto back = [router = QPointer<AppRouter>(context.router), navigate = context.navigate] {
                // The QPointer reads null once the router is destroyed, and the arrow then falls
                // through to navigate. With neither of them it does nothing.
                if (router && router->canPop())
                    router->pop();
                else if (navigate)
                    navigate(QStringLiteral("/dashboard"), false);
            };
            // A sync run id that is not one still opens the card, which says the run is gone.
            TachoRouteArguments opened = tachoRouteArguments(state);
            // The raw query text is used only when the parsed arguments hold no run id. An empty
            // "syncRunId=" counts as none, so it does not open the card.
            if (const std::optional<QString> run = state.query(QStringLiteral("syncRunId")); !opened.syncRunId && run && !run->isEmpty())
                opened.syncRunId = run;
            return new TachoScreen(context, nullptr, std::move(opened), std::move(exportTarget), std::move(back));
        },
        AppModules::PageFrame::navigation);
    modules.addPage(
        QStringLiteral("/tacho/detail/:importId"),
        [](const PageContext& context, const RouterState& state) -> QWidget* {
            if (!context.account)
                return nullptr;
            return new TachoImportDetailPage(context, state.pathParameter(QStringLiteral("importId")));
        },
        AppModules::PageFrame::navigation);
    // The work orders' driver choice reads the drivers' hours as driving statuses; a work order's
    // detail shows its tachograph actuals in its driver-hours section.
    modules.implement(workOrderTachoExtensionsPoint, [](Ref&) { return std::make_unique<TachographWorkOrderExtensions>(); });
    // A factory like the one above: the object is made when the extension point is resolved, and
    // nothing is taken from the Ref.
    modules.implement(peopleTachoExtensionsPoint, [](Ref&) { return std::make_unique<TachographPeopleViews>(); });
    NavigationEntries& navigation = modules.navigation();
    // The side bar and the "more" menu both lead to "/tacho"; the menu carries the shorter label.
    navigation.add(NavigationPlace::side, 80, {"sideNavTacho", {"Tachograph Data", "Тахограф"}, materialIcon::timer,
        materialIcon::timer, QStringLiteral("/tacho")});
    navigation.add(NavigationPlace::more, 40, {"moreMenuTacho", {"Tacho", "Тахо"}, materialIcon::timer, materialIcon::timer,
        QStringLiteral("/tacho")});
    navigation.addMoreSummary(40, {"Tachograph", "Тахо"});
    // Ties the page to the "more" tab, so that tab is the one marked while "/tacho" is open.
    navigation.selectTabFor(QStringLiteral("/tacho"), "navTabMore");
}

} // namespace quorvane
