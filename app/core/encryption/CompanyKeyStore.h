#pragma once

#include "core/runtime/AsyncGuard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

#include <qcoro/qcorotask.h>

namespace quorvane {

class BackendClient;
class EncryptionService;

// The stored copies of the company content key and their wrapping. The backend keeps only
// wrapped copies: one per member in `user_encryption_keys` and the company's distribution copy in
// `company_encryption_keys`; a wrapped copy is Base64 of nonce (12) || AES-256-GCM ciphertext ||
// tag (16). A loaded key is installed in the given EncryptionService. Every load checks after each round trip, and before it installs a key, that the
// signed-in user and the key epoch are still those it started with ("Authentication changed
// while loading encryption keys").
class CompanyKeyStore {
public:
    static constexpr char kRecoveryHint[] = "Created automatically on first use";
    static constexpr int kKeyVersion = 2;

    CompanyKeyStore(BackendClient& client, EncryptionService& service);

    BackendClient& client() const { return m_client; }
    EncryptionService& service() const { return m_service; }

    // Whether the client and the key holder this store works on are both still alive. A load
    // that resumes after either went touches neither (the account's containers ended meanwhile).
    bool ownersAlive() const { return m_owners.isValid(); }

    std::int64_t captureKeyEpoch(const QString& userId) const;
    // Also fails once the client or the key holder is gone, without touching either.
    void checkAuthUnchanged(const QString& userId, std::int64_t epoch) const;

    QCoro::Task<bool> companyKeyExists(QString companyId);
    // The member's own copy; when there is none or it cannot be unwrapped, the distribution copy.
    // On success the key is installed in the service and returned.
    QCoro::Task<std::optional<QByteArray>> loadUserCopy(QString accessToken, QString companyId, QString userId);
    // The distribution copy, after which the member's own copy is written; installs the key.
    QCoro::Task<std::optional<QByteArray>> loadFromDistributionKey(QString companyId, QString userId);
    QCoro::Task<void> saveUserCopy(QByteArray key, QString companyId, QString userId);
    // A new content key for a company that has none: both stored copies, then installed.
    QCoro::Task<void> createCompanyKey(QString companyId, QString userId);
    // Writes the distribution copy when the company's row has none.
    QCoro::Task<void> ensureDistributionKey(QByteArray key, QString companyId);
    QCoro::Task<void> writeDistributionKey(QByteArray key, QString companyId);

    static QString wrapKey(QByteArrayView key, QByteArrayView wrapKey);
    // EncryptionFormatError "Invalid wrapped key: too short" under 28 bytes; the cipher's
    // authentication error for a wrong wrap key. The length of the result is not checked here.
    static QByteArray unwrapKey(const QString& wrapped, QByteArrayView wrapKey);

private:
    // The member's copy under the account-bound wrap key, else under the token-bound one.
    QCoro::Task<QByteArray> unwrapUserCopy(QString wrapped, QString accessToken, QString companyId, QString userId,
        std::int64_t epoch);

    BackendClient& m_client;
    EncryptionService& m_service;
    AsyncGuard::Ticket m_owners;
};

} // namespace quorvane
