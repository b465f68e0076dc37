#pragma once

#include "core/runtime/Clock.h"
#include "core/runtime/ProviderContainer.h"
#include "core/ui/MapTileSource.h"
#include "finance/api/ExchangeRateService.h"
#include "partners/places/PlacesSettings.h"
#include "partners/vies/ViesClient.h"
#include "routing/api/RoutingServiceSettings.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QSettings;

namespace quorvane {

class IncomingLinkSource;
class AppErrorReporter;
class AuthRecoveryIntent;
class BackendClient;
class ConnectionMonitor;
class KeychainSecureKeyValueStore;
class NavigationState;
class OwnedAuthStorage;
class PreferenceStore;
class SettingsPreferenceKeyValueStore;

// The deployment settings of one run.
struct StartupSettings {
    QUrl backendUrl;
    QString anonKey;
    // The one company whose members see the Advances entries; empty hides them.
    QString advancesCompanyId;

    // The release feed's origin; empty: this installation is not updated by itself.
    QString releaseHost;

    // The EU VIES service: host, trust root, time-out and retry delay.
    ViesSettings vies = ViesSettings::defaults();
    PlacesSettings places;
    // The raster tile server of every map.
    MapTileSettings tiles;
    // The vehicle reference-data service (make and model catalogue), ending in "/refdata"; empty:
    // the vehicle forms offer their built-in models and free text.
    QUrl vehicleReferenceDataUrl;
    // The exchange-rate service of the finance data: host, trust root, time-out.
    ExchangeRateSettings exchangeRates{QUrl(QStringLiteral("https://v6.exchangerate-api.com")), std::nullopt,
        std::chrono::milliseconds(15000)};
    // The truck-routing services' hosts and keys.
    RoutingServiceSettings routing;
    // The traffic-ban source's public site (QUORVANE_TRAFFIC_BAN_SITE).
    QUrl trafficBanSite;
    // QUORVANE_DOCUMENT_EXTRACTION=fake: invoices and credit notes are read by the in-process
    // stand-in (canned drafts), on machines without the document extraction service.
    bool stubDocumentExtraction = false;

    // What hands these settings to the providers that read them: the advances gate, the VIES
    // client, the place search, the maps' tile source and the vehicle catalogue.
    std::vector<ProviderOverride> providerOverrides() const;

    // QUORVANE_BACKEND_URL, QUORVANE_ANON_KEY, QUORVANE_ADVANCES_COMPANY_ID,
    // QUORVANE_RELEASE_HOST, QUORVANE_EXCHANGE_RATE_HOST, QUORVANE_EXCHANGE_RATE_ROOT_PEM (a PEM
    // file), and QUORVANE_VIES_HOST, QUORVANE_VIES_ROOT_PEM (a PEM file),
    // QUORVANE_VIES_TIMEOUT_MS, QUORVANE_VIES_RETRY_DELAY_MS, and QUORVANE_PLACES_HOST,
    // QUORVANE_PLACES_KEY (the place-search key: a secret, never logged), and QUORVANE_TILE_HOST
    // (the map tile server, tiles under "{z}/{x}/{y}.png"), and QUORVANE_REFDATA_URL, and
    // QUORVANE_PTV_HOST, QUORVANE_PTV_KEY, QUORVANE_TOMTOM_HOST, QUORVANE_TOMTOM_KEY,
    // QUORVANE_HERE_HOST and QUORVANE_HERE_KEY (the routing keys: secrets, never logged).
    static StartupSettings fromEnvironment();
};

// What the host offers the start-up sequence: the window requests, the hand-shake that declares
// the recovery listener ready, and the desktop-notification set-up. Empty hooks do nothing.
struct HostHooks {
    std::function<void()> requestWindowSetup;
    std::function<QCoro::Task<void>()> registerRecoveryListener;
    std::function<QCoro::Task<void>()> setUpDesktopNotifications;
    // Where password-recovery links come from (the start's own argument, handed-over links);
    // none: no links.
    IncomingLinkSource* links = nullptr;
};

// The values that live for the whole process: the preference store, the navigation state, the
// error reporter and the password-recovery progress, and what the start-up sequence creates once
// and reuses on Try Again (the auth storage, the connection monitor, the backend client). The
// start-up hands them to the provider container as overrides.
class AppServices : public QObject {
    Q_OBJECT
public:
    AppServices(StartupSettings settings, std::unique_ptr<PreferenceStore> preferences, Clock& clock,
                HostHooks hooks = {}, QObject* parent = nullptr);
    ~AppServices() override;

    const StartupSettings& settings() const { return m_settings; }
    Clock& clock() const { return m_clock; }
    const HostHooks& hooks() const { return m_hooks; }
    PreferenceStore& preferences() const { return *m_preferences; }
    const std::shared_ptr<PreferenceStore>& sharedPreferences() const { return m_preferences; }
    NavigationState& navigation() const { return *m_navigation; }
    AppErrorReporter& errorReporter() const { return *m_reporter; }
    AuthRecoveryIntent& recoveryIntent() const { return *m_recoveryIntent; }
    bool selfUpdateSupported() const { return m_selfUpdateSupported; }

    OwnedAuthStorage* authStorage() const { return m_authStorage.get(); }
    ConnectionMonitor* connectionMonitor() const { return m_monitor.get(); }
    BackendClient* backendClient() const { return m_backendInitialised ? m_client.get() : nullptr; }

    // Steps of the start-up sequence that create the process-wide values; each does nothing when
    // its value exists.
    QCoro::Task<void> ensureAuthStorage();
    void ensureConnectionMonitor();
    QCoro::Task<void> ensureBackendClient();

    // Counts of creations, for the checks that Try Again reuses them.
    int authStorageCreations() const { return m_authStorageCreations; }
    int monitorCreations() const { return m_monitorCreations; }
    int clientCreations() const { return m_clientCreations; }

private:
    StartupSettings m_settings;
    std::shared_ptr<PreferenceStore> m_preferences;
    Clock& m_clock;
    HostHooks m_hooks;
    std::unique_ptr<NavigationState> m_navigation;
    std::unique_ptr<AuthRecoveryIntent> m_recoveryIntent;
    bool m_selfUpdateSupported = false;

    std::unique_ptr<QSettings> m_settingsFile;
    std::unique_ptr<SettingsPreferenceKeyValueStore> m_plainStore;
    std::unique_ptr<KeychainSecureKeyValueStore> m_secureStore;
    std::unique_ptr<OwnedAuthStorage> m_authStorage;
    std::unique_ptr<ConnectionMonitor> m_monitor;
    std::unique_ptr<BackendClient> m_client;
    bool m_backendInitialised = false;
    // Last, so that it ends first: its sink reaches the client.
    std::unique_ptr<AppErrorReporter> m_reporter;
    int m_authStorageCreations = 0;
    int m_monitorCreations = 0;
    int m_clientCreations = 0;
};

} // namespace quorvane
