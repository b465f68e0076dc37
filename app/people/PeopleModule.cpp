/*
 * Connects the people pages to the app shell and lends worker and driver widgets to other modules
 * through extension points. registerPeopleModule adds the routes, menu entries and page builders,
 * then binds four extension points to the small adapter classes defined before it. The adapters
 * keep no state: a call receives its page context or account container as an argument and hands it
 * on to a widget or dialog of the people module. Callers therefore know only the abstract
 * interfaces, and the people module can change its widgets without touching them.
 */
#include "people/PeopleModule.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/AppModules.h"
#include "core/ui/MaterialIcons.h"
#include "domain/workers/AdvancesGate.h"
#include "insights/api/HomeActionRunner.h"
#include "people/ui/WorkerDialogs.h"
#include "tachograph/api/TachoLinkForms.h"
#include "fleet/api/FleetExtensions.h"
#include "work_orders/api/WorkOrderDriverViews.h"
#include "people/ui/DriverAttentionViews.h"
#include "people/ui/DriverDocumentReview.h"
#include "people/ui/DriverLocationsViews.h"
#include "people/ui/PeopleHubScreen.h"
#include "people/ui/PrimaryAssignmentButton.h"
#include "people/ui/PrimaryTruckAssignmentDialog.h"
#include "people/ui/WorkOrderDriverPanel.h"
#include "people/ui/WorkersScreen.h"
#include "people/payroll/ui/PayrollScreen.h"
#include "people/advances/ui/AdvancesScreen.h"

#include <QPointer>

