/*
 * Builds the shell's services, with factories that take what they depend on from the container
 * through ref.watch. The release host feeds both the feed client and the installer service, and
 * the update controller is assembled from those two, so overriding the host reaches all three. The
 * preference store likewise sits under the locale and theme controllers, which are loaded before
 * the container receives them.
 */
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
        // load() publishes the migrated mode before it writes it, so a failed write still leaves a
        // usable controller. Only StateError is absorbed; another exception would leave the
        // factory.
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
    // The callback holds a weak pointer, so the registration itself does not keep the controller
    // alive; if it is already gone by then, lock() yields null and nothing is called.
    ref.onDispose([weak = std::weak_ptr<AppUpdateController>(controller)] {
        if (auto c = weak.lock())
            c->dispose();
    });
    return controller;
}

} // namespace quorvane

namespace quorvane {

const Provider<PreferenceStore> preferenceStoreProvider{
    "preferenceStore", [](Ref&) { return std::make_shared<SettingsPreferenceStore>(); }};

const Provider<AppMessenger> appMessengerProvider{"appMessenger", [](Ref&) { return AppMessenger(); }};

const Provider<NavigationGuardRegistry> navigationGuardRegistryProvider{
    "navigationGuardRegistry", [](Ref&) { return std::make_unique<NavigationGuardRegistry>(); }};

// Null is the default, so readers must check the pointer before using it.
const Provider<DesktopRuntime*> desktopRuntimeProvider{"desktopRuntime", [](Ref&) -> DesktopRuntime* { return nullptr; }};

const Provider<AppLocaleController> appLocaleProvider{"appLocale", [](Ref& ref) {
    auto controller = std::make_unique<AppLocaleController>(ref.watch(preferenceStoreProvider));
    controller->load();
    return controller;
}};

const Provider<ThemeModeController> themeModeProvider{
    "themeMode", [](Ref& ref) { return makeThemeModeController(ref.watch(preferenceStoreProvider)); }};

const Provider<PageRouteObserver> pageRouteObserverProvider{
    "pageRouteObserver", [](Ref&) { return std::make_unique<PageRouteObserver>(); }};

const Provider<AppLifecycle> appLifecycleProvider{
    "appLifecycle", [](Ref&) { return std::make_unique<AppLifecycle>(); }};

const Provider<PlatformMessenger> platformMessengerProvider{"platformMessenger", [](Ref&) { return PlatformMessenger(); }};

const Provider<ReleaseHost> releaseHostProvider{"releaseHost",
                                                       [](Ref&) { return ReleaseHost(defaultReleaseHostOrigin()); }};

const Provider<std::shared_ptr<ReleaseFeed>> releaseFeedClientProvider{"releaseFeedClient", [](Ref& ref) {
    // The client is returned as its ReleaseFeed base, so the lambda's type matches the provider's
    // and watchers see only the interface.
    return std::shared_ptr<ReleaseFeed>(
        std::make_shared<ReleaseFeedClient>(ref.watch(releaseHostProvider), currentAppVersion(), ref.clock()));
}};

const Provider<std::shared_ptr<InstallerService>> installerServiceProvider{"installerService", [](Ref& ref) {
    return std::make_shared<InstallerService>(ref.watch(releaseHostProvider), ref.clock(), platformInstallerLauncher());
}};

const Provider<AppUpdateController> appUpdateControllerProvider{"appUpdateController", makeAppUpdateController};

} // namespace quorvane
