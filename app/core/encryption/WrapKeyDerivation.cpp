/*
 * Derives the 32-byte keys that wrap the content key, each by one HKDF call that differs in its
 * key material and label. Equal inputs and settings give the same key again, so a wrap key can be
 * recomputed whenever a copy is opened.
 */
#include "core/encryption/WrapKeyDerivation.h"

#include <openssl/evp.h>
#include <openssl/kdf.h>

#include <memory>
#include <stdexcept>

namespace quorvane {

namespace {
KeyWrapSettings& settingsSlot()
{
    static KeyWrapSettings settings;
    return settings;
}

// The label "a" with the id "b" gives the bytes "a:b"; changing the separator would change each
// derived key.
QByteArray labelled(const QString& label, const QString& id)
{
    return label.toUtf8() + ':' + id.toUtf8();
}
} // namespace

const KeyWrapSettings& keyWrapSettings()
{
    return settingsSlot();
}

QByteArray hkdfSha256(QByteArrayView inputKeyMaterial, QByteArrayView info, int length)
{
    if (inputKeyMaterial.isEmpty())
        throw std::invalid_argument("HKDF needs key material");
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr),
        &EVP_PKEY_CTX_free);
    QByteArray out(length, Qt::Uninitialized);
    std::size_t outLength = std::size_t(length);
    // The order matters: the context must be initialised for deriving before it takes the digest,
    // key and info. `outLength` goes in as the buffer's size and comes back as the bytes written.
    if (!ctx || EVP_PKEY_derive_init(ctx.get()) != 1 || EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), reinterpret_cast<const unsigned char*>(inputKeyMaterial.data()),
               int(inputKeyMaterial.size()))
            != 1
        || (!info.isEmpty()
            && EVP_PKEY_CTX_add1_hkdf_info(ctx.get(), reinterpret_cast<const unsigned char*>(info.data()), int(info.size()))
                != 1)
        || EVP_PKEY_derive(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &outLength) != 1
        || outLength != std::size_t(length))
        throw std::runtime_error("HKDF-SHA-256 failed");
    return out;
}

QByteArray deriveDistributionWrapKey(const QString& companyId, const KeyWrapSettings& settings)
{
    return hkdfSha256(companyId.toUtf8(), labelled(settings.distributionLabel, companyId), 32);
}

QByteArray deriveAccountWrapKey(const QString& userId, const KeyWrapSettings& settings)
{
    return hkdfSha256(userId.toUtf8(), labelled(settings.userCopyLabel, userId), 32);
}

QByteArray deriveUserWrapKey(const QString& userId, const QString& accessToken, const KeyWrapSettings& settings)
{
    // The token is the key material and the user id enters only through the info, so a refreshed
    // token gives another key.
    return hkdfSha256(accessToken.toUtf8(), labelled(settings.sessionUserCopyLabel, userId), 32);
}

} // namespace quorvane
