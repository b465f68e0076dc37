#include "root/AppServices.h"

#include "routing/traffic_bans/TrafficBanProviders.h"

#include "core/auth/AuthRecoveryIntent.h"
#include "core/backend/AppErrorReporter.h"
#include "core/backend/AuthClient.h"
#include "core/backend/BackendClient.h"
#include "core/backend/BackendHttpChain.h"
#include "core/backend/ConnectionMonitor.h"
#include "core/backend/KeychainSecureKeyValueStore.h"
#include "core/backend/OwnedAuthStorage.h"
#include "core/backend/SettingsPreferenceKeyValueStore.h"
#include "core/runtime/PreferenceStore.h"
#include "core/shell/ReleaseHost.h"
#include "core/shell/ReleaseVersion.h"
#include "core/ui/NavigationModel.h"
#include "core/ui/NavigationState.h"
#include "domain/workers/AdvancesGate.h"
#include "finance/api/FinanceProviders.h"
#include "finance/import/FakeInvoiceDocumentExtractor.h"
#include "work_orders/import/ExtractedWorkOrder.h"
#include "fleet/logic/FleetProviders.h"
#include "partners/api/PlacesProviders.h"
#include "partners/api/ViesProviders.h"
#include "routing/api/RoutingServiceSettings.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSettings>

