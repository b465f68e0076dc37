#pragma once

// The Gmail connection's wiring: the deployment's OAuth settings, the browser the consent page
// opens in (tests follow it themselves), and the account's service and controller.

#include "core/auth/AuthProviders.h"
#include "core/backend/BackendClient.h"
#include "core/runtime/FutureProvider.h"
#include "core/runtime/ProviderContainer.h"
#include "settings/api/GmailConnectionController.h"
#include "settings/api/GmailOAuth.h"
#include "settings/api/GmailService.h"

#include <QDesktopServices>

namespace quorvane {

extern const Provider<GmailOAuthSettings> gmailOAuthSettingsProvider;

extern const Provider<BrowserOpener> gmailBrowserOpenerProvider;

extern const Provider<GmailService> gmailServiceProvider;

extern const Provider<GmailConnectionController> gmailConnectionControllerProvider;

} // namespace quorvane
