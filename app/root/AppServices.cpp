/*
 * Creates the process-wide values in two stages. The constructor makes what needs no I/O wait, and
 * three ensure steps later add the auth storage, the connection monitor and the backend client.
 * Each step returns early once its value is in place, so a repeated start-up goes on with what the
 * earlier attempt made. The client takes the session stores and the monitor as they are when it is
 * created, so the storage and monitor steps have to run before it.
 */
#include "root/AppServices.h"

#include "core/auth/AuthRecoveryIntent.h"
#include "core/backend/AbsenceRecordingSecureStore.h"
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

#include <QCoreApplication>
#include <QSettings>

namespace quorvane {

StartupSettings StartupSettings::fromEnvironment()
{
    StartupSettings settings;
    // The default applies only while the variable is unset; one that is set but empty gives an
    // empty URL.
    settings.backendUrl = QUrl(qEnvironmentVariable("QUORVANE_BACKEND_URL", QStringLiteral("http://127.0.0.1:54321")));
    settings.anonKey = qEnvironmentVariable("QUORVANE_ANON_KEY");
    settings.releaseHost = qEnvironmentVariable("QUORVANE_RELEASE_HOST");
    return settings;
}

AppServices::AppServices(StartupSettings settings, std::unique_ptr<PreferenceStore> preferences, Clock& clock,
                         HostHooks hooks, QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_clock(clock), m_hooks(std::move(hooks))
{
    m_preferences = std::move(preferences);
    // A host that is given but does not parse as valid turns self-update off just as an empty one
    // does.
    m_selfUpdateSupported = !m_settings.releaseHost.isEmpty() && ReleaseHost(m_settings.releaseHost).isValid();
    m_navigation = std::make_unique<NavigationState>();
    m_reporter = std::make_unique<AppErrorReporter>(m_clock);
    m_recoveryIntent = std::make_unique<AuthRecoveryIntent>();
    // The build number is read once, here, so the application object must exist and carry the
    // property by now; otherwise the label is made with an empty build.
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

SecureKeyValueStore* AppServices::secureStore() const
{
    // Null until ensureAuthStorage() has started; during the migration it is already set while
    // authStorage() is still null.
    return m_secureStore.get();
}

QCoro::Task<void> AppServices::ensureAuthStorage()
{
    if (m_authStorage)
        co_return;
    m_settingsFile = std::make_unique<QSettings>();
    m_plainStore = std::make_unique<SettingsPreferenceKeyValueStore>(*m_settingsFile);
    m_keychain = std::make_unique<KeychainSecureKeyValueStore>(QStringLiteral("Quorvane"));
    m_secureStore = std::make_unique<AbsenceRecordingSecureStore>(*m_keychain, *m_settingsFile);
    auto storage = std::make_unique<OwnedAuthStorage>(m_settings.backendUrl, *m_plainStore, *m_secureStore);
    co_await storage->migrateStoredSessionOnce();
    // Stored only after the migration has finished: if that throws, the member stays null and the
    // next call runs the whole step again.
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
    // Tested apart from the flag above: when initialize() throws, the client stays but the flag
    // remains false. The next call then skips creation, leaves the count at 1 and only initialises
    // again.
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
    // From here on backendClient() returns the client; before, it gives null even though the
    // object exists.
    m_backendInitialised = true;
}

} // namespace quorvane
