#pragma once

// The GPS logins of one company and one user on this computer: the connected accounts and the
// auto-login list in the local preferences, each password only in the secure storage
// ("gps_v2_cred.<scope>.<provider>.<encoded account id>"). Every key carries the scope, and the
// store refuses to work once the signed-in user or company no longer matches it: reads are empty,
// writes fail with GpsCredentialStorageUnavailableException. Edits of the two lists run one after
// the other, so that two quick connects never drop one another's account. Once per installation it
// deletes every key of the earlier, unscoped layout.

#include "core/backend/SecureKeyValueStore.h"
#include "core/runtime/AsyncGuard.h"
#include "core/runtime/Clock.h"
#include "core/runtime/PreferenceStore.h"
#include "domain/catalogue/GpsCredentials.h"
#include "domain/catalogue/GpsRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

// "company_<company id>.user_<user id>", both encoded as URI components; "guest" when either is
// missing or empty.
QString gpsStorageScopeKey(const std::optional<QString>& userId, const std::optional<QString>& companyId);
// An id as a URI component: letters, digits and - _ . ! ~ * ' ( ) kept, every other byte %XX.
QString encodeUriComponent(const QString& text);

// One holder at a time; the others wait in the order they came.
class GpsListEditLock {
public:
    class Held {
    public:
        explicit Held(GpsListEditLock* lock) : m_lock(lock), m_lockAlive(lock->m_lifetime.ticket()) {}
        Held(Held&& other) noexcept : m_lock(std::exchange(other.m_lock, nullptr)), m_lockAlive(std::move(other.m_lockAlive)) {}
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        Held& operator=(Held&&) = delete;
        // A holder may end after the lock (its store went with the account): nothing is left to hand on.
        ~Held()
        {
            if (m_lock && m_lockAlive)
                m_lock->release();
        }

    private:
        GpsListEditLock* m_lock;
        AsyncGuard::Ticket m_lockAlive;
    };

    QCoro::Task<Held> acquire();

private:
    struct Turn {
        explicit Turn(GpsListEditLock* l) : lock(l) {}
        GpsListEditLock* lock;
        bool await_ready() const noexcept { return !lock->m_held; }
        void await_suspend(std::coroutine_handle<> waiting) { lock->m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };
    void release();

    bool m_held = false;
    std::deque<std::coroutine_handle<>> m_waiting;
    AsyncGuard m_lifetime;
};

class GpsCredentialStore {
public:
    using MembershipCheck = std::function<bool()>;

    GpsCredentialStore(QString scope, MembershipCheck membership, PreferenceStoreFactory preferences,
        SecureKeyValueStore& secure, Clock& clock);

    const QString& scope() const { return m_scope; }
    // Not disposed, a "company_….user_…" scope, and the membership check holds.
    bool isScopeActive() const;
    void requireActiveScope() const;
    QString scopedKey(const QString& base) const;
    void markDisposed() { m_disposed = true; }

    QCoro::Task<void> ensureOpen();
    QCoro::Task<void> upgradeGpsStorageOnce();

    QCoro::Task<QList<GpsAccount>> loadAccounts();
    QCoro::Task<void> upsertAccount(GpsAccount account);
    QCoro::Task<void> removeAccount(QString accountId);
    QCoro::Task<void> touchLastLogin(QString accountId);
    QCoro::Task<QStringList> readAutoLoginAccountIds();
    QCoro::Task<void> addAutoLoginAccount(QString accountId);
    QCoro::Task<void> removeAutoLoginAccount(QString accountId);
    QCoro::Task<bool> isAutoLoginDisabled();
    QCoro::Task<void> setAutoLoginDisabled(bool disabled);
    QCoro::Task<std::optional<GpsCredentials>> readCredentials(QString accountId, QString username);
    QCoro::Task<void> saveCredentials(GpsCredentials credentials);
    QCoro::Task<void> deleteCredentials(QString accountId);
    QCoro::Task<void> forgetAccount(QString accountId);

    // "gps_v2_cred.<scope>.<provider member name>.<encoded account id>"
    static QString gpsCredentialKey(const QString& scope, GpsProvider provider, const QString& accountId);

private:
    QCoro::Task<void> writeAccounts(QList<GpsAccount> accounts);
    // One read-change-write of the account list at a time; `edit` says whether to write.
    QCoro::Task<void> editAccounts(std::function<bool(QList<GpsAccount>&)> edit);
    // The stored accounts once the earlier layout is gone.
    QCoro::Task<QList<GpsAccount>> upgradedAccounts();
    QCoro::Task<QStringList> readAutoLoginIds();
    void storeAutoLoginIds(const QStringList& ids);
    // Under the list's lock, while the scope stays active: the stored ids read, handed to `change`,
    // and written back when it says they changed.
    QCoro::Task<void> editAutoLoginIds(std::function<bool(QStringList& ids)> change);

    QString m_scope;
    MembershipCheck m_membership;
    bool m_disposed = false;
    PreferenceStoreFactory m_openPreferences;
    std::shared_ptr<PreferenceStore> m_preferences;
    SecureKeyValueStore& m_secure;
    Clock& m_clock;
    GpsListEditLock m_accountsLock;
    GpsListEditLock m_autoLoginLock;
    // The store ends with the account's GPS registry: each step after a wait touches it only while
    // this holds, and fails with OwnerGoneError otherwise.
    AsyncGuard m_lifetime;
};

} // namespace quorvane
