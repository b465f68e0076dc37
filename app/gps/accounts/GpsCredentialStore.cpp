/*
 * Keeps one user's GPS accounts for one company: the account list, the automatic sign-in ids and a
 * flag that turns automatic sign-in off go to the preferences, passwords to the secure storage.
 * The scope text is part of these keys, and an inactive scope makes reads come back empty while
 * most writes throw. List changes run as load, edit, write under a lock, so two overlapping edits
 * cannot overwrite one another. The store may be destroyed while a coroutine is suspended, so a
 * lifetime ticket is taken up front and checked before members are used again. Reading, saving or
 * deleting a password first requires the earlier storage layout to have been removed.
 */
#include "gps/accounts/GpsCredentialStore.h"

#include "core/models/RecordJson.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Json.h"
#include "core/runtime/JsonReader.h"
#include "core/runtime/OwnerGone.h"
#include "domain/catalogue/DomainErrors.h"
#include "gps/history/GpsSharedResult.h"

#include <QDebug>
#include <QSet>
#include <QUrl>

#include <utility>

namespace quorvane {

namespace {

// The first three keys are completed with the scope by scopedKey. The last two are used bare, so
// the removal of the earlier layout is recorded once per preference store, whichever user or
// company triggered it.
const QString kAccountsKey = QStringLiteral("gps_v2_accounts_metadata");
const QString kAutoLoginKey = QStringLiteral("gps_v2_auto_login_account_ids");
const QString kAutoLoginDisabledKey = QStringLiteral("gps_v2_auto_login_disabled");
const QString kUpgradedKey = QStringLiteral("gps_storage_upgrade_v2");
const QString kPendingDeletionsKey = QStringLiteral("gps_v2_legacy_deletion_keys");

// Reads a JSON array of texts leniently: a missing, empty or unparsable value gives an empty list,
// and items that are not strings are skipped, so ["a", 5, "b"] reads as a and b.
QStringList storedTextList(const PreferenceStore& preferences, const QString& key)
{
    const std::optional<QString> text = preferences.readString(key);
    QStringList out;
    if (!text || text->isEmpty())
        return out;
    const Json json = parseJsonOrDiscarded(text->toUtf8());
    if (!json.is_array())
        return out;
    for (const Json& item : json) {
        if (item.is_string())
            out.append(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

// Returns the result of the write, so the caller decides whether a failure matters; an empty list
// is stored as an empty array, not removed.
bool writeTextList(PreferenceStore& preferences, const QString& key, const QStringList& values)
{
    Json json = Json::array();
    for (const QString& value : values)
        json.push_back(value.toStdString());
    return preferences.writeString(key, QString::fromUtf8(dumpJson(json)));
}

// All or nothing: one entry that fromJson rejects discards the whole list. None means unreadable,
// which differs from a valid empty array.
std::optional<QList<GpsAccount>> decodeAccounts(const QString& text)
{
    const Json json = parseJsonOrDiscarded(text.toUtf8());
    if (!json.is_array())
        return std::nullopt;
    QList<GpsAccount> accounts;
    try {
        // Taken by value because the renaming below changes the item. A current spelling that is
        // already present wins and the old key is then left alone: {"is_default": true} becomes
        // {"isDefault": true}.
        for (Json item : json) {
            // Lists saved before the accounts were kept under their field names spell the keys
            // in snake case; they read the same.
            if (item.is_object())
                for (const auto& [old, current] : {std::pair{"is_default", "isDefault"}, std::pair{"is_enabled", "isEnabled"},
                         std::pair{"last_login", "lastLogin"}, std::pair{"created_at", "createdAt"}})
                    if (item.contains(old) && !item.contains(current)) {
                        item[current] = item[old];
                        item.erase(old);
                    }
            accounts.append(records::fromJson<GpsAccount>(item));
        }
    } catch (...) {
        return std::nullopt;
    }
    return accounts;
}

// One removal of the earlier layout runs in the process at a time.
std::shared_ptr<GpsSharedResult<void>>& legacyRemovalSlot()
{
    // Static, so stores of different scopes find the same running removal instead of starting a
    // second one over the same keys.
    static std::shared_ptr<GpsSharedResult<void>> slot;
    return slot;
}

// The removal is tied to this process-long guard rather than to a store, so its ticket does not
// end with the store that happened to start it.
AsyncGuard& legacyRemovalOwner()
{
    static AsyncGuard owner;
    return owner;
}

// Deletes the keys of the earlier layout from the preferences and the passwords they point to from
// the secure storage. It can be repeated after a failure: names not yet confirmed as deleted stay
// in the pending list. The preferences are held by shared pointer, so they survive the store that
// started the run.
QCoro::Task<void> removeLegacyGpsStorage(std::shared_ptr<PreferenceStore> preferences, SecureKeyValueStore& secure)
{
    const QString metadataPrefix = QStringLiteral("gps_accounts_metadata");
    QStringList legacy;
    for (const QString& key : preferences->keys()) {
        // None of these patterns matches a current key, because those begin with "gps_v2_". A new
        // key must keep out of these prefixes or the removal would delete it.
        if (key.startsWith(QLatin1String("gps_cred_")) || key.startsWith(metadataPrefix)
            || key.startsWith(QLatin1String("gps_auto_login_")) || key == QLatin1String("gps_encryption_key")
            || key == QLatin1String("gps_legacy_scope_claimed_by"))
            legacy.append(key);
    }
    QStringList secrets;
    const auto addSecret = [&secrets](const QString& key) {
        if (!secrets.contains(key))
            secrets.append(key);
    };
    for (const QString& key : legacy) {
        if (!key.startsWith(metadataPrefix))
            continue;
        // The text after the prefix belongs to the password key as well: an account with id 7
        // listed under "gps_accounts_metadata.x" gives "gps_cred_7.x".
        const QString suffix = key.mid(metadataPrefix.size());
        const std::optional<QString> value = preferences->readString(key);
        if (!value || value->isEmpty())
            continue;
        if (const auto accounts = decodeAccounts(*value)) {
            for (const GpsAccount& account : *accounts)
                addSecret(QLatin1String("gps_cred_") + account.id + suffix);
        }
    }
    // Password keys can also appear among the preferences themselves; their names are added in
    // case no readable account list mentions them.
    for (const QString& key : legacy) {
        if (key.startsWith(QLatin1String("gps_cred_")))
            addSecret(key);
    }
    // Has to follow the loops above, since it erases the account lists from which the password
    // names are derived.
    for (const QString& key : legacy)
        preferences->remove(key);
    // Adds the names an earlier, failed run left behind; their account lists may already be gone,
    // so they could not be derived again.
    for (const QString& key : storedTextList(*preferences, kPendingDeletionsKey))
        addSecret(key);
    // Written before the first secure removal, so that a run which stops halfway can be resumed
    // from this list.
    if (!writeTextList(*preferences, kPendingDeletionsKey, secrets))
        throw GpsCredentialStorageUnavailableException();
    try {
        for (const QString& key : secrets) {
            auto removing = secure.remove(key);
            if (!co_await std::move(removing))
                throw GpsCredentialStorageUnavailableException();
        }
    } catch (...) {
        throw GpsCredentialStorageUnavailableException();
    }
    // The finished flag comes last, and the short circuit skips it if the pending list cannot be
    // removed. Until it is set, hasUpgraded stays false and a later call runs the removal again.
    if (!preferences->remove(kPendingDeletionsKey) || !preferences->writeString(kUpgradedKey, QStringLiteral("true")))
        throw GpsCredentialStorageUnavailableException();
}

// Accepts the flag as text or as a boolean; the removal above writes the text form.
bool hasUpgraded(const PreferenceStore& preferences)
{
    return preferences.readString(kUpgradedKey) == QStringLiteral("true") || preferences.readBool(kUpgradedKey) == true;
}

} // namespace

// Percent-encodes the UTF-8 bytes, leaving letters, digits, - . _ ~ and the listed marks as they
// are: "a b/1" becomes "a%20b%2F1". The result is part of stored keys, so a different encoding
// would no longer find existing entries.
QString encodeUriComponent(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

// Company 12 and user 7 give "company_12.user_7". If either id is missing or empty the result is
// "guest", which isScopeActive rejects, so nothing is stored for a guest.
QString gpsStorageScopeKey(const std::optional<QString>& userId, const std::optional<QString>& companyId)
{
    if (!userId || userId->isEmpty() || !companyId || companyId->isEmpty())
        return QStringLiteral("guest");
    return QLatin1String("company_") + encodeUriComponent(*companyId) + QLatin1String(".user_") + encodeUriComponent(*userId);
}

// Waits by suspending, not by blocking the thread. After a wait the flag is still set from the
// previous holder, so it is set here only on the free path.
QCoro::Task<GpsListEditLock::Held> GpsListEditLock::acquire()
{
    if (m_held) {
        Turn turn(this);
        co_await turn;
    } else {
        m_held = true;
    }
    co_return Held(this);
}

void GpsListEditLock::release()
{
    if (m_waiting.empty()) {
        m_held = false;
        return;
    }
    // The next in line holds it now.
    const std::coroutine_handle<> next = m_waiting.front();
    // Taken off the queue before resuming, because the resumed coroutine runs inside this call and
    // may release the lock itself. m_held stays true throughout, so a newcomer queues instead of
    // slipping in between.
    m_waiting.pop_front();
    next.resume();
}

GpsCredentialStore::GpsCredentialStore(QString scope, MembershipCheck membership, PreferenceStoreFactory preferences,
    SecureKeyValueStore& secure, Clock& clock)
    : m_scope(std::move(scope))
    , m_membership(std::move(membership))
    , m_openPreferences(std::move(preferences))
    , m_secure(secure)
    , m_clock(clock)
{
}

// Asked afresh on each call, since membership can change while a coroutine waits. Without a
// membership check the scope counts as inactive.
bool GpsCredentialStore::isScopeActive() const
{
    return !m_disposed && m_scope.startsWith(QLatin1String("company_")) && m_scope.contains(QLatin1String(".user_"))
        && m_membership && m_membership();
}

void GpsCredentialStore::requireActiveScope() const
{
    if (!isScopeActive())
        throw GpsCredentialStorageUnavailableException();
}

// For example "gps_v2_accounts_metadata.company_12.user_7".
QString GpsCredentialStore::scopedKey(const QString& base) const
{
    return base + u'.' + m_scope;
}

// Builds the key from its arguments alone, so deleteCredentials can use it with a copied scope.
// The provider is part of the key, which keeps equal account ids of two providers apart.
QString GpsCredentialStore::gpsCredentialKey(const QString& scope, GpsProvider provider, const QString& accountId)
{
    return QLatin1String("gps_v2_cred.") + scope + u'.' + enumName(provider) + u'.' + encodeUriComponent(accountId);
}

// Opens the preferences on first use and throws when the scope is inactive, before or after the
// wait. Once it returns with the store still alive, m_preferences is set.
QCoro::Task<void> GpsCredentialStore::ensureOpen()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    requireActiveScope();
    if (!m_preferences) {
        auto opening = m_openPreferences();
        std::shared_ptr<PreferenceStore> opened = co_await std::move(opening);
        throwIfOwnerGone(alive);
        // Two callers may both have found no preferences and opened them; the first result is
        // kept, so later callers share one object.
        if (!m_preferences)
            m_preferences = std::move(opened);
    }
    requireActiveScope();
}

// Runs the removal of the earlier layout unless it is recorded as finished, joining a run already
// in progress. A failure reaches the caller and leaves the flag unset, so the next call tries
// again.
QCoro::Task<void> GpsCredentialStore::upgradeGpsStorageOnce()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    if (!hasUpgraded(*m_preferences)) {
        std::shared_ptr<GpsSharedResult<void>> running = legacyRemovalSlot();
        if (!running) {
            running = GpsSharedResult<void>::start(legacyRemovalOwner().ticket(),
                removeLegacyGpsStorage(m_preferences, m_secure));
            // A run that ended without suspending has nobody left to share it, so it does not
            // enter the slot.
            if (!running->isDone())
                legacyRemovalSlot() = running;
        }
        std::exception_ptr failure;
        try {
            auto waiting = GpsSharedResult<void>::wait(running);
            co_await std::move(waiting);
        } catch (...) {
            // Held back so that the slot is cleared first; otherwise a failed run would stay there
            // and later callers would join it instead of starting a new one.
            failure = std::current_exception();
        }
        // Several waiters pass here. The comparison keeps a late one from clearing a newer run
        // that has taken the slot since.
        if (legacyRemovalSlot() == running)
            legacyRemovalSlot().reset();
        if (failure)
            std::rethrow_exception(failure);
        throwIfOwnerGone(alive);
    }
    requireActiveScope();
}

// An inactive scope gives an empty list, but a scope that ends during the waits throws. Text that
// cannot be decoded also reads as an empty list.
QCoro::Task<QList<GpsAccount>> GpsCredentialStore::loadAccounts()
{
    if (!isScopeActive())
        co_return QList<GpsAccount>();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    try {
        auto upgrading = upgradeGpsStorageOnce();
        co_await std::move(upgrading);
    } catch (...) {
        // Tried again by the next call.
    }
    // Needed after the catch above, which also swallows the error of an ended store; the lines
    // below use members.
    throwIfOwnerGone(alive);
    requireActiveScope();
    const std::optional<QString> text = m_preferences->readString(scopedKey(kAccountsKey));
    if (!text || text->isEmpty())
        co_return QList<GpsAccount>();
    co_return decodeAccounts(*text).value_or(QList<GpsAccount>());
}

// Replaces the whole stored list, so callers go through editAccounts, which holds the lock. If the
// scope ends by the last check the caller gets an exception although the text has been written.
QCoro::Task<void> GpsCredentialStore::writeAccounts(QList<GpsAccount> accounts)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    Json json = Json::array();
    for (const GpsAccount& account : accounts)
        json.push_back(records::toJson(account));
    if (!m_preferences->writeString(scopedKey(kAccountsKey), QString::fromUtf8(dumpJson(json))))
        throw GpsCredentialStorageUnavailableException();
    requireActiveScope();
}

// The lock is held from before the load until after the write. The edit returns false to skip
// writing. With an inactive scope the load gives an empty list and an edit that returns true then
// fails in writeAccounts.
QCoro::Task<void> GpsCredentialStore::editAccounts(std::function<bool(QList<GpsAccount>&)> edit)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto taking = m_accountsLock.acquire();
    const GpsListEditLock::Held held = co_await std::move(taking);
    throwIfOwnerGone(alive);
    auto loading = loadAccounts();
    QList<GpsAccount> accounts = co_await std::move(loading);
    if (!edit(accounts))
        co_return;
    throwIfOwnerGone(alive);
    auto writing = writeAccounts(std::move(accounts));
    co_await std::move(writing);
}

// Matches by id alone: a known account is replaced in its place, which keeps the list order, and a
// new one goes to the end.
QCoro::Task<void> GpsCredentialStore::upsertAccount(GpsAccount account)
{
    auto editing = editAccounts([account](QList<GpsAccount>& accounts) {
        const auto same = std::find_if(accounts.begin(), accounts.end(), [&](const GpsAccount& a) { return a.id == account.id; });
        if (same != accounts.end())
            *same = account;
        else
            accounts.append(account);
        return true;
    });
    co_await std::move(editing);
}

QCoro::Task<void> GpsCredentialStore::removeAccount(QString accountId)
{
    auto editing = editAccounts([accountId](QList<GpsAccount>& accounts) {
        accounts.removeIf([&](const GpsAccount& a) { return a.id == accountId; });
        return true;
    });
    co_await std::move(editing);
}

QCoro::Task<void> GpsCredentialStore::touchLastLogin(QString accountId)
{
    // The time is taken when the call starts, not after waiting for the lock. An unknown id writes
    // nothing, so an account removed meanwhile is not brought back.
    auto editing = editAccounts([accountId, now = m_clock.now()](QList<GpsAccount>& accounts) {
        const auto same = std::find_if(accounts.begin(), accounts.end(), [&](const GpsAccount& a) { return a.id == accountId; });
        if (same == accounts.end())
            return false;
        same->lastLogin = now;
        return true;
    });
    co_await std::move(editing);
}

QCoro::Task<QStringList> GpsCredentialStore::readAutoLoginIds()
{
    if (!isScopeActive())
        co_return QStringList();
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    co_return storedTextList(*m_preferences, scopedKey(kAutoLoginKey));
}

QCoro::Task<QStringList> GpsCredentialStore::readAutoLoginAccountIds()
{
    auto reading = readAutoLoginIds();
    co_return co_await std::move(reading);
}

// Requires m_preferences to be open, which editAutoLoginIds ensures by reading first. An empty
// list removes the key, and a missing key reads as an empty list again.
void GpsCredentialStore::storeAutoLoginIds(const QStringList& ids)
{
    const bool stored = ids.isEmpty() ? m_preferences->remove(scopedKey(kAutoLoginKey))
                                      : writeTextList(*m_preferences, scopedKey(kAutoLoginKey), ids);
    if (!stored)
        throw GpsCredentialStorageUnavailableException();
}

// Unlike editAccounts, it returns quietly when the scope is inactive.
QCoro::Task<void> GpsCredentialStore::editAutoLoginIds(std::function<bool(QStringList& ids)> change)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto taking = m_autoLoginLock.acquire();
    const GpsListEditLock::Held held = co_await std::move(taking);
    throwIfOwnerGone(alive);
    if (!isScopeActive())
        co_return;
    auto reading = readAutoLoginIds();
    QStringList ids = co_await std::move(reading);
    throwIfOwnerGone(alive);
    // The scope is asked again because it may have ended during the read; nothing suspends between
    // this check and the write.
    if (!isScopeActive() || !change(ids))
        co_return;
    storeAutoLoginIds(ids);
}

