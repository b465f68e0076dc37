#pragma once

#include "core/encryption/CiphertextCache.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AesGcmCipher;
struct KeyLoadFlight;

// The holder of the company content key and the cipher of the stored envelopes
// {"v":"v1","iv":<nonce>,"ct":<ciphertext and tag>} (AES-256-GCM, 12-byte nonce, Base64). The
// application container owns the one instance (encryptionServiceProvider); tests make their own.
//
// The key epoch counts key changes; a caller captures it before an asynchronous step and checks
// it after, so that a sign-out or an account switch in between turns the result into a
// StateError instead of mixing values of two keys. The ciphertext cache of the held key lives
// here and is emptied with every key change, so its plaintexts never outlive their key.
// Everything runs on the event loop.
class EncryptionService {
public:
    static constexpr int kKeyBytes = 32;

    EncryptionService();
    ~EncryptionService();

    // Installs a copy of `key` for the company and user (epoch + 1). A key of another length
    // throws std::invalid_argument "Company key must be 256 bits (32 bytes)" and changes nothing.
    void initialize(QByteArrayView key, const QString& companyId, const QString& userId);
    // Epoch + 1; the held key, if any, is overwritten with zeros and dropped, with both ids, and
    // the ciphertext cache is emptied.
    void clear();
    // StateError "EncryptionService not initialized. Call initialize() first." without a key.
    void ensureInitialized() const;
    // StateError "Encryption key changed during cryptographic operation" when the epoch moved.
    void checkKeyEpoch(std::int64_t capturedEpoch) const;
    // A fresh copy of the held key.
    std::optional<QByteArray> copyKeyBytes() const;
    bool holdsKeyFor(const QString& companyId, const QString& userId) const;

    bool hasKey() const { return m_hasKey; }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& companyId() const { return m_companyId; }
    std::int64_t keyEpoch() const { return m_keyEpoch; }

    QCoro::Task<QString> encryptToEnvelope(QString plaintext);
    QCoro::Task<QString> decryptEnvelope(QString envelope);

    // The same two operations without a coroutine frame, for the record layer's loops. They
    // throw what the asynchronous forms throw.
    QString encryptNow(QStringView plaintext);
    QString decryptNow(QStringView envelope);
    // On UTF-8 texts, as backend rows carry them: the envelope's bytes, and the checked UTF-8
    // bytes of the plaintext.
    QByteArray encryptUtf8(QByteArrayView plaintext);
    QByteArray decryptUtf8(QByteArrayView envelope);

    // The two-way cache between envelopes and plaintexts of the held key.
    CiphertextCache& cache() { return m_cache; }
    const CiphertextCache& cache() const { return m_cache; }

    // The company key load in flight for this holder (see ensureCompanyKeyLoaded), so that
    // concurrent first reads of one account join one load.
    std::shared_ptr<KeyLoadFlight>& keyLoadInFlight() { return m_keyLoad; }

    // Where the key bytes live while held, so that a test can see that clear() wipes them.
    std::span<const unsigned char> keyStorageForTesting() const { return m_key; }

    EncryptionService(const EncryptionService&) = delete;
    EncryptionService& operator=(const EncryptionService&) = delete;

private:
    std::array<unsigned char, kKeyBytes> m_key{};
    bool m_hasKey = false;
    std::unique_ptr<AesGcmCipher> m_cipher;
    // Reused between fields, so that a field costs no allocation of its own for its ciphertext.
    QByteArray m_sealedScratch;
    std::optional<QString> m_userId;
    std::optional<QString> m_companyId;
    std::int64_t m_keyEpoch = 0;
    CiphertextCache m_cache;
    std::shared_ptr<KeyLoadFlight> m_keyLoad;
};

// Whether the text is an envelope: it begins with "{", is a JSON object and has the members
// "v", "iv" and "ct" (whatever their values). Never throws and never touches the key.
bool isEncryptedEnvelope(QStringView text);
bool isEncryptedEnvelope(QByteArrayView utf8);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(QByteArrayView bytes);
// The text of UTF-8 bytes, a leading byte-order mark kept as part of it.
QString stringFromUtf8(QByteArrayView bytes);

// The cheap test of the record layer: any text that begins with "{" may be an envelope; decrypting
// it tells for sure.
inline bool mayBeEnvelope(QStringView text)
{
    return text.startsWith(u'{');
}

} // namespace quorvane
