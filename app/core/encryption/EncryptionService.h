#pragma once

#include "core/encryption/CiphertextCache.h"
#include "core/runtime/AsyncGuard.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include <qcoro/qcorotask.h>

namespace quorvane {

class AesGcmCipher;
struct CipherWorker;
struct KeyLoadFlight;

// The holder of the company content key and the cipher of the stored envelopes
// {"v":"v1","iv":<nonce>,"ct":<ciphertext and tag>} (AES-256-GCM, 12-byte nonce, Base64). The
// application container owns the one instance (encryptionServiceProvider); tests make their own.
//
// The key epoch counts key changes; a caller captures it before an asynchronous step and checks
// it after, so that a sign-out or an account switch in between turns the result into a
// StateError instead of mixing values of two keys. The ciphertext cache of the held key lives
// here and is emptied with every key change, so its plaintexts never outlive their key.
//
// The key is installed, cleared and its owner read on the event loop. Encrypting, decrypting,
// the cache, hasKey() and keyEpoch() may be used from several threads at once: each thread works
// with a cipher of its own, leased from the holder (CipherLease), and a key change in between
// fails that thread's work with the StateError above.
class EncryptionService {
public:
    static constexpr int kKeyBytes = 32;

    // A cipher of the held key for one run of fields on one thread, so that a long read takes
    // the holder's lock once and not per field. Throws the StateError of ensureInitialized()
    // without a key. The cipher goes back to the holder at the end, or is wiped and dropped
    // when the key changed meanwhile.
    class CipherLease {
    public:
        explicit CipherLease(EncryptionService& service);
        ~CipherLease();
        CipherLease(const CipherLease&) = delete;
        CipherLease& operator=(const CipherLease&) = delete;

        // The epoch of the key this lease works with.
        std::int64_t keyEpoch() const;
        // decryptUtf8() appended to `out`; when it throws, `out` is as it was (what was
        // deciphered wiped).
        void appendDecryptedUtf8(QByteArrayView envelope, QByteArray& out);
        QByteArray encryptUtf8(QByteArrayView plaintext);

    private:
        EncryptionService& m_service;
        std::unique_ptr<CipherWorker> m_worker;
    };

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

    bool hasKey() const { return m_hasKey.load(std::memory_order_acquire); }
    const std::optional<QString>& userId() const { return m_userId; }
    const std::optional<QString>& companyId() const { return m_companyId; }
    std::int64_t keyEpoch() const { return m_keyEpoch.load(std::memory_order_acquire); }

    QCoro::Task<QString> decryptEnvelope(QString envelope);

    // Encryption, and the same decryption without a coroutine frame, for the record layer's loops.
    // They throw what the asynchronous form throws.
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
    // Valid while this holder lives: work that awaits on its behalf (a key load whose account
    // ended meanwhile) checks it before it touches the holder again. Taken on the event loop.
    AsyncGuard::Ticket lifetime() const { return m_lifetime.ticket(); }

    // Where the key bytes live while held, so that a test can see that clear() wipes them.
    std::span<const unsigned char> keyStorageForTesting() const { return m_key; }

    EncryptionService(const EncryptionService&) = delete;
    EncryptionService& operator=(const EncryptionService&) = delete;

private:
    std::unique_ptr<CipherWorker> takeWorker();
    void returnWorker(std::unique_ptr<CipherWorker> worker);
    void clearLocked();

    // Guards the key bytes and the idle ciphers.
    mutable std::mutex m_mutex;
    std::array<unsigned char, kKeyBytes> m_key{};
    std::atomic<bool> m_hasKey = false;
    // Ciphers of the held key that no thread works with now, for the next lease.
    std::vector<std::unique_ptr<CipherWorker>> m_idleWorkers;
    std::optional<QString> m_userId;
    std::optional<QString> m_companyId;
    std::atomic<std::int64_t> m_keyEpoch = 0;
    CiphertextCache m_cache;
    std::shared_ptr<KeyLoadFlight> m_keyLoad;
    AsyncGuard m_lifetime;
};

// Whether the text is an envelope: it begins with "{", is a JSON object and has the members
// "v", "iv" and "ct" (whatever their values). Never throws and never touches the key.
bool isEncryptedEnvelope(QStringView text);
bool isEncryptedEnvelope(QByteArrayView utf8);

// Whether the bytes are well-formed UTF-8.
bool isValidUtf8(QByteArrayView bytes);
// The text of UTF-8 bytes, a leading byte-order mark kept as part of it.
QString stringFromUtf8(QByteArrayView bytes);

} // namespace quorvane