QCoro::Task<void> GpsCredentialStore::addAutoLoginAccount(QString accountId)
{
    auto editing = editAutoLoginIds([accountId](QStringList& ids) {
        if (ids.contains(accountId))
            return false;
        ids.append(accountId);
        return true;
    });
    co_await std::move(editing);
}

QCoro::Task<void> GpsCredentialStore::removeAutoLoginAccount(QString accountId)
{
    auto editing = editAutoLoginIds([accountId](QStringList& ids) {
        ids.removeAll(accountId);
        return true;
    });
    co_await std::move(editing);
}

QCoro::Task<bool> GpsCredentialStore::isAutoLoginDisabled()
{
    // Without an active scope the answer is "disabled", so a caller that asks first does not sign
    // in automatically.
    if (!isScopeActive())
        co_return true;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    co_return m_preferences->readString(scopedKey(kAutoLoginDisabledKey)) == QStringLiteral("true");
}

QCoro::Task<void> GpsCredentialStore::setAutoLoginDisabled(bool disabled)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto opening = ensureOpen();
    co_await std::move(opening);
    throwIfOwnerGone(alive);
    // Only the disabled state is stored; enabling removes the key, and a missing key reads as
    // enabled.
    const bool stored = disabled ? m_preferences->writeString(scopedKey(kAutoLoginDisabledKey), QStringLiteral("true"))
                                 : m_preferences->remove(scopedKey(kAutoLoginDisabledKey));
    if (!stored)
        throw GpsCredentialStorageUnavailableException();
}

