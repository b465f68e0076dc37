/*
 * Wires Gmail into the provider graph, with settings read from the environment and links opened
 * through the desktop. The controller is built on the service, which takes its client, encryption,
 * settings and browser opener from other providers. Both live in account scope.
 */
#include "settings/api/GmailProviders.h"

#include "core/auth/EncryptionProviders.h"
#include "core/encryption/FieldEncryption.h"

#include "core/auth/AccountProviders.h"
namespace quorvane {

const Provider<GmailOAuthSettings> gmailOAuthSettingsProvider{"gmailOAuthSettings",
    [](Ref&) { return GmailOAuthSettings::fromEnvironment(); }};

const Provider<BrowserOpener> gmailBrowserOpenerProvider{"gmailBrowserOpener",
    [](Ref&) { return BrowserOpener([](const QUrl& url) { QDesktopServices::openUrl(url); }); }};

const Provider<GmailService> gmailServiceProvider{"gmailService", ProviderScope::account, [](Ref& ref) {
    // The key's value is not used here; the call only makes the service depend on it.
    ref.watch(storageScopeKeyProvider);
    BackendClient& client = ref.watch(backendClientProvider);
    return std::make_unique<GmailService>(client, ref.watch(fieldEncryptionProvider), ref.watch(gmailOAuthSettingsProvider),
        nullptr, ref.watch(gmailBrowserOpenerProvider), client.clock());
}};

const Provider<GmailConnectionController> gmailConnectionControllerProvider{"gmailConnectionController",
    ProviderScope::account, [](Ref& ref) { return std::make_unique<GmailConnectionController>(ref.watch(gmailServiceProvider)); }};

} // namespace quorvane
