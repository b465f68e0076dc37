/*
 * Chains the Gmail objects through providers: settings and browser opener go into the service, and
 * the service into the controller that the connection card reads. Service and controller have
 * account scope, the other two name no scope.
 */
#pragma once

// The Gmail connection's wiring: the deployment's OAuth settings, the browser the consent page
// opens in (tests follow it themselves), and the account's service and controller.

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/backend/NetworkHttpClient.h"
#include "core/data/DataProviders.h"
#include "core/runtime/ProviderContainer.h"
#include "settings/gmail/GmailConnectionController.h"
#include "settings/gmail/GmailOAuth.h"
#include "settings/gmail/GmailService.h"

#include <QDesktopServices>

namespace quorvane {

inline const Provider<GmailOAuthSettings> gmailOAuthSettingsProvider{"gmailOAuthSettings",
    [](Ref&) { return GmailOAuthSettings::fromEnvironment(); }};

// Passing the opener in as a value keeps QDesktopServices out of the service's construction;
// another opener can take its place here.
inline const Provider<BrowserOpener> gmailBrowserOpenerProvider{"gmailBrowserOpener",
    [](Ref&) { return BrowserOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }); }};

inline const Provider<GmailService> gmailServiceProvider{"gmailService", ProviderScope::account, [](Ref& ref) {
    // The key's value is not used; the watch alone ties the service to it.
    ref.watch(storageScopeKeyProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    // The service receives the client's own clock, so both go by the same time source.
    return std::make_unique<GmailService>(client, ref.watch(gmailOAuthSettingsProvider), std::make_shared<NetworkHttpClient>(),
        ref.watch(gmailBrowserOpenerProvider), client.clock());
}};

inline const Provider<GmailConnectionController> gmailConnectionControllerProvider{"gmailConnectionController",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<GmailConnectionController>(ref.watch(gmailServiceProvider)); }};

} // namespace quorvane
