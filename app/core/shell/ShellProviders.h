#pragma once

// The shell's app-wide services in the provider container. The preference store and the release
// host are start-up settings that the composition root may override.

#include "core/runtime/PreferenceStore.h"
#include "core/runtime/ProviderContainer.h"
#include "core/shell/AppLocaleController.h"
#include "core/shell/AppMessenger.h"
#include "core/shell/AppUpdateController.h"
#include "core/shell/InstallerLauncher.h"
#include "core/shell/InstallerService.h"
#include "core/shell/PageRouteObserver.h"
#include "core/shell/ReleaseFeedClient.h"
#include "core/shell/ReleaseHost.h"
#include "core/shell/ReleaseVersion.h"
#include "core/shell/ThemeModeController.h"

namespace quorvane {

// The release host of this build (a deployment setting).
QString defaultReleaseHostOrigin();

inline const Provider<PreferenceStore> preferenceStoreProvider{
    "preferenceStore", [](Ref&) { return std::make_shared<SettingsPreferenceStore>(); }};

// Navigation and messages for code outside the screens; the application root fills it in.
inline const Provider<AppMessenger> appMessengerProvider{"appMessenger", [](Ref&) { return AppMessenger(); }};

// The interface language: starts as "en", then the stored "app_locale".
inline const Provider<AppLocaleController> appLocaleProvider{"appLocale", [](Ref& ref) {
    auto controller = std::make_unique<AppLocaleController>(ref.watch(preferenceStoreProvider));
    controller->load();
    return controller;
}};

// The theme mode: "system" until the stored "theme_mode" (or the migrated legacy flag) is read.
std::unique_ptr<ThemeModeController> makeThemeModeController(PreferenceStore& store);
inline const Provider<ThemeModeController> themeModeProvider{
    "themeMode", [](Ref& ref) { return makeThemeModeController(ref.watch(preferenceStoreProvider)); }};

// The router's one navigation observer, for the views that reload when their page shows again.
inline const Provider<PageRouteObserver> pageRouteObserverProvider{
    "pageRouteObserver", [](Ref&) { return std::make_unique<PageRouteObserver>(); }};

inline const Provider<ReleaseHost> releaseHostProvider{"releaseHost",
                                                       [](Ref&) { return ReleaseHost(defaultReleaseHostOrigin()); }};

// Shared pointers, because a download or a feed read may outlive the controller that started it.
inline const Provider<std::shared_ptr<ReleaseFeed>> releaseFeedClientProvider{"releaseFeedClient", [](Ref& ref) {
    return std::shared_ptr<ReleaseFeed>(
        std::make_shared<ReleaseFeedClient>(ref.watch(releaseHostProvider), currentAppVersion(), ref.clock()));
}};

inline const Provider<std::shared_ptr<InstallerService>> installerServiceProvider{"installerService", [](Ref& ref) {
    return std::make_shared<InstallerService>(ref.watch(releaseHostProvider), ref.clock(), platformInstallerLauncher());
}};

// The self-update state holder; disposed with the container.
std::shared_ptr<AppUpdateController> makeAppUpdateController(Ref& ref);
inline const Provider<AppUpdateController> appUpdateControllerProvider{"appUpdateController", makeAppUpdateController};

} // namespace quorvane