// Stricter than loadAccounts, which ignores a failed removal of the earlier layout: here that
// failure throws, so passwords are not touched until the removal has succeeded.
QCoro::Task<QList<GpsAccount>> GpsCredentialStore::upgradedAccounts()
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto upgrading = upgradeGpsStorageOnce();
    co_await std::move(upgrading);
    throwIfOwnerGone(alive);
    auto loading = loadAccounts();
    co_return co_await std::move(loading);
}

QCoro::Task<std::optional<GpsCredentials>> GpsCredentialStore::readCredentials(QString accountId, QString username)
{
    if (!isScopeActive())
        co_return std::nullopt;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        auto loading = upgradedAccounts();
        const QList<GpsAccount> accounts = co_await std::move(loading);
        throwIfOwnerGone(alive);
        QList<GpsAccount> matching;
        for (const GpsAccount& account : accounts) {
            if (account.id == accountId && account.username == username)
                matching.append(account);
        }
        // Id and username must point to exactly one account. Two entries that agree in both, say
        // under different providers, would leave the password key ambiguous, so none is returned.
        if (matching.size() != 1)
            co_return std::nullopt;
        const GpsAccount account = matching.first();
        auto reading = m_secure.read(gpsCredentialKey(m_scope, account.provider, account.id));
        const std::optional<QString> stored = co_await std::move(reading);
        throwIfOwnerGone(alive);
        if (!isScopeActive() || !stored)
            co_return std::nullopt;
        const Json json = parseJsonOrDiscarded(stored->toUtf8());
        if (!json.is_object())
            co_return std::nullopt;
        const JsonReader saved(json);
        // The saved entry repeats username and provider, so a password stored for an earlier login
        // under the same account id is not handed out for the present one.
        if (saved.textOr("username") != username || saved.textOr("provider") != enumName(account.provider))
            co_return std::nullopt;
        GpsCredentials credentials;
        credentials.accountId = account.id;
        credentials.username = username;
        credentials.password = saved.textOr("password");
        // None means no usable password is saved; a failing storage throws instead. OwnerGoneError
        // passes unchanged, so callers can tell an ended store from unavailable storage.
        co_return credentials;
    } catch (const OwnerGoneError&) {
        throw;
    } catch (...) {
        throw GpsCredentialStorageUnavailableException();
    }
}

