/*
 * Signs GPS accounts in, keeps one live provider client per account id, and turns those clients
 * into vehicle lists, vehicle details and history. A sign-in runs through loggedInClient and
 * adoptClient; a vehicle load starts accountTask for the signed-in clients and merges the answers.
 * The maps hold the state of this session, while the store holds what outlasts it. Other calls can
 * run during a wait, so a coroutine that goes back to members checks its guard ticket first, and
 * compares the generation or the client pointer where a late answer could overwrite newer state.
 */
#include "gps/accounts/GpsAccountRegistryImpl.h"

#include "core/runtime/AppErrors.h"
#include "core/runtime/AwaitEvery.h"
#include "core/runtime/OwnerGone.h"

#include <QDebug>
#include <QRegularExpression>

namespace quorvane {

namespace {

// Puts in the type name of the failure and leaves out its message, so the exception's own text
// does not reach the sign-in report.
QString signInFailureText(const std::exception_ptr& failure)
{
    return QLatin1String("Remembered GPS login unavailable (") + failureTypeName(failure) + u')';
}

// Recorded by allowsEurowagAccount when a Eurowag account has an id that is not a persisted one,
// and read back through providerErrorFor.
const QString kEurowagNeedsProvisioning = QStringLiteral(
    "Eurowag requires a provisioned account. Connect it through the Eurowag account connection flow first.");
// Kept per provider when connectAccount has signed in but a store write threw. A later connect or
// a successful retryRememberLogin removes it.
const QString kRememberUnavailable =
    QStringLiteral("Login works for this session. Secure storage is unavailable; retry remembering the login.");

} // namespace

// The store and the factory are used without a null check, so both must be set. jitter is called
// while a failed Eurowag fetch is being handled, where an empty function would throw in place of
// the provider's error. placeLabel may be empty; vehicles then keep the address they came with.
ScopedGpsAccountRegistry::ScopedGpsAccountRegistry(std::unique_ptr<GpsCredentialStore> store,
    std::shared_ptr<GpsProviderClientFactory> factory, Clock& clock, std::function<double()> jitter,
    GpsPlaceLabeller placeLabel)
    : m_store(std::move(store))
    , m_factory(std::move(factory))
    , m_clock(clock)
    , m_jitter(std::move(jitter))
    , m_placeLabel(std::move(placeLabel))
{
}

// If dispose has run before, this second pass finds empty maps and just marks the store again.
ScopedGpsAccountRegistry::~ScopedGpsAccountRegistry()
{
    dispose();
}

// clearClients raises the generation, so a sign-in still waiting for its provider finds itself
// overtaken and disposes its own client instead of storing it.
void ScopedGpsAccountRegistry::dispose()
{
    m_store->markDisposed();
    clearClients();
}

// Counts active clients. The parked client of a disabled account does not make this true.
bool ScopedGpsAccountRegistry::hasClientForAccount(const QString& accountId) const
{
    return m_clients.contains(accountId);
}

// The pointer is not owning and is null for an unknown account. It can dangle once the account is
// forgotten, so code that waits in between should hold the result of clientFor instead.
GpsProviderClient* ScopedGpsAccountRegistry::clientForAccount(const QString& accountId) const
{
    return m_clients.value(accountId).get();
}

// Sharing ownership keeps the object alive across a wait, though the registry may have called
// dispose on it by then.
std::shared_ptr<GpsProviderClient> ScopedGpsAccountRegistry::clientFor(const QString& accountId) const
{
    return m_clients.value(accountId);
}

// The client that comes first in m_clientOrder wins. If accounts A and B share a provider and A
// was stored first, A's client is returned until A leaves the list.
std::shared_ptr<GpsProviderClient> ScopedGpsAccountRegistry::clientForProvider(GpsProvider provider) const
{
    for (const QString& id : m_clientOrder) {
        const auto account = m_accounts.constFind(id);
        if (account != m_accounts.cend() && account->provider == provider)
            return m_clients.value(id);
    }
    return nullptr;
}

// Returns a copy, so callers can change it without touching the map. Accounts that are in the
// store but were not put into this session are not found, which is why removeAccount and
// readCredentials fall back to loadAccounts.
std::optional<GpsAccount> ScopedGpsAccountRegistry::account(const QString& accountId) const
{
    const auto it = m_accounts.constFind(accountId);
    if (it == m_accounts.cend())
        return std::nullopt;
    return *it;
}

// Walks m_accountOrder rather than the map, so the list follows the order in which the accounts
// were first put.
QList<GpsAccount> ScopedGpsAccountRegistry::enabledAccounts() const
{
    QList<GpsAccount> out;
    for (const QString& id : m_accountOrder) {
        if (m_accounts.value(id).isEnabled)
            out.append(m_accounts.value(id));
    }
    return out;
}

// These are the accounts that were loaded as disabled by signInRememberedAccountsReport or
// switched off through setAccountEnabled.
QList<GpsAccount> ScopedGpsAccountRegistry::disabledAccounts() const
{
    QList<GpsAccount> out;
    for (const QString& id : m_accountOrder) {
        if (!m_accounts.value(id).isEnabled)
            out.append(m_accounts.value(id));
    }
    return out;
}

// A provider is listed once, at the place of its first enabled account: accounts with eurowag,
// advanceGps, eurowag give eurowag, advanceGps.
QList<GpsProvider> ScopedGpsAccountRegistry::enabledProviders() const
{
    QList<GpsProvider> out;
    for (const GpsAccount& account : enabledAccounts()) {
        if (!out.contains(account.provider))
            out.append(account.provider);
    }
    return out;
}

// The key is the provider, so two accounts of one provider share a single entry.
std::optional<QString> ScopedGpsAccountRegistry::rememberFailureFor(GpsProvider provider) const
{
    const auto it = m_rememberFailures.constFind(provider);
    return it == m_rememberFailures.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Holds the latest reason for the provider, whichever account caused it. A successful sign-in of
// any account of that provider clears it.
std::optional<QString> ScopedGpsAccountRegistry::providerErrorFor(GpsProvider provider) const
{
    const auto it = m_providerErrors.constFind(provider);
    return it == m_providerErrors.cend() ? std::nullopt : std::optional<QString>(*it);
}

void ScopedGpsAccountRegistry::recordLoginFailure(GpsProvider provider, const GpsProviderClient& client)
{
    // Only the Eurowag client names a reason of its own.
    const auto* eurowag = dynamic_cast<const EurowagClient*>(&client);
    // A refusal without a text removes the entry, so the reason of an earlier failure is not shown
    // for this one.
    if (eurowag && eurowag->lastErrorText())
        m_providerErrors.insert(provider, *eurowag->lastErrorText());
    else
        m_providerErrors.remove(provider);
}

// More than a check: a refusal also records the reason for providerErrorFor. Accounts of other
// providers pass whatever their id looks like.
bool ScopedGpsAccountRegistry::allowsEurowagAccount(const GpsAccount& account)
{
    if (account.provider != GpsProvider::eurowag || isPersistedAccountId(account.id))
        return true;
    m_providerErrors.insert(GpsProvider::eurowag, kEurowagNeedsProvisioning);
    return false;
}

// Takes the account by reference because a Eurowag id is trimmed in place: " 42 " goes on as "42".
// The trim has to come before the id check and before the id is used as a key in the maps and the
// store.
bool ScopedGpsAccountRegistry::readyToSignIn(GpsAccount& account)
{
    if (account.provider == GpsProvider::eurowag)
        account.id = account.id.trimmed();
    // The account check runs first, so its reason is recorded even when the store scope is no
    // longer active.
    return allowsEurowagAccount(account) && m_store->isScopeActive();
}

// Replacing a known account keeps its place in the order; a new one goes to the end.
void ScopedGpsAccountRegistry::putAccount(const GpsAccount& account)
{
    if (!m_accounts.contains(account.id))
        m_accountOrder.append(account.id);
    m_accounts.insert(account.id, account);
}

void ScopedGpsAccountRegistry::storeClient(const QString& accountId, std::shared_ptr<GpsProviderClient> client)
{
    // The pointer comparison matters: storing the same client again must not dispose it. A
    // different client takes over the slot and keeps the account's place in m_clientOrder.
    if (const auto old = m_clients.value(accountId); old && old != client)
        old->dispose();
    if (!m_clients.contains(accountId))
        m_clientOrder.append(accountId);
    m_clients.insert(accountId, std::move(client));
}

// Undoes a sign-in that was overtaken during its store writes. The given client is disposed in any
// case, but the map entries go only if they still belong to it, because a newer sign-in may have
// filled the same slot meanwhile.
void ScopedGpsAccountRegistry::dropClientIfSame(const QString& accountId, const std::shared_ptr<GpsProviderClient>& client)
{
    client->dispose();
    if (m_clients.value(accountId) != client)
        return;
    m_clients.remove(accountId);
    m_clientOrder.removeAll(accountId);
    m_accounts.remove(accountId);
    m_accountOrder.removeAll(accountId);
}

// Drops the active and the parked client with their vehicle state, but leaves the account record
// to dropAccountRecord.
void ScopedGpsAccountRegistry::forgetClient(const QString& accountId)
{
    if (const auto client = m_clients.take(accountId))
        client->dispose();
    if (const auto parked = m_parkedClients.take(accountId))
        parked->dispose();
    m_clientOrder.removeAll(accountId);
    m_vehicleFailures.remove(accountId);
    m_vehicleCache.remove(accountId);
    // One counter serves the whole registry, so sign-ins in flight for other accounts count as
    // overtaken too.
    ++m_generation;
}

// Clients are disposed while the maps still hold them, and the maps are emptied afterwards.
// Provider errors and remember failures stay; disconnectAll clears the provider errors itself.
void ScopedGpsAccountRegistry::clearClients()
{
    for (const auto& parked : std::as_const(m_parkedClients))
        parked->dispose();
    m_parkedClients.clear();
    ++m_generation;
    m_pendingCredentials.clear();
    for (const auto& client : std::as_const(m_clients))
        client->dispose();
    m_clients.clear();
    m_clientOrder.clear();
    m_accounts.clear();
    m_accountOrder.clear();
    m_vehicleFailures.clear();
    m_vehicleCache.clear();
}

// The pending credentials go along with the record, so a later retryRememberLogin cannot save a
// login for an account that was removed.
void ScopedGpsAccountRegistry::dropAccountRecord(const QString& accountId)
{
    m_accounts.remove(accountId);
    m_accountOrder.removeAll(accountId);
    m_pendingCredentials.remove(accountId);
}

// The backend login is deleted before anything local. If that call throws, the client, the record
// and the stored account are still there and the removal can be tried again.
QCoro::Task<void> ScopedGpsAccountRegistry::removeAccount(QString accountId)
{
    const auto alive = m_guard.ticket();
    std::optional<GpsAccount> found = account(accountId);
    // An account that is not part of this session may still be stored. It is looked up there
    // because its provider decides whether a backend login has to be deleted.
    if (!found) {
        auto loading = m_store->loadAccounts();
        const QList<GpsAccount> stored = co_await std::move(loading);
        if (!alive)
            co_return;
        const auto it = std::find_if(stored.cbegin(), stored.cend(), [&](const GpsAccount& a) { return a.id == accountId; });
        if (it != stored.cend())
            found = *it;
    }
    if (found && found->provider == GpsProvider::eurowag && m_removeBackendLogin) {
        auto deleting = m_removeBackendLogin(*found);
        co_await std::move(deleting);
        if (!alive)
            co_return;
    }
    // Session state goes before the wait on the store, so calls that run meanwhile no longer find
    // the account. An id that was found nowhere still reaches forgetAccount.
    forgetClient(accountId);
    dropAccountRecord(accountId);
    auto forgetting = m_store->forgetAccount(accountId);
    co_await std::move(forgetting);
}

// Milder than removeAccount: it ends the session's login and drops the auto-login entry, without
// calling forgetAccount or the backend removal.
QCoro::Task<void> ScopedGpsAccountRegistry::disconnectAccount(QString accountId)
{
    forgetClient(accountId);
    dropAccountRecord(accountId);
    auto dropping = m_store->removeAutoLoginAccount(accountId);
    co_await std::move(dropping);
}

QCoro::Task<void> ScopedGpsAccountRegistry::disconnectAll()
{
    clearClients();
    m_providerErrors.clear();
    // While this switch is on, signInRememberedAccountsReport returns an empty report. A
    // remembered connect or a successful retry turns it off again.
    auto switching = m_store->setAutoLoginDisabled(true);
    co_await std::move(switching);
}

// Prepares a client first when enabling, then writes the store, and changes the maps last. A
// failure at any earlier step therefore leaves the account as it was in memory. Failures are
// thrown as StateError or as the store's own exception; asking for the state the account already
// has does nothing.
QCoro::Task<void> ScopedGpsAccountRegistry::setAccountEnabled(QString accountId, bool enabled)
{
    const auto alive = m_guard.ticket();
    const int generation = m_generation;
    if (!m_store->isScopeActive())
        throw StateError(kGpsSessionChanged);
    const std::optional<GpsAccount> known = account(accountId);
    if (!known)
        throw StateError(kGpsAccountNotFound);
    if (known->isEnabled == enabled)
        co_return;
    GpsAccount changed = *known;
    changed.isEnabled = enabled;
    std::shared_ptr<GpsProviderClient> client = m_parkedClients.value(accountId);
    // A client parked when the account was disabled is used again if it is still signed in, which
    // saves reading the credentials and a new login.
    const bool reusesParked = client && client->isSignedIn();
    if (enabled && !reusesParked) {
        auto reading = readCredentials(accountId);
        const std::optional<GpsCredentials> credentials = co_await std::move(reading);
        if (!alive)
            co_return;
        if (!credentials)
            throw StateError(kGpsSavedCredentialsUnavailable);
        if (!allowsEurowagAccount(changed))
            throw StateError(providerErrorFor(changed.provider).value_or(kGpsSignInFailedReconnect));
        client = m_factory->create(changed.provider);
        if (!client)
            throw StateError(kGpsSignInFailedReconnect);
        client->bindAccount(changed.id, changed.label);
        auto logging = client->login(changed.username, credentials->password);
        const bool accepted = co_await std::move(logging);
        if (!alive)
            co_return;
        // The account may have been forgotten during the login. The new client is not in any map
        // yet, so it has to be disposed here.
        if (!holds(generation)) {
            client->dispose();
            throw StateError(kGpsSessionChanged);
        }
        if (!accepted) {
            // The reason is read from the client before it is disposed, and the throw below then
            // picks it up through providerErrorFor.
            recordLoginFailure(changed.provider, *client);
            client->dispose();
            throw StateError(providerErrorFor(changed.provider).value_or(kGpsSignInFailedReconnect));
        }
    }
    const auto abandon = [&] {
        // A parked client that stayed parked is the registry's still; only a new one goes.
        if (client && client != m_parkedClients.value(accountId))
            client->dispose();
    };
    if (!holds(generation)) {
        abandon();
        throw StateError(kGpsSessionChanged);
    }
    try {
        auto upserting = m_store->upsertAccount(changed);
        co_await std::move(upserting);
    } catch (...) {
        // abandon reads m_parkedClients, so it may run only while the registry still exists.
        if (alive)
            abandon();
        throw;
    }
    if (!alive)
        co_return;
    if (!holds(generation)) {
        abandon();
        throw StateError(kGpsSessionChanged);
    }
    putAccount(changed);
    // An enabled client leaves the parked map and becomes active. Disabling does the reverse
    // without disposing, so the login survives; on re-enabling, the account joins the end of
    // m_clientOrder.
    if (enabled) {
        m_parkedClients.remove(accountId);
        storeClient(accountId, client);
        m_providerErrors.remove(changed.provider);
    } else if (const auto active = m_clients.take(accountId)) {
        m_clientOrder.removeAll(accountId);
        m_parkedClients.insert(accountId, active);
    }
    // Without this, the first load after the switch could answer from an old cache entry or be
    // held back by an old failure.
    m_vehicleFailures.remove(accountId);
    m_vehicleCache.remove(accountId);
}

// For callers that do not need the reasons. Exceptions from loading the store's lists still come
// through.
QCoro::Task<void> ScopedGpsAccountRegistry::signInRememberedAccounts()
{
    auto signing = signInRememberedAccountsReport();
    co_await std::move(signing);
}

// Maps account id to outcome: an empty optional means signed in, a text says why not. Accounts
// that are disabled or missing from the auto-login list get no entry. Logins run one after the
// other, so clients are stored in the order of the stored accounts.
QCoro::Task<QMap<QString, std::optional<QString>>> ScopedGpsAccountRegistry::signInRememberedAccountsReport()
{
    const auto alive = m_guard.ticket();
    QMap<QString, std::optional<QString>> report;
    auto asking = m_store->isAutoLoginDisabled();
    if (co_await std::move(asking))
        co_return report;
    if (!alive)
        co_return report;
    auto loading = m_store->loadAccounts();
    const QList<GpsAccount> stored = co_await std::move(loading);
    if (!alive)
        co_return report;
    // Done before the auto-login ids are read, so disabled accounts are listed even when there is
    // nothing to sign in.
    for (const GpsAccount& account : stored) {
        if (!account.isEnabled)
            putAccount(account);
    }
    auto reading = m_store->readAutoLoginAccountIds();
    const QStringList ids = co_await std::move(reading);
    if (!alive || ids.isEmpty())
        co_return report;
    for (const GpsAccount& account : stored) {
        if (!account.isEnabled || !ids.contains(account.id))
            continue;
        // readyToSignIn would refuse this account, so its auto-login entry is dropped instead of
        // trying. A failed removal is ignored, and the report gets its reason either way.
        if (account.provider == GpsProvider::eurowag && !isPersistedAccountId(account.id)) {
            try {
                auto dropping = m_store->removeAutoLoginAccount(account.id);
                co_await std::move(dropping);
            } catch (...) {
            }
            if (!alive)
                co_return report;
            report.insert(account.id, QStringLiteral("Legacy Eurowag login disabled. Reconnect through Eurowag setup."));
            continue;
        }
        // The try block covers a single account, so one that throws is reported and the loop goes
        // on with the next.
        try {
            auto credentialsReading = m_store->readCredentials(account.id, account.username);
            const std::optional<GpsCredentials> credentials = co_await std::move(credentialsReading);
            if (!alive)
                co_return report;
            if (!credentials) {
                report.insert(account.id, QStringLiteral("Credentials not found"));
                continue;
            }
            auto signingIn = signInRememberedAccount(account, credentials->password);
            const bool signedIn = co_await std::move(signingIn);
            if (!alive)
                co_return report;
            report.insert(account.id, signedIn ? std::nullopt : std::optional<QString>(QStringLiteral("Authentication failed")));
        } catch (...) {
            if (!alive)
                co_return report;
            report.insert(account.id, signInFailureText(std::current_exception()));
        }
    }
    co_return report;
}

// A null result covers four cases: no client for the provider, the registry gone, the sign-in
// overtaken, or the login refused. Only the refusal touches the provider's error. A client that is
// returned is not stored yet; the caller has to adopt it.
QCoro::Task<std::shared_ptr<GpsProviderClient>> ScopedGpsAccountRegistry::loggedInClient(GpsAccount account,
    QString password, int generation)
{
    const auto alive = m_guard.ticket();
    std::shared_ptr<GpsProviderClient> client = m_factory->create(account.provider);
    if (!client)
        co_return std::shared_ptr<GpsProviderClient>();
    client->bindAccount(account.id, account.label);
    auto logging = client->login(account.username, password);
    const bool accepted = co_await std::move(logging);
    // Only the local pointer is used from here, which stays valid even when the registry is gone.
    if (!alive || !holds(generation)) {
        client->dispose();
        co_return std::shared_ptr<GpsProviderClient>();
    }
    if (!accepted) {
        recordLoginFailure(account.provider, *client);
        client->dispose();
        co_return std::shared_ptr<GpsProviderClient>();
    }
    co_return client;
}

// Runs without a wait, so other calls see the client, the account record and the cleared failures
// change together. Dropping the old backoff and cache lets the first vehicle load after a sign-in
// reach the provider.
void ScopedGpsAccountRegistry::adoptClient(GpsAccount account, const std::shared_ptr<GpsProviderClient>& client)
{
    m_vehicleFailures.remove(account.id);
    m_vehicleCache.remove(account.id);
    m_providerErrors.remove(account.provider);
    storeClient(account.id, client);
    account.lastLogin = m_clock.now();
    putAccount(account);
}

// Signs in with saved credentials and returns true only if the login is still current after the
// store writes. Errors from those writes are swallowed, while an exception from the login itself
// reaches the caller.
QCoro::Task<bool> ScopedGpsAccountRegistry::signInRememberedAccount(GpsAccount account, QString password)
{
    if (!account.isEnabled)
        co_return false;
    if (!readyToSignIn(account))
        co_return false;
    const auto alive = m_guard.ticket();
    // Taken before the first wait, so that anything forgotten during the login or the store writes
    // is noticed.
    const int generation = m_generation;
    auto logging = loggedInClient(account, password, generation);
    const std::shared_ptr<GpsProviderClient> client = co_await std::move(logging);
    if (!alive || !client)
        co_return false;
    adoptClient(account, client);
    try {
        auto touching = m_store->touchLastLogin(account.id);
        co_await std::move(touching);
        if (alive) {
            auto enabling = m_store->setAutoLoginDisabled(false);
            co_await std::move(enabling);
        }
    } catch (...) {
        // The login holds; the store is checked below.
    }
    if (!alive)
        co_return false;
    if (holds(generation))
        co_return true;
    // The client was already adopted above, so it has to be taken out again unless another one
    // holds the slot.
    dropClientIfSame(account.id, client);
    co_return false;
}

// Returns true once the login holds, even if remembering it failed; that failure is found through
// rememberFailureFor. Connecting also enables an account that was disabled.
QCoro::Task<bool> ScopedGpsAccountRegistry::connectAccount(GpsAccount account, QString password, bool remember)
{
    account.isEnabled = true;
    if (!readyToSignIn(account))
        co_return false;
    const auto alive = m_guard.ticket();
    const int generation = m_generation;
    auto logging = loggedInClient(account, password, generation);
    const std::shared_ptr<GpsProviderClient> client = co_await std::move(logging);
    if (!alive || !client)
        co_return false;
    // This new login replaces the one that was parked when the account was disabled.
    if (const auto parked = m_parkedClients.take(account.id))
        parked->dispose();
    adoptClient(account, client);
    m_rememberFailures.remove(account.provider);
    m_pendingCredentials.remove(account.id);

    std::exception_ptr rememberFailure;
    try {
        // The account and its credentials are written before the auto-login entry. If an earlier
        // write throws, the entry is not added for a login whose credentials are missing.
        if (remember) {
            auto upserting = m_store->upsertAccount(account);
            co_await std::move(upserting);
            if (!alive)
                co_return false;
            GpsCredentials credentials;
            credentials.accountId = account.id;
            credentials.username = account.username;
            credentials.password = password;
            auto saving = m_store->saveCredentials(credentials);
            co_await std::move(saving);
            if (!alive)
                co_return false;
            // Checked before the auto-login entry is added, so an account disconnected during the
            // save is not marked for auto-login again.
            if (!holds(generation)) {
                dropClientIfSame(account.id, client);
                co_return false;
            }
            auto adding = m_store->addAutoLoginAccount(account.id);
            co_await std::move(adding);
        } else {
            auto dropping = m_store->removeAutoLoginAccount(account.id);
            co_await std::move(dropping);
        }
        if (!alive)
            co_return false;
        // A connect without remember passes true, the same switch that disconnectAll sets.
        auto switching = m_store->setAutoLoginDisabled(!remember);
        co_await std::move(switching);
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the exception is kept and the
        // cleanup that has to wait runs after the block.
        rememberFailure = std::current_exception();
    }
    if (!alive)
        co_return false;
    if (rememberFailure) {
        // The login holds for this session; remembering it can be retried.
        m_rememberFailures.insert(account.provider, kRememberUnavailable);
        // Kept in memory only, for retryRememberLogin, so the user does not have to enter the
        // password again in this session.
        if (remember) {
            GpsCredentials pending;
            pending.accountId = account.id;
            pending.username = account.username;
            pending.password = password;
            m_pendingCredentials.insert(account.id, pending);
        }
        // The writes may have stopped half way, for example with the auto-login entry added and
        // the switch failing. Removing the entry keeps a half-remembered login out of the next
        // automatic sign-in.
        try {
            auto dropping = m_store->removeAutoLoginAccount(account.id);
            co_await std::move(dropping);
        } catch (...) {
            qDebug().noquote() << QLatin1String("GPS remember-login cleanup failed (")
                    + failureTypeName(std::current_exception()) + QLatin1String(").");
        }
        qDebug().noquote() << QLatin1String("GPS remember-login failed (") + failureTypeName(rememberFailure)
                + QLatin1String(").");
        if (!alive)
            co_return false;
    }
    if (holds(generation))
        co_return true;
    dropClientIfSame(account.id, client);
    co_return false;
}

// Repeats the store writes of connectAccount for the provider's pending logins, without logging in
// again. True means that all of them were stored; with nothing pending it returns false.
QCoro::Task<bool> ScopedGpsAccountRegistry::retryRememberLogin(GpsProvider provider)
{
    if (!m_store->isScopeActive())
        co_return false;
    const auto alive = m_guard.ticket();
    const int generation = m_generation;
    QList<GpsCredentials> pending;
    // Collected into a list of copies, because the map can change during the waits below.
    for (const GpsCredentials& credentials : std::as_const(m_pendingCredentials)) {
        const auto account = m_accounts.constFind(credentials.accountId);
        if (account != m_accounts.cend() && account->provider == provider)
            pending.append(credentials);
    }
    if (pending.isEmpty())
        co_return false;
    try {
        for (const GpsCredentials& credentials : pending) {
            // Looked up again for each login, as the account may have been removed while an
            // earlier one was being saved.
            const std::optional<GpsAccount> known = account(credentials.accountId);
            if (!known)
                co_return false;
            auto upserting = m_store->upsertAccount(*known);
            co_await std::move(upserting);
            if (!alive)
                co_return false;
            auto saving = m_store->saveCredentials(credentials);
            co_await std::move(saving);
            if (!alive || !holds(generation))
                co_return false;
            auto adding = m_store->addAutoLoginAccount(credentials.accountId);
            co_await std::move(adding);
            if (!alive)
                co_return false;
            // Removed one at a time: if A is saved and B then fails, the next retry has only B
            // left to do.
            m_pendingCredentials.remove(credentials.accountId);
        }
        auto enabling = m_store->setAutoLoginDisabled(false);
        co_await std::move(enabling);
        if (!alive)
            co_return false;
        m_rememberFailures.remove(provider);
        co_return true;
    } catch (...) {
        qDebug().noquote() << QLatin1String("GPS remember-login retry failed (")
                + failureTypeName(std::current_exception()) + QLatin1String(").");
        co_return false;
    }
}

// Null means that the account is known neither to the session nor to the store, or that the store
// returned no credentials. The store wants the username as well, so it is taken from the session
// first and from the stored account otherwise.
QCoro::Task<std::optional<GpsCredentials>> ScopedGpsAccountRegistry::readCredentials(QString accountId)
{
    const auto alive = m_guard.ticket();
    QString username;
    if (const auto known = m_accounts.constFind(accountId); known != m_accounts.cend()) {
        username = known->username;
    } else {
        auto loading = m_store->loadAccounts();
        const QList<GpsAccount> stored = co_await std::move(loading);
        const auto found = std::find_if(stored.cbegin(), stored.cend(), [&](const GpsAccount& a) { return a.id == accountId; });
        if (found == stored.cend())
            co_return std::nullopt;
        // The store went with the registry meanwhile.
        if (!alive)
            throw OwnerGoneError();
        username = found->username;
    }
    auto reading = m_store->readCredentials(accountId, username);
    co_return co_await std::move(reading);
}

// Reads the store directly, so it includes accounts this session has not put into its maps.
QCoro::Task<QList<GpsAccount>> ScopedGpsAccountRegistry::storedAccounts()
{
    auto loading = m_store->loadAccounts();
    co_return co_await std::move(loading);
}

// Lists the enabled accounts that have an auto-login entry, without looking at the switch that
// disconnectAll sets.
QCoro::Task<QList<GpsAccount>> ScopedGpsAccountRegistry::rememberedAccounts()
{
    const auto alive = m_guard.ticket();
    auto reading = m_store->readAutoLoginAccountIds();
    const QStringList ids = co_await std::move(reading);
    if (ids.isEmpty())
        co_return QList<GpsAccount>();
    // Throws instead of returning an empty list, which would read as having no remembered
    // accounts.
    if (!alive)
        throw OwnerGoneError();
    auto loading = m_store->loadAccounts();
    const QList<GpsAccount> stored = co_await std::move(loading);
    QList<GpsAccount> out;
    for (const GpsAccount& account : stored) {
        if (account.isEnabled && ids.contains(account.id))
            out.append(account);
    }
    co_return out;
}

// Only active clients are found, so a disabled account ends in notAuthenticated although its
// parked client may still be signed in.
QCoro::Task<QList<GpsHistoryPoint>> ScopedGpsAccountRegistry::history(QString accountId, QString vehicleId, Instant from,
    Instant to)
{
    const std::shared_ptr<GpsProviderClient> client = clientFor(accountId);
    if (!client)
        throw notAuthenticated();
    // Captures the client and the arguments by value, so the call does not depend on the account
    // still being in the map.
    std::function<QCoro::Task<QList<GpsHistoryPoint>>()> body = [client, vehicleId, from, to] {
        return client->historyPoints(GpsHistoryQuery{vehicleId, from, to, std::nullopt, false});
    };
    auto running = runProviderCall<QList<GpsHistoryPoint>>(body, QStringLiteral("history"), client->provider());
    co_return co_await std::move(running);
}

// --- live vehicles --------------------------------------------------------------------------------

std::optional<VehicleFailureBackoff> ScopedGpsAccountRegistry::vehicleBackoff(const QString& accountId) const
{
    const auto it = m_vehicleFailures.constFind(accountId);
    if (it == m_vehicleFailures.cend())
        return std::nullopt;
    return *it;
}

// Backoff and caching apply to Eurowag alone; other providers are called each time. A failed
// Eurowag fetch is recorded and rethrown, so the caller still sees the original error.
QCoro::Task<QList<GpsVehicle>> ScopedGpsAccountRegistry::fetchAccountVehicles(QString accountId,
    std::shared_ptr<GpsProviderClient> client, bool force)
{
    if (client->provider() != GpsProvider::eurowag) {
        auto fetching = client->fetchVehicles();
        co_return co_await std::move(fetching);
    }
    const auto alive = m_guard.ticket();
    // A forced load also clears a backoff that asks for a reconnect, so the provider is called
    // whatever happened before.
    if (force) {
        m_vehicleFailures.remove(accountId);
        m_vehicleCache.remove(accountId);
    } else {
        const Instant now = m_clock.now();
        // Checked before the cache, so an account in backoff throws even if a cached list is still
        // fresh. reconnectRequired has no end time: it blocks until a forced load, a new sign-in
        // or a change of the enabled state clears it. Otherwise a fetch is allowed again from
        // exactly nextRetryAt on.
        if (const auto backoff = m_vehicleFailures.constFind(accountId); backoff != m_vehicleFailures.cend()) {
            if (backoff->reconnectRequired
                || now.toUtc().microsSinceEpoch() < backoff->nextRetryAt.toUtc().microsSinceEpoch())
                throw GpsVehicleThrottledError(backoff->message);
        }
        if (const auto cached = m_vehicleCache.constFind(accountId);
            cached != m_vehicleCache.cend() && now.toUtc().microsSinceEpoch() < cached->freshUntil.toUtc().microsSinceEpoch())
            co_return cached->vehicles;
    }
    try {
        auto fetching = client->fetchVehicles();
        const QList<GpsVehicle> vehicles = co_await std::move(fetching);
        if (alive) {
            m_vehicleFailures.remove(accountId);
            // Freshness counts from the arrival of the answer, not from the start of the request.
            m_vehicleCache.insert(accountId,
                CachedVehicles{vehicles, m_clock.now().toUtc().addSecs(kEurowagVehicleFreshness.count())});
        }
        co_return vehicles;
    } catch (...) {
        // The previous backoff is passed in, so the new record can build on earlier failures in a
        // row.
        if (alive)
            m_vehicleFailures.insert(accountId,
                recordVehicleFetchFailure(vehicleBackoff(accountId), std::current_exception(), m_clock.now(), m_jitter()));
        throw;
    }
}

// Without force, details are fetched just for the vehicle whose key is selected, and with no
// selected key for none. advanceGps vehicles come back unchanged even when forced.
QCoro::Task<GpsVehicle> ScopedGpsAccountRegistry::enrichSelectedVehicle(std::shared_ptr<GpsProviderClient> client,
    GpsVehicle vehicle, std::optional<QString> selectedKey, bool force)
{
    if (!force && (!selectedKey || gpsVehicleKey(vehicle) != *selectedKey))
        co_return vehicle;
    if (client->provider() == GpsProvider::advanceGps)
        co_return vehicle;
    auto enriching = client->enrichVehicleDetails(vehicle);
    co_return co_await std::move(enriching);
}

// Null means there is no answer to show: the account has no signed-in client, the vehicle belongs
// to another provider, or the client changed during the wait.
QCoro::Task<std::optional<GpsVehicle>> ScopedGpsAccountRegistry::vehicleDetails(GpsVehicle vehicle)
{
    const QString accountId = vehicle.accountId.value_or(QString());
    const std::shared_ptr<GpsProviderClient> client = m_clients.value(accountId);
    if (!client || !client->isSignedIn() || client->provider() != vehicle.provider)
        co_return std::nullopt;
    const auto alive = m_guard.ticket();
    auto enriching = enrichSelectedVehicle(client, std::move(vehicle), std::nullopt, true);
    GpsVehicle answer = co_await std::move(enriching);
    // Comparing the pointer also catches a reconnect, which leaves the account id in place but
    // with another client.
    if (!alive || m_clients.value(accountId) != client)
        co_return std::nullopt;
    co_return answer;
}

// Loads one account: fetch, enrich, then label if asked. It returns an empty list when the client
// was replaced or removed during the fetch; provider errors go to the caller.
QCoro::Task<QList<GpsVehicle>> ScopedGpsAccountRegistry::accountTask(QString accountId,
    std::shared_ptr<GpsProviderClient> client, bool force, std::optional<QString> selectedKey, bool fillAddresses)
{
    const auto alive = m_guard.ticket();
    auto fetching = fetchAccountVehicles(accountId, client, force);
    const QList<GpsVehicle> fetched = co_await std::move(fetching);
    if (!alive || m_clients.value(accountId) != client)
        co_return QList<GpsVehicle>();
    std::vector<QCoro::Task<GpsVehicle>> enriching;
    enriching.reserve(size_t(fetched.size()));
    for (const GpsVehicle& vehicle : fetched)
        enriching.push_back(enrichSelectedVehicle(client, vehicle, selectedKey));
    QCoro::Task<std::vector<GpsVehicle>> awaiting = awaitEvery(std::move(enriching));
    std::vector<GpsVehicle> enriched = co_await std::move(awaiting);
    QList<GpsVehicle> vehicles(std::make_move_iterator(enriched.begin()), std::make_move_iterator(enriched.end()));
    if (!alive)
        co_return QList<GpsVehicle>();
    // loadAllVehicles passes false and labels once after merging, while refreshProviderVehicles
    // passes true.
    if (fillAddresses) {
        auto labelling = fillVehicleAddresses(vehicles);
        vehicles = co_await std::move(labelling);
    }
    co_return vehicles;
}

// Errors are collected per account, so one failing provider does not cost the others their
// vehicles.
QCoro::Task<LiveVehiclesResult> ScopedGpsAccountRegistry::loadAllVehicles(bool force, std::optional<QString> selectedKey)
{
    const auto alive = m_guard.ticket();
    struct Running {
        QString accountId;
        std::shared_ptr<GpsProviderClient> client;
        QCoro::Task<QList<GpsVehicle>> task;
    };
    std::vector<Running> running;
    // QCoro tasks start when they are created, so the accounts load side by side and the loop
    // below only collects them in order.
    for (const QString& id : m_clientOrder) {
        const std::shared_ptr<GpsProviderClient> client = m_clients.value(id);
        if (client && client->isSignedIn())
            running.push_back(Running{id, client, accountTask(id, client, force, selectedKey, false)});
    }
    QList<GpsVehicle> all;
    QMap<QString, QString> errors;
    for (Running& account : running) {
        QList<GpsVehicle> vehicles;
        std::optional<QString> error;
        try {
            vehicles = co_await account.task;
        } catch (const EurowagRequestException& eurowag) {
            error = eurowag.toString();
        } catch (const GpsVehicleThrottledError& throttled) {
            error = throttled.toString();
        } catch (...) {
            error = wrapProviderError(std::current_exception(), QStringLiteral("vehicles"), enumName(account.client->provider()))
                        .toString();
        }
        if (!alive)
            co_return LiveVehiclesResult{};
        // An account that was disconnected or signed in again meanwhile adds neither vehicles nor
        // an error.
        if (m_clients.value(account.accountId) != account.client)
            continue;
        all.append(vehicles);
        if (error)
            errors.insert(account.accountId, *error);
    }
    // Duplicates are merged first, so no address is looked up for a vehicle that is then dropped.
    auto labelling = fillVehicleAddresses(dedupeLiveVehicles(all));
    LiveVehiclesResult result;
    result.vehicles = co_await std::move(labelling);
    result.accountErrors = errors;
    co_return result;
}

// Lays fresh vehicles over the current list by key. With current A, B and an answer of B, C, the
// merged order is A, B, C with the new B; A stays although the answer lacks it.
QCoro::Task<QList<GpsVehicle>> ScopedGpsAccountRegistry::refreshProviderVehicles(GpsProvider provider,
    QList<GpsVehicle> current, std::optional<QString> selectedKey)
{
    const auto alive = m_guard.ticket();
    std::vector<QCoro::Task<QList<GpsVehicle>>> running;
    for (const QString& id : m_clientOrder) {
        const std::shared_ptr<GpsProviderClient> client = m_clients.value(id);
        const auto account = m_accounts.constFind(id);
        if (client && client->isSignedIn() && account != m_accounts.cend() && account->provider == provider)
            running.push_back(accountTask(id, client, false, selectedKey, true));
    }
    QList<GpsVehicle> kept = current;
    // This is the answer when no client of the provider is signed in: the current list without
    // vehicles of disabled accounts.
    kept.removeIf([this](const GpsVehicle& vehicle) { return !isVehicleAccountEnabled(vehicle); });
    if (running.empty())
        co_return kept;
    QList<QString> order;
    QHash<QString, GpsVehicle> byKey;
    for (const GpsVehicle& vehicle : current) {
        const QString key = gpsVehicleKey(vehicle);
        // A key that occurs twice keeps its first place and its last value.
        if (!byKey.contains(key))
            order.append(key);
        byKey.insert(key, vehicle);
    }
    for (auto& task : running) {
        QList<GpsVehicle> vehicles;
        try {
            vehicles = co_await task;
        } catch (...) {
            // A failing account keeps its previous vehicles.
        }
        if (!alive)
            co_return current;
        for (const GpsVehicle& vehicle : vehicles) {
            const QString key = gpsVehicleKey(vehicle);
            if (!byKey.contains(key))
                order.append(key);
            byKey.insert(key, vehicle);
        }
    }
    QList<GpsVehicle> merged;
    merged.reserve(order.size());
    for (const QString& key : order) {
        const GpsVehicle& vehicle = byKey[key];
        // Tested again after the waits, since an account can be disabled while its vehicles are
        // loading.
        if (isVehicleAccountEnabled(vehicle))
            merged.append(vehicle);
    }
    co_return dedupeLiveVehicles(merged);
}

// All lookups are started before the first is awaited, and label i belongs to vehicle i. An empty
// label or a failed lookup leaves the address as it was.
QCoro::Task<QList<GpsVehicle>> ScopedGpsAccountRegistry::fillVehicleAddresses(QList<GpsVehicle> vehicles)
{
    if (vehicles.isEmpty() || !m_placeLabel)
        co_return vehicles;
    std::vector<QCoro::Task<std::optional<QString>>> labels;
    labels.reserve(size_t(vehicles.size()));
    for (const GpsVehicle& vehicle : vehicles)
        labels.push_back(m_placeLabel(vehicle.position.latitude, vehicle.position.longitude));
    for (qsizetype i = 0; i < vehicles.size(); ++i) {
        std::optional<QString> label;
        try {
            label = co_await labels[size_t(i)];
        } catch (...) {
            // The provider's address stays.
        }
        if (label)
            vehicles[i].address = *label;
    }
    co_return vehicles;
}

// An account that is not in the map counts as not default.
QList<GpsVehicle> ScopedGpsAccountRegistry::dedupeLiveVehicles(const QList<GpsVehicle>& vehicles) const
{
    return mergeAccountVehicles(vehicles, [this](const QString& accountId) {
        const auto it = m_accounts.constFind(accountId);
        return it != m_accounts.cend() && it->isDefault;
    });
}

// A vehicle is hidden only if its account is known and disabled. One without an account id, or
// with an id the registry does not know, counts as enabled.
bool ScopedGpsAccountRegistry::isVehicleAccountEnabled(const GpsVehicle& vehicle) const
{
    if (!vehicle.accountId)
        return true;
    const auto it = m_accounts.constFind(*vehicle.accountId);
    return it == m_accounts.cend() || it->isEnabled;
}

} // namespace quorvane
