#pragma once

// The shell's app-wide services in the provider container. The preference store and the release
// host are start-up settings that the composition root may override.

#include "core/runtime/BinaryMessenger.h"
#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppLifecycle.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppMessenger.h"
#include "core/shell/AppUpdateController.h"
#include "core/shell/InstallerLauncher.h"
#include "core/shell/InstallerService.h"
#include "core/shell/NavigationGuardRegistry.h"
#include "core/shell/PageRouteObserver.h"
#include "core/shell/ReleaseFeedClient.h"
#include "core/shell/ReleaseHost.h"
#include "core/shell/ReleaseVersion.h"
#include "core/shell/ThemeModeController.h"

namespace quorvane {

// The release host of this build (a deployment setting).
QString defaultReleaseHostOrigin();

extern const Provider<PreferenceStore> preferenceStoreProvider;

// Navigation and messages for code outside the screens; the application root fills it in.
extern const Provider<AppMessenger> appMessengerProvider;

// The guards every app-wide navigation passes (the editors with unsaved changes), one per process.
extern const Provider<NavigationGuardRegistry> navigationGuardRegistryProvider;

class DesktopRuntime;
// The host's side of the desktop (bringing the window forward, desktop notifications); none
// where no host runs the application. The start-up sets the host's.
extern const Provider<DesktopRuntime*> desktopRuntimeProvider;

// The interface language: starts as "en", then the stored "app_locale".
extern const Provider<AppLocaleController> appLocaleProvider;

// The theme mode: "system" until the stored "theme_mode" (or the migrated legacy flag) is read.
std::unique_ptr<ThemeModeController> makeThemeModeController(PreferenceStore& store);
extern const Provider<ThemeModeController> themeModeProvider;

// The router's one navigation observer, for the views that reload when their page shows again.
extern const Provider<PageRouteObserver> pageRouteObserverProvider;

// Whether the application is in the foreground; the root follows the window.
extern const Provider<AppLifecycle> appLifecycleProvider;

extern const Provider<ReleaseHost> releaseHostProvider;

// The application's side of the messenger to the host's plugins (the HEIC conversion's channel);
// none without a host, as in most tests.
struct PlatformMessenger {
    BinaryMessenger* messenger = nullptr;
};
extern const Provider<PlatformMessenger> platformMessengerProvider;

// Shared pointers, because a download or a feed read may outlive the controller that started it.
extern const Provider<std::shared_ptr<ReleaseFeed>> releaseFeedClientProvider;

extern const Provider<std::shared_ptr<InstallerService>> installerServiceProvider;

// The self-update state holder; disposed with the container.
std::shared_ptr<AppUpdateController> makeAppUpdateController(Ref& ref);
extern const Provider<AppUpdateController> appUpdateControllerProvider;

} // namespace quorvane
