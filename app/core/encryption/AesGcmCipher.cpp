/*
 * Encrypts and decrypts with AES-256-GCM through OpenSSL, with one keyed context per direction.
 * The constructor sets the key once, and each call then only loads its nonce, so calls on one
 * object share state and must not overlap. Encryption appends ciphertext and tag to the output,
 * while decryption takes the tag separately. The caller supplies the nonce and must never encrypt
 * twice with the same one under one key.
 */
#include "core/encryption/AesGcmCipher.h"

#include "core/encryption/EncryptionErrors.h"

#include <openssl/evp.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace quorvane {

// Both pointers start as null, which EVP_CIPHER_CTX_free accepts, so a constructor that throws
// halfway still cleans up.
struct AesGcmCipher::Contexts {
    EVP_CIPHER_CTX* encrypt = nullptr;
    EVP_CIPHER_CTX* decrypt = nullptr;
    ~Contexts()
    {
        // EVP_CIPHER_CTX_free cleanses the key schedule.
        EVP_CIPHER_CTX_free(encrypt);
        EVP_CIPHER_CTX_free(decrypt);
    }
};

namespace {
[[noreturn]] void cipherFailure(const char* what)
{
    throw std::runtime_error(std::string("AES-GCM failed: ") + what);
}
} // namespace

AesGcmCipher::AesGcmCipher(QByteArrayView key) : m_contexts(std::make_unique<Contexts>())
{
    // Checked first because OpenSSL takes the key as a bare pointer and reads 32 bytes from it.
    if (key.size() != kKeyBytes)
        throw std::invalid_argument("AES-256-GCM needs a 32-byte key");
    m_contexts->encrypt = EVP_CIPHER_CTX_new();
    m_contexts->decrypt = EVP_CIPHER_CTX_new();
    if (!m_contexts->encrypt || !m_contexts->decrypt)
        cipherFailure("no context");
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    // The default IV length of GCM is the 12 bytes used here.
    if (EVP_EncryptInit_ex(m_contexts->encrypt, EVP_aes_256_gcm(), nullptr, keyBytes, nullptr) != 1
        || EVP_DecryptInit_ex(m_contexts->decrypt, EVP_aes_256_gcm(), nullptr, keyBytes, nullptr) != 1)
        cipherFailure("key set-up");
}

AesGcmCipher::~AesGcmCipher() = default;

void AesGcmCipher::encrypt(const unsigned char* nonce, QByteArrayView plaintext, QByteArray& out) const
{
    EVP_CIPHER_CTX* ctx = m_contexts->encrypt;
    // Null cipher and key arguments keep those set by the constructor; only the nonce changes.
    if (EVP_EncryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) != 1)
        cipherFailure("nonce");
    const qsizetype start = out.size();
    out.resize(start + plaintext.size() + kTagBytes);
    // Taken after the resize, which may move the buffer. With 12 bytes already in out and 5 of
    // plaintext, the ciphertext fills bytes 12 to 16 and the tag starts at 17.
    auto* dest = reinterpret_cast<unsigned char*>(out.data()) + start;
    int written = 0;
    if (!plaintext.isEmpty()
        && EVP_EncryptUpdate(ctx, dest, &written, reinterpret_cast<const unsigned char*>(plaintext.data()),
               int(plaintext.size()))
            != 1)
        cipherFailure("encrypt");
    int finalBytes = 0;
    // Must come before the tag is read, since this call completes it; in GCM it adds no
    // ciphertext.
    if (EVP_EncryptFinal_ex(ctx, dest + written, &finalBytes) != 1)
        cipherFailure("finish");
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagBytes, dest + plaintext.size()) != 1)
        cipherFailure("tag");
}

QByteArray AesGcmCipher::decrypt(const unsigned char* nonce, QByteArrayView ciphertext, QByteArrayView tag) const
{
    QByteArray clear;
    decryptAppending(nonce, ciphertext, tag, clear);
    return clear;
}

void AesGcmCipher::decryptAppending(const unsigned char* nonce, QByteArrayView ciphertext, QByteArrayView tag,
    QByteArray& out) const
{
    EVP_CIPHER_CTX* ctx = m_contexts->decrypt;
    // A tag of the wrong length counts as failed authentication and leaves out untouched.
    if (tag.size() != kTagBytes)
        throw CipherAuthenticationError();
    if (EVP_DecryptInit_ex(ctx, nullptr, nullptr, nullptr, nonce) != 1)
        cipherFailure("nonce");
    const qsizetype start = out.size();
    out.resize(start + ciphertext.size());
    auto* dest = reinterpret_cast<unsigned char*>(out.data()) + start;
    // Unauthenticated bytes never stay behind.
    const auto discard = [&] {
        // Wiped before the resize, because shrinking a QByteArray can leave the old bytes in its
        // memory.
        OPENSSL_cleanse(dest, std::size_t(ciphertext.size()));
        out.resize(start);
    };
    int written = 0;
    if (!ciphertext.isEmpty()
        && EVP_DecryptUpdate(ctx, dest, &written, reinterpret_cast<const unsigned char*>(ciphertext.data()),
               int(ciphertext.size()))
            != 1) {
        discard();
        cipherFailure("decrypt");
    }
    if (EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagBytes,
            const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(tag.data())))
        != 1) {
        discard();
        cipherFailure("tag");
    }
    int finalBytes = 0;
    // The tag is compared here, so until this succeeds the bytes in out are unverified. On failure
    // out returns to its earlier length with its earlier content.
    if (EVP_DecryptFinal_ex(ctx, dest + written, &finalBytes) != 1) {
        discard();
        throw CipherAuthenticationError();
    }
}

void AesGcmCipher::randomBytes(unsigned char* out, int count)
{
    if (RAND_bytes(out, count) != 1)
        throw std::runtime_error("the secure random generator failed");
}

QByteArray AesGcmCipher::randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    randomBytes(reinterpret_cast<unsigned char*>(bytes.data()), count);
    return bytes;
}

} // namespace quorvane
