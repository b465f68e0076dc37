#pragma once

// The GPS accounts of the signed-in user's company: the known accounts, one signed-in client per
// enabled account, the last sign-in problem per provider and the remembered sign-in through the
// scoped credential store. Every operation that waits checks afterwards that the generation
// (raised whenever a client is forgotten or all are cleared) and the store's scope still hold:
// results of another user, company or account set are dropped and their clients disposed. It also
// loads the live vehicles of the signed-in accounts for the live controller.

#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/FailureText.h"
#include "domain/gps/GpsAccountRegistry.h"
#include "domain/gps/GpsProviderClient.h"
#include "gps/accounts/GpsCredentialStore.h"
#include "gps/accounts/GpsVehicleMerge.h"
#include "gps/history/GpsProviderFailure.h"
#include "gps/providers/GpsProviderFactory.h"
#include "gps/providers/eurowag/EurowagErrors.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// The place label of a position ("Near Sofia, BG"), or none.
using GpsPlaceLabeller = std::function<QCoro::Task<std::optional<QString>>(double latitude, double longitude)>;

// The failures of switching an account on or off, shown as they are.
inline const QString kGpsSessionChanged = QStringLiteral("GPS session changed. Reconnect the account.");
inline const QString kGpsAccountNotFound = QStringLiteral("GPS account not found");
inline const QString kGpsSavedCredentialsUnavailable =
    QStringLiteral("Saved credentials are unavailable. Reconnect the account.");
inline const QString kGpsSignInFailedReconnect = QStringLiteral("GPS sign-in failed. Reconnect the account.");

struct LiveVehiclesResult {
    QList<GpsVehicle> vehicles;
    // Only the accounts that failed.
    QMap<QString, QString> accountErrors;
};

class ScopedGpsAccountRegistry final : public GpsAccountRegistry {
public:
    static constexpr std::chrono::seconds kEurowagVehicleFreshness{15};

    ScopedGpsAccountRegistry(std::unique_ptr<GpsCredentialStore> store, std::shared_ptr<GpsProviderClientFactory> factory,
        Clock& clock, std::function<double()> jitter, GpsPlaceLabeller placeLabel);
    ~ScopedGpsAccountRegistry() override;

    // --- the face of the areas below ------------------------------------------------------------
    bool hasClientForAccount(const QString& accountId) const override;
    GpsProviderClient* clientForAccount(const QString& accountId) const override;
    QCoro::Task<void> signInRememberedAccounts() override;
    QCoro::Task<std::optional<GpsCredentials>> readCredentials(QString accountId) override;
    QCoro::Task<QList<GpsHistoryPoint>> history(QString accountId, QString vehicleId, Instant from, Instant to) override;

    // --- accounts and sign-in -------------------------------------------------------------------
    // Per processed account its problem, or none when it signed in.
    QCoro::Task<QMap<QString, std::optional<QString>>> signInRememberedAccountsReport();
    QCoro::Task<bool> signInRememberedAccount(GpsAccount account, QString password);
    QCoro::Task<bool> connectAccount(GpsAccount account, QString password, bool remember);
    QCoro::Task<bool> retryRememberLogin(GpsProvider provider);
    QCoro::Task<QList<GpsAccount>> storedAccounts();
    QCoro::Task<QList<GpsAccount>> rememberedAccounts();
    bool hasSignedInAccounts() const { return !m_clientOrder.isEmpty(); }
    std::optional<QString> rememberFailureFor(GpsProvider provider) const;
    std::optional<QString> providerErrorFor(GpsProvider provider) const;
    void recordLoginFailure(GpsProvider provider, const GpsProviderClient& client);
    bool allowsEurowagAccount(const GpsAccount& account);
    // Trims a Eurowag account's id; whether the account may sign in now: a provisioned Eurowag id
    // (else the provider's problem says so), while the store's scope is active.
    bool readyToSignIn(GpsAccount& account);

    QList<GpsAccount> enabledAccounts() const override;
    QList<GpsAccount> disabledAccounts() const;
    QList<GpsProvider> enabledProviders() const;
    std::optional<GpsAccount> account(const QString& accountId) const;
    std::shared_ptr<GpsProviderClient> clientFor(const QString& accountId) const;
    std::shared_ptr<GpsProviderClient> clientForProvider(GpsProvider provider) const;
    // Drops the account's client (disposing it) and raises the generation.
    void forgetClient(const QString& accountId);
    // Disposes every client of both maps, raises the generation and empties the maps.
    void clearClients();

    // --- leaving and re-entering the connected set ----------------------------------------------
    // Deletes the company's stored login of an account on the backend (Eurowag's, same id).
    using BackendLoginRemover = std::function<QCoro::Task<void>(GpsAccount account)>;
    void setBackendLoginRemover(BackendLoginRemover remover) { m_removeBackendLogin = std::move(remover); }
    // "Forget saved account": the backend login first (a failure changes nothing here), then the
    // client and record, then the stored account, password and automatic sign-in.
    QCoro::Task<void> removeAccount(QString accountId);
    // The client and record go; the stored account and password stay for a later connect.
    QCoro::Task<void> disconnectAccount(QString accountId);
    // Every client goes and automatic sign-in stays off for the scope; stored accounts stay.
    QCoro::Task<void> disconnectAll();
    // Disabling parks the signed-in client; enabling reuses a parked client that is still signed
    // in, else signs in with the stored password. Fails with the texts of kGpsAccountSwitchFailure.
    QCoro::Task<void> setAccountEnabled(QString accountId, bool enabled);
    // The vehicle with the details only a further request to its provider gives, from its
    // account's signed-in client; none without one, or when the client changed meanwhile.
    QCoro::Task<std::optional<GpsVehicle>> vehicleDetails(GpsVehicle vehicle);
    // The registry's scope ends: the store refuses from now on.
    void dispose();
    int generation() const { return m_generation; }
    // Valid while this registry lives: it ends with the account.
    AsyncGuard::Ticket lifetime() const { return m_guard.ticket(); }
    GpsCredentialStore& store() { return *m_store; }

