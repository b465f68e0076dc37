/*
 * Loads, creates and rewrites a company's content key. A load starts from the member's row, tries
 * the account-bound wrap key and then the token-bound one, and turns to the company's distribution
 * copy when neither yields a usable key. The loads and the creation note the service's key epoch
 * at the start and compare it after their round trips, because client and service are shared with
 * code that may run while a coroutine waits. Installing a key raises that epoch, so it has to come
 * last.
 */
#include "core/encryption/CompanyKeyStore.h"

#include "core/backend/BackendClient.h"
#include "core/encryption/AccountScope.h"
#include "core/encryption/AesGcmCipher.h"
#include "core/encryption/EncryptionErrors.h"
#include "core/encryption/EncryptionService.h"
#include "core/encryption/WrapKeyDerivation.h"
#include "core/runtime/AppErrors.h"
#include "core/runtime/JsonReader.h"

namespace quorvane {

namespace {
// 12 + 16 = 28 bytes is the sealed form of an empty plaintext; anything shorter would give the
// slices in unwrapKey a negative length.
constexpr int kMinWrappedBytes = AesGcmCipher::kNonceBytes + AesGcmCipher::kTagBytes;

} // namespace

CompanyKeyStore::CompanyKeyStore(BackendClient& client, EncryptionService& service)
    : m_client(client), m_service(service), m_owners(AsyncGuard::ticketFor(&client) & service.lifetime())
{
}

std::int64_t CompanyKeyStore::captureKeyEpoch(const QString& userId) const
{
    const std::int64_t epoch = m_service.keyEpoch();
    checkAuthUnchanged(userId, epoch);
    return epoch;
}

void CompanyKeyStore::checkAuthUnchanged(const QString& userId, std::int64_t epoch) const
{
    // Liveness comes first: the short-circuit keeps the two references from being used after their
    // objects ended. The epoch catches what the user id cannot, such as a key cleared and
    // installed again for the same user, which takes it from 7 to 9.
    if (!ownersAlive() || signedInUserId(m_client) != userId || m_service.keyEpoch() != epoch)
        throw StateError(QStringLiteral("Authentication changed while loading encryption keys"));
}

QCoro::Task<bool> CompanyKeyStore::companyKeyExists(QString companyId)
{
    const Json row = co_await m_client.from(QStringLiteral("company_encryption_keys"))
                         .select(QStringLiteral("id"))
                         .eq(QStringLiteral("company_id"), companyId)
                         .maybeSingle()
                         .execute();
    co_return !row.is_null();
}

QCoro::Task<std::optional<QByteArray>> CompanyKeyStore::loadUserCopy(QString accessToken, QString companyId,
    QString userId)
{
    const std::int64_t epoch = captureKeyEpoch(userId);
    const Json row = co_await m_client.from(QStringLiteral("user_encryption_keys"))
                         .select(QStringLiteral("encrypted_cek"))
                         .eq(QStringLiteral("user_id"), userId)
                         .eq(QStringLiteral("company_id"), companyId)
                         .maybeSingle()
                         .execute();
    checkAuthUnchanged(userId, epoch);
    if (row.is_null())
        co_return co_await loadFromDistributionKey(companyId, userId);
    const std::optional<QString> wrapped = JsonReader(row).text("encrypted_cek");
    if (!wrapped)
        throw EncryptionFormatError(QStringLiteral("Invalid wrapped key: missing"));

    // A handler cannot contain co_await, so the result leaves the try block in this optional and
    // the fallback is awaited below.
    std::optional<QByteArray> key;
    try {
        QByteArray unwrapped = co_await unwrapUserCopy(*wrapped, accessToken, companyId, userId, epoch);
        checkAuthUnchanged(userId, epoch);
        // A key that is not 32 bytes makes this throw before the epoch moves, so the check after
        // the handler still passes and the distribution copy is tried.
        m_service.initialize(unwrapped, companyId, userId);
        key = std::move(unwrapped);
    } catch (...) {
        // The member's copy is unusable: the distribution copy replaces it, unless the account
        // changed meanwhile.
    }
    if (key)
        co_return key;
    // The handler above also swallows the StateError of an account change. Without this second
    // check the fallback would capture the new epoch as its own and could replace a key installed
    // meanwhile.
    checkAuthUnchanged(userId, epoch);
    co_return co_await loadFromDistributionKey(companyId, userId);
}

QCoro::Task<QByteArray> CompanyKeyStore::unwrapUserCopy(QString wrapped, QString accessToken, QString companyId,
    QString userId, std::int64_t epoch)
{
    // Only a failed authentication leads to the token-bound key; malformed or short text raises
    // EncryptionFormatError, which no other wrap key could cure, and goes up to loadUserCopy.
    try {
        co_return unwrapKey(wrapped, deriveAccountWrapKey(userId));
    } catch (const CipherAuthenticationError&) {
        // Written by an earlier client under its session token; readable while that token lasts.
    }
    QByteArray key = unwrapKey(wrapped, deriveUserWrapKey(userId, accessToken));
    // A key of another length is returned unsaved, and initialize() then rejects it in
    // loadUserCopy.
    if (key.size() == EncryptionService::kKeyBytes) {
        // Rewritten once under the account-bound wrap key, so that the next token still reads it.
        co_await saveUserCopy(key, companyId, userId);
        checkAuthUnchanged(userId, epoch);
    }
    co_return key;
}

QCoro::Task<std::optional<QByteArray>> CompanyKeyStore::loadFromDistributionKey(QString companyId, QString userId)
{
    const std::int64_t epoch = captureKeyEpoch(userId);
    const Json row = co_await m_client.from(QStringLiteral("company_encryption_keys"))
                         .select(QStringLiteral("distribution_key"))
                         .eq(QStringLiteral("company_id"), companyId)
                         .maybeSingle()
                         .execute();
    checkAuthUnchanged(userId, epoch);
    const std::optional<QString> wrapped = JsonReader(row).text("distribution_key");
    if (!wrapped || wrapped->isEmpty())
        co_return std::nullopt;
    QByteArray key = unwrapKey(*wrapped, deriveDistributionWrapKey(companyId));
    checkAuthUnchanged(userId, epoch);
    // Stored before it is installed: initialize() raises the epoch, so with the steps swapped the
    // check after the save would throw even when everything succeeded.
    co_await saveUserCopy(key, companyId, userId);
    checkAuthUnchanged(userId, epoch);
    m_service.initialize(key, companyId, userId);
    co_return key;
}

QCoro::Task<void> CompanyKeyStore::saveUserCopy(QByteArray key, QString companyId, QString userId)
{
    Json row = Json::object();
    row["user_id"] = userId;
    row["company_id"] = companyId;
    row["encrypted_cek"] = wrapKey(key, deriveAccountWrapKey(userId));
    co_await m_client.from(QStringLiteral("user_encryption_keys"))
        .upsert(std::move(row), QStringLiteral("user_id,company_id"))
        .execute();
}

QCoro::Task<void> CompanyKeyStore::createCompanyKey(QString companyId, QString userId)
{
    const std::int64_t epoch = captureKeyEpoch(userId);
    const QByteArray key = AesGcmCipher::randomBytes(EncryptionService::kKeyBytes);
    const QString userCopy = wrapKey(key, deriveAccountWrapKey(userId));
    const QString distributionCopy = wrapKey(key, deriveDistributionWrapKey(companyId));

    checkAuthUnchanged(userId, epoch);
    Json companyRow = Json::object();
    companyRow["company_id"] = companyId;
    companyRow["encrypted_key"] = userCopy;
    companyRow["key_version"] = kKeyVersion;
    companyRow["recovery_hint"] = kRecoveryHint;
    companyRow["distribution_key"] = distributionCopy;
    // The company row goes first because it carries the distribution copy: if the member's insert
    // then fails, loadUserCopy finds no member row and can recover the key from here.
    co_await m_client.from(QStringLiteral("company_encryption_keys")).insert(std::move(companyRow)).execute();

    checkAuthUnchanged(userId, epoch);
    Json userRow = Json::object();
    userRow["user_id"] = userId;
    userRow["company_id"] = companyId;
    userRow["encrypted_cek"] = userCopy;
    co_await m_client.from(QStringLiteral("user_encryption_keys")).insert(std::move(userRow)).execute();

    checkAuthUnchanged(userId, epoch);
    m_service.initialize(key, companyId, userId);
}

QCoro::Task<void> CompanyKeyStore::ensureDistributionKey(QByteArray key, QString companyId)
{
    const Json row = co_await m_client.from(QStringLiteral("company_encryption_keys"))
                         .select(QStringLiteral("distribution_key"))
                         .eq(QStringLiteral("company_id"), companyId)
                         .maybeSingle()
                         .execute();
    // Compares neither user nor epoch, since no key is installed; it only makes sure that m_client
    // may still be used for the write.
    if (!ownersAlive())
        co_return;
    const std::optional<QString> existing = JsonReader(row).text("distribution_key");
    if (!existing || existing->isEmpty())
        co_await writeDistributionKey(std::move(key), std::move(companyId));
}

QCoro::Task<void> CompanyKeyStore::writeDistributionKey(QByteArray key, QString companyId)
{
    Json values = Json::object();
    values["distribution_key"] = wrapKey(key, deriveDistributionWrapKey(companyId));
    co_await m_client.from(QStringLiteral("company_encryption_keys"))
        .update(std::move(values))
        .eq(QStringLiteral("company_id"), companyId)
        .execute();
}

QString CompanyKeyStore::wrapKey(QByteArrayView key, QByteArrayView wrapKey)
{
    const AesGcmCipher cipher(wrapKey);
    unsigned char nonce[AesGcmCipher::kNonceBytes];
    // A nonce must not repeat under one GCM key, so each call draws a new one.
    AesGcmCipher::randomBytes(nonce, sizeof nonce);
    // The buffer starts with the nonce and encrypt() appends ciphertext and tag: a 32-byte key
    // gives 12 + 32 + 16 = 60 bytes, or 80 Base64 characters.
    QByteArray sealed(reinterpret_cast<const char*>(nonce), sizeof nonce);
    cipher.encrypt(nonce, key, sealed);
    return QString::fromLatin1(sealed.toBase64());
}

QByteArray CompanyKeyStore::unwrapKey(const QString& wrapped, QByteArrayView wrapKey)
{
    auto decoded = QByteArray::fromBase64Encoding(wrapped.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw EncryptionFormatError(QStringLiteral("Invalid wrapped key: malformed Base64"));
    const QByteArray& bytes = decoded.decoded;
    if (bytes.size() < kMinWrappedBytes)
        throw EncryptionFormatError(QStringLiteral("Invalid wrapped key: too short"));
    const AesGcmCipher cipher(wrapKey);
    const auto* nonce = reinterpret_cast<const unsigned char*>(bytes.constData());
    // For 60 decoded bytes, rest holds 48: 32 of ciphertext, then the 16 of the tag. The views
    // point into decoded, which must stay alive until decrypt() returns.
    const QByteArrayView rest(bytes.constData() + AesGcmCipher::kNonceBytes, bytes.size() - AesGcmCipher::kNonceBytes);
    return cipher.decrypt(nonce, rest.first(rest.size() - AesGcmCipher::kTagBytes),
        rest.last(AesGcmCipher::kTagBytes));
}

} // namespace quorvane
