#pragma once

// Where the signed-in session and the PKCE code verifier live: the platform's secure storage.
// Values that earlier installations left in the plain preferences are moved into it the first
// time they are needed, with a read-back check and a rollback.

#include "core/backend/AuthStorage.h"
#include "core/backend/SecureKeyValueStore.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace quorvane {

// "sb-" + the first label of the backend host + "-auth-token".
QString authSessionStorageKey(const QUrl& backendUrl);

inline constexpr char kPkceSecureKeyPrefix[] = "quorvane.auth.pkce.";
inline constexpr char kDeletionFailedMessage[] = "Owned auth-storage deletion failed.";
inline constexpr char kSessionMigrationMismatchMessage[] =
    "Secure auth-session migration verification failed.";
inline constexpr char kPkceMigrationMismatchMessage[] = "Secure PKCE migration verification failed.";

// The session store: the session text under the session key.
class OwnedSessionStore final : public AuthSessionStorage {
public:
    // The stores must outlive this one. A legacy secure store (an older layout) is optional.
    OwnedSessionStore(QString key, PreferenceKeyValueStore& preferences, SecureKeyValueStore& secure,
        SecureKeyValueStore* legacySecure = nullptr);

    // Moves a session left by an earlier installation into the secure store, once per process.
    // A failure (a store error, a delete that did not happen) leaves it to be tried again.
    QCoro::Task<void> migrateStoredSessionOnce();
    bool isMigrated() const { return m_migrated; }

    QCoro::Task<void> initialize() override;
    QCoro::Task<bool> hasSession() override;
    // The preferences' text (a rolled-back migration keeps serving it), else the secure store's,
    // else the legacy secure store's. An empty text is a text.
    QCoro::Task<std::optional<QString>> readSession() override;
    QCoro::Task<void> writeSession(QString session) override;
    QCoro::Task<void> removeSession() override;

    const QString& key() const { return m_key; }

private:
    // Copies `value` into the secure store and reads it back; only a verified copy lets the
    // source be deleted, otherwise the copy is deleted and the source stays.
    QCoro::Task<void> moveIntoSecure(QString value, bool fromPreferences);

    QString m_key;
    PreferenceKeyValueStore& m_preferences;
    SecureKeyValueStore& m_secure;
    SecureKeyValueStore* m_legacySecure;
    bool m_migrated = false;
};

// The PKCE verifier store: one value, the verifier, whatever key the client names.
class OwnedPkceVerifierStore final : public AuthPkceStorage {
public:
    OwnedPkceVerifierStore(PreferenceKeyValueStore& preferences, SecureKeyValueStore& secure);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
    // Deletes the verifier under every key it was ever asked for.
    QCoro::Task<void> clear();

private:
    QString m_secureKey;
    PreferenceKeyValueStore& m_preferences;
    SecureKeyValueStore& m_secure;
    QSet<QString> m_recordedKeys;
};

// Both stores, built once per process and handed to the backend client.
class OwnedAuthStorage {
public:
    OwnedAuthStorage(const QUrl& backendUrl, PreferenceKeyValueStore& preferences,
        SecureKeyValueStore& secure);

    OwnedSessionStore& sessionStore() { return m_session; }
    OwnedPkceVerifierStore& pkceStore() { return m_pkce; }

    QCoro::Task<void> migrateStoredSessionOnce() { return m_session.migrateStoredSessionOnce(); }

    // Empties both stores; both are attempted, the first failure is raised after both.
    QCoro::Task<void> clear();

private:
    OwnedSessionStore m_session;
    OwnedPkceVerifierStore m_pkce;
};

} // namespace quorvane