    // The body's result while the generation and the scope hold, else GpsProviderException
    // "SessionChanged"; every failure passed on as a GpsProviderException.
    template<typename T>
    QCoro::Task<T> runProviderCall(std::function<QCoro::Task<T>()> body, QString operation, GpsProvider provider);

    // --- live vehicles --------------------------------------------------------------------------
    QCoro::Task<QList<GpsVehicle>> fetchAccountVehicles(QString accountId, std::shared_ptr<GpsProviderClient> client,
        bool force = false);
    QCoro::Task<LiveVehiclesResult> loadAllVehicles(bool force, std::optional<QString> selectedKey);
    QCoro::Task<QList<GpsVehicle>> refreshProviderVehicles(GpsProvider provider, QList<GpsVehicle> current,
        std::optional<QString> selectedKey);
    QCoro::Task<GpsVehicle> enrichSelectedVehicle(std::shared_ptr<GpsProviderClient> client, GpsVehicle vehicle,
        std::optional<QString> selectedKey, bool force = false);
    QCoro::Task<QList<GpsVehicle>> fillVehicleAddresses(QList<GpsVehicle> vehicles);
    // The merge of duplicates, the default account weighing most.
    QList<GpsVehicle> dedupeLiveVehicles(const QList<GpsVehicle>& vehicles) const;
    // True without an account id, for an unknown account, or for an enabled one.
    bool isVehicleAccountEnabled(const GpsVehicle& vehicle) const;
    std::optional<VehicleFailureBackoff> vehicleBackoff(const QString& accountId) const;

private:
    struct CachedVehicles {
        QList<GpsVehicle> vehicles;
        Instant freshUntil;
    };
    bool holds(int generation) const { return generation == m_generation && m_store->isScopeActive(); }
    void storeClient(const QString& accountId, std::shared_ptr<GpsProviderClient> client);
    void dropClientIfSame(const QString& accountId, const std::shared_ptr<GpsProviderClient>& client);
    void putAccount(const GpsAccount& account);
    // A new client of the account, bound and signed in, while the generation and the scope hold;
    // none otherwise (the client disposed).
    QCoro::Task<std::shared_ptr<GpsProviderClient>> loggedInClient(GpsAccount account, QString password, int generation);
    // Keeps the signed-in client and the account, its back-off and problems cleared.
    void adoptClient(GpsAccount account, const std::shared_ptr<GpsProviderClient>& client);
    QCoro::Task<QList<GpsVehicle>> accountTask(QString accountId, std::shared_ptr<GpsProviderClient> client, bool force,
        std::optional<QString> selectedKey, bool fillAddresses);

    void dropAccountRecord(const QString& accountId);

    std::unique_ptr<GpsCredentialStore> m_store;
    std::shared_ptr<GpsProviderClientFactory> m_factory;
    BackendLoginRemover m_removeBackendLogin;
    Clock& m_clock;
    std::function<double()> m_jitter;
    GpsPlaceLabeller m_placeLabel;
    int m_generation = 0;
    QList<QString> m_accountOrder;
    QHash<QString, GpsAccount> m_accounts;
    QList<QString> m_clientOrder;
    QHash<QString, std::shared_ptr<GpsProviderClient>> m_clients;
    QHash<QString, std::shared_ptr<GpsProviderClient>> m_parkedClients;
    QMap<GpsProvider, QString> m_providerErrors;
    QMap<GpsProvider, QString> m_rememberFailures;
    QHash<QString, GpsCredentials> m_pendingCredentials;
    QHash<QString, VehicleFailureBackoff> m_vehicleFailures;
    QHash<QString, CachedVehicles> m_vehicleCache;
    AsyncGuard m_guard;
};

template<typename T>
QCoro::Task<T> ScopedGpsAccountRegistry::runProviderCall(std::function<QCoro::Task<T>()> body, QString operation,
    GpsProvider provider)
{
    const auto alive = m_guard.ticket();
    const int generation = m_generation;
    const QString providerName = enumName(provider);
    std::optional<T> value;
    try {
        auto running = body();
        value.emplace(co_await std::move(running));
    } catch (const EurowagRequestException& eurowag) {
        throw GpsProviderException(providerName, operation, QStringLiteral("EurowagRequestException"), eurowag.status());
    } catch (...) {
        throw wrapProviderError(std::current_exception(), operation, providerName);
    }
    if (!alive || !holds(generation))
        throw GpsProviderException(providerName, operation, QStringLiteral("SessionChanged"));
    co_return std::move(*value);
}

} // namespace quorvane
