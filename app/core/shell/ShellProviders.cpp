#include "core/shell/ShellProviders.h"

#include "core/runtime/AppErrors.h"
#include "core/shell/InstallerLauncher.h"
#include "core/shell/ReleaseVersion.h"

#include <QDebug>

namespace quorvane {

QString defaultReleaseHostOrigin()
{
    return QStringLiteral(QUORVANE_RELEASE_HOST);
}

std::unique_ptr<ThemeModeController> makeThemeModeController(PreferenceStore& store)
{
    auto controller = std::make_unique<ThemeModeController>(store);
    try {
        controller->load();
    } catch (const StateError& e) {
        // The migrated mode stays in force; only its storing failed.
        qWarning().noquote() << e.message();
    }
    return controller;
}

std::shared_ptr<AppUpdateController> makeAppUpdateController(Ref& ref)
{
    auto controller = std::make_shared<AppUpdateController>(ref.watch(releaseFeedClientProvider),
                                                            ref.watch(installerServiceProvider), ref.clock());
    ref.onDispose([weak = std::weak_ptr<AppUpdateController>(controller)] {
        if (auto c = weak.lock())
            c->dispose();
    });
    return controller;
}

} // namespace quorvane
