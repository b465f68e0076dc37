#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

namespace quorvane {

// AES-256-GCM with 12-byte nonces, 16-byte tags and no associated data (NIST SP 800-38D), over
// OpenSSL's EVP interface. The key schedule is set up once per cipher, so that encrypting many
// short fields under one key pays for it only once. Not thread-safe: one thread at a time uses it.
class AesGcmCipher {
public:
    static constexpr int kKeyBytes = 32;
    static constexpr int kNonceBytes = 12;
    static constexpr int kTagBytes = 16;

    // Throws std::invalid_argument unless the key has 32 bytes. The cipher keeps no copy of the
    // key outside OpenSSL's contexts, which wipe it when they are freed.
    explicit AesGcmCipher(QByteArrayView key);
    ~AesGcmCipher();
    AesGcmCipher(const AesGcmCipher&) = delete;
    AesGcmCipher& operator=(const AesGcmCipher&) = delete;

    // Appends the ciphertext of `plaintext` followed by its tag to `out`.
    void encrypt(const unsigned char* nonce, QByteArrayView plaintext, QByteArray& out) const;
    // The clear bytes of `ciphertext`; throws CipherAuthenticationError when the tag does not
    // verify under this key and nonce.
    QByteArray decrypt(const unsigned char* nonce, QByteArrayView ciphertext, QByteArrayView tag) const;
    // The same appended to `out`; on failure `out` is as it was, what was deciphered wiped.
    void decryptAppending(const unsigned char* nonce, QByteArrayView ciphertext, QByteArrayView tag,
        QByteArray& out) const;

    // Fills `out` from the system's cryptographically secure generator; throws
    // std::runtime_error when it cannot deliver.
    static void randomBytes(unsigned char* out, int count);
    static QByteArray randomBytes(int count);

private:
    struct Contexts;
    std::unique_ptr<Contexts> m_contexts;
};

} // namespace quorvane