// The account must already be in the stored list with the same id and username, so upsertAccount
// has to finish first; otherwise this throws.
QCoro::Task<void> GpsCredentialStore::saveCredentials(GpsCredentials credentials)
{
    // The secure storage is the application's and outlives the store.
    SecureKeyValueStore& secure = m_secure;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        auto loading = upgradedAccounts();
        const QList<GpsAccount> accounts = co_await std::move(loading);
        throwIfOwnerGone(alive);
        const auto account = std::find_if(accounts.cbegin(), accounts.cend(), [&](const GpsAccount& a) {
            return a.id == credentials.accountId && a.username == credentials.username;
        });
        if (account == accounts.cend())
            throw GpsCredentialStorageUnavailableException();
        const QString key = gpsCredentialKey(m_scope, account->provider, account->id);
        requireActiveScope();
        Json value{{"username", credentials.username.toStdString()}, {"password", credentials.password.toStdString()},
            {"provider", enumName(account->provider).toStdString()}};
        auto writing = secure.write(key, QString::fromUtf8(dumpJson(value)));
        co_await std::move(writing);
        // The ticket is tested first because isScopeActive reads members, which are gone if the
        // store has ended. The key and the secure storage reference are locals for the same
        // reason.
        if (!alive || !isScopeActive()) {
            // Written for a user or company that is no longer signed in (or whose store ended with
            // the account): take it back.
            auto removing = secure.remove(key);
            co_await std::move(removing);
            throwIfOwnerGone(alive);
            throw GpsCredentialStorageUnavailableException();
        }
    } catch (const OwnerGoneError&) {
        throw;
    } catch (...) {
        throw GpsCredentialStorageUnavailableException();
    }
}

