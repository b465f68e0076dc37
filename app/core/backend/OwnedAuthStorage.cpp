/*
 * Keeps the session and the PKCE verifier in the secure store and moves values found in the plain
 * preferences there when they are first needed. A move writes, reads back and compares before it
 * deletes the source, so an interrupted one leaves the source readable. Deletions go through
 * deleteOrFail, which turns a refusal into an exception. The removing methods attempt each
 * deletion even after a failure, keep the first exception and rethrow it at the end.
 */
#include "core/backend/OwnedAuthStorage.h"

#include "core/runtime/AppErrors.h"

namespace quorvane {

namespace {

// A store reports a refused deletion as false; throwing lets callers handle it like any other
// store error.
QCoro::Task<void> deleteOrFail(SecureKeyValueStore& store, QString key)
{
    const bool deleted = co_await store.remove(std::move(key));
    if (!deleted)
        throw StateError(QString::fromLatin1(kDeletionFailedMessage));
}

QCoro::Task<void> deleteOrFail(PreferenceKeyValueStore& store, QString key)
{
    const bool deleted = co_await store.remove(std::move(key));
    if (!deleted)
        throw StateError(QString::fromLatin1(kDeletionFailedMessage));
}

} // namespace

// For a host with the labels abc, backend and net the key is sb-abc-auth-token. Only the first
// label counts, and a different key would no longer find sessions already stored.
QString authSessionStorageKey(const QUrl& backendUrl)
{
    const QString host = backendUrl.host();
    return QStringLiteral("sb-") + host.section(QLatin1Char('.'), 0, 0) + QStringLiteral("-auth-token");
}

// ---- session store ----------------------------------------------------------------------------

OwnedSessionStore::OwnedSessionStore(QString key, PreferenceKeyValueStore& preferences,
    SecureKeyValueStore& secure, SecureKeyValueStore* legacySecure)
    : m_key(std::move(key))
    , m_preferences(preferences)
    , m_secure(secure)
    , m_legacySecure(legacySecure)
{
}

// With fromPreferences false, m_legacySecure must be set, since it is dereferenced as the source.
// A copy that fails verification is rolled back without an exception, unless its deletion fails
// too.
QCoro::Task<void> OwnedSessionStore::moveIntoSecure(QString value, bool fromPreferences)
{
    // Carries the outcome out of the try block, because C++ does not allow co_await inside a catch
    // handler.
    bool verified = false;
    try {
        co_await m_secure.write(m_key, value);
        const std::optional<QString> readBack = co_await m_secure.read(m_key);
        // Also catches a value that is missing after the write: an empty optional differs from any
        // text.
        if (readBack != value)
            throw StateError(QString::fromLatin1(kSessionMigrationMismatchMessage));
        verified = true;
    } catch (...) {
        // Not verified: the copy goes, the original stays where it was for the next attempt.
    }
    if (!verified) {
        co_await deleteOrFail(m_secure, m_key);
        co_return;
    }
    // The source goes last. If this deletion throws, both copies exist and the next attempt
    // repeats the move from the source.
    if (fromPreferences)
        co_await deleteOrFail(m_preferences, m_key);
    else
        co_await deleteOrFail(*m_legacySecure, m_key);
}

QCoro::Task<void> OwnedSessionStore::migrateStoredSessionOnce()
{
    // The flag is set only where the method completes, so an exception on the way leaves the
    // migration to be run again.
    if (m_migrated)
        co_return;
    // The preferences are looked at first, and a value there overwrites what the secure store
    // holds.
    const std::optional<QString> plain = co_await m_preferences.read(m_key);
    if (plain) {
        co_await moveIntoSecure(*plain, true);
        if (m_legacySecure)
            co_await deleteOrFail(*m_legacySecure, m_key);
        m_migrated = true;
        co_return;
    }
    const std::optional<QString> secure = co_await m_secure.read(m_key);
    // The secure store already has the session, so a legacy copy is deleted without being read.
    if (secure) {
        if (m_legacySecure)
            co_await deleteOrFail(*m_legacySecure, m_key);
    } else if (m_legacySecure) {
        const std::optional<QString> legacy = co_await m_legacySecure->read(m_key);
        if (legacy)
            co_await moveIntoSecure(*legacy, false);
    }
    m_migrated = true;
}

QCoro::Task<void> OwnedSessionStore::initialize()
{
    return migrateStoredSessionOnce();
}

QCoro::Task<std::optional<QString>> OwnedSessionStore::readSession()
{
    // An exception from the migration reaches the caller before anything is read.
    if (!m_migrated)
        co_await migrateStoredSessionOnce();
    std::optional<QString> value = co_await m_preferences.read(m_key);
    if (value)
        co_return value;
    value = co_await m_secure.read(m_key);
    if (value || !m_legacySecure)
        co_return value;
    value = co_await m_legacySecure->read(m_key);
    co_return value;
}

QCoro::Task<bool> OwnedSessionStore::hasSession()
{
    // Goes through readSession(), so this query can also trigger the migration.
    const std::optional<QString> session = co_await readSession();
    co_return session.has_value();
}

QCoro::Task<void> OwnedSessionStore::writeSession(QString session)
{
    co_await m_secure.write(m_key, std::move(session));
}

QCoro::Task<void> OwnedSessionStore::removeSession()
{
    // Holds the first failure so that the second deletion still runs; a copy left in the
    // preferences would be served by readSession().
    std::exception_ptr first;
    try {
        co_await deleteOrFail(m_secure, m_key);
    } catch (...) {
        first = std::current_exception();
    }
    try {
        co_await deleteOrFail(m_preferences, m_key);
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}

// ---- PKCE verifier store ----------------------------------------------------------------------

OwnedPkceVerifierStore::OwnedPkceVerifierStore(PreferenceKeyValueStore& preferences, SecureKeyValueStore& secure)
    : m_secureKey(QLatin1String(kPkceSecureKeyPrefix) + QLatin1String(kPkceVerifierKey))
    , m_preferences(preferences)
    , m_secure(secure)
{
}

// The key is only recorded for clear(); the value itself lives under the fixed m_secureKey.
QCoro::Task<std::optional<QString>> OwnedPkceVerifierStore::read(QString key)
{
    m_recordedKeys.insert(QString::fromLatin1(kPkceVerifierKey));
    m_recordedKeys.insert(key);
    const QString plainKey = QString::fromLatin1(kPkceVerifierKey);
    const std::optional<QString> legacy = co_await m_preferences.read(plainKey);
    if (!legacy) {
        std::optional<QString> value = co_await m_secure.read(m_secureKey);
        co_return value;
    }

    bool verified = false;
    try {
        co_await m_secure.write(m_secureKey, *legacy);
        const std::optional<QString> readBack = co_await m_secure.read(m_secureKey);
        if (readBack != legacy)
            throw StateError(QString::fromLatin1(kPkceMigrationMismatchMessage));
        verified = true;
    } catch (...) {
    }
    // Rolled back as the session's move is: the verifier is still served from the preferences
    // and moved again on the next read, but a copy that cannot be removed is a failure.
    if (verified)
        co_await deleteOrFail(m_preferences, plainKey);
    else
        co_await deleteOrFail(m_secure, m_secureKey);
    // The text read before the move, so the caller gets it whether the copy was verified or rolled
    // back.
    co_return legacy;
}

// The key does not choose a slot: writing under a and then under b leaves only the second value.
QCoro::Task<void> OwnedPkceVerifierStore::write(QString key, QString value)
{
    m_recordedKeys.insert(key);
    co_await m_secure.write(m_secureKey, std::move(value));
}

QCoro::Task<void> OwnedPkceVerifierStore::remove(QString key)
{
    m_recordedKeys.insert(key);
    std::exception_ptr first;
    try {
        co_await deleteOrFail(m_secure, m_secureKey);
    } catch (...) {
        first = std::current_exception();
    }
    try {
        co_await deleteOrFail(m_preferences, QString::fromLatin1(kPkceVerifierKey));
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}

QCoro::Task<void> OwnedPkceVerifierStore::clear()
{
    // A copy, because the loop suspends and another call may meanwhile insert into m_recordedKeys,
    // which would upset the iteration.
    QSet<QString> keys = m_recordedKeys;
    // Covers the fixed key even if nothing was recorded. With one other key recorded, the loop
    // makes four deletions, two per key.
    keys.insert(QString::fromLatin1(kPkceVerifierKey));
    std::exception_ptr first;
    for (const QString& key : keys) {
        try {
            co_await deleteOrFail(m_secure, QLatin1String(kPkceSecureKeyPrefix) + key);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
        try {
            co_await deleteOrFail(m_preferences, key);
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// ---- both -------------------------------------------------------------------------------------

OwnedAuthStorage::OwnedAuthStorage(
    const QUrl& backendUrl, PreferenceKeyValueStore& preferences, SecureKeyValueStore& secure)
    : m_session(authSessionStorageKey(backendUrl), preferences, secure)
    , m_pkce(preferences, secure)
{
}

// A session that cannot be removed must not keep the verifier from being cleared, so its exception
// waits until both are done.
QCoro::Task<void> OwnedAuthStorage::clear()
{
    std::exception_ptr first;
    try {
        co_await m_session.removeSession();
    } catch (...) {
        first = std::current_exception();
    }
    try {
        co_await m_pkce.clear();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}

} // namespace quorvane