namespace quorvane {

namespace {

// Builds a fresh widget on every call and keeps no pointer to it. The caller's parent is passed on
// to the widget, so its place in the widget tree is the caller's choice.
class PeopleWorkOrderDriverViews : public WorkOrderDriverViews {
public:
    QWidget* attentionButton(const PageContext& context, QWidget* parent) const override
    {
        return new DriverAttentionButton(context, parent);
    }
    QWidget* locationsButton(const PageContext& context, QWidget* parent) const override
    {
        return new DriverLocationsButton(context, parent);
    }
    QWidget* driverPanel(const PageContext& context, const QString& tripId, QWidget* parent) const override
    {
        return new WorkOrderDriverPanel(context, tripId, parent);
    }
    QWidget* documentsReview(const PageContext& context, const QString& tripId, QWidget* parent) const override
    {
        return new DriverDocumentsReviewSection(context, tripId, parent);
    }
};

class PeopleHomeWorkerForm final : public HomeWorkerForm {
public:
    QCoro::Task<void> addWorker(const PageContext& context, QWidget* host) const override
    {
        // Has to come before the dereference below. As this is a coroutine, the error travels in
        // the task and reaches the caller when it awaits it.
        if (!context.account)
            throw StateError(QStringLiteral("No account is open"));
        // The dialog's result is dropped here because this interface promises only completion;
        // createWorker below uses the same dialog and returns the worker.
        co_await showWorkerFormDialog(host, *context.account);
    }
};

// A truck's primary driver on the fleet's cards, pages and table.
class PeopleTruckDrivers final : public FleetExtensions {
public:
    TruckDriverButton driverButton(ProviderContainer& account, std::optional<Truck> truck, QWidget* parent) const override
    {
        auto* button = new PrimaryAssignmentButton(account, std::move(truck), std::nullopt, true, parent);
        // The returned callback can be kept longer than the button lives. QPointer turns null when
        // the button is destroyed, so a late update does nothing instead of reaching a dead
        // widget.
        QPointer<PrimaryAssignmentButton> guard(button);
        return TruckDriverButton{button, [guard](const std::optional<Truck>& next) {
            if (guard)
                guard->setSubject(next, std::nullopt);
        }};
    }
    QCoro::Task<bool> assignDriver(QWidget* context, ProviderContainer& account, Truck truck) const override
    {
        // Hands the dialog's task straight back, so this method is not a coroutine itself and
        // needs no frame to keep its arguments.
        return openPrimaryTruckAssignment(context, account, std::move(truck), std::nullopt);
    }
};

// The worker form a tachograph link creates its worker with.
class PeopleTachoWorkerForm final : public TachoWorkerForm {
public:
    QCoro::Task<std::optional<Worker>> createWorker(QWidget* context, ProviderContainer& account, QString name,
        QString jobTitle) const override
    {
        // Here the form also receives a name and a job title, unlike the dashboard's call, which
        // passes only the container.
        return showWorkerFormDialog(context, account, std::move(name), std::move(jobTitle));
    }
};

} // namespace

// The path texts are repeated in the routes, the menu entries and the page builders, and nothing
// but equal spelling ties them together. A renamed path has to change in all three places, or a
// menu entry or route leads to no page.
void registerPeopleModule(AppModules& modules)
{
    // Both pages read the signed-in account's container when they are built; without one the
    // shell shows its not-found page.
    for (const auto& [path, name] : {std::pair{"/people", "people"}, std::pair{"/people/workers", "workers"},
             std::pair{"/people/advances", "advances"}, std::pair{"/people/payroll", "payroll"}})
        modules.addRoute(pageRoute(QString::fromLatin1(path), QString::fromLatin1(name), RouteAccess::signedIn));
    // The Advances entries show only to the members that the advances gate lets in.
    NavigationEntries& navigation = modules.navigation();
    navigation.add(NavigationPlace::side, 60, {"sideNavPeople", {"People", "Персонал"}, materialIcon::people,
        materialIcon::people, QStringLiteral("/people")});
    // The gate provider is passed by address, so it has to be an object that lives as long as the
    // navigation entries do.
    navigation.add(NavigationPlace::side, 70, {"sideNavAdvances", {"Advances", "Аванси"}, materialIcon::payments,
        materialIcon::payments, QStringLiteral("/people/advances"), &advancesMenuVisibleProvider});
    navigation.add(NavigationPlace::more, 20, {"moreMenuPeople", {"People", "Персонал"}, materialIcon::peopleOutline,
        materialIcon::peopleOutline, QStringLiteral("/people")});
    navigation.add(NavigationPlace::more, 30, {"moreMenuAdvances", {"Advances", "Аванси"}, materialIcon::payments,
        materialIcon::payments, QStringLiteral("/people/advances"), &advancesMenuVisibleProvider});
    navigation.addMoreSummary(20, {"People", "Хора"});
    // The page is reached from the More menu, so that tab is the one selected for this path.
    navigation.selectTabFor(QStringLiteral("/people"), "navTabMore");
    // The account is looked at when the page is built, not when it is registered, because sign-in
    // can change between the two. The router state goes unused: the page takes no parameters from
    // its path.
    modules.addPage(QStringLiteral("/people"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new PeopleHubScreen(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/people/workers"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new WorkersScreen(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/people/advances"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new AdvancesScreen(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    modules.addPage(QStringLiteral("/people/payroll"), [](const PageContext& context, const RouterState&) -> QWidget* {
        return context.account ? new PayrollScreen(context) : nullptr;
    }, AppModules::PageFrame::navigation);
    // The dashboard's "Add Worker": the form in create mode; it ends when the form closes.
    modules.implement(homeWorkerFormPoint, [](Ref&) { return std::make_unique<PeopleHomeWorkerForm>(); });
    // A tachograph import's link panel creates its worker with the worker form.
    modules.implement(tachoWorkerFormPoint, [](Ref&) { return std::make_unique<PeopleTachoWorkerForm>(); });
    // The factory ignores its Ref because the adapter holds nothing from a container; the account
    // arrives with each call instead.
    modules.implement(fleetExtensionsPoint, [](Ref&) { return std::make_unique<PeopleTruckDrivers>(); });
    modules.implement(workOrderDriverViewsPoint, [](Ref&) { return std::make_unique<PeopleWorkOrderDriverViews>(); });
}

} // namespace quorvane
