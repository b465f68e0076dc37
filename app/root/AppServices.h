#pragma once

#include "core/runtime/Clock.h"
#include "root/AppModuleList.h"
#include "core/runtime/ProviderContainer.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

#include <qcoro/qcorotask.h>

class QSettings;

namespace quorvane {

class BinaryMessenger;
class IncomingLinkSource;
class AbsenceRecordingSecureStore;
class AppErrorReporter;
class AppModules;
class AuthRecoveryIntent;
class BackendClient;
class DesktopRuntime;
class ConnectionMonitor;
class KeychainSecureKeyValueStore;
class NavigationState;
class OwnedAuthStorage;
class PreferenceStore;
class SecureKeyValueStore;
class SettingsPreferenceKeyValueStore;

// The deployment settings of one run.
struct StartupSettings {
    QUrl backendUrl;
    QString anonKey;
    // The release feed's origin; empty: this installation is not updated by itself.
    QString releaseHost;

    // QUORVANE_BACKEND_URL, QUORVANE_ANON_KEY and QUORVANE_RELEASE_HOST. The outside services'
    // settings are read by the areas that use them (their providers' defaults).
    static StartupSettings fromEnvironment();
};

// What the host offers the start-up sequence: the window requests, the hand-shake that declares
// the recovery listener ready, and the desktop-notification set-up. Empty hooks do nothing.
struct HostHooks {
    std::function<void()> requestWindowSetup;
    std::function<QCoro::Task<void>()> registerRecoveryListener;
    std::function<QCoro::Task<void>()> setUpDesktopNotifications;
    // The host's desktop runtime: window activation and desktop notifications; none: neither.
    DesktopRuntime* desktopRuntime = nullptr;
    // Where password-recovery links come from (the start's own argument, handed-over links);
    // none: no links.
    IncomingLinkSource* links = nullptr;
    // The application's side of the messenger to the host's plugins; none: no plugins.
    BinaryMessenger* platformMessenger = nullptr;
    // The areas the application starts with; none: the shell's own screens, and every area (the
    // areas' module, loadAreaModules) once the first screen is painted or a session opens.
    std::function<void(AppModules&)> registerModules;
    // What registers in place of every area at that later moment, when registerModules is none.
    AreaRegistration registerLaterModules = nullptr;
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
    // The platform's secure storage, once the session storage is made.
    SecureKeyValueStore* secureStore() const;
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
    std::unique_ptr<KeychainSecureKeyValueStore> m_keychain;
    // The keychain behind a plain record of the keys it does not hold: a start with no stored
    // session asks no secret service.
    std::unique_ptr<AbsenceRecordingSecureStore> m_secureStore;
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