QCoro::Task<void> GpsCredentialStore::deleteCredentials(QString accountId)
{
    // The reference and the scope are copied to locals so that the loop can finish deleting even
    // if the store ends during a removal; lifetime and scope are checked afterwards.
    SecureKeyValueStore& secure = m_secure;
    const QString scope = m_scope;
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    try {
        auto loading = upgradedAccounts();
        const QList<GpsAccount> accounts = co_await std::move(loading);
        for (const GpsAccount& account : accounts) {
            // Matches by id alone, so entries with this id under several providers each lose their
            // password.
            if (account.id != accountId)
                continue;
            auto removing = secure.remove(gpsCredentialKey(scope, account.provider, account.id));
            if (!co_await std::move(removing))
                throw GpsCredentialStorageUnavailableException();
        }
        throwIfOwnerGone(alive);
        requireActiveScope();
    } catch (const OwnerGoneError&) {
        throw;
    } catch (...) {
        throw GpsCredentialStorageUnavailableException();
    }
}

// The password goes first because deleteCredentials finds the provider for its key in the account
// list; with the account already removed it would match nothing and leave the password behind. A
// failing step throws and the later ones do not run.
QCoro::Task<void> GpsCredentialStore::forgetAccount(QString accountId)
{
    const AsyncGuard::Ticket alive = m_lifetime.ticket();
    auto deleting = deleteCredentials(accountId);
    co_await std::move(deleting);
    throwIfOwnerGone(alive);
    auto removing = removeAccount(accountId);
    co_await std::move(removing);
    throwIfOwnerGone(alive);
    auto dropping = removeAutoLoginAccount(accountId);
    co_await std::move(dropping);
}

} // namespace quorvane