namespace quorvane {

StartupSettings StartupSettings::fromEnvironment()
{
    StartupSettings settings;
    settings.backendUrl = QUrl(qEnvironmentVariable("QUORVANE_BACKEND_URL", QStringLiteral("http://127.0.0.1:54321")));
    settings.anonKey = qEnvironmentVariable("QUORVANE_ANON_KEY");
    settings.advancesCompanyId = qEnvironmentVariable("QUORVANE_ADVANCES_COMPANY_ID");
    settings.releaseHost = qEnvironmentVariable("QUORVANE_RELEASE_HOST");
    if (qEnvironmentVariableIsSet("QUORVANE_VIES_HOST"))
        settings.vies.host = QUrl(qEnvironmentVariable("QUORVANE_VIES_HOST"));
    if (qEnvironmentVariableIsSet("QUORVANE_VIES_ROOT_PEM")) {
        QFile pem(qEnvironmentVariable("QUORVANE_VIES_ROOT_PEM"));
        // An unreadable root trusts nothing: VAT checks then fail instead of trusting another root.
        settings.vies.trustRootPem = pem.open(QIODevice::ReadOnly) ? pem.readAll() : QByteArray();
        if (settings.vies.trustRootPem.isEmpty())
            qWarning().noquote() << "QUORVANE_VIES_ROOT_PEM cannot be read:" << pem.fileName();
    }
    if (qEnvironmentVariableIsSet("QUORVANE_EXCHANGE_RATE_HOST"))
        settings.exchangeRates.host = QUrl(qEnvironmentVariable("QUORVANE_EXCHANGE_RATE_HOST"));
    if (qEnvironmentVariableIsSet("QUORVANE_EXCHANGE_RATE_ROOT_PEM")) {
        QFile pem(qEnvironmentVariable("QUORVANE_EXCHANGE_RATE_ROOT_PEM"));
        // An unreadable root trusts nothing: the rates then come from their fallbacks.
        settings.exchangeRates.trustRootPem = pem.open(QIODevice::ReadOnly) ? pem.readAll() : QByteArray();
        if (settings.exchangeRates.trustRootPem->isEmpty())
            qWarning().noquote() << "QUORVANE_EXCHANGE_RATE_ROOT_PEM cannot be read:" << pem.fileName();
    }
    if (qEnvironmentVariableIsSet("QUORVANE_PLACES_HOST"))
        settings.places.host = QUrl(qEnvironmentVariable("QUORVANE_PLACES_HOST"));
    settings.places.key = qEnvironmentVariable("QUORVANE_PLACES_KEY");
    if (qEnvironmentVariableIsSet("QUORVANE_TILE_HOST"))
        settings.tiles.host = QUrl(qEnvironmentVariable("QUORVANE_TILE_HOST"));
    settings.vehicleReferenceDataUrl = QUrl(qEnvironmentVariable("QUORVANE_REFDATA_URL"));
    if (qEnvironmentVariableIsSet("QUORVANE_PTV_HOST"))
        settings.routing.ptvHost = QUrl(qEnvironmentVariable("QUORVANE_PTV_HOST"));
    settings.routing.ptvKey = qEnvironmentVariable("QUORVANE_PTV_KEY");
    if (qEnvironmentVariableIsSet("QUORVANE_TOMTOM_HOST"))
        settings.routing.tomTomHost = QUrl(qEnvironmentVariable("QUORVANE_TOMTOM_HOST"));
    settings.routing.tomTomKey = qEnvironmentVariable("QUORVANE_TOMTOM_KEY");
    if (qEnvironmentVariableIsSet("QUORVANE_HERE_HOST"))
        settings.routing.hereHost = QUrl(qEnvironmentVariable("QUORVANE_HERE_HOST"));
    settings.routing.hereKey = qEnvironmentVariable("QUORVANE_HERE_KEY");
    settings.trafficBanSite = QUrl(qEnvironmentVariable("QUORVANE_TRAFFIC_BAN_SITE"));
    settings.stubDocumentExtraction = qEnvironmentVariable("QUORVANE_DOCUMENT_EXTRACTION") == QStringLiteral("fake");
    bool ok = false;
    if (const int ms = qEnvironmentVariableIntValue("QUORVANE_VIES_TIMEOUT_MS", &ok); ok && ms > 0)
        settings.vies.timeout = std::chrono::milliseconds(ms);
    if (const int ms = qEnvironmentVariableIntValue("QUORVANE_VIES_RETRY_DELAY_MS", &ok); ok && ms >= 0)
        settings.vies.retryDelay = std::chrono::milliseconds(ms);
    return settings;
}

std::vector<ProviderOverride> StartupSettings::providerOverrides() const
{
    std::vector<ProviderOverride> overrides{
        advancesCompanyIdProvider.overrideWithValue(advancesCompanyId),
        viesSettingsProvider.overrideWithValue(vies),
        placesSettingsProvider.overrideWithValue(places),
        mapTileSettingsProvider.overrideWithValue(tiles),
        vehicleReferenceDataUrlProvider.overrideWithValue(vehicleReferenceDataUrl),
        exchangeRateSettingsProvider.overrideWithValue(exchangeRates),
        routingServiceSettingsProvider.overrideWithValue(routing),
        trafficBanSiteProvider.overrideWithValue(trafficBanSite),
    };
    if (stubDocumentExtraction) {
        overrides.push_back(invoiceDocumentExtractorProvider.overrideWith(
            [](Ref&) { return std::shared_ptr<InvoiceDocumentExtractor>(std::make_shared<FakeInvoiceDocumentExtractor>()); }));
        overrides.push_back(tripDocumentExtractorProvider.overrideWith(
            [](Ref&) { return std::shared_ptr<TripDocumentExtractor>(std::make_shared<FakeTripDocumentExtractor>()); }));
    }
    return overrides;
}

AppServices::AppServices(StartupSettings settings, std::unique_ptr<PreferenceStore> preferences, Clock& clock,
                         HostHooks hooks, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_clock(clock), m_hooks(std::move(hooks))
{
    m_preferences = std::move(preferences);
    m_selfUpdateSupported = !m_settings.releaseHost.isEmpty() && ReleaseHost(m_settings.releaseHost).isValid();
    m_navigation = std::make_unique<NavigationState>();
    m_reporter = std::make_unique<AppErrorReporter>(m_clock);
    m_recoveryIntent = std::make_unique<AuthRecoveryIntent>();
    const QString build =
        QCoreApplication::instance() ? QCoreApplication::instance()->property("buildNumber").toString() : QString();
    m_navigation->setVersionLabel(versionLabelText(currentAppVersion(), build));
}

AppServices::~AppServices()
{
    // While the reporter and the other process-wide values still exist: what awaits a backend
    // reply (a start-up attempt, say) resumes now with the aborted error.
    if (m_client)
        m_client->abortInFlight();
}

QCoro::Task<void> AppServices::ensureAuthStorage()
{
    if (m_authStorage)
        co_return;
    m_settingsFile = std::make_unique<QSettings>();
    m_plainStore = std::make_unique<SettingsPreferenceKeyValueStore>(*m_settingsFile);
    m_secureStore = std::make_unique<KeychainSecureKeyValueStore>(QStringLiteral("Quorvane"));
    auto storage = std::make_unique<OwnedAuthStorage>(m_settings.backendUrl, *m_plainStore, *m_secureStore);
    co_await storage->migrateStoredSessionOnce();
    m_authStorage = std::move(storage);
    ++m_authStorageCreations;
}

void AppServices::ensureConnectionMonitor()
{
    if (m_monitor)
        return;
    auto probe = std::make_shared<ConnectionProbe>(m_settings.backendUrl, m_settings.anonKey, m_clock);
    m_monitor = std::make_unique<ConnectionMonitor>(std::move(probe), m_clock);
    ++m_monitorCreations;
}

QCoro::Task<void> AppServices::ensureBackendClient()
{
    if (m_backendInitialised)
        co_return;
    if (!m_client) {
        BackendClientOptions options;
        options.sessionStorage = m_authStorage ? &m_authStorage->sessionStore() : nullptr;
        options.pkceStorage = m_authStorage ? &m_authStorage->pkceStore() : nullptr;
        options.autoRefreshToken = true;
        m_client = std::make_unique<BackendClient>(BackendConfig{m_settings.backendUrl, m_settings.anonKey},
                                                   buildBackendHttpClient(m_monitor.get(), m_clock), m_clock, options);
        ++m_clientCreations;
    }
    co_await m_client->auth().initialize();
    m_backendInitialised = true;
}

} // namespace quorvane
