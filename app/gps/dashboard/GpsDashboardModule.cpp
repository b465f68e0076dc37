#include "gps/dashboard/GpsDashboardModule.h"

#include "core/runtime/BackgroundTask.h"
#include "core/shell/AppModules.h"
#include "core/shell/PageContext.h"
#include "domain/common/RouteArguments.h"
#include "gps/dashboard/GpsDashboardScreen.h"
#include "gps/ui/GpsConnectScreens.h"

#include <QPointer>

namespace quorvane {

using namespace Qt::Literals::StringLiterals;

namespace {

// The dashboard's navigation and shared actions: the GPS pages' menu, and "add" for the
// add-connection dialog.
GpsDashboardScreen::Dependencies gpsDashboardDependencies(const PageContext& context)
{
    GpsDashboardScreen::Dependencies out;
    ProviderContainer* account = context.account;
    out.account = account;
    out.navigate = [navigate = context.navigate](const QString& location) {
        if (navigate)
            navigate(location, false);
    };
    out.opener = context.opener;
    out.pageAction = [account, go = out.navigate](QWidget* page, const QString& action) {
        if (action != u"add"_s) {
            handleGpsPageMenuAction(page, action, *account, go);
            return;
        }
        const QPointer<QWidget> shown(page);
        startOwnedTask(page, u"gpsAddConnection"_s, [shown, account]() -> QCoro::Task<void> {
            if (!shown)
                co_return;
            auto adding = showAddGpsConnectionDialog(shown.data(), *account);
            co_await std::move(adding);
        });
    };
    return out;
}

} // namespace

void registerGpsDashboardModule(AppModules& modules)
{
    modules.addPage(QStringLiteral("/gps/dashboard"), [](const PageContext& context, const RouterState& state) -> QWidget* {
        if (!context.account)
            return nullptr;
        return new GpsDashboardScreen(gpsDashboardDependencies(context), gpsDashboardRouteArguments(state));
    }, AppModules::PageFrame::navigation);
}

} // namespace quorvane
